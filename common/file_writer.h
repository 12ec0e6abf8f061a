// The one writer of every file of the suite (DATA.FIL, DAT1.FIL, decks,
// tables, pictures): files written whole or not at all, and never over
// what is not a regular file.
//
// What a target is decides how it is written:
// - a regular file, or a name that does not exist yet: the text goes into a
//   temporary of a name of its own beside it (".NAME.zladder-XXXXXX", made
//   with O_EXCL, so that neither concurrent runs nor a user's own files are
//   touched), which is flushed to the disk and then renamed over the
//   target; an old file's permission bits (and, for root, its owner) are
//   kept;
// - a symbolic link: its final target, followed link by link, is replaced
//   so, and the link stays a link; a dangling link's target is created;
// - anything else that exists (a device, a FIFO, a socket): opened and
//   written through, never replaced, removed or renamed over;
// - a folder, or a file without any write permission bit (refused for root
//   too, who could otherwise write it) or that the user may not write:
//   refused before anything is written;
// - "-", when the caller passes a standard output: written there.
//
// A set of files is written all together: every target is resolved and
// checked first (two names of one file, through links or hard links, are
// refused), then every temporary is written completely, then the targets
// that are written through, and last the temporaries are renamed over their
// targets. A failure before the renames removes every temporary and renames
// nothing. While a temporary exists, SIGINT, SIGTERM and SIGHUP (when their
// action is the default one) remove it before they end the process, and
// they are held back during the renames, so that they never leave a set
// half renamed. SIGKILL cannot be caught: a killed run can leave a
// ".NAME.zladder-XXXXXX" temporary behind.
#ifndef ZLADDER_COMMON_FILE_WRITER_H_
#define ZLADDER_COMMON_FILE_WRITER_H_

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace zl {

// One file of a set written together.
struct FileText {
  std::filesystem::path path;
  std::string text;
};

// The name that stands for the standard output passed to the writer.
inline constexpr const char* kStandardOutputName = "-";

// Most files of one set: the size of the table of temporaries that the
// signal handlers remove (a run of the suite writes at most five).
inline constexpr std::size_t kMaxFilesAtOnce = 32;

// What went wrong: the stage, errno's value, the file as the caller named
// it, and the reason (the system's text for errno, or the writer's own).
struct WholeFileError {
  enum class Stage {
    kCheck,    // the target was refused before anything was written
    kCreate,   // its temporary could not be created
    kWrite,    // its text could not be written completely
    kReplace,  // its temporary could not be renamed over it
  } stage = Stage::kCheck;
  int error = 0;
  std::filesystem::path path;
  std::string reason;
};

// The one message of a file that cannot be written:
// `Cannot write "<path>": <reason>`.
std::string cannot_write_message(const std::filesystem::path& path,
                                 const std::string& reason);

// Raises the kBadInput failure of cannot_write_message for `e`.
[[noreturn]] void raise_cannot_write(const WholeFileError& e);

// Writes every file of the set as said above, or none of them, and returns
// the first failure, raising nothing. `standard_output`, when given, is
// what a path "-" names (at most one file of the set); without it "-" is an
// ordinary file name. A write-through target (or the standard output) that
// fails after another was written cannot take that one back: they are
// written last before the renames, and the standard output last of them.
// A rename can fail after earlier ones only if the folder changes under
// the writer.
std::optional<WholeFileError> try_write_whole_files(
    const std::vector<FileText>& files, std::ostream* standard_output = nullptr);

// try_write_whole_files, its failure raised (raise_cannot_write).
void write_whole_files(const std::vector<FileText>& files,
                       std::ostream* standard_output = nullptr);

// A set of one file.
void write_whole_file(const std::filesystem::path& path, std::string_view text,
                      std::ostream* standard_output = nullptr);

// A scratch file that the process makes for itself (PLplot's picture, which
// PLplot writes only to a named file): created empty at `path` with O_EXCL
// (mode 0600), so that it is never a file of someone else's, and removed
// by SIGINT, SIGTERM and SIGHUP like the writer's temporaries while the
// object lives, and when it goes. The creation and the registration happen
// with those signals held back, so that none falls between them. A path
// the signal table has no room for is still removed when the object goes.
class ScratchFile {
 public:
  explicit ScratchFile(std::filesystem::path path);
  ~ScratchFile();
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;
  // 0 when the file was made, else errno of the failed creation (then
  // nothing is removed).
  int error() const { return error_; }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
  int slot_ = -1;
  int error_ = 0;
};

}  // namespace zl

#endif  // ZLADDER_COMMON_FILE_WRITER_H_
