// The JSON object of approx: the order and the zeros of an equal-ripple
// function (approx_json), or of a response that no DATA.FIL holds with its
// characteristic polynomials (response_design_json).
#ifndef ZLADDER_API_APPROX_JSON_H_
#define ZLADDER_API_APPROX_JSON_H_

#include <nlohmann/json.hpp>

#include "approx/approximation.h"
#include "approx/response_design.h"
#include "common/frequency_text.h"

namespace zl {

// The requirements' frequencies are in `unit`; the object's in hertz.
nlohmann::ordered_json approx_json(const ApproxDesign& design, const ApproxRequirements& q,
                                   FrequencyUnit unit);
nlohmann::ordered_json response_design_json(const ResponseDesign& r,
                                            const ApproxRequirements& q, FrequencyUnit unit);

}  // namespace zl

#endif  // ZLADDER_API_APPROX_JSON_H_
