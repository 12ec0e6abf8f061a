// The ladder forms a design can be asked for by name (--form): one table,
// which every front end and the core read, so that a new family of forms is
// one entry here and its branch in the design core.
//
//   pi, tee      the low-pass prototype's ladder and its dual
//                (design/ladder_form.h), transformed to the band type;
//   best         the top candidate of explore's ranking over every form
//                the design can take (design/explore.h);
//   a band ladder  (band-pass only) an equivalent ladder of the band-pass
//                function synthesized in the band-pass domain
//                (design/band_ladders.h), named by its first and last
//                branches: "<first>.<last>", each "shunt-" or "series-"
//                and what the arm holds: c, l, lc (a resonator), trap (the
//                two-element resonator of a finite zero), or several of
//                these joined by "+" (e.g. "shunt-c.series-l");
//   coupled-c, coupled-l  (band-pass, all-pole) parallel resonators coupled
//                by series capacitors or inductors, tuned to the function
//                they stand for (design/coupled_form.h).
#ifndef ZLADDER_DESIGN_FORM_NAMES_H_
#define ZLADDER_DESIGN_FORM_NAMES_H_

#include <string>
#include <vector>

#include "design/ladder_synthesis.h"

namespace zl {

enum class FormKind { kPi, kTee, kBest, kBandLadder, kCoupled };

// One named form of the table.
struct FormEntry {
  FormKind kind;
  const char* name;   // as --form takes it
  const char* words;  // what it is, for the help and the page
  bool band_only;     // a band type's form (not the low-pass, not the high-pass)
};

// pi, tee, best, then the families named by their branches.
const std::vector<FormEntry>& form_table();

// A form as asked: its kind and its name as typed (a band ladder's name is
// what tells it from the others of its kind).
struct FormRequest {
  FormKind kind = FormKind::kPi;
  std::string name = "pi";
};

// The form of its name. Refused (bad input, one line): a name that is in no
// entry of the table and is not a band ladder's name.
FormRequest parse_form(const std::string& text);

// True for a name of the band ladders' pattern.
bool is_band_ladder_name(const std::string& text);

// The prototype's form a request leads to: tee for tee, pi for the others
// (a band ladder and best start from the pi prototype's function).
LadderForm prototype_form(const FormRequest& f);

}  // namespace zl

#endif  // ZLADDER_DESIGN_FORM_NAMES_H_
