#include "server/api.h"

#include <cmath>
#include <cstdlib>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "api/key_table.h"
#include "api/script_run.h"
#include "server/integer_literals.h"

namespace zl {

namespace {

using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

// A refusal of the request itself (400 or another status), before or
// after the command ran.
struct Refusal {
  int status;
  std::string line;
};

[[noreturn]] void refuse(const std::string& line, int status = 400) {
  throw Refusal{status, line};
}

std::string text_of(const OrderedJson& j) {
  return j.dump(-1, ' ', false, OrderedJson::error_handler_t::replace);
}

// The texts the API can return and the file option of the command that
// makes each ("response" is made from the CSV).
struct OutputName {
  const char* name;
  const char* key;
};
constexpr OutputName kOutputs[] = {
    {"plot_svg", "plot"},   {"netlist", "netlist"},   {"csv", "csv"},
    {"touchstone", "touchstone"}, {"schematic_svg", "schematic"},
    {"ltspice", "ltspice"}, {"data_fil", "output"},   {"response", "csv"},
    {"step_csv", "step"},
};

const OutputName* output_named(const std::string& name) {
  for (const OutputName& o : kOutputs) {
    if (name == o.name) return &o;
  }
  return nullptr;
}

// The kind of `key` in `command` (a key typed with '-' as the command
// spells it too); none when it has none.
std::optional<KeyKind> option_kind(const std::string& command, const std::string& key) {
  const std::optional<Command> c = command_named(command);
  if (!c) return std::nullopt;
  std::string k = key;
  for (char& ch : k) {
    if (ch == '-') ch = '_';
  }
  const KeySpec* spec = key_spec(*c, k);
  if (!spec) return std::nullopt;
  return spec->kind;
}

bool offers_file(const std::string& command, const std::string& key) {
  const std::optional<KeyKind> kind = option_kind(command, key);
  return kind && *kind == KeyKind::kFile;
}

// Whether `key` (in either spelling the script entry takes, '-' or '_')
// names a file the run would read: a path on the server's machine, which
// no client may choose.
bool reads_file(const std::string& key) {
  std::string k = key;
  for (char& ch : k) {
    if (ch == '-') ch = '_';
  }
  return k == "parts_file";
}

// The nesting of the body's arrays and objects, counted on its bytes
// (brackets inside strings left out), so that a deeply nested body is
// refused before a parser walks it.
int nesting_depth(const std::string& body) {
  int depth = 0, deepest = 0;
  bool in_string = false, escaped = false;
  for (char c : body) {
    if (in_string) {
      if (escaped) escaped = false;
      else if (c == '\\') escaped = true;
      else if (c == '"') in_string = false;
      continue;
    }
    if (c == '"') in_string = true;
    else if (c == '[' || c == '{') deepest = std::max(deepest, ++depth);
    else if (c == ']' || c == '}') --depth;
  }
  return deepest;
}

// The body parsed, or the refusal that says where it stops being JSON (the
// parser's own message, with its excerpt of the body, can run past a line).
Json parse_body(const std::string& body) {
  try {
    return Json::parse(body);
  } catch (const Json::parse_error& e) {
    refuse("the body is not JSON (at byte " + std::to_string(e.byte) + ")");
  } catch (const Json::exception&) {
    refuse("the body is not JSON");
  }
}

// An integer too wide for 64 bits goes to a value option as the digits it
// came with (a frequency's with "Hz": a number is in hertz), not as the
// text of the double the parser made of it.
void keep_integer_texts(const std::string& command, const std::string& body, Json& options) {
  for (const IntegerLiteral& l : wide_integer_literals(body)) {
    const std::optional<KeyKind> kind = option_kind(command, l.key);
    if (!kind || *kind == KeyKind::kFlag || *kind == KeyKind::kFile) continue;
    const bool frequency = *kind == KeyKind::kFrequency || *kind == KeyKind::kFrequencyList;
    const std::string text = l.text + (frequency ? "Hz" : "");
    Json& v = options[l.key];
    if (!l.index) {
      v = text;
    } else if (v.is_array() && *l.index < v.size()) {
      v[*l.index] = text;
    }
  }
}

// The body as an object, and the outputs it asks for, taken out of it.
struct ApiRequest {
  Json options;
  std::vector<std::string> outputs;
};

ApiRequest read_request(const std::string& command, const std::string& body) {
  if (nesting_depth(body) > kMaxNesting) {
    refuse("the body nests deeper than " + std::to_string(kMaxNesting) + " levels");
  }
  ApiRequest r;
  r.options = parse_body(body);
  if (!r.options.is_object()) refuse("the body is not a JSON object of options");
  keep_integer_texts(command, body, r.options);
  if (const auto it = r.options.find("outputs"); it != r.options.end()) {
    if (!it->is_array()) refuse("outputs: not a list of names");
    for (const Json& item : *it) {
      if (!item.is_string()) refuse("outputs: an item is not a name");
      const std::string name = item.get<std::string>();
      const OutputName* o = output_named(name);
      if (!o || !offers_file(command, o->key)) {
        refuse("outputs: \"" + name + "\" is not an output of " + command);
      }
      r.outputs.push_back(name);
    }
    r.options.erase(it);
  }
  // The server writes no file: the texts come only through "outputs".
  for (auto it = r.options.begin(); it != r.options.end(); ++it) {
    if (offers_file(command, it.key())) {
      refuse(it.key() + ": the server writes no file; ask for its text in outputs");
    }
    // Nor does it read one: a path of the server's machine is no client's.
    if (reads_file(it.key())) {
      refuse(it.key() + ": the server reads no file of its machine; give the series in eseries");
    }
  }
  return r;
}

const ScriptFile* file_of(const ScriptResult& result, const std::string& key) {
  for (const ScriptFile& f : result.files) {
    if (f.key == key) return &f;
  }
  return nullptr;
}

// A CSV figure as JSON: a number, or null for inf and nan (which JSON has
// not; the page draws a gap, the loss at a zero being off every scale).
Json figure_json(const char* text, const char* end) {
  char* stop = nullptr;
  const double x = std::strtod(text, &stop);
  if (stop != end) refuse("the response table has a figure that is no number", 500);
  return std::isfinite(x) ? Json(x) : Json(nullptr);
}

// The four columns of the core's CSV text (export/csv.h) as arrays.
OrderedJson response_arrays(const std::string& csv) {
  static const char* const kColumns[] = {"frequency_hz", "insertion_loss_db",
                                         "return_loss_db", "group_delay_s"};
  Json columns[4] = {Json::array(), Json::array(), Json::array(), Json::array()};
  std::size_t start = csv.find('\n');  // past the header
  while (start != std::string::npos && start + 1 < csv.size()) {
    ++start;
    const std::size_t end = csv.find('\n', start);
    const std::size_t stop = end == std::string::npos ? csv.size() : end;
    std::size_t field = start;
    for (int k = 0; k < 4; ++k) {
      std::size_t comma = csv.find(',', field);
      if (comma == std::string::npos || comma > stop) comma = stop;
      const std::string f = csv.substr(field, comma - field);
      columns[k].push_back(figure_json(f.c_str(), f.c_str() + f.size()));
      field = comma + 1;
    }
    start = end;
  }
  OrderedJson a;
  for (int k = 0; k < 4; ++k) a[kColumns[k]] = std::move(columns[k]);
  return a;
}

// The options of the same ladder without some of its real parts: the keys
// `dropped` and the yield run's left out, the CSV asked for.
Json options_without(const Json& options, std::initializer_list<const char*> dropped) {
  Json n = options;
  for (const char* key : dropped) n.erase(key);
  for (const char* key : {"tolerance", "trials", "seed", "ripple_margin", "max_loss"}) {
    n.erase(key);
  }
  n["csv"] = true;
  return n;
}

bool has_any(const Json& options, std::initializer_list<const char*> keys) {
  for (const char* k : keys) {
    if (options.contains(k)) return true;
  }
  return false;
}

ApiAnswer run_command(const std::string& command, const std::string& body) {
  ApiRequest r = read_request(command, body);
  Json options = r.options;
  for (const std::string& name : r.outputs) options[output_named(name)->key] = true;
  ScriptResult result;
  try {
    result = run_script(command, options);
  } catch (const ScriptRefusal& e) {
    refuse(e.what());
  }
  OrderedJson answer = std::move(result.json);
  if (!r.outputs.empty()) {
    OrderedJson outputs = OrderedJson::object();
    for (const std::string& name : r.outputs) {
      const ScriptFile* f = file_of(result, output_named(name)->key);
      if (!f) refuse("the command made no " + name, 500);
      if (name == "response") {
        OrderedJson arrays = response_arrays(f->text);
        const bool q = has_any(r.options, {"q_inductor", "q_capacitor"});
        const bool series = has_any(r.options, {"eseries"});
        const auto beside = [&](const char* member, const Json& options) {
          ScriptResult other;
          try {
            other = run_script(command, options);
          } catch (const ScriptRefusal& e) {
            refuse(e.what());
          }
          const ScriptFile* csv = file_of(other, "csv");
          if (!csv) refuse(std::string("the command made no response for ") + member, 500);
          arrays[member] = response_arrays(csv->text);
        };
        if (q || series) {
          beside("nominal", options_without(r.options, {"q_inductor", "q_capacitor", "q_at",
                                                        "eseries"}));
        }
        if (q && series) beside("lossy", options_without(r.options, {"eseries"}));
        outputs[name] = std::move(arrays);
      } else {
        outputs[name] = f->text;
      }
    }
    answer["outputs"] = std::move(outputs);
  }
  return {200, text_of(answer)};
}

const char* kind_name(KeyKind k) {
  switch (k) {
    case KeyKind::kFlag: return "flag";
    case KeyKind::kFile: return "file";
    default: return "value";
  }
}

// {"command": "design", "keys": [...]}: the kind of each key's option
// ("value", "flag", "file"), null for a key that is no option, so that the
// page offers the fields of the command it is served by.
ApiAnswer option_kinds(const std::string& body) {
  if (nesting_depth(body) > kMaxNesting) refuse("the body nests too deep");
  const Json j = parse_body(body);
  if (!j.is_object()) refuse("the body is not a JSON object");
  for (auto it = j.begin(); it != j.end(); ++it) {
    if (it.key() != "command" && it.key() != "keys") refuse(it.key() + " is no key here");
  }
  const auto command = j.find("command");
  if (command == j.end() || !command->is_string()) refuse("command: not a name");
  const std::string name = command->get<std::string>();
  if (!command_named(name)) {
    refuse("command: \"" + name + "\" is none of design, synth, approx, explore");
  }
  const auto keys = j.find("keys");
  if (keys == j.end() || !keys->is_array()) refuse("keys: not a list of names");
  OrderedJson kinds = OrderedJson::object();
  for (const Json& k : *keys) {
    if (!k.is_string()) refuse("keys: an item is not a name");
    const std::string key = k.get<std::string>();
    const std::optional<KeyKind> kind = option_kind(name, key);
    kinds[key] = kind ? OrderedJson(kind_name(*kind)) : OrderedJson(nullptr);
  }
  OrderedJson answer;
  answer["kinds"] = std::move(kinds);
  return {200, text_of(answer)};
}

}  // namespace

bool is_api_path(const std::string& path) {
  if (path == "/api/design" || path == "/api/approx" || path == "/api/synth" ||
      path == "/api/options") {
    return true;
  }
  return path == "/api/explore";
}

std::string api_error_body(const std::string& line) {
  OrderedJson j;
  j["error"] = refusal_text(line);
  return text_of(j);
}

ApiAnswer answer_api(const std::string& path, const std::string& body) {
  try {
    if (!is_api_path(path)) return {404, api_error_body("no such page: " + path)};
    if (path == "/api/options") return option_kinds(body);
    return run_command(path.substr(5), body);
  } catch (const Refusal& r) {
    return {r.status, api_error_body(r.line)};
  } catch (const std::exception& e) {
    return {500, api_error_body(e.what())};
  } catch (...) {
    return {500, api_error_body("internal failure")};
  }
}

}  // namespace zl
