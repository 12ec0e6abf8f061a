/*
 * Turns the text of a form option into a kind and a name, or refuses it. Fixed names are looked up
 * in one static table, which also supplies the list in the refusal. Names of band ladders are an
 * open set, so they are checked by a small grammar instead: two branches around one dot, each a
 * prefix and arm words joined by plus signs.
 */
#include "design/form_names.h"

#include "common/failure.h"
#include "common/quantity_name.h"

namespace zl {

namespace {

// What a band ladder's branch may hold, as its name spells it.
bool is_arm_word(const std::string& w) {
  return w == "c" || w == "l" || w == "lc" || w == "trap";
}

// "shunt-X" or "series-X", X arm words joined by '+'.
bool is_branch_name(const std::string& b) {
  std::string rest;
  if (b.rfind("shunt-", 0) == 0) {
    rest = b.substr(6);
  } else if (b.rfind("series-", 0) == 0) {
    rest = b.substr(7);
  } else {
    return false;
  }
  if (rest.empty()) return false;
  std::size_t start = 0;
  // Each pass takes one word up to the next '+' or the end. "c+trap" gives "c", then "trap"; a
  // trailing or doubled '+' leaves an empty word, which is_arm_word refuses.
  while (true) {
    const std::size_t plus = rest.find('+', start);
    const std::string word = rest.substr(start, plus == std::string::npos ? plus : plus - start);
    if (!is_arm_word(word)) return false;
    if (plus == std::string::npos) return true;
    start = plus + 1;
  }
}

}  // namespace

const std::vector<FormEntry>& form_table() {
  static const std::vector<FormEntry> table = {
      {FormKind::kPi, "pi", "the prototype's ladder, a shunt arm first", false},
      {FormKind::kTee, "tee", "its dual, a series arm first", false},
      {FormKind::kBest, "best", "the top candidate of explore's ranking over every form", false},
      {FormKind::kBandLadder, "FIRST.LAST",
       "band-pass: an equivalent ladder of the same function, named by its first and "
       "last branches (shunt-c.series-l, ...)",
       true},
      {FormKind::kCoupled, "coupled-c",
       "band-pass, all-pole: parallel resonators to ground coupled by series capacitors, "
       "tuned (approximate)",
       true},
      {FormKind::kCoupled, "coupled-l",
       "band-pass, all-pole: parallel resonators to ground coupled by series inductors, "
       "tuned (approximate)",
       true},
  };
  return table;
}

bool is_band_ladder_name(const std::string& text) {
  const std::size_t dot = text.find('.');
  // Exactly one dot: with none there is no last branch, with two the split would be ambiguous.
  if (dot == std::string::npos || text.find('.', dot + 1) != std::string::npos) return false;
  return is_branch_name(text.substr(0, dot)) && is_branch_name(text.substr(dot + 1));
}

FormRequest parse_form(const std::string& text) {
  for (const FormEntry& e : form_table()) {
    // The band ladder's entry holds the pattern FIRST.LAST, not a name, so typing it literally
    // must not match. Both coupled forms share a kind; the returned name keeps them apart.
    if (e.kind != FormKind::kBandLadder && text == e.name) return {e.kind, text};
  }
  if (is_band_ladder_name(text)) return {FormKind::kBandLadder, text};
  std::string names;
  for (const FormEntry& e : form_table()) {
    if (e.kind == FormKind::kBandLadder) continue;
    names += std::string(names.empty() ? "" : ", ") + e.name;
  }
  raise_bad_input(quantity("form") + " \"" + text + "\" is none of " + names +
                  " nor a band-pass ladder's FIRST.LAST (e.g. shunt-c.series-l)");
}

LadderForm prototype_form(const FormRequest& f) {
  return f.kind == FormKind::kTee ? LadderForm::kTee : LadderForm::kPi;
}

}  // namespace zl
