#include "common/file_writer.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <mutex>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "common/failure.h"
#include "common/standard_output.h"

namespace zl {

namespace {

namespace fs = std::filesystem;
using Stage = WholeFileError::Stage;

// ---- The temporaries that a signal removes.
//
// A fixed table of C strings, so that the handler needs neither the heap
// nor a lock: a slot is claimed (kFree -> kFilling), its path copied, and
// only then marked kArmed; the handler unlinks the armed ones.

// Longest path of a temporary, its terminating zero included.
constexpr std::size_t kSlotPath = PATH_MAX;

enum SlotState : int { kFree = 0, kFilling = 1, kArmed = 2 };

// Every member has its initializer, so that the table is initialized as a
// constant: zero pages of the program's image that no start touches (with
// the path left uninitialized, the table was filled by a loop at start, 128
// pages of 4 KiB in every process: 127 of a table run's 314 page faults).
struct Slot {
  std::atomic<int> state{kFree};
  char path[kSlotPath]{};
};

Slot g_slots[kMaxFilesAtOnce * 4];  // room for several writing threads
constexpr std::size_t kSlots = sizeof g_slots / sizeof g_slots[0];

constexpr int kCaught[] = {SIGINT, SIGTERM, SIGHUP};

extern "C" void remove_temporaries_and_die(int sig) {
  const int saved = errno;
  for (Slot& s : g_slots) {
    if (s.state.load(std::memory_order_acquire) == kArmed) ::unlink(s.path);
  }
  errno = saved;
  // SA_RESETHAND put the default action back; the signal, blocked while
  // this handler runs, is delivered again when it returns.
  ::raise(sig);
}

// Installs the handler for each caught signal whose action is still the
// default one (an ignored SIGHUP under nohup stays ignored, and a program's
// own handler stays its own). Once per process.
void install_handlers() {
  static std::once_flag once;
  std::call_once(once, [] {
    for (int sig : kCaught) {
      struct sigaction old;
      if (::sigaction(sig, nullptr, &old) != 0) continue;
      if (!(old.sa_flags & SA_SIGINFO) && old.sa_handler == SIG_DFL) {
        struct sigaction sa;
        std::memset(&sa, 0, sizeof sa);
        sa.sa_handler = remove_temporaries_and_die;
        sigemptyset(&sa.sa_mask);
        for (int other : kCaught) sigaddset(&sa.sa_mask, other);
        sa.sa_flags = SA_RESETHAND;
        ::sigaction(sig, &sa, nullptr);
      }
    }
  });
}

// The caught signals held back in this thread while it lives.
class HeldSignals {
 public:
  HeldSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (int sig : kCaught) sigaddset(&set, sig);
    ::pthread_sigmask(SIG_BLOCK, &set, &saved_);
  }
  ~HeldSignals() { ::pthread_sigmask(SIG_SETMASK, &saved_, nullptr); }
  HeldSignals(const HeldSignals&) = delete;
  HeldSignals& operator=(const HeldSignals&) = delete;

 private:
  sigset_t saved_;
};

// The slot of a new temporary, or -1 when the table is full.
int claim_slot(const std::string& path) {
  if (path.size() >= kSlotPath) return -1;
  for (std::size_t i = 0; i < kSlots; ++i) {
    int expected = kFree;
    if (g_slots[i].state.compare_exchange_strong(expected, kFilling,
                                                 std::memory_order_acq_rel)) {
      std::memcpy(g_slots[i].path, path.c_str(), path.size() + 1);
      g_slots[i].state.store(kArmed, std::memory_order_release);
      return static_cast<int>(i);
    }
  }
  return -1;
}

void release_slot(int slot) {
  if (slot >= 0 && static_cast<std::size_t>(slot) < kSlots) {
    g_slots[slot].state.store(kFree, std::memory_order_release);
  }
}

// ---- Targets.

enum class Kind {
  kReplace,         // a regular file or a new one: temporary, then rename
  kThrough,         // a device, FIFO or socket: opened and written
  kStandardOutput,  // "-"
};

struct Target {
  const FileText* file = nullptr;
  Kind kind = Kind::kReplace;
  fs::path final_path;  // the file that is replaced (links followed)
  bool exists = false;
  struct stat st {};    // of the final file, when it exists
  fs::path temporary;
  int slot = -1;
};

WholeFileError error_of(Stage stage, int error, const fs::path& path) {
  return WholeFileError{stage, error, path, std::strerror(error)};
}

WholeFileError error_with(Stage stage, const fs::path& path, std::string reason) {
  return WholeFileError{stage, 0, path, std::move(reason)};
}

// Links followed one by one, as the kernel does, to the first name that
// is not a link (or does not exist). Fails with ELOOP past 40 links.
std::optional<fs::path> follow_links(const fs::path& path, int& error) {
  fs::path p = path;
  for (int hops = 0; hops <= 40; ++hops) {
    struct stat st;
    if (::lstat(p.c_str(), &st) != 0) {
      if (errno == ENOENT) return p;
      error = errno;
      return std::nullopt;
    }
    if (!S_ISLNK(st.st_mode)) return p;
    std::string target(PATH_MAX, '\0');
    const ssize_t n = ::readlink(p.c_str(), target.data(), target.size());
    if (n < 0 || static_cast<std::size_t>(n) >= target.size()) {
      error = n < 0 ? errno : ENAMETOOLONG;
      return std::nullopt;
    }
    target.resize(static_cast<std::size_t>(n));
    const fs::path next(target);
    p = next.is_absolute() ? next : p.parent_path() / next;
  }
  error = ELOOP;
  return std::nullopt;
}

// The one file that `path` names for this run, or why it may not be
// written.
std::optional<WholeFileError> resolve(const FileText& f,
                                      std::ostream* standard_output,
                                      Target& t) {
  t.file = &f;
  const fs::path& path = f.path;
  if (standard_output != nullptr && path == kStandardOutputName) {
    t.kind = Kind::kStandardOutput;
    return std::nullopt;
  }
  if (path.empty()) return error_with(Stage::kCheck, path, "Not a file name");
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) {
    if (errno != ENOENT) return error_of(Stage::kCheck, errno, path);
    // Nothing there, or a dangling link: the file its last link names is
    // made.
    if (!path.has_filename()) return error_with(Stage::kCheck, path, "Not a file name");
    int error = 0;
    const std::optional<fs::path> end = follow_links(path, error);
    if (!end) return error_of(Stage::kCheck, error, path);
    t.final_path = *end;
    t.kind = Kind::kReplace;
    t.exists = false;
    return std::nullopt;
  }
  if (S_ISDIR(st.st_mode)) return error_of(Stage::kCheck, EISDIR, path);
  // No write bit at all: refused for root too, who may write anything.
  if ((st.st_mode & 0222) == 0 ||
      ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) {
    return error_of(Stage::kCheck, (st.st_mode & 0222) == 0 ? EACCES : errno,
                    path);
  }
  t.exists = true;
  t.st = st;
  if (!S_ISREG(st.st_mode)) {
    t.kind = Kind::kThrough;
    t.final_path = path;  // the kernel follows its links when it opens it
    return std::nullopt;
  }
  t.kind = Kind::kReplace;
  struct stat at;
  if (::lstat(path.c_str(), &at) == 0 && !S_ISLNK(at.st_mode)) {
    t.final_path = path;
    return std::nullopt;
  }
  int error = 0;
  std::optional<fs::path> end = follow_links(path, error);
  if (!end) return error_of(Stage::kCheck, error, path);
  // A link of /proc names its file only through the kernel: then the real
  // path. (Another writer may have replaced the file meanwhile: any regular
  // file at the end of the links will do.)
  if (::lstat(end->c_str(), &at) != 0 || !S_ISREG(at.st_mode)) {
    char real[PATH_MAX];
    if (::realpath(path.c_str(), real) == nullptr || ::lstat(real, &at) != 0 ||
        !S_ISREG(at.st_mode)) {
      return error_with(Stage::kCheck, path, "Its links cannot be followed");
    }
    end = fs::path(real);
  }
  t.final_path = *end;
  return std::nullopt;
}

// The path of a new file, with its folder's links resolved, for telling
// two new names of one file apart.
fs::path comparable(const fs::path& p) {
  std::error_code ec;
  const fs::path folder = p.has_parent_path() ? p.parent_path() : fs::path(".");
  fs::path c = fs::weakly_canonical(folder, ec);
  if (ec) c = fs::absolute(folder, ec);
  return (c / p.filename()).lexically_normal();
}

// Two targets that are one file: the same existing file, the same new
// name, or both the standard output.
bool same_file(const Target& a, const Target& b) {
  if (a.kind == Kind::kStandardOutput || b.kind == Kind::kStandardOutput) {
    return a.kind == b.kind;
  }
  if (a.exists && b.exists) {
    return a.st.st_dev == b.st.st_dev && a.st.st_ino == b.st.st_ino;
  }
  if (a.exists != b.exists) return false;
  return comparable(a.final_path) == comparable(b.final_path);
}

// ---- Writing.

// Writes all of text to fd; errno is left set when false.
bool write_all(int fd, std::string_view text) {
  const char* p = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) {
      errno = EIO;
      return false;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return true;
}

// Longest part of the target's name kept in the temporary's name, so that
// ".", ".zladder-" and the six letters stay within every file system's
// name limit (255 bytes).
constexpr std::size_t kMaxNameStem = 200;

// Six letters of [A-Za-z0-9], different in every process and thread.
std::string six_letters() {
  static const char kLetters[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  // Seeded anew in a forked child, which would otherwise draw the very
  // names of its parent.
  thread_local std::mt19937_64 random;
  thread_local pid_t seeded_for = 0;
  if (seeded_for != ::getpid()) {
    seeded_for = ::getpid();
    std::random_device device;
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    std::seed_seq seed{device(), device(), static_cast<unsigned>(seeded_for),
                       static_cast<unsigned>(now.tv_nsec)};
    random.seed(seed);
  }
  std::string s(6, 'A');
  for (char& c : s) c = kLetters[random() % (sizeof kLetters - 1)];
  return s;
}

// Tries at most this many names before giving up (each one taken by
// another file: practically never more than one).
constexpr int kNameTries = 100;

// Creates the temporary of t beside its final file, registered for the
// signal handlers; fd open for writing.
std::optional<WholeFileError> create_temporary(Target& t, int& fd) {
  const fs::path folder =
      t.final_path.has_parent_path() ? t.final_path.parent_path() : fs::path(".");
  std::string stem = t.final_path.filename().string();
  if (stem.size() > kMaxNameStem) stem.resize(kMaxNameStem);
  install_handlers();
  for (int attempt = 0; attempt < kNameTries; ++attempt) {
    const fs::path temp = folder / ("." + stem + ".zladder-" + six_letters());
    // A signal between the creation and the registration would leave the
    // file behind: both happen with the signals held back.
    HeldSignals held;
    const int slot = claim_slot(temp.string());
    if (slot < 0) {
      return error_with(Stage::kCreate, t.file->path,
                        temp.string().size() >= kSlotPath
                            ? std::strerror(ENAMETOOLONG)
                            : "Too many files written at once");
    }
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY,
                0666);
    if (fd >= 0) {
      t.temporary = temp;
      t.slot = slot;
      return std::nullopt;
    }
    const int error = errno;
    release_slot(slot);
    if (error != EEXIST) return error_of(Stage::kCreate, error, t.file->path);
  }
  return error_of(Stage::kCreate, EEXIST, t.file->path);
}

void remove_temporary(Target& t) {
  if (t.slot < 0) return;
  ::unlink(t.temporary.c_str());
  release_slot(t.slot);
  t.slot = -1;
}

// The whole text in t's temporary, with the old file's owner and
// permission bits, flushed to the disk and closed.
std::optional<WholeFileError> write_temporary(Target& t) {
  int fd = -1;
  if (auto e = create_temporary(t, fd)) return e;
  bool ok = write_all(fd, t.file->text);
  if (ok && t.exists) {
    // The owner first: a change of owner clears the set-id bits. Only root
    // may give a file away (where the file system keeps owners at all); for
    // anyone else the new file is their own.
    if (::geteuid() == 0 &&
        (t.st.st_uid != ::geteuid() || t.st.st_gid != ::getegid())) {
      if (::fchown(fd, t.st.st_uid, t.st.st_gid) != 0) errno = 0;
    }
    ok = ::fchmod(fd, t.st.st_mode & 07777) == 0;
  }
  if (ok) ok = ::fsync(fd) == 0;
  int error = errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (ok) return std::nullopt;
  remove_temporary(t);
  return error_of(Stage::kWrite, error, t.file->path);
}

// SIGPIPE held back in this thread while it lives, so that a FIFO or
// socket whose reader has gone fails with EPIPE instead of ending the
// process with its temporaries left; one that arrives meanwhile is taken
// off again, unless it was already pending before.
class HeldPipeSignal {
 public:
  HeldPipeSignal() {
    sigemptyset(&pipe_);
    sigaddset(&pipe_, SIGPIPE);
    sigset_t pending;
    sigpending(&pending);
    was_pending_ = sigismember(&pending, SIGPIPE) == 1;
    ::pthread_sigmask(SIG_BLOCK, &pipe_, &saved_);
  }
  ~HeldPipeSignal() {
    if (!was_pending_) {
      sigset_t pending;
      sigpending(&pending);
      if (sigismember(&pending, SIGPIPE) == 1) {
        const timespec zero{0, 0};
        ::sigtimedwait(&pipe_, nullptr, &zero);
      }
    }
    ::pthread_sigmask(SIG_SETMASK, &saved_, nullptr);
  }
  HeldPipeSignal(const HeldPipeSignal&) = delete;
  HeldPipeSignal& operator=(const HeldPipeSignal&) = delete;

 private:
  sigset_t pipe_, saved_;
  bool was_pending_ = false;
};

// A socket cannot be opened: it is connected to, as a stream or else as
// datagrams.
int connect_socket(const fs::path& path) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  const std::string p = path.string();
  if (p.size() >= sizeof addr.sun_path) {
    errno = ENAMETOOLONG;
    return -1;
  }
  std::memcpy(addr.sun_path, p.c_str(), p.size() + 1);
  for (int type : {SOCK_STREAM, SOCK_DGRAM}) {
    const int fd = ::socket(AF_UNIX, type | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0) {
      return fd;
    }
    const int error = errno;
    ::close(fd);
    errno = error;
    if (error != EPROTOTYPE) return -1;
  }
  return -1;
}

// The text written into the device, FIFO or socket of t as it is: no
// truncation, no creation, no rename. A FIFO's open waits for its reader.
std::optional<WholeFileError> write_through(const Target& t) {
  HeldPipeSignal held;
  int fd;
  if (S_ISSOCK(t.st.st_mode)) {
    fd = connect_socket(t.final_path);
  } else {
    do {
      fd = ::open(t.final_path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
  }
  if (fd < 0) return error_of(Stage::kCreate, errno, t.file->path);
  bool ok = write_all(fd, t.file->text);
  int error = errno;
  if (::close(fd) != 0 && ok && errno != EINTR) {
    ok = false;
    error = errno;
  }
  if (ok) return std::nullopt;
  return error_of(Stage::kWrite, error, t.file->path);
}

std::optional<WholeFileError> write_standard_output(const Target& t,
                                                    std::ostream& out) {
  out.write(t.file->text.data(), static_cast<std::streamsize>(t.file->text.size()));
  out.flush();
  if (out) return std::nullopt;
  // The process's own standard output knows why it failed (a closed pipe,
  // a full disk); another stream only that it did.
  const auto* process = dynamic_cast<const StandardOutputBuffer*>(out.rdbuf());
  const int error = process != nullptr && process->error() != 0 ? process->error() : EIO;
  return error_of(Stage::kWrite, error, t.file->path);
}

}  // namespace

std::string cannot_write_message(const fs::path& path, const std::string& reason) {
  return "Cannot write \"" + path.string() + "\": " + reason;
}

void raise_cannot_write(const WholeFileError& e) {
  raise_bad_input(cannot_write_message(e.path, e.reason));
}

std::optional<WholeFileError> try_write_whole_files(
    const std::vector<FileText>& files, std::ostream* standard_output) {
  if (files.size() > kMaxFilesAtOnce) {
    return error_with(Stage::kCheck, files[kMaxFilesAtOnce].path,
                      "More than " + std::to_string(kMaxFilesAtOnce) +
                          " files written at once");
  }
  // Every target resolved and checked before anything is written.
  std::vector<Target> targets(files.size());
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (auto e = resolve(files[i], standard_output, targets[i])) return e;
    for (std::size_t j = 0; j < i; ++j) {
      if (same_file(targets[j], targets[i])) {
        return error_with(Stage::kCheck, files[i].path,
                          "The same file as \"" + files[j].path.string() + "\"");
      }
    }
  }
  auto remove_all = [&] {
    for (Target& t : targets) remove_temporary(t);
  };
  // Every temporary complete; then what is written through, which cannot
  // be taken back, the standard output last.
  for (Target& t : targets) {
    if (t.kind != Kind::kReplace) continue;
    if (auto e = write_temporary(t)) {
      remove_all();
      return e;
    }
  }
  for (const Kind kind : {Kind::kThrough, Kind::kStandardOutput}) {
    for (const Target& t : targets) {
      if (t.kind != kind) continue;
      std::optional<WholeFileError> e =
          kind == Kind::kThrough ? write_through(t)
                                 : write_standard_output(t, *standard_output);
      if (e) {
        remove_all();
        return e;
      }
    }
  }
  // The renames, with the signals held back so that none stops the set
  // halfway.
  HeldSignals held;
  for (Target& t : targets) {
    if (t.kind != Kind::kReplace) continue;
    if (::rename(t.temporary.c_str(), t.final_path.c_str()) != 0) {
      const int error = errno;
      remove_all();
      return error_of(Stage::kReplace, error, t.file->path);
    }
    release_slot(t.slot);
    t.slot = -1;
  }
  return std::nullopt;
}

void write_whole_files(const std::vector<FileText>& files,
                       std::ostream* standard_output) {
  if (auto e = try_write_whole_files(files, standard_output)) raise_cannot_write(*e);
}

ScratchFile::ScratchFile(fs::path path) : path_(std::move(path)) {
  install_handlers();
  HeldSignals held;
  const int fd =
      ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0600);
  if (fd < 0) {
    error_ = errno;
    return;
  }
  ::close(fd);
  slot_ = claim_slot(path_.string());
}

ScratchFile::~ScratchFile() {
  if (error_ != 0) return;
  ::unlink(path_.c_str());
  release_slot(slot_);
}

void write_whole_file(const fs::path& path, std::string_view text,
                      std::ostream* standard_output) {
  write_whole_files({FileText{path, std::string(text)}}, standard_output);
}

}  // namespace zl
