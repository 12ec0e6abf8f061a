// The one rule for a frequency typed as a bare number, without a unit: it
// is in the request's `unit` when that is given; else in hertz when no
// frequency of the request names a unit (or those that do name hertz);
// else it is refused, for it could be meant in either (`--stopband 28e6`
// beside `--edge 14.35MHz`), with a line that names it and the units to
// write. A frequency with its unit is
// read in it, whatever the rule. (A script's numbers are typed with "Hz"
// after them, api/key_texts.h: they name their unit.)
#ifndef ZLADDER_API_BARE_UNIT_H_
#define ZLADDER_API_BARE_UNIT_H_

#include <optional>
#include <string>
#include <vector>

#include "api/key_texts.h"
#include "common/frequency_text.h"

namespace zl {

class BareUnit {
 public:
  // The rule of the request `k`: its `unit` (refused unless it names one),
  // and the first frequency key, in the key table's order, one of whose
  // values names a unit other than hertz. A value that cannot be read counts as naming none:
  // its own refusal comes when it is read.
  explicit BareUnit(const KeyTexts& k);

  // The unit of the bare items of `items`, the values of the key `key` as
  // typed in `text`; refused as the rule says when an item is bare and no
  // unit applies. (Any unit when no item is bare.)
  FrequencyUnit of(const std::string& key, const std::vector<FrequencyText>& items,
                   const std::string& text) const;

 private:
  std::optional<FrequencyUnit> unit_;
  bool has_unit_key_ = false;  // the command has `unit` (approx has not)
  std::string named_key_, named_text_;  // the first value that names one but Hz
};

}  // namespace zl

#endif  // ZLADDER_API_BARE_UNIT_H_
