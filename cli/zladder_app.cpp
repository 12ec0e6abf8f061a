#include "cli/zladder_app.h"

#include <CLI/CLI.hpp>
#include <exception>

#include "api/script_run.h"
#include "cli/option_spelling.h"
#include "cli/option_table.h"
#include "cli/subcommand_runs.h"
#include "common/failure.h"

namespace zl {

namespace {

std::string quoted_command_line(const std::vector<std::string>& args) {
  std::string line;
  for (const std::string& arg : args) {
    if (!line.empty()) line += ' ';
    line += arg;
  }
  return line;
}

std::string subcommand_of(const std::vector<std::string>& args) {
  return args.size() > 1 ? args[1] : "";
}

// The subcommand parsed, run over its keys.
void run_subcommand(const OptionTable& table, const std::string& command_line,
                    std::ostream& out) {
  const KeyTexts k = table.keys();
  switch (k.command()) {
    case Command::kApprox: run_approx(k, out); break;
    case Command::kSynth: run_synth(k, table.file(), command_line, out); break;
    case Command::kDesign: run_design(k, command_line, out); break;
    case Command::kExplore: run_explore(k, table.file(), out); break;
  }
}

}  // namespace

std::string refusal_line(const std::string& message) {
  return "zladder: " + refusal_text(message) + "\n";
}

int run_zladder(const std::vector<std::string>& args, std::ostream& out,
                std::ostream& err, ServeFunction serve) {
  OptionTable table(subcommand_of(args));
  CLI::App& app = table.app();
  try {
    table.parse(args);
  } catch (const CLI::CallForHelp&) {
    out << app.help();
    return 0;
  } catch (const CLI::CallForAllHelp&) {
    out << app.help("", CLI::AppFormatMode::All);
    return 0;
  } catch (const CLI::ParseError& e) {
    err << refusal_line(e.what());
    return 1;
  }
  if (table.serve()) {
    if (!serve) {
      err << refusal_line("serve: this program has no page server");
      return 1;
    }
    return serve(table.serve_host(), table.serve_port(), out, err);
  }
  try {
    run_subcommand(table, quoted_command_line(args), out);
    out.flush();
    return 0;
  } catch (const Failure& f) {
    out.flush();
    err << refusal_line(f.line(option_spelling));
    return 1;
  } catch (const std::exception& e) {
    // Nothing of the system's own raises these; a library's failure (out
    // of memory, say) still ends the run with one line.
    out.flush();
    err << refusal_line(e.what());
    return 1;
  }
}

}  // namespace zl
