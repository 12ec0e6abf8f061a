/*
 * Finds the directory of the running executable and replaces the process with a named program from
 * it.
 */
#include "dialogue/hand_over.h"

#include <limits.h>
#include <unistd.h>

#include <vector>

#include "common/failure.h"

namespace zl {

std::string own_directory() {
  std::vector<char> buf(PATH_MAX + 1, '\0');
  const ssize_t n = readlink("/proc/self/exe", buf.data(), PATH_MAX);
  if (n <= 0) return {};
  // readlink adds no terminating null, so the length n alone marks the end of the path.
  std::string path(buf.data(), static_cast<std::size_t>(n));
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {};
  // For a program directly under the root the slash itself is kept: "/modes" gives "/", while
  // "/opt/modes" gives "/opt".
  return path.substr(0, slash == 0 ? 1 : slash);
}

void hand_over(const std::string& name) {
  const std::string dir = own_directory();
  if (dir.empty()) raise(FailureKind::kFileNotFound);
  const std::string path = dir + "/" + name;
  if (access(path.c_str(), X_OK) != 0) raise(FailureKind::kFileNotFound);
  char* const argv[] = {const_cast<char*>(path.c_str()), nullptr};
  execv(path.c_str(), argv);
  raise(FailureKind::kFileNotFound);  // execv returns only when it failed
}

}  // namespace zl
