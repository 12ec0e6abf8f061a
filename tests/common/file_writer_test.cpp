// The writer of every file: each kind of target (new and old files, links
// to files and to nothing, chains, FIFOs, sockets, read-only files,
// folders, the standard output), sets of files written all or none, names
// of one file refused, and the temporaries a signal removes.
#include "common/file_writer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/failure.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/process.h"

#define ZLADDER_FUZZ_NO_ENTRY
#include "fuzz/file_writer_fuzzer.cpp"

namespace zl {
namespace {

namespace fs = std::filesystem;
using test::names_in;
using test::temporaries_in;

// The failure of writing `text` to `path`.
Failure failure_of(const fs::path& path, const std::string& text) {
  try {
    write_whole_file(path, text);
  } catch (const Failure& f) {
    return f;
  }
  ADD_FAILURE() << path << ": written";
  return Failure(FailureKind::kBadInput, "");
}

std::string cannot_write(const fs::path& p, const std::string& reason) {
  return "Cannot write \"" + p.string() + "\": " + reason;
}

// What a name in the scratch folder is after the run.
enum class Is { kMissing, kFile, kLink, kFifo, kFolder, kSocket };

Is kind_of(const fs::path& p) {
  struct stat st;
  if (::lstat(p.c_str(), &st) != 0) return Is::kMissing;
  if (S_ISLNK(st.st_mode)) return Is::kLink;
  if (S_ISFIFO(st.st_mode)) return Is::kFifo;
  if (S_ISDIR(st.st_mode)) return Is::kFolder;
  if (S_ISSOCK(st.st_mode)) return Is::kSocket;
  return Is::kFile;
}

mode_t mode_of(const fs::path& p) {
  struct stat st;
  return ::stat(p.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

void write_old(const fs::path& p, const std::string& text, mode_t mode = 0644) {
  std::ofstream(p, std::ios::binary) << text;
  ::chmod(p.c_str(), mode);
}

// A name the case sets up, and what it must be afterwards.
struct After {
  const char* name;
  Is kind;
  const char* text;  // its content (through links); nullptr: not read
};

struct TargetCase {
  const char* name;
  std::function<void(const fs::path&)> setup;
  const char* target;  // what is written, relative to the folder
  const char* refusal;  // the reason, or nullptr when it is written
  std::vector<After> after;
};

const TargetCase kTargetCases[] = {
    {"NewFile", [](const fs::path&) {}, "f.txt", nullptr,
     {{"f.txt", Is::kFile, "new"}}},
    {"OldFile", [](const fs::path& d) { write_old(d / "f.txt", "old"); },
     "f.txt", nullptr, {{"f.txt", Is::kFile, "new"}}},
    {"LinkToAFile",
     [](const fs::path& d) {
       write_old(d / "f.txt", "old");
       fs::create_symlink("f.txt", d / "l");
     },
     "l", nullptr, {{"l", Is::kLink, "new"}, {"f.txt", Is::kFile, "new"}}},
    {"DanglingLinkCreatesItsTarget",
     [](const fs::path& d) { fs::create_symlink("made.txt", d / "l"); }, "l",
     nullptr, {{"l", Is::kLink, "new"}, {"made.txt", Is::kFile, "new"}}},
    {"ChainOfLinks",
     [](const fs::path& d) {
       write_old(d / "f.txt", "old");
       fs::create_directory(d / "sub");
       fs::create_symlink("../f.txt", d / "sub" / "l2");  // relative to sub
       fs::create_symlink(d / "sub" / "l2", d / "l1");      // absolute
     },
     "l1", nullptr,
     {{"l1", Is::kLink, "new"}, {"sub/l2", Is::kLink, "new"},
      {"f.txt", Is::kFile, "new"}, {"sub", Is::kFolder, nullptr}}},
    {"ChainEndingNowhere",
     [](const fs::path& d) {
       fs::create_symlink("l2", d / "l1");
       fs::create_symlink("end.txt", d / "l2");
     },
     "l1", nullptr,
     {{"l1", Is::kLink, "new"}, {"l2", Is::kLink, "new"},
      {"end.txt", Is::kFile, "new"}}},
    {"ReadOnlyFile",  // 0444: root could write it, but is refused too
     [](const fs::path& d) { write_old(d / "ro.txt", "old", 0444); }, "ro.txt",
     "Permission denied", {{"ro.txt", Is::kFile, "old"}}},
    {"LinkToAReadOnlyFile",
     [](const fs::path& d) {
       write_old(d / "ro.txt", "old", 0444);
       fs::create_symlink("ro.txt", d / "l");
     },
     "l", "Permission denied", {{"l", Is::kLink, "old"}, {"ro.txt", Is::kFile, "old"}}},
    {"Folder", [](const fs::path& d) { fs::create_directory(d / "dir"); }, "dir",
     "Is a directory", {{"dir", Is::kFolder, nullptr}}},
    {"LinkToAFolder",
     [](const fs::path& d) {
       fs::create_directory(d / "dir");
       fs::create_symlink("dir", d / "l");
     },
     "l", "Is a directory", {{"l", Is::kLink, nullptr}, {"dir", Is::kFolder, nullptr}}},
    {"ParentOfTheFolder", [](const fs::path& d) { fs::create_directory(d / "sub"); },
     "sub/..", "Is a directory", {{"sub", Is::kFolder, nullptr}}},
    {"MissingFolder", [](const fs::path&) {}, "none/f.txt",
     "No such file or directory", {{"none", Is::kMissing, nullptr}}},
    {"LinkLoop",
     [](const fs::path& d) {
       fs::create_symlink("b", d / "a");
       fs::create_symlink("a", d / "b");
     },
     "a", "Too many levels of symbolic links",
     {{"a", Is::kLink, nullptr}, {"b", Is::kLink, nullptr}}},
    {"SocketWithoutListener",  // written through, never replaced
     [](const fs::path& d) {
       const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
       sockaddr_un addr{};
       addr.sun_family = AF_UNIX;
       std::strncpy(addr.sun_path, (d / "sock").c_str(), sizeof addr.sun_path - 1);
       ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
       ::close(fd);  // bound, never listening
     },
     "sock", "Connection refused", {{"sock", Is::kSocket, nullptr}}},
    {"UsersOwnTemporaryLikeName",
     [](const fs::path& d) {
       write_old(d / "f.txt.tmp", "mine");
       write_old(d / ".f.txt.1.0.tmp", "mine too");
     },
     "f.txt", nullptr,
     {{"f.txt", Is::kFile, "new"}, {"f.txt.tmp", Is::kFile, "mine"},
      {".f.txt.1.0.tmp", Is::kFile, "mine too"}}},
};

class TargetTest : public testing::TestWithParam<TargetCase> {};

TEST_P(TargetTest, KindAndContentAfterTheRunAndNoTemporaryLeft) {
  const TargetCase& c = GetParam();
  test::WorkFolder work;
  c.setup(work.path());
  const fs::path target = work.path() / c.target;
  const auto e = try_write_whole_files({{target, "new"}});
  if (c.refusal == nullptr) {
    EXPECT_FALSE(e.has_value()) << e->reason;
  } else if (!e) {
    ADD_FAILURE() << "written, not refused";
  } else {
    EXPECT_EQ(e->reason, c.refusal);
    EXPECT_EQ(e->path, target);
    EXPECT_EQ(cannot_write_message(e->path, e->reason),
              cannot_write(target, c.refusal));
  }
  for (const After& a : c.after) {
    const fs::path p = work.path() / a.name;
    EXPECT_EQ(kind_of(p), a.kind) << a.name;
    if (a.text != nullptr) {
      EXPECT_EQ(test::read_file(p), a.text) << a.name;
    }
  }
  EXPECT_EQ(temporaries_in(work.path()), std::vector<std::string>{});
  if (c.refusal == nullptr) {
    // Nothing but what the case names.
    std::vector<std::string> expected;
    for (const After& a : c.after) {
      const std::string n = a.name;
      if (n.find('/') == std::string::npos) expected.push_back(n);
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names_in(work.path()), expected);
  }
}

std::string target_case_name(const testing::TestParamInfo<TargetCase>& i) {
  return i.param.name;
}

INSTANTIATE_TEST_SUITE_P(Kinds, TargetTest, testing::ValuesIn(kTargetCases),
                         target_case_name);

// A FIFO is opened and written through, once its reader is there; it stays
// a FIFO, and no file is made beside it.
TEST(FileWriterTest, AFifoIsWrittenThroughToItsReader) {
  test::WorkFolder work;
  const fs::path fifo = work.path() / "pipe";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  const fs::path link = work.path() / "to-pipe";
  fs::create_symlink("pipe", link);
  std::string text(200000, 'x');  // more than a pipe holds at once
  text[0] = 'a';
  text.back() = 'z';
  for (const fs::path& target : {fifo, link}) {
    std::string got;
    std::thread reader([&] { got = test::read_file(fifo); });
    write_whole_file(target, text);
    reader.join();
    EXPECT_EQ(got, text) << target;
  }
  EXPECT_EQ(kind_of(fifo), Is::kFifo);
  EXPECT_EQ(kind_of(link), Is::kLink);
  EXPECT_EQ(names_in(work.path()), (std::vector<std::string>{"pipe", "to-pipe"}));
}

// A socket is connected to and written through: its listener reads the
// text, and it stays a socket.
TEST(FileWriterTest, ASocketIsWrittenThroughToItsListener) {
  test::WorkFolder work;
  const fs::path sock = work.path() / "sock";
  const int server = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(server, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strncpy(addr.sun_path, sock.c_str(), sizeof addr.sun_path - 1);
  ASSERT_EQ(::bind(server, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(::listen(server, 1), 0);
  const std::string text(100000, 's');
  std::string got;
  std::thread listener([&] {
    const int fd = ::accept(server, nullptr, nullptr);
    char buf[4096];
    ssize_t n;
    while (fd >= 0 && (n = ::read(fd, buf, sizeof buf)) > 0) {
      got.append(buf, static_cast<std::size_t>(n));
    }
    if (fd >= 0) ::close(fd);
  });
  write_whole_files({{sock, text}, {work.path() / "f", "beside it"}});
  listener.join();
  ::close(server);
  EXPECT_EQ(got, text);
  EXPECT_EQ(kind_of(sock), Is::kSocket);
  EXPECT_EQ(test::read_file(work.path() / "f"), "beside it");
  EXPECT_EQ(names_in(work.path()), (std::vector<std::string>{"f", "sock"}));
}

// "-" goes to the standard output given, after every file; without one it
// is a file of that name.
TEST(FileWriterTest, DashIsTheStandardOutputGiven) {
  test::WorkFolder work;
  std::ostringstream out;
  write_whole_files({{"-", "to the standard output"}, {work.path() / "f", "file"}},
                    &out);
  EXPECT_EQ(out.str(), "to the standard output");
  EXPECT_EQ(test::read_file(work.path() / "f"), "file");

  // A standard output that fails: the file's temporary goes too.
  std::ostringstream broken;
  broken.setstate(std::ios::badbit);
  const auto e = try_write_whole_files(
      {{work.path() / "g", "file"}, {"-", "lost"}}, &broken);
  ASSERT_TRUE(e.has_value());
  EXPECT_EQ(cannot_write_message(e->path, e->reason),
            "Cannot write \"-\": Input/output error");
  EXPECT_EQ(names_in(work.path()), std::vector<std::string>{"f"});

  const fs::path here = fs::current_path();
  fs::current_path(work.path());
  write_whole_file("-", "a file named -");
  fs::current_path(here);
  EXPECT_EQ(test::read_file(work.path() / "-"), "a file named -");
}

// One target of a set refused: nothing at all is written, not the files
// before it nor the FIFO (whose reader would see any byte), and no
// temporary stays.
TEST(FileWriterTest, ASetWithOneRefusedTargetWritesNothing) {
  using Setup = std::function<fs::path(const fs::path&)>;
  const std::vector<std::pair<const char*, Setup>> refused = {
      {"read-only", [](const fs::path& d) {
         write_old(d / "ro.txt", "old", 0444);
         return d / "ro.txt";
       }},
      {"folder", [](const fs::path& d) {
         fs::create_directory(d / "dir");
         return d / "dir";
       }},
      {"missing folder", [](const fs::path& d) { return d / "none" / "x"; }},
      {"named twice", [](const fs::path& d) { return d / "old.txt"; }},
  };
  for (const auto& [what, setup] : refused) {
    test::WorkFolder work;
    const fs::path d = work.path();
    write_old(d / "old.txt", "old text", 0640);
    ASSERT_EQ(::mkfifo((d / "pipe").c_str(), 0644), 0);
    const int reader = ::open((d / "pipe").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    fs::create_symlink("linked.txt", d / "link");
    const fs::path bad = setup(d);
    const auto before = names_in(d);
    const auto e = try_write_whole_files({{d / "old.txt", "new text"},
                                          {d / "new.txt", "new file"},
                                          {d / "pipe", "through"},
                                          {d / "link", "linked"},
                                          {bad, "refused"}});
    ASSERT_TRUE(e.has_value()) << what;
    EXPECT_EQ(e->path, bad) << what;
    char buf[16];
    EXPECT_EQ(::read(reader, buf, sizeof buf), 0) << what << ": the FIFO was written";
    ::close(reader);
    EXPECT_EQ(test::read_file(d / "old.txt"), "old text") << what;
    EXPECT_EQ(mode_of(d / "old.txt"), 0640u) << what;
    EXPECT_EQ(names_in(d), before) << what;
    EXPECT_EQ(temporaries_in(d), std::vector<std::string>{}) << what;
  }
}

// Two names of one file in a set are refused before anything is written:
// the same name, a link and its target, two hard links, two spellings of a
// new name, the standard output twice.
TEST(FileWriterTest, TwoNamesOfOneFileAreRefused) {
  test::WorkFolder work;
  const fs::path d = work.path();
  write_old(d / "f.txt", "old");
  fs::create_symlink("f.txt", d / "soft");
  fs::create_hard_link(d / "f.txt", d / "hard");
  fs::create_symlink("new.txt", d / "to-new");
  fs::create_directory(d / "sub");
  const std::vector<std::pair<fs::path, fs::path>> pairs = {
      {d / "f.txt", d / "f.txt"},
      {d / "soft", d / "f.txt"},
      {d / "f.txt", d / "hard"},
      {d / "new.txt", d / "sub" / ".." / "new.txt"},
      {d / "to-new", d / "new.txt"},
      {"-", "-"},
  };
  const auto before = names_in(d);
  for (const auto& [first, second] : pairs) {
    std::ostringstream out;
    const auto e = try_write_whole_files(
        {{d / "other.txt", "x"}, {first, "one"}, {second, "two"}}, &out);
    ASSERT_TRUE(e.has_value()) << first << " and " << second;
    EXPECT_EQ(cannot_write_message(e->path, e->reason),
              cannot_write(second, "The same file as \"" + first.string() + "\""));
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(test::read_file(d / "f.txt"), "old");
    EXPECT_EQ(names_in(d), before);
  }
}

// A write-through target that fails after the temporaries were written:
// they are removed and nothing is renamed.
TEST(FileWriterTest, AFailedWriteThroughRenamesNothing) {
  test::WorkFolder work;
  const fs::path d = work.path();
  write_old(d / "old.txt", "old text");
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strncpy(addr.sun_path, (d / "sock").c_str(), sizeof addr.sun_path - 1);
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ::close(fd);
  const auto e = try_write_whole_files(
      {{d / "old.txt", "new text"}, {d / "sock", "through"}, {d / "new.txt", "new"}});
  ASSERT_TRUE(e.has_value());
  EXPECT_EQ(e->path, d / "sock");
  EXPECT_EQ(test::read_file(d / "old.txt"), "old text");
  EXPECT_EQ(names_in(d), (std::vector<std::string>{"old.txt", "sock"}));
}

TEST(FileWriterTest, WritesNewFilesAndReplacesOldOnesLeavingNothingElse) {
  test::WorkFolder work;
  const fs::path p = work.path() / "x.txt";
  write_whole_file(p, "first\n");
  EXPECT_EQ(test::read_file(p), "first\n");
  ::chmod(p.c_str(), 0640);
  std::string big(3 << 20, 'a');
  big[12345] = '\0';  // any bytes
  write_whole_file(p, big);
  EXPECT_EQ(test::read_file(p), big);
  write_whole_file(p, "");
  EXPECT_EQ(test::read_file(p), "");
  EXPECT_EQ(mode_of(p), 0640u);  // the old file's permissions kept
  EXPECT_EQ(names_in(work.path()), std::vector<std::string>{"x.txt"});
}

TEST(FileWriterTest, WritersInSeveralThreadsEachLeaveOneWholeText) {
  test::WorkFolder work;
  const fs::path p = work.path() / "shared.txt";
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      for (int k = 0; k < 20; ++k) {
        write_whole_file(p, std::string(10000 + t, static_cast<char>('a' + t)));
      }
    });
  }
  for (auto& th : threads) th.join();
  const std::string text = test::read_file(p);
  ASSERT_GE(text.size(), 10000u);
  const std::size_t t = text.size() - 10000;
  EXPECT_EQ(text, std::string(10000 + t, static_cast<char>('a' + t)));
  EXPECT_EQ(names_in(work.path()), std::vector<std::string>{"shared.txt"});
}

TEST(FileWriterTest, FailuresNameThePathAndReasonAndKeepTheOldFile) {
  test::WorkFolder work;
  const fs::path missing = work.path() / "no" / "x.cir";
  Failure f = failure_of(missing, "text");
  EXPECT_EQ(f.kind(), FailureKind::kBadInput);
  EXPECT_EQ(f.line(), cannot_write(missing, "No such file or directory"));

  // A folder in place of the file: refused before a temporary is written.
  fs::create_directory(work.path() / "dir");
  fs::create_directory(work.path() / "dir" / "inner");
  f = failure_of(work.path() / "dir" / "inner", "text");
  EXPECT_EQ(f.line(), cannot_write(work.path() / "dir" / "inner", "Is a directory"));
  EXPECT_EQ(names_in(work.path() / "dir"), std::vector<std::string>{"inner"});
  f = failure_of(work.path() / "dir" / "", "text");
  EXPECT_EQ(f.line(), cannot_write(work.path() / "dir" / "", "Is a directory"));

  f = failure_of(fs::path(), "text");
  EXPECT_EQ(f.line(), cannot_write("", "Not a file name"));
  f = failure_of(work.path() / "none" / "", "text");
  EXPECT_EQ(f.line(), cannot_write(work.path() / "none" / "", "Not a file name"));
}

// A write that fails halfway (the file size limit, which binds root too):
// the old file stays as it was and the temporary goes.
TEST(FileWriterTest, AWriteThatFailsHalfwayKeepsTheOldFile) {
  test::WorkFolder work;
  const fs::path old = work.path() / "old.txt";
  write_whole_file(old, "old text");
  Failure f(FailureKind::kBadInput);
  std::optional<WholeFileError> e;
  test::with_file_size_limit(4096, [&] {
    f = failure_of(old, std::string(100000, 'x'));
    e = try_write_whole_files({{old, std::string(100000, 'x')}});
  });
  EXPECT_EQ(f.line(), cannot_write(old, "File too large"));
  ASSERT_TRUE(e.has_value());
  EXPECT_EQ(e->stage, WholeFileError::Stage::kWrite);
  EXPECT_EQ(e->error, EFBIG);
  EXPECT_EQ(test::read_file(old), "old text");
  EXPECT_EQ(names_in(work.path()), std::vector<std::string>{"old.txt"});
}

// A folder that the writer may not write into (not for root, who may).
TEST(FileWriterTest, AReadOnlyFolderKeepsTheOldFile) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
  test::WorkFolder work;
  const fs::path locked = work.path() / "locked";
  fs::create_directory(locked);
  const fs::path old = locked / "old.txt";
  write_whole_file(old, "old text");
  ::chmod(locked.c_str(), 0555);
  const Failure f = failure_of(old, "new text");
  ::chmod(locked.c_str(), 0755);
  EXPECT_EQ(f.line(), cannot_write(old, "Permission denied"));
  EXPECT_EQ(test::read_file(old), "old text");
  EXPECT_EQ(names_in(locked), std::vector<std::string>{"old.txt"});
}

// A forked child takes every signal, whatever the test runner holds back.
void unblock_all_signals() {
  sigset_t all;
  sigfillset(&all);
  ::sigprocmask(SIG_UNBLOCK, &all, nullptr);
}

// A run killed while it writes: a child writes a file and a FIFO that no
// one reads, so that it waits in the FIFO's open with the file's complete
// temporary beside it; the signal removes the temporary and then ends the
// child by its default action.
TEST(FileWriterTest, ASignalRemovesTheTemporariesAndEndsTheRun) {
  for (const int sig : {SIGTERM, SIGINT, SIGHUP}) {
    // An ignored signal (SIGHUP under nohup) is left ignored by the writer.
    struct sigaction now;
    ASSERT_EQ(::sigaction(sig, nullptr, &now), 0);
    if (now.sa_handler == SIG_IGN) continue;
    test::WorkFolder work;
    const fs::path d = work.path();
    ASSERT_EQ(::mkfifo((d / "pipe").c_str(), 0644), 0);
    write_old(d / "old.txt", "old text");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      unblock_all_signals();
      const auto e = try_write_whole_files(
          {{d / "old.txt", "new text"}, {d / "new.txt", "new"}, {d / "pipe", "x"}});
      ::_exit(e ? 2 : 3);  // not reached while the FIFO has no reader
    }
    // Both temporaries stand, then the signal.
    std::vector<std::string> temps;
    for (int i = 0; i < 2000 && temps.size() < 2; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      temps = temporaries_in(d);
    }
    if (temps.size() != 2) {
      ::kill(child, SIGKILL);
      ::waitpid(child, nullptr, 0);
      FAIL() << temps.size() << " temporaries";
    }
    std::sort(temps.begin(), temps.end());
    for (const std::string& t : temps) {
      const std::string name = fs::path(t).filename().string();
      const bool named = name.rfind(".new.txt.zladder-", 0) == 0 ||
                         name.rfind(".old.txt.zladder-", 0) == 0;
      EXPECT_TRUE(named && name.size() == name.find("zladder-") + 14) << name;
    }
    ::kill(child, sig);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
    EXPECT_EQ(WTERMSIG(status), sig);
    EXPECT_EQ(temporaries_in(d), std::vector<std::string>{}) << strsignal(sig);
    EXPECT_EQ(names_in(d), (std::vector<std::string>{"old.txt", "pipe"}));
    EXPECT_EQ(test::read_file(d / "old.txt"), "old text");
  }
}

// The process's own scratch file: made anew (never someone else's file),
// removed when it goes, and by a signal that ends the run while it lives.
TEST(FileWriterTest, AScratchFileIsOwnedRemovedAndRemovedBySignals) {
  test::WorkFolder work;
  const fs::path d = work.path();
  {
    ScratchFile scratch(d / "mine.svg");
    ASSERT_EQ(scratch.error(), 0);
    struct stat st;
    ASSERT_EQ(::stat((d / "mine.svg").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
  }
  EXPECT_FALSE(fs::exists(d / "mine.svg"));
  write_old(d / "theirs.svg", "theirs");
  {
    ScratchFile scratch(d / "theirs.svg");
    EXPECT_EQ(scratch.error(), EEXIST);
  }
  EXPECT_EQ(test::read_file(d / "theirs.svg"), "theirs");

  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    unblock_all_signals();
    ScratchFile scratch(d / "killed.svg");
    ::raise(SIGTERM);
    ::_exit(3);  // not reached
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
  EXPECT_FALSE(fs::exists(d / "killed.svg"));
}

// The fuzz target's judge on every pair of target kinds, the second file
// naming its own entry, the first one's name or the first one's final file;
// and on the seeds of its corpus. Its checks throw on a wrong outcome.
TEST(FileWriterTest, EveryPairOfKindsAsTheFuzzTargetJudgesIt) {
  const int kinds = static_cast<int>(fuzz_file_writer::Kind::kCount);
  int written = 0, refused = 0;
  for (int a = 0; a < kinds; ++a) {
    for (int b = 0; b < kinds; ++b) {
      for (const unsigned char alias : {2, 0, 1}) {
        std::string input;
        input += static_cast<char>(a);
        input += static_cast<char>(2);
        input += static_cast<char>(1);
        input += "first text......";
        input += static_cast<char>(b);
        input += static_cast<char>(alias);
        input += static_cast<char>(2);
        input += std::string(32, static_cast<char>('a' + b));
        bool ok = false;
        EXPECT_NO_THROW(ok = fuzz_file_writer::run_input(input))
            << "kinds " << a << ", " << b << ", alias " << int(alias);
        ++(ok ? written : refused);
      }
    }
  }
  // Written: the pairs of the seven kinds that may be written, each file
  // naming its own entry, but the standard output twice. Kinds 2, 6 and 8
  // (read-only, folder, missing folder) are refused, and so is every set
  // that names one file twice.
  EXPECT_EQ(written, 7 * 7 - 1);
  EXPECT_EQ(refused, kinds * kinds * 3 - written);
  for (const auto& seed : fs::directory_iterator(
           test::source("fuzz/corpus/file_writer_fuzzer"))) {
    EXPECT_NO_THROW(fuzz_file_writer::run_input(test::read_file(seed.path())))
        << seed.path();
  }
}

}  // namespace
}  // namespace zl
