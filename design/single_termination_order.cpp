#include "design/single_termination_order.h"

#include <cstdio>
#include <string>

#include "common/failure.h"

namespace zl {

namespace {

bool gives_away_ripple(const ResponseRoute& r, Termination termination) {
  return termination == Termination::kSingle && !r.general && r.design.order % 2 == 0;
}

std::string db_text(const Real113& x) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.6g", x.to_double());
  return buf;
}

}  // namespace

ResponseRoute route_for_termination(const ResponseRequirements& req, bool load_given,
                                    Termination termination) {
  ResponseRoute route = route_response(req, load_given);
  const ApproxRequirements& q = req.approx;
  if (!gives_away_ripple(route, termination) || !q.loss_db ||
      !route.design.min_stopband_loss_db) {
    return route;
  }
  const Real113 ladder_loss = *route.design.min_stopband_loss_db - q.ripple_db;
  if (ladder_loss >= *q.loss_db) return route;
  const std::string why = "a singly terminated even order loses the ripple " +
                          db_text(q.ripple_db) + " dB at w = 0";
  if (!q.order && q.zeros.empty()) {
    ResponseRequirements raised = req;
    raised.approx.loss_db = *q.loss_db + q.ripple_db;
    try {
      ResponseRoute up = route_response(raised, load_given);
      up.response.notes.push_back("order " + std::to_string(up.design.order) +
                                  " searched for the least loss " +
                                  db_text(*raised.approx.loss_db) + " dB: " + why);
      return up;
    } catch (const Failure& f) {
      if (f.kind() != FailureKind::kBadInput) throw;
      // No order within the bounds meets it: the ladder of the asked loss,
      // with the warning below.
    }
  }
  const std::string short_of = "the ladder's least stop-band loss " + db_text(ladder_loss) +
                               " dB is short of the " + db_text(*q.loss_db) +
                               " dB asked: " + why;
  route.design.warnings.push_back(short_of);
  return route;
}

}  // namespace zl
