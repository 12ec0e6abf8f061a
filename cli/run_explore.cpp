#include <optional>

#include "api/explore_json.h"
#include "api/requests.h"
#include "cli/explore_output.h"
#include "cli/option_spelling.h"
#include "cli/subcommand_runs.h"
#include "export/json_text.h"

namespace zl {

void run_explore(const KeyTexts& k, const std::string& file, std::ostream& out) {
  std::optional<SpecificationSource> spec;
  if (!file.empty()) spec = SpecificationSource{file, std::nullopt};
  const ExploreRun r = explore_run(k, spec);
  if (k.flag("json")) {
    out << json_text(shown(explore_json(r.result, r.top)));
  } else {
    out << shown(explore_table_text(r.result, r.top));
  }
}

}  // namespace zl
