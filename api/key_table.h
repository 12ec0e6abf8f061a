// The one table of the keys that the subcommands take: the command builds
// its options from it (in its order, with its help texts and defaults), the
// Python module its docstrings, the page server its answer to "which keys
// does this command have", and the request builder reads the values of its
// keys through it. A new key is one row here and its use in the request.
#ifndef ZLADDER_API_KEY_TABLE_H_
#define ZLADDER_API_KEY_TABLE_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/quantity_name.h"

namespace zl {

// The subcommands with requests of keys (serve has no request).
enum class Command { kApprox, kSynth, kDesign, kExplore };

// The subcommand of a name ("design"); none for another name.
std::optional<Command> command_named(std::string_view name);
const char* command_name(Command c);

// What a key takes. A frequency (or a list of them) is a number with its
// unit or a bare number; a number given as a number (by a script) is in
// hertz. A file names a file to write. A flag is true or false. The others
// take a text that the request reads strictly as the kind says.
enum class KeyKind {
  kFrequency,      // one frequency
  kFrequencyList,  // frequencies F1,F2,...
  kNumber,         // a decimal number
  kInteger,        // a whole number
  kList,           // a list of whole numbers or of values, typed with commas
  kText,           // a text (a range, a series name, a duration)
  kChoice,         // one of the words the help names
  kFlag,
  kFile,
};

// The bits of the subcommands a key belongs to.
inline constexpr unsigned kApproxBit = 1, kSynthBit = 2, kDesignBit = 4, kExploreBit = 8;
unsigned command_bit(Command c);

struct KeySpec {
  const char* key;            // "q_inductor": the command's --q-inductor
  KeyKind kind;
  const char* unit;           // the unit of a bare value ("dB", "ohm"), "" for none
  const char* default_text;   // the value when not given, nullptr for none
  const char* help;           // the help text, the keys it names as {key}
  unsigned commands;          // kApproxBit | ...
  unsigned required = 0;      // the commands that need it
  bool command_only = false;  // command syntax (--json), no key of a request
  // Given more than once (--stop A --stop B), its values joined by commas,
  // as a script's list of them is.
  bool repeatable = false;
};

// The rows of `command` in the command's order (the command's own rows,
// such as --json, included).
std::vector<const KeySpec*> command_keys(Command command);

// The row of `key` in `command` (command-only rows left out); none when
// the command has no such key.
const KeySpec* key_spec(Command command, std::string_view key);

// The same with the command's own rows (json) too.
const KeySpec* key_row(Command command, std::string_view key);

// The help text of a key, the keys it names in a front end's spelling
// ("in place of --ripple" for the command, "of ripple" for a script).
std::string help_text(const KeySpec& k, Spelling spell);

// "frequency", "frequency list", "number", ... as the docs name the kinds.
const char* kind_words(KeyKind kind);

}  // namespace zl

#endif  // ZLADDER_API_KEY_TABLE_H_
