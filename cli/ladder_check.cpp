#include "cli/ladder_check.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "analysis/loss_extremes.h"
#include "cli/frequency_unit.h"

namespace zl {

namespace {

// Rounded to 1e-12 dB first, so that a loss of rounding size reads as 0.
std::string figure(double x, int digits) {
  if (std::fabs(x) < 1e-12) x = 0;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*g", digits, x);
  return buf;
}

bool within(double measured, double expected) {
  return std::fabs(measured - expected) <= kCheckToleranceDb;
}

}  // namespace

double reference_offset_db(const Synthesis& s) {
  return s.termination == Termination::kSingle && s.order % 2 == 0
             ? s.ripple_db
             : 0.0;
}

LossCheck check_ladder(const Synthesis& s, std::optional<double> stop_edge,
                       std::optional<double> design_stop_min_db) {
  LossCheck c;
  const double offset = reference_offset_db(s);
  c.pass_min_db = least_loss(s.network, 0, s.edge_rad_s).loss_db;
  c.pass_max_db = greatest_loss(s.network, 0, s.edge_rad_s).loss_db;
  c.expected_pass_min_db = 0 - offset;
  c.expected_pass_max_db = s.ripple_db - offset;
  c.agrees = within(c.pass_min_db, c.expected_pass_min_db) &&
             within(c.pass_max_db, c.expected_pass_max_db);
  if (stop_edge && design_stop_min_db) {
    const double ws = *stop_edge / s.edge * s.edge_rad_s;
    c.stop_edge = stop_edge;
    c.stop_min_db = least_loss(s.network, ws,
                               std::numeric_limits<double>::infinity())
                        .loss_db;
    c.expected_stop_min_db = *design_stop_min_db - offset;
    c.agrees = c.agrees && within(*c.stop_min_db, *c.expected_stop_min_db);
  }
  return c;
}

std::string check_line(const LossCheck& c, const Synthesis& s) {
  const std::string unit = unit_name(s.unit);
  std::string line = "Check of the elements: pass-band loss " +
                     figure(c.pass_min_db, 6) + " to " +
                     figure(c.pass_max_db, 9) + " dB up to " +
                     figure(s.edge, 9) + " " + unit;
  if (c.stop_min_db) {
    line += "; least stop-band loss " + figure(*c.stop_min_db, 9) +
            " dB from " + figure(*c.stop_edge, 9) + " " + unit;
  }
  if (!c.agrees) {
    line += ". DISAGREES with the design (pass band " +
            figure(c.expected_pass_min_db, 6) + " to " +
            figure(c.expected_pass_max_db, 9) + " dB";
    if (c.expected_stop_min_db) {
      line += ", least stop-band loss " + figure(*c.expected_stop_min_db, 9) +
              " dB";
    }
    line += ") by more than " + figure(kCheckToleranceDb, 3) + " dB";
  }
  return line;
}

}  // namespace zl
