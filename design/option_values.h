// The values of command-line options: numbers and lists as typed, read
// strictly (the whole text must be the value), with one-line refusals that
// name the option.
#ifndef ZLADDER_DESIGN_OPTION_VALUES_H_
#define ZLADDER_DESIGN_OPTION_VALUES_H_

#include <string>
#include <vector>

#include "common/data_file.h"
#include "common/failure.h"
#include "common/number_text.h"
#include "common/real.h"

namespace zl {

// A number's text as a refusal shows it: as typed but for every byte outside
// printable ASCII, shown as '?', and cut to 40 characters and "..." when
// longer (quoted_text without its quotes).
std::string shown_value(const std::string& text);

// The decimal text as a Real of type T, correctly rounded. Refused unless the
// whole text is one number of the data-file form, at most kMaxNumberLength
// characters long, within T's range. The refusal quotes the text as
// quoted_text does, so that it stays one short line however long the text.
template <class T>
T real_option(const std::string& option, const std::string& text) {
  Decimal n;
  if (parse_whole_text(text, n)) {
    if (const auto v = to_real<T>(n)) return *v;
  }
  raise_bad_input(option + ": " + quoted_text(text) + " is not a number");
}

// The same, required to be above 0.
template <class T>
T positive_option(const std::string& option, const std::string& text) {
  const T v = real_option<T>(option, text);
  if (!(v > T(0))) {
    raise_bad_input(option + ": " + shown_value(text) + " is not above 0");
  }
  return v;
}

// The items of a list typed with commas (blanks around them allowed):
// "1, 2,3" gives "1", "2", "3". An empty item is refused.
std::vector<std::string> list_items(const std::string& option,
                                    const std::string& text);

// A list of whole numbers from 0 to 99.
std::vector<int> whole_list(const std::string& option, const std::string& text);

// A list of decimal numbers, each correctly rounded to T.
template <class T>
std::vector<T> real_list(const std::string& option, const std::string& text) {
  std::vector<T> out;
  for (const std::string& item : list_items(option, text)) {
    out.push_back(real_option<T>(option, item));
  }
  return out;
}

// A value for each kind of part as typed: one for both ("E24", "5"), or
// per kind with C= and L= ("C=E24,L=E12", "C=2"; each kind at most once, a
// kind not named is none). Refused: an empty text or item, a kind other than
// C and L, a kind named twice, a bare value beside a kind's.
struct KindValues {
  std::string both;            // the value for both kinds; "" when per kind
  std::string capacitor, inductor;  // per kind; "" when not named
};
KindValues kind_values(const std::string& option, const std::string& text);

}  // namespace zl

#endif  // ZLADDER_DESIGN_OPTION_VALUES_H_
