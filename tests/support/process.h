// Runs a built program as a user would: in a work folder of its own, with a
// piped standard input, its standard output and error captured.
#ifndef ZLADDER_TESTS_SUPPORT_PROCESS_H_
#define ZLADDER_TESTS_SUPPORT_PROCESS_H_

#include <filesystem>
#include <string>
#include <vector>

namespace zl::test {

struct ProcessResult {
  int status = -1;  // exit status; 128 + signal number when killed
  std::string out;  // standard output
  std::string err;  // standard error
};

// Runs `program` with the arguments `args` (after its own name), the current
// directory `dir` and `input` as its whole standard input. A run that has not
// ended after `timeout_seconds` is killed (and reports 128 + SIGKILL), so
// that a hang fails the test instead of stopping it.
ProcessResult run_program(const std::filesystem::path& program,
                          const std::vector<std::string>& args,
                          const std::filesystem::path& dir,
                          const std::string& input, int timeout_seconds = 60);

// As run_program, but the standard output is a pipe whose read end is
// closed before the program starts, as when the reader of a pipeline has
// gone: every write to it fails with EPIPE, or raises SIGPIPE in a program
// that does not ignore it (the program starts with SIGPIPE at its default,
// as from a shell). `out` stays empty.
ProcessResult run_program_output_closed(const std::filesystem::path& program,
                                        const std::vector<std::string>& args,
                                        const std::filesystem::path& dir,
                                        const std::string& input,
                                        int timeout_seconds = 60);

// The same, without arguments.
inline ProcessResult run_program(const std::filesystem::path& program,
                                 const std::filesystem::path& dir,
                                 const std::string& input,
                                 int timeout_seconds = 60) {
  return run_program(program, std::vector<std::string>{}, dir, input,
                     timeout_seconds);
}

// A new empty folder under the system's temporary folder, removed with its
// contents when the object goes.
class WorkFolder {
 public:
  WorkFolder();
  ~WorkFolder();
  WorkFolder(const WorkFolder&) = delete;
  WorkFolder& operator=(const WorkFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }
  void write(const std::string& name, const std::string& text) const;
  std::string read(const std::string& name) const;
  bool exists(const std::string& name) const;

 private:
  std::filesystem::path path_;
};

// The built programs.
std::filesystem::path bin(const std::string& name);
// A file of the source tree (examples, fixtures).
std::filesystem::path source(const std::string& relative);
std::string read_file(const std::filesystem::path& p);
// The names of the entries of `dir`, sorted.
std::vector<std::string> names_in(const std::filesystem::path& dir);
// The paths of the file writer's temporaries (".NAME.zladder-XXXXXX") under
// `dir`, in its sub-folders too.
std::vector<std::string> temporaries_in(const std::filesystem::path& dir);

}  // namespace zl::test

#endif  // ZLADDER_TESTS_SUPPORT_PROCESS_H_
