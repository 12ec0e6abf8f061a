/*
 * Builds two JSON reports from finished designs; keys come out in the order in which they are
 * assigned here. Figures stay 113-bit until they are written, then become doubles, and frequencies
 * pass through hertz_of on the way. A stop-band edge or loss that is not there is written as null,
 * so its key stays, while the optional polynomials lose their key instead.
 */
#include "api/approx_json.h"

#include "api/frequency_unit.h"

namespace zl {

namespace {

// The coefficients as JSON numbers (doubles).
nlohmann::ordered_json coefficients_json(const Coefficients& c) {
  // Starting from an array makes an empty polynomial print as [] and not as null.
  nlohmann::ordered_json j = nlohmann::ordered_json::array();
  for (const Real113& x : c) j.push_back(x.to_double());
  return j;
}

}  // namespace

// The object that approx --json prints.
nlohmann::ordered_json approx_json(const ApproxDesign& design, const ApproxRequirements& q,
                                   FrequencyUnit unit) {
  const auto hz = [unit](const Real113& f) { return hertz_of(f.to_double(), unit); };
  nlohmann::ordered_json j;
  j["order"] = design.order;
  j["finite_zeros"] = design.finite_zeros;
  j["zeros_at_infinity"] = design.zeros_at_infinity;
  j["ripple_db"] = q.ripple_db.to_double();
  j["edge"] = hz(q.edge);
  // A conditional needs one type for both branches, hence the JSON value on each side.
  j["stopband_edge"] = q.stopband ? nlohmann::ordered_json(hz(*q.stopband))
                                  : nlohmann::ordered_json(nullptr);
  j["zeros"] = nlohmann::ordered_json::array();
  for (std::size_t i = 0; i < design.z.size(); ++i) {
    // Each inner pair starts with a string, so the library reads the outer braces as one object,
    // not as an array of arrays.
    j["zeros"].push_back({{"frequency", hz(design.frequency[i])},
                          {"z", design.z[i].to_double()}});
  }
  j["min_stopband_loss_db"] =
      design.min_stopband_loss_db
          ? nlohmann::ordered_json(design.min_stopband_loss_db->to_double())
          : nlohmann::ordered_json(nullptr);
  j["warnings"] = design.warnings;
  return j;
}

// The object that approx --json prints for such a response.
nlohmann::ordered_json response_design_json(const ResponseDesign& r,
                                            const ApproxRequirements& q, FrequencyUnit unit) {
  const auto hz = [unit](const Real113& f) { return hertz_of(f.to_double(), unit); };
  const CharacteristicPolynomials& c = r.poly;
  const bool ripple = is_equal_ripple(r.kind);
  nlohmann::ordered_json j;
  const char* kind = response_name(r.kind);
  j["response"] = kind;
  j["order"] = c.order;
  j["finite_zeros"] = c.finite_zeros;
  j["zeros_at_infinity"] = c.zeros_at_infinity;
  // The key itself depends on the kind of response: a reader of the object must look for ripple_db
  // or edge_loss_db, as just one of them is present.
  j[ripple ? "ripple_db" : "edge_loss_db"] = r.pass_loss_db.to_double();
  if (ripple) j["equal_terminations"] = true;
  j["edge"] = hz(q.edge);
  j["stopband_edge"] = r.stopband_edge ? nlohmann::ordered_json(hz(*r.stopband_edge))
                                       : nlohmann::ordered_json(nullptr);
  j["zeros"] = nlohmann::ordered_json::array();
  // These zeros are relative to the edge: 1.5 with an edge of 10 in MHz gives 15, written as
  // 15000000. The product is taken in 113 bits before the rounding to double.
  for (const Real113& w : c.zeros) j["zeros"].push_back(hz(w * q.edge));
  j["min_stopband_loss_db"] =
      r.min_stopband_loss_db ? nlohmann::ordered_json(r.min_stopband_loss_db->to_double())
                             : nlohmann::ordered_json(nullptr);
  nlohmann::ordered_json p;
  // F and E are left out when empty; FF and P are written in any case.
  if (!c.F.empty()) p["F"] = coefficients_json(c.F);
  p["FF"] = coefficients_json(c.FF);
  p["P"] = coefficients_json(c.P);
  if (!c.E.empty()) p["E"] = coefficients_json(c.E);
  j["polynomials"] = p;
  j["warnings"] = r.warnings;
  return j;
}

}  // namespace zl
