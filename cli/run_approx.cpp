#include "cli/subcommand_runs.h"

#include <cstdio>

#include "api/approx_json.h"
#include "api/requests.h"
#include "approx/data_fil.h"
#include "approx/figures.h"
#include "cli/option_spelling.h"
#include "common/data_file.h"
#include "common/file_writer.h"
#include "export/json_text.h"

namespace zl {

namespace {

// approx of a response that no DATA.FIL holds: the order, the zeros, the
// least stop-band loss and the characteristic polynomials, no file.
void show_response_design(const KeyTexts& k, const ResponseDesign& r, FrequencyUnit unit,
                          const ApproxRequirements& q, std::ostream& out) {
  refuse_response_data_fil(k, r);
  if (k.flag("json")) {
    out << json_text(shown(response_design_json(r, q, unit)));
    return;
  }
  const char* kind = response_name(r.kind);
  const CharacteristicPolynomials& c = r.poly;
  const bool ripple = is_equal_ripple(r.kind);
  char line[200];
  std::snprintf(line, sizeof line, "Order %d %s%s: %d finite zeros, %d at infinity\n",
                c.order, kind, ripple ? " with equal terminations" : "", c.finite_zeros,
                c.zeros_at_infinity);
  out << line;
  for (std::size_t i = 0; i < c.zeros.size(); ++i) {
    std::snprintf(line, sizeof line, "  zero %zu: %.12g\n", i + 1,
                  (c.zeros[i] * q.edge).to_double());
    out << line;
  }
  if (r.min_stopband_loss_db) {
    std::snprintf(line, sizeof line, "Least stop-band loss: %.6f dB\n",
                  r.min_stopband_loss_db->to_double());
    out << line;
  }
  auto show = [&](const char* name, const Coefficients& p) {
    if (p.empty()) return;
    out << "  " << name << ":";
    for (const Real113& x : p) {
      std::snprintf(line, sizeof line, " %.17g", x.to_double());
      out << line;
    }
    out << "\n";
  };
  out << "Characteristic polynomials at the edge 1 rad/s, from s^0 up:\n";
  show("F", c.F);
  show("F(s)F(-s)", c.FF);
  show("P", c.P);
  show("E", c.E);
  for (const std::string& w : r.warnings) out << "Warning: " << shown(w) << "\n";
  out << "No DATA.FIL written: it holds the equal-ripple functions of the interactive "
         "programs\n";
}

}  // namespace

void run_approx(const KeyTexts& k, std::ostream& out) {
  const ApproxRun run = approx_run(k);
  const std::string target = approx_target(k);
  const ApproxRequirements& q = run.requirements;
  const ResponseDesign& response = run.response;
  if (!response.equal_ripple) {
    show_response_design(k, response, run.unit, q, out);
    return;
  }
  const ApproxDesign& design = *response.equal_ripple;
  write_data_fil(target, design, q, &out);
  if (target == kStandardOutputName) return;  // DATA.FIL alone
  if (k.flag("json")) {
    out << json_text(shown(approx_json(design, q, run.unit)));
    return;
  }
  char line[200];
  std::snprintf(line, sizeof line, "Order %d: %d finite zeros, %d at infinity\n",
                design.order, design.finite_zeros, design.zeros_at_infinity);
  out << line;
  for (std::size_t i = 0; i < design.z.size(); ++i) {
    // z as DATA.FIL holds it: 16 digits rounded once from 113 bits.
    std::snprintf(line, sizeof line, "  zero %zu: %.12g (z = %s)\n", i + 1,
                  design.frequency[i].to_double(),
                  figure_text(design.z[i]).c_str());
    out << line;
  }
  if (design.min_stopband_loss_db) {
    std::snprintf(line, sizeof line, "Least stop-band loss: %.6f dB\n",
                  design.min_stopband_loss_db->to_double());
    out << line;
  }
  for (const std::string& w : design.warnings) out << "Warning: " << shown(w) << "\n";
  for (const std::string& n : response.notes) out << "Note: " << shown(n) << "\n";
  out << "Wrote " << target << "\n";
}

}  // namespace zl
