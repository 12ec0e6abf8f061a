/*
 * Settles which unit a number typed without one is read in. The constructor goes through the
 * request once and keeps either the unit given for it or the first value that names a unit other
 * than hertz. Later calls of of() decide from that state alone, key by key, and refuse a bare item
 * when it could be read two ways.
 */
#include "api/bare_unit.h"

#include <algorithm>

#include "api/frequency_unit.h"
#include "common/failure.h"
#include "common/quantity_name.h"
#include "design/option_values.h"

namespace zl {

namespace {

bool is_frequency(KeyKind k) { return k == KeyKind::kFrequency || k == KeyKind::kFrequencyList; }

// The items of a comma list, blanks around them dropped (no refusal: the
// list is read strictly when its key is).
std::vector<std::string> loose_items(const std::string& text) {
  std::vector<std::string> items;
  std::size_t start = 0;
  // The test is <= so that an empty text gives one empty item and "1, 2," gives "1", "2" and "".
  // Without a further comma the item ends at text.size(), and start then passes the end.
  while (start <= text.size()) {
    const std::size_t comma = std::min(text.find(',', start), text.size());
    std::string item = text.substr(start, comma - start);
    const std::size_t first = item.find_first_not_of(" \t");
    const std::size_t last = item.find_last_not_of(" \t");
    items.push_back(first == std::string::npos ? "" : item.substr(first, last - first + 1));
    start = comma + 1;
  }
  return items;
}

}  // namespace

// A unit given in the request leaves named_key_ without effect, since of() looks at unit_ first.
// The text of "unit" is asked for only when the command has that key.
BareUnit::BareUnit(const KeyTexts& k) {
  has_unit_key_ = key_spec(k.command(), "unit") != nullptr;
  if (has_unit_key_ && !k.text("unit").empty()) {
    unit_ = unit_of_letter(unit_letter(k.text("unit")));
  }
  for (const KeySpec* spec : command_keys(k.command())) {
    if (!is_frequency(spec->kind) || spec->command_only || !k.given(spec->key)) continue;
    for (const std::string& item : loose_items(k.text(spec->key))) {
      const FrequencyParse p = parse_frequency(item);
      // Hertz is passed over because a bare number would be read in hertz anyway, so the two
      // cannot conflict.
      if (p.value && p.value->unit && *p.value->unit != FrequencyUnit::kHertz) {
        named_key_ = spec->key;
        named_text_ = item;
        return;
      }
    }
  }
}

FrequencyUnit BareUnit::of(const std::string& key, const std::vector<FrequencyText>& items,
                           const std::string& text) const {
  const auto bare = std::find_if(items.begin(), items.end(),
                                 [](const FrequencyText& f) { return !f.unit; });
  // When no item is bare the result is not used for any of them, so hertz serves as a filler.
  if (bare == items.end() || unit_) return unit_.value_or(FrequencyUnit::kHertz);
  // Past this test named_text_ is an item that the constructor parsed with a unit, so both
  // optionals dereferenced below are filled.
  if (named_key_.empty()) return FrequencyUnit::kHertz;
  // The bare item as typed, for the line.
  std::string typed = text;
  for (const std::string& item : loose_items(text)) {
    const FrequencyParse p = parse_frequency(item);
    if (p.value && !p.value->unit) {
      typed = item;
      break;
    }
  }
  // Hz, or the unit that the other value names beside it.
  const FrequencyUnit named = *parse_frequency(named_text_).value->unit;
  const std::string shown = shown_value(typed);
  // No return follows: the function relies on raise_bad_input not coming back.
  raise_bad_input(quantity(key) + ": " + shown + " has no unit, and " + quantity(named_key_) +
                  " " + shown_value(named_text_) + " has one: write " + shown + "Hz or " +
                  shown + unit_symbol(named) +
                  (has_unit_key_ ? ", or give " + quantity("unit") : std::string()));
}

}  // namespace zl
