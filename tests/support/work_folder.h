// The tests' folders and files: one helper for a temporary folder, so that
// every test that writes files does so in a folder of its own, unique even
// when several builds run their tests at once, and removed after.
#ifndef ZLADDER_TESTS_SUPPORT_WORK_FOLDER_H_
#define ZLADDER_TESTS_SUPPORT_WORK_FOLDER_H_

#include <filesystem>
#include <string>
#include <vector>

namespace zl::test {

// A new empty folder under the system's temporary folder (mkdtemp: a name
// no other process has), removed with its contents when the object goes.
class WorkFolder {
 public:
  WorkFolder();
  ~WorkFolder();
  WorkFolder(const WorkFolder&) = delete;
  WorkFolder& operator=(const WorkFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }
  // Writes `text` as the whole file `name` of the folder.
  void write(const std::string& name, const std::string& text) const;
  // The whole file `name` of the folder (empty when there is none).
  std::string read(const std::string& name) const;
  bool exists(const std::string& name) const;

 private:
  std::filesystem::path path_;
};

// The whole file at `p`, byte for byte (empty when it cannot be read).
std::string read_file(const std::filesystem::path& p);
// The names of the entries of `dir`, sorted.
std::vector<std::string> names_in(const std::filesystem::path& dir);
// The paths of the file writer's temporaries (".NAME.zladder-XXXXXX") under
// `dir`, in its sub-folders too.
std::vector<std::string> temporaries_in(const std::filesystem::path& dir);

}  // namespace zl::test

#endif  // ZLADDER_TESTS_SUPPORT_WORK_FOLDER_H_
