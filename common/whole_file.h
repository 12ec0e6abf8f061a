// Files read whole (common/file_writer.h writes them).
#ifndef ZLADDER_COMMON_WHOLE_FILE_H_
#define ZLADDER_COMMON_WHOLE_FILE_H_

#include <filesystem>
#include <optional>
#include <string>

namespace zl {

// The whole text of the file at `path`, byte for byte, or nothing when it
// cannot be read: it is missing, a folder, may not be opened, or reading
// fails partway.
std::optional<std::string> read_whole_file(const std::filesystem::path& path);

}  // namespace zl

#endif  // ZLADDER_COMMON_WHOLE_FILE_H_
