#include "cli/option_table.h"

#include <algorithm>

#include "cli/option_spelling.h"

namespace zl {

void OptionTable::add_keys(CLI::App& cmd, Command c) {
  std::map<std::string, std::string>& values = values_[c];
  std::map<std::string, bool>& flags = flags_[c];
  for (const KeySpec* k : command_keys(c)) {
    const std::string name = option_spelling(k->key);
    if (k->kind == KeyKind::kFlag) {
      cmd.add_flag(name, flags[k->key], help_text(*k, option_spelling));
      continue;
    }
    std::string& value = values[k->key];
    CLI::Option* o = cmd.add_option(name, value, help_text(*k, option_spelling));
    if (k->default_text != nullptr) {
      value = k->default_text;
      o->capture_default_str();
    }
    if (k->repeatable) o->multi_option_policy(CLI::MultiOptionPolicy::Join)->delimiter(',');
    if (k->kind == KeyKind::kFile) o->type_name(kFileTypeName);
    if (k->kind == KeyKind::kFrequency || k->kind == KeyKind::kFrequencyList) {
      o->type_name(kFrequencyTypeName);
    }
    if (k->required & command_bit(c)) o->required();
  }
}

OptionTable::OptionTable(const std::string& named) {
  app_.require_subcommand(1);
  const std::optional<Command> only = command_named(named);
  const bool all = !only && named != "serve";
  const auto wanted = [&](Command c) { return all || only == c; };
  if (wanted(Command::kSynth)) {
    CLI::App* cmd =
        app_.add_subcommand("synth", "Ladder from a normalized specification (DATA.FIL)");
    cmd->add_option("FILE", synth_file_, "The specification")->capture_default_str();
    add_keys(*cmd, Command::kSynth);
    subs_.push_back({Command::kSynth, cmd});
  }
  if (wanted(Command::kApprox)) {
    CLI::App* cmd = app_.add_subcommand(
        "approx", "Lowest order and best zeros from requirements; writes DATA.FIL");
    add_keys(*cmd, Command::kApprox);
    subs_.push_back({Command::kApprox, cmd});
  }
  if (wanted(Command::kDesign)) {
    CLI::App* cmd = app_.add_subcommand("design", "Requirements to ladder in one step");
    add_keys(*cmd, Command::kDesign);
    subs_.push_back({Command::kDesign, cmd});
  }
  if (all || named == "serve") {
    serve_cmd_ =
        app_.add_subcommand("serve", "The design page in a browser, at http://HOST:PORT/");
    serve_cmd_->add_option("--host", serve_host_,
                           "Address to listen on (the loopback one unless given)")
        ->capture_default_str();
    serve_cmd_->add_option("--port", serve_port_, "Port (0: a free one)")
        ->capture_default_str()
        ->check(CLI::Range(0, 65535));
  }
  if (wanted(Command::kExplore)) {
    // The options of design, and FILE: a DATA.FIL in place of the
    // requirements (then --edge is not needed).
    CLI::App* cmd = app_.add_subcommand(
        "explore", "Every removal order in both forms, realized, checked and ranked");
    cmd->add_option("FILE", explore_file_,
                    "A specification (DATA.FIL) in place of the requirements");
    add_keys(*cmd, Command::kExplore);
    subs_.push_back({Command::kExplore, cmd});
  }
}

void OptionTable::parse(const std::vector<std::string>& args) {
  std::vector<std::string> rest(args.size() > 1 ? args.begin() + 1 : args.end(), args.end());
  std::reverse(rest.begin(), rest.end());  // CLI11 takes them last first
  app_.parse(rest);
}

std::optional<Command> OptionTable::command() const {
  for (const Sub& s : subs_) {
    if (*s.app) return s.command;
  }
  return std::nullopt;
}

const std::string& OptionTable::file() const {
  return command() == Command::kExplore ? explore_file_ : synth_file_;
}

KeyTexts OptionTable::keys() const {
  for (const Sub& s : subs_) {
    if (!*s.app) continue;
    KeyTexts k(s.command);
    const std::map<std::string, std::string>& values = values_.at(s.command);
    const std::map<std::string, bool>& flags = flags_.at(s.command);
    for (const KeySpec* spec : command_keys(s.command)) {
      if (s.app->get_option(option_spelling(spec->key))->count() == 0) continue;
      if (spec->kind == KeyKind::kFlag) {
        if (flags.at(spec->key)) k.set_flag(spec->key);
      } else {
        k.set(spec->key, values.at(spec->key));
      }
    }
    return k;
  }
  throw std::logic_error("no subcommand was parsed");
}

}  // namespace zl
