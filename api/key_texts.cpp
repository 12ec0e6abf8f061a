/*
 * Keeps a request as texts by key and turns a script's JSON object into the same form. KeyTexts
 * accepts a key when key_row finds its row, and answers with the given text, then the row's
 * default, then an empty text. script_request walks the JSON members, normalizes their spelling,
 * looks up the row and lets its kind decide how the value becomes text; file keys are also
 * gathered in a list. A wrong key or value in a script ends in raise_bad_input, a wrong key from
 * the calling code in std::logic_error.
 */
#include "api/key_texts.h"

#include <charconv>
#include <cmath>
#include <stdexcept>
#include <system_error>

#include "common/failure.h"
#include "common/file_writer.h"

namespace zl {

const KeySpec& KeyTexts::spec(std::string_view key) const {
  const KeySpec* s = key_row(command_, key);
  if (s == nullptr) {
    throw std::logic_error(std::string(command_name(command_)) + " has no key " +
                           std::string(key));
  }
  return *s;
}

// Returns a reference into the map for a given key, else to a function static, so it outlives the
// call; a later set of the same key changes what it shows. A key found in the map skips the spec
// check because set has already made it.
const std::string& KeyTexts::text(std::string_view key) const {
  static const std::string kNone;
  const auto it = texts_.find(key);
  if (it != texts_.end()) return it->second;
  const KeySpec& s = spec(key);
  if (s.default_text == nullptr) return kNone;
  // The defaults kept as strings once, so that a reference can be given.
  static const std::map<const KeySpec*, std::string> kDefaults = [] {
    std::map<const KeySpec*, std::string> d;
    for (Command c : {Command::kApprox, Command::kSynth, Command::kDesign, Command::kExplore}) {
      for (const KeySpec* k : command_keys(c)) {
        // Keyed by the row and not by its name, since two rows may share a name and differ in
        // default. command_keys and key_row point into the same table, so the lookup by address
        // below finds the row.
        if (k->default_text != nullptr) d[k] = k->default_text;
      }
    }
    return d;
  }();
  return kDefaults.at(&s);
}

bool KeyTexts::given(std::string_view key) const {
  // Called for its check alone: without it a misspelt key would read as not given.
  spec(key);
  return texts_.find(key) != texts_.end();
}

bool KeyTexts::flag(std::string_view key) const { return given(key); }

void KeyTexts::set(std::string_view key, std::string text) {
  spec(key);
  texts_[std::string(key)] = std::move(text);
}

void KeyTexts::set_flag(std::string_view key) { set(key, "true"); }

namespace {

[[noreturn]] void refuse(const std::string& message) { raise_bad_input(message); }

const char* type_words(const nlohmann::json& v) {
  switch (v.type()) {
    case nlohmann::json::value_t::null: return "None (null)";
    case nlohmann::json::value_t::object: return "a mapping";
    case nlohmann::json::value_t::array: return "a list";
    case nlohmann::json::value_t::boolean: return "a boolean";
    case nlohmann::json::value_t::string: return "a string";
    default: return "a number";
  }
}

bool is_frequency(KeyKind k) { return k == KeyKind::kFrequency || k == KeyKind::kFrequencyList; }

// A string or a number as the command would be typed with it; none for
// another type. A number for a frequency is in hertz: "Hz" is written after
// it.
std::optional<std::string> scalar_text(const nlohmann::json& v, bool frequency) {
  if (v.is_string()) return v.get<std::string>();
  const char* unit = frequency ? "Hz" : "";
  // Must come before the signed test, which is true for unsigned numbers too: read as int64,
  // 18446744073709551615 would come out as -1.
  if (v.is_number_unsigned()) return std::to_string(v.get<std::uint64_t>()) + unit;
  if (v.is_number_integer()) return std::to_string(v.get<std::int64_t>()) + unit;
  if (v.is_number_float()) return shortest_number_text(v.get<double>()) + unit;
  return std::nullopt;
}

// The text of a value: a scalar, or a list of scalars joined by commas (an
// empty list is an empty text, which the key refuses as the command does).
std::string value_text(const std::string& key, const nlohmann::json& v, bool frequency) {
  if (const auto t = scalar_text(v, frequency)) return *t;
  if (v.is_array()) {
    std::string text;
    for (const nlohmann::json& item : v) {
      const auto t = scalar_text(item, frequency);
      if (!t) {
        refuse(key + ": a list item is " + type_words(item) + ", not a number or a string");
      }
      text += (text.empty() ? "" : ",") + *t;
    }
    return text;
  }
  refuse(key + ": " + type_words(v) + " is not a value of this option");
}

// "q-inductor" as "q_inductor".
std::string key_of(const std::string& typed) {
  std::string k = typed;
  for (char& c : k) {
    if (c == '-') c = '_';
  }
  return k;
}

}  // namespace

std::string shortest_number_text(double x) {
  if (std::isnan(x)) return "nan";
  if (std::isinf(x)) return x > 0 ? "inf" : "-inf";
  // Ample room: a long case such as -2.2250738585072014e-308 takes 24 characters.
  char buf[64];
  const std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, x);
  if (r.ec != std::errc()) refuse("a number could not be written");
  return std::string(buf, r.ptr);
}

ScriptRequest script_request(Command command, const nlohmann::json& keys) {
  if (!keys.is_object()) refuse("the options are not a mapping of keys to values");
  const std::string name = command_name(command);
  ScriptRequest r{KeyTexts(command), {}, std::nullopt};
  std::map<std::string, std::string> file_keys;  // path -> key
  for (auto it = keys.begin(); it != keys.end(); ++it) {
    const std::string& typed = it.key();
    const std::string key = key_of(typed);
    const nlohmann::json& v = it.value();
    // Taken before the table is asked, which has no data_fil row. For approx and design the key
    // goes on to the refusal of unknown options.
    if ((command == Command::kSynth || command == Command::kExplore) && key == "data_fil") {
      if (!v.is_string()) {
        refuse("data_fil: " + std::string(type_words(v)) + " is not the text of a DATA.FIL");
      }
      r.data_fil = v.get<std::string>();
      continue;
    }
    if (key == "json" || key == "help" || key == "help_all") {
      refuse(typed + " is no option here: the result is always the JSON object");
    }
    const KeySpec* spec = key_spec(command, key);
    if (spec == nullptr) refuse(typed + " is no option of " + name);
    switch (spec->kind) {
      case KeyKind::kFlag:
        if (!v.is_boolean()) {
          refuse(typed + ": " + type_words(v) + " is not true or false (a flag)");
        }
        // False leaves the key out, because a flag counts as given by being there, whatever its
        // text.
        if (v.get<bool>()) r.texts.set_flag(key);
        break;
      case KeyKind::kFile: {
        KeyFile f;
        f.key = key;
        if (v.is_boolean()) {
          if (!v.get<bool>()) break;
          f.path = "zladder." + key;  // a name of its own, for the file's references
        } else if (v.is_string()) {
          f.path = v.get<std::string>();
          if (f.path == kStandardOutputName) {
            refuse(typed +
                   ": \"-\" is the standard output; give a file name, or true for the text");
          }
          f.named = true;
        } else {
          refuse(typed + ": " + std::string(type_words(v)) + " is not a file name or true");
        }
        // The paths are compared as texts. A plot named "zladder.csv" beside csv true is refused,
        // since true gives csv that same path.
        if (const auto other = file_keys.find(f.path); other != file_keys.end()) {
          refuse(other->second + " and " + typed + " name the same file \"" + f.path + "\"");
        }
        file_keys[f.path] = typed;
        r.texts.set(key, f.path);
        // Comes last because the move may empty f.path, which the two lines above still read.
        r.files.push_back(std::move(f));
        break;
      }
      default:
        r.texts.set(key, value_text(typed, v, is_frequency(spec->kind)));
    }
  }
  return r;
}

}  // namespace zl
