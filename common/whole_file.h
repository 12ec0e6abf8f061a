// Files written whole or not at all.
#ifndef ZLADDER_COMMON_WHOLE_FILE_H_
#define ZLADDER_COMMON_WHOLE_FILE_H_

#include <filesystem>
#include <string_view>

namespace zl {

// Replaces the file at `path` by `text`, so that a reader finds either the
// old file or the whole new one, never a part.
//
// The text goes into a temporary file in the same folder (a name of its own:
// the target's name, the process id and a counter), which is flushed and
// closed and then renamed over the target. On any failure the temporary is
// removed, an older file at `path` is left as it was, and the kBadInput
// failure `Cannot write "<path>": <reason>` is raised, the reason taken from
// errno (for example "No such file or directory").
void write_whole_file(const std::filesystem::path& path, std::string_view text);

}  // namespace zl

#endif  // ZLADDER_COMMON_WHOLE_FILE_H_
