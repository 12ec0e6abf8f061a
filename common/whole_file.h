// Files read whole, and written whole or not at all.
#ifndef ZLADDER_COMMON_WHOLE_FILE_H_
#define ZLADDER_COMMON_WHOLE_FILE_H_

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zl {

// The whole text of the file at `path`, byte for byte, or nothing when it
// cannot be read: it is missing, a folder, may not be opened, or reading
// fails partway.
std::optional<std::string> read_whole_file(const std::filesystem::path& path);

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

// One file of a set written together.
struct FileText {
  std::filesystem::path path;
  std::string text;
};

// Writes every file whole, or none of them: first each text goes completely
// into its temporary beside its target (flushed and closed), and only when
// all of them are there are they renamed over their targets, in order. A
// target that is a folder is refused before any rename (errno EISDIR). A
// failure before the renames removes every temporary and leaves every target
// as it was, then raises as write_whole_file does for the file that failed.
// (A rename can still fail after earlier ones succeeded only if the folder
// changes under the writer: the temporaries already stand beside their
// targets.)
void write_whole_files(const std::vector<FileText>& files);

// What went wrong for try_write_whole_files: the stage, errno's value, and
// the file.
struct WholeFileError {
  enum class Stage { kCreate, kWrite, kReplace } stage = Stage::kCreate;
  int error = 0;
  std::filesystem::path path;
};

// write_whole_files for callers with messages of their own: the failure is
// returned instead of raised; nothing is raised.
std::optional<WholeFileError> try_write_whole_files(
    const std::vector<FileText>& files);

}  // namespace zl

#endif  // ZLADDER_COMMON_WHOLE_FILE_H_
