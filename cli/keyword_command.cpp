#include "cli/keyword_command.h"

#include <charconv>
#include <cmath>
#include <map>
#include <optional>
#include <system_error>

#include "cli/zladder_app.h"
#include "common/bounded_read.h"
#include "common/data_file.h"
#include "common/failure.h"

namespace zl {

namespace {

// The refusal as the command prints it, without "zladder: " and the line
// end: the same cut to one short printable line.
[[noreturn]] void refuse(const std::string& message) {
  throw KeywordRefusal(keyword_refusal_text(message));
}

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

// A string or a number as the command would be typed with it; none for
// another type. A number given for a frequency is in hertz, whatever the
// unit of the edge or --unit (a script's numbers are hertz, as in every
// RF library): it is typed with "Hz" after it. A string is typed as it is.
std::optional<std::string> scalar_text(const nlohmann::json& v, bool frequency) {
  if (v.is_string()) return v.get<std::string>();
  const char* unit = frequency ? "Hz" : "";
  if (v.is_number_unsigned()) return std::to_string(v.get<std::uint64_t>()) + unit;
  if (v.is_number_integer()) return std::to_string(v.get<std::int64_t>()) + unit;
  if (v.is_number_float()) return shortest_number_text(v.get<double>()) + unit;
  return std::nullopt;
}

// The text of a value option: a scalar, or a list of scalars joined by
// commas (an empty list is an empty text, which the option refuses as the
// command does).
std::string value_text(const std::string& key, const nlohmann::json& v, bool frequency) {
  if (const auto t = scalar_text(v, frequency)) return *t;
  if (v.is_array()) {
    std::string text;
    for (const nlohmann::json& item : v) {
      const auto t = scalar_text(item, frequency);
      if (!t) {
        refuse(key + ": a list item is " + type_words(item) +
               ", not a number or a string");
      }
      text += (text.empty() ? "" : ",") + *t;
    }
    return text;
  }
  refuse(key + ": " + type_words(v) + " is not a value of this option");
}

// The long option of a key: "q_inductor" -> "--q-inductor". Keys typed with
// '-' are taken too, as the command spells them.
std::string option_of(const std::string& key) {
  std::string o = "--" + key;
  for (std::size_t i = 2; i < o.size(); ++i) {
    if (o[i] == '_') o[i] = '-';
  }
  return o;
}

struct Arguments {
  std::vector<std::string> args;
  std::map<std::string, std::string> file_keys;  // path -> key
  std::map<std::string, bool> named;             // key -> given a name
  std::optional<std::string> data_fil;
};

Arguments arguments_of(const std::string& command, const nlohmann::json& options) {
  const std::map<std::string, OptionKind>* table = zladder_options(command);
  if (table == nullptr) {
    refuse(quoted_text(command) + " is no subcommand with a keyword form");
  }
  if (!options.is_object()) refuse("the options are not a mapping of keys to values");
  Arguments a;
  a.args = {"zladder", command};
  for (auto it = options.begin(); it != options.end(); ++it) {
    const std::string& key = it.key();
    const nlohmann::json& v = it.value();
    if ((command == "synth" || command == "explore") && key == "data_fil") {
      if (!v.is_string()) refuse("data_fil: " + std::string(type_words(v)) + " is not the text of a DATA.FIL");
      a.data_fil = v.get<std::string>();
      continue;
    }
    if (key == "json" || key == "help" || key == "help_all") {
      refuse(key + " is no option here: the result is always the JSON object");
    }
    const std::string option = option_of(key);
    const auto kind = table->find(option);
    if (kind == table->end()) refuse(key + " is no option of " + command);
    switch (kind->second) {
      case OptionKind::kFlag:
        if (!v.is_boolean()) {
          refuse(key + ": " + type_words(v) + " is not true or false (a flag)");
        }
        if (v.get<bool>()) a.args.push_back(option);
        break;
      case OptionKind::kValue:
      case OptionKind::kFrequency:
        a.args.push_back(option);
        a.args.push_back(value_text(key, v, kind->second == OptionKind::kFrequency));
        break;
      case OptionKind::kFile: {
        std::string path;
        if (v.is_boolean()) {
          if (!v.get<bool>()) break;
          path = "zladder." + key;  // a name of its own, for the file's references
          a.named[key] = false;
        } else if (v.is_string()) {
          path = v.get<std::string>();
          if (path == kStandardOutputName) {
            refuse(key + ": \"-\" is the standard output; give a file name, or true for the text");
          }
          a.named[key] = true;
        } else {
          refuse(key + ": " + std::string(type_words(v)) + " is not a file name or true");
        }
        if (const auto other = a.file_keys.find(path); other != a.file_keys.end()) {
          refuse(other->second + " and " + key + " name the same file \"" + path + "\"");
        }
        a.file_keys[path] = key;
        a.args.push_back(option);
        a.args.push_back(path);
        break;
      }
    }
  }
  return a;
}

}  // namespace

void raise_keyword_refusal(const std::string& message) { refuse(message); }

std::string keyword_refusal_text(const std::string& message) {
  std::string line = refusal_line(message);
  const std::string prefix = "zladder: ";
  if (line.compare(0, prefix.size(), prefix) == 0) line.erase(0, prefix.size());
  if (!line.empty() && line.back() == '\n') line.pop_back();
  return line;
}

std::string shortest_number_text(double x) {
  if (std::isnan(x)) return "nan";
  if (std::isinf(x)) return x > 0 ? "inf" : "-inf";
  char buf[64];
  const std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, x);
  if (r.ec != std::errc()) refuse("a number could not be written");
  return std::string(buf, r.ptr);
}

std::vector<std::string> keyword_arguments(const std::string& command,
                                           const nlohmann::json& options) {
  return arguments_of(command, options).args;
}

KeywordResult run_keyword_command(const std::string& command,
                                  const nlohmann::json& options) {
  const Arguments a = arguments_of(command, options);
  if (command == "synth" && !a.data_fil) refuse("synth needs data_fil, the text of a DATA.FIL");
  QuietRun run;
  try {
    run = run_zladder_quietly(a.args, a.data_fil ? &*a.data_fil : nullptr);
  } catch (const Failure& f) {
    refuse(f.line());
  }
  KeywordResult result;
  result.json = std::move(run.json);
  for (FileText& f : run.files) {
    KeywordFile k;
    k.path = f.path.string();
    const auto key = a.file_keys.find(k.path);
    // approx's DATA.FIL without --output: the file the command would write.
    k.key = key != a.file_keys.end() ? key->second : std::string("output");
    const auto named = a.named.find(k.key);
    k.named = named != a.named.end() && named->second;
    k.text = std::move(f.text);
    result.files.push_back(std::move(k));
  }
  return result;
}

std::string read_specification_file(const std::string& path) {
  try {
    return read_bounded_or_refuse(path, DataReader::kMaxFileBytes);
  } catch (const Failure& f) {
    refuse(f.line());
  }
}

}  // namespace zl
