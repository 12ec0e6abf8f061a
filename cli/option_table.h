// The `zladder` command's option tables, built with CLI11 from the key
// table (api/key_table.h): every key of a subcommand is its long option
// (the key's '_' written '-'), in the table's order, with its help text and
// default; beside them the command's own syntax: the FILE of synth and
// explore, --json, the options of serve. A parse gives the keys typed.
#ifndef ZLADDER_CLI_OPTION_TABLE_H_
#define ZLADDER_CLI_OPTION_TABLE_H_

#include <CLI/CLI.hpp>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "api/key_table.h"
#include "api/key_texts.h"

namespace zl {

// The CLI11 type names of the options that take frequencies and of those
// that name a file to write.
inline constexpr const char* kFileTypeName = "FILE";
inline constexpr const char* kFrequencyTypeName = "FREQ";

class OptionTable {
 public:
  // Sets up the subcommand `named` alone ("design": its options are most of
  // the command's own time), or every subcommand for a name that is none
  // (the usage).
  explicit OptionTable(const std::string& named);
  OptionTable(const OptionTable&) = delete;
  OptionTable& operator=(const OptionTable&) = delete;

  // Parses args (args[0] the program name); CLI11's failures raised.
  void parse(const std::vector<std::string>& args);

  CLI::App& app() { return app_; }

  // The subcommand the parse chose; none for serve.
  std::optional<Command> command() const;
  bool serve() const { return serve_cmd_ != nullptr && *serve_cmd_; }

  // The keys typed for the subcommand parsed (--json too).
  KeyTexts keys() const;

  // FILE as typed: synth's specification (default DATA.FIL), explore's in
  // place of the requirements ("": none).
  const std::string& file() const;
  const std::string& serve_host() const { return serve_host_; }
  int serve_port() const { return serve_port_; }

 private:
  void add_keys(CLI::App& cmd, Command c);

  CLI::App app_{"zladder: passive LC ladder filters, from requirements to parts", "zladder"};
  struct Sub {
    Command command;
    CLI::App* app;
  };
  std::vector<Sub> subs_;
  CLI::App* serve_cmd_ = nullptr;
  // The values bound to the options, by subcommand and key (a std::map
  // keeps each where it was made).
  std::map<Command, std::map<std::string, std::string>> values_;
  std::map<Command, std::map<std::string, bool>> flags_;
  std::string synth_file_ = "DATA.FIL";
  std::string explore_file_;
  std::string serve_host_ = "127.0.0.1";
  int serve_port_ = 8080;
};

}  // namespace zl

#endif  // ZLADDER_CLI_OPTION_TABLE_H_
