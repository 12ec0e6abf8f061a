// The requests of the subcommands built from their keys (api/key_texts.h),
// checked, and run by the design core. Every refusal is bad input whose
// message names the keys it is about (quantity()), for the front end to
// spell: the command as its options, a script as its keys.
#ifndef ZLADDER_API_REQUESTS_H_
#define ZLADDER_API_REQUESTS_H_

#include <cstddef>
#include <optional>
#include <string>

#include "api/key_texts.h"
#include "approx/approximation.h"
#include "approx/data_fil.h"
#include "approx/response_design.h"
#include "common/frequency_text.h"
#include "design/design.h"
#include "design/design_files.h"
#include "design/explore.h"

namespace zl {

// The DATA.FIL that synth (or explore in place of the requirements)
// reads: its text when given, else the file at `path`, read when the
// request reaches it (at most the size of the largest data file).
struct SpecificationSource {
  std::string path;
  std::optional<std::string> text;
};

// The text of a specification: its own, or that of its file.
std::string specification_text(const SpecificationSource& s);

// approx: the low-pass requirements in the edge's unit and the response
// designed for them (an equal-ripple one holds its DATA.FIL's function).
struct ApproxRun {
  FrequencyUnit unit = FrequencyUnit::kHertz;  // of the requirements' frequencies
  ApproxRequirements requirements;
  ResponseDesign response;
};
ApproxRun approx_run(const KeyTexts& k);

// The DATA.FIL that approx writes: `output`, else DATA.FIL.
std::string approx_target(const KeyTexts& k);

// Refuses `output` for a response that no DATA.FIL holds.
void refuse_response_data_fil(const KeyTexts& k, const ResponseDesign& r);

// The core's requests of synth (of `spec`) and of design, checked.
SynthRequest synth_request(const KeyTexts& k, const SpecificationSource& spec);
DesignRequest design_request(const KeyTexts& k);

// The ladder of synth (of `spec`) and of design, with removal best the one
// explore ranks first.
DesignResult synth_result(const KeyTexts& k, const SpecificationSource& spec);
DesignResult design_result(const KeyTexts& k);

// The files a synth or design request names (design: the DATA.FIL of
// `output` too).
DesignFileNames file_names(const KeyTexts& k);

// explore of the requirements, or of `spec` in place of them; `top`
// candidates shown (0: all).
struct ExploreRun {
  ExploreResult result;
  std::size_t top = 0;
};
ExploreRun explore_run(const KeyTexts& k, const std::optional<SpecificationSource>& spec);

}  // namespace zl

#endif  // ZLADDER_API_REQUESTS_H_
