// The order search of a singly terminated ladder. An even order of the
// z-domain synthesis, singly terminated, has the loss 0 at w = 0 where its
// function has the ripple: the ladder's whole loss lies the ripple below the
// function's, so that it gains the ripple at the pass band's peaks and its
// least stop-band loss is the function's less the ripple. The asked least
// loss is the ladder's: the order is searched for the asked loss plus the
// ripple when the order the asked loss alone gives is even.
#ifndef ZLADDER_DESIGN_SINGLE_TERMINATION_ORDER_H_
#define ZLADDER_DESIGN_SINGLE_TERMINATION_ORDER_H_

#include "design/general_design.h"
#include "design/ladder_synthesis.h"

namespace zl {

// The route of the response (route_response) whose ladder, terminated as
// `termination` says, meets the asked least loss: for a singly terminated
// even order of the z-domain path with the order searched (no order, no
// typed zeros), the route of the asked loss plus the ripple, with a note.
// With the order fixed (or typed zeros) the route is kept and a warning
// says when the ladder's least loss falls short of the asked one. Refused as
// route_response refuses.
ResponseRoute route_for_termination(const ResponseRequirements& req, bool load_given,
                                    Termination termination);

}  // namespace zl

#endif  // ZLADDER_DESIGN_SINGLE_TERMINATION_ORDER_H_
