// The exact time responses against ngspice's transient analysis of the
// same ladders' decks: a step into a low-pass with rounded values and a
// finite Q, a step into a singly terminated ladder (its output the current
// of the shorted far end), and a carrier switched on at a band-pass's
// centre.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/eseries.h"
#include "analysis/network.h"
#include "design/design.h"
#include "design/option_values.h"
#include "export/netlist.h"
#include "tests/support/ngspice.h"
#include "tests/support/process.h"
#include "tests/support/time_designs.h"
#include "transient/ladder_transfer.h"
#include "transient/time_response.h"

namespace zl {
namespace {

constexpr double kTwoPi = 6.283185307179586476925286766559;

DesignResult run(DesignRequest r) { return design_filter(r); }

// Elliptic order 5 at 1 MHz, rounded to E24, Q 80 fixed at the edge.
Network rounded_lossy_elliptic() {
  DesignRequest r = test::elliptic_lowpass_request(5, 1500000);
  r.approx.edge = Real113(1000000);
  Network net = run(r).output.synthesis.network;
  for (Element& e : net.elements) e.value = nearest_standard_value(e.value, ESeries::kE24);
  set_quality(net, 80, 80, kTwoPi * 1e6);
  return net;
}

Network singly_butterworth() {
  DesignRequest r;
  r.response = ResponseKind::kButterworth;
  r.ripple_given = false;
  r.approx.edge = Real113(1000);
  r.approx.order = 4;
  r.ladder.termination = Termination::kSingle;
  return run(r).output.synthesis.network;
}

Network bandpass() { return run(test::elliptic_bandpass_request()).output.synthesis.network; }

struct TranCase {
  const char* name;
  Network (*network)();
  double scale_hz;    // the time scale and the constant-Q frequency
  double carrier_hz;  // 0: a step
};

const TranCase kCases[] = {
    {"elliptic5_e24_q80", rounded_lossy_elliptic, 1e6, 0},
    {"butterworth4_singly_short_end", singly_butterworth, 1e3, 0},
    {"bandpass5_carrier", bandpass, 1e7, std::sqrt(9e6 * 11e6)},
};

class Tran : public ::testing::TestWithParam<TranCase> {};

TEST_P(Tran, AgreesWithNgspiceAtATableOfTimes) {
  if (!test::have_ngspice()) GTEST_SKIP() << "ngspice not installed";
  const TranCase& c = GetParam();
  const Network net = c.network();
  const TimeModes m = time_modes(ladder_transfer(net, {kTwoPi * c.scale_hz, kTwoPi * c.scale_hz}));
  TimeView view;
  if (c.carrier_hz > 0) {
    view.band = TimeView::Band::kCarrier;
    view.carrier_w = kTwoPi * c.carrier_hz;
  }
  const TimeSeries s = time_series(m, view);
  const double span = settled_span(m, view);
  // The deck's bench with the AC source replaced by the step (a ramp of a
  // ten-millionth of the span) or the sine, and a transient analysis in
  // place of the sweep, its output on an even grid of 2000 steps.
  NetlistOptions o;
  o.title = "tran";
  o.start_hz = c.scale_hz / 100;
  o.stop_hz = c.scale_hz * 100;
  o.data_file = "unused.txt";
  const std::string deck = netlist_text(net, o);
  std::istringstream in(deck.substr(0, deck.find(".control")));
  std::ostringstream out;
  out.precision(17);
  const double rise = span * 1e-7, step = span / 2000;
  // Trapezoidal steps of a five-thousandth of the carrier's period: at a
  // thousandth ngspice's own error over the span was 1.2e-4, at this 5e-6.
  const double tmax = c.carrier_hz > 0 ? std::min(step / 10, 2e-4 / c.carrier_hz) : step / 10;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("VS ", 0) == 0) {
      if (c.carrier_hz > 0) {
        out << "VS src 0 SIN(0 1 " << c.carrier_hz << " 0 0 0)\n";
      } else {
        out << "VS src 0 PWL(0 0 " << rise << " 1)\n";
      }
    } else {
      out << line << "\n";
    }
  }
  const bool shorted = net.far_end == FarEnd::kShort;
  const std::string output = shorted ? "i(vshort)*" + std::to_string(net.source_ohms) : "v(out)";
  out << ".options reltol=1e-7 abstol=1e-12 vntol=1e-9 method=trap\n"
      << ".control\nset wr_singlescale\nset wr_vecnames\noption numdgt=15\n"
      << "tran " << step << " " << span << " 0 " << tmax << "\n"
      << "let y = " << output << "\nlinearize y\n"
      << "wrdata tran.txt y\nquit 0\n.endc\n.end\n";
  const test::WorkFolder work;
  work.write("tran.cir", out.str());
  const test::NgspiceTable table =
      test::run_ngspice_table(work.path(), work.path() / "tran.cir", work.path() / "tran.txt", {"time", "y"});
  const auto& rows = table.rows;
  // An analysis that gives up still writes its grid, of zeros.
  ASSERT_EQ(table.log.find("aborted"), std::string::npos) << table.log;
  ASSERT_GT(rows.size(), 1900u);
  // Our response normalized, ngspice's in volts (or Rs amperes): the same
  // gain brings them together.
  const long double gain = c.carrier_hz > 0 ? std::abs(modes_transfer(m, view.carrier_w))
                                            : std::abs(m.dc);
  double worst = 0;
  int compared = 0;
  for (std::size_t i = 0; i < rows.size(); i += 37) {
    // The ramp's response is the step's half a rise later.
    const double t = rows[i][0] - (c.carrier_hz > 0 ? 0 : rise / 2);
    if (t < 0) continue;
    const double ours = static_cast<double>(s.value(t));
    const double spice = rows[i][1] / static_cast<double>(gain);
    worst = std::max(worst, std::abs(ours - spice));
    ++compared;
  }
  std::printf("%s: %d times over %.4g s, largest difference %.3g\n", c.name, compared, span, worst);
  EXPECT_GT(compared, 50);
  EXPECT_LT(worst, 1e-4);
}

INSTANTIATE_TEST_SUITE_P(Decks, Tran, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zl
