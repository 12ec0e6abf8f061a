#include <algorithm>
#include <vector>

#include "api/ladder_json.h"
#include "api/requests.h"
#include "cli/design_output.h"
#include "cli/option_spelling.h"
#include "cli/response_options.h"
#include "cli/subcommand_runs.h"
#include "common/failure.h"
#include "common/file_writer.h"
#include "design/design_files.h"
#include "export/json_text.h"

namespace zl {

namespace {

bool names_standard_output(const std::vector<FileText>& files) {
  return std::any_of(files.begin(), files.end(), [](const FileText& f) {
    return f.path == kStandardOutputName;
  });
}

// Writes the files of the result, all of them or none ("-" is `out`), then
// the table or the JSON, unless a file went to `out`. A ladder that the
// check finds off the design is shown (when no file option is "-") but
// written to no file, and the run then fails.
void show_result(const DesignResult& result, const KeyTexts& k, const std::string& command_line,
                 std::ostream& out) {
  const std::vector<FileText> files =
      design_files(result, file_names(k), command_line, option_spelling);
  if (result.refusal.empty()) write_whole_files(files, &out);
  if (!names_standard_output(files)) {
    if (k.flag("json")) {
      out << json_text(shown(result_json(result)));
    } else {
      const EdgeUnit& unit = result.output.shown_unit;
      out << shown(table_text(result.output) + extras_text(result.extras, unit) +
                   (result.time ? time_delay_text(*result.time, unit) : std::string()));
    }
  }
  if (!result.refusal.empty()) raise_bad_input(result.refusal);
}

}  // namespace

void run_synth(const KeyTexts& k, const std::string& file, const std::string& command_line,
               std::ostream& out) {
  show_result(synth_result(k, SpecificationSource{file, std::nullopt}), k, command_line, out);
}

void run_design(const KeyTexts& k, const std::string& command_line, std::ostream& out) {
  show_result(design_result(k), k, command_line, out);
}

}  // namespace zl
