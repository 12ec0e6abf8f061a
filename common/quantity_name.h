// Names of quantities inside messages. The core names what a refusal or a
// note is about by its key ("impedance", "q_inductor"), never in one front
// end's spelling: quantity() marks the key inside the text, and each front
// end spells the marked keys its own way when it shows the text (the
// command as its options, "--q-inductor"; Python and the JSON API as their
// keys). A text shown without a spelling shows the keys as they are.
//
// The marks are two control bytes that no shown value carries (a refusal
// shows typed text through quoted_text, with '?' for them); a mark not
// followed by a key and its closing mark is left as it is.
#ifndef ZLADDER_COMMON_QUANTITY_NAME_H_
#define ZLADDER_COMMON_QUANTITY_NAME_H_

#include <string>
#include <string_view>

namespace zl {

inline constexpr char kQuantityOpen = '\x1d';
inline constexpr char kQuantityClose = '\x1e';

// `key` marked as a quantity's name: lower-case letters, digits and '_'.
std::string quantity(std::string_view key);

// How a front end spells a key.
using Spelling = std::string (*)(std::string_view key);

// The key as it is.
std::string key_spelling(std::string_view key);

// `text` with every marked key in `spell`'s spelling.
std::string spelled(std::string_view text, Spelling spell);

// `text` with its keys as they are (spelled with key_spelling).
std::string plain_text(std::string_view text);

// Whether `text` holds a marked key.
bool names_quantity(std::string_view text);

}  // namespace zl

#endif  // ZLADDER_COMMON_QUANTITY_NAME_H_
