#include "host/linux/host_file_system.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <set>

#include "host/host_error.h"
#include "host/linux/interrupts.h"
#include "scan/line_reader.h"
#include "scan/text_writer.h"
#include "support/error_of.h"
#include "support/file_calls.h"
#include "support/temp_tree.h"

namespace korvalt {
namespace {

uid_t NobodyId() {
  const struct passwd* nobody = getpwnam("nobody");
  return nobody != nullptr ? nobody->pw_uid : 65534;
}

// The id of a process that has ended.
pid_t DeadPid() {
  pid_t child = fork();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  return child;
}

// The error report of act, run in a child process: as nobody where this is root
// (whom permissions do not bind), else as this user; "no error" when it throws none.
std::string ReportAsAnOrdinaryUser(const std::function<void()>& act) {
  int out[2];
  if (pipe(out) != 0) return "no pipe";
  pid_t child = fork();
  if (child == 0) {
    close(out[0]);
    uid_t nobody = NobodyId();
    if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(nobody) != 0 || setuid(nobody) != 0)) _exit(1);
    std::string report = "no error";
    try {
      act();
    } catch (const RuntimeError& error) {
      report = RuntimeErrorReport(error);
    }
    ssize_t written = write(out[1], report.data(), report.size());
    _exit(written == static_cast<ssize_t>(report.size()) ? 0 : 1);
  }
  close(out[1]);
  std::string report;
  char buffer[512];
  for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) report.append(buffer, static_cast<std::size_t>(n));
  close(out[0]);
  waitpid(child, nullptr, 0);
  return report;
}

// Drive C: is the tree's "c", the working directory C:\BBS.
class HostFileSystemTest : public testing::Test {
 protected:
  HostFileSystemTest() {
    tree_.MakeDirectory("c/bbs");
    drives_.HostDirectory['C' - 'A'] = tree_.Path("c");
  }

  HostFileSystem& Files() {
    if (!files_) {
      files_ = std::make_unique<HostFileSystem>(
          drives_, tree_.Path("c/bbs"),
          [this](const std::string& name) { return name == "KORVALT_LOCK_WAIT" ? lockWait_ : std::string(); }, calls_);
    }
    return *files_;
  }

  void WriteText(std::string_view dosName, std::string_view text, bool flushToDisk = false) {
    TextWriter writer(Files().Create(dosName, flushToDisk));
    writer.Write(text);
    writer.Close();
  }

  static mode_t ModeOf(const std::string& hostPath) {
    struct stat info {};
    lstat(hostPath.c_str(), &info);
    return info.st_mode;
  }

  TempTree tree_;
  DriveTable drives_;
  FileCalls calls_ = SystemFileCalls();
  std::string lockWait_;  // KORVALT_LOCK_WAIT
  std::unique_ptr<HostFileSystem> files_;
};

// Two names that differ only in case: the one spelt as asked wins, whichever the
// directory lists first; any other spelling gets the first in byte order. On tmpfs
// a directory lists its names by when they were made, so both orders occur.
TEST(HostFileSystem, AnExactMatchWinsInEitherDirectoryOrder) {
  const bool tmpfs = std::filesystem::is_directory("/dev/shm");
  std::set<std::vector<std::string>> listingOrders;
  for (bool upperFirst : {true, false}) {
    SCOPED_TRACE(upperFirst ? "ACTIVITY.001 made first" : "activity.001 made first");
    TempTree tree(tmpfs ? std::filesystem::path("/dev/shm") : std::filesystem::temp_directory_path());
    const std::string upper = "ACTIVITY.001";
    const std::string lower = "activity.001";
    tree.WriteFile(upperFirst ? upper : lower, upperFirst ? "upper" : "lower");
    tree.WriteFile(upperFirst ? lower : upper, upperFirst ? "lower" : "upper");
    std::vector<std::string> listing;
    for (const auto& entry : std::filesystem::directory_iterator(tree.Root())) {
      listing.push_back(entry.path().filename().string());
    }
    listingOrders.insert(listing);

    DriveTable drives;
    drives.HostDirectory['C' - 'A'] = tree.Root();
    HostFileSystem files(drives, tree.Root(), [](const std::string&) { return std::string(); });
    auto read = [&files](std::string_view dosName) {
      LineReader reader(files.OpenForReading(dosName));
      std::string_view line;
      std::string text = reader.ReadLine(line, 255) ? std::string(line) : "(empty)";
      reader.Close();
      return text;
    };
    EXPECT_EQ("upper", read("C:\\ACTIVITY.001"));
    EXPECT_EQ("lower", read("activity.001"));
    EXPECT_EQ("upper", read("Activity.001"));
    TextWriter writer(files.Create("C:\\activity.001", false));
    writer.Write("new");
    writer.Close();
    EXPECT_EQ("new", tree.ReadFile(lower));
    EXPECT_EQ("upper", tree.ReadFile(upper));
  }
  if (listingOrders.size() < 2) GTEST_SKIP() << "this file system listed both directories in one order";
}

// The file being written has no name (O_TMPFILE) or, where the file system has
// no unnamed files, a temporary one beside the old file.
TEST_F(HostFileSystemTest, AnUncommittedFileLeavesTheOldOneWholeAndNoTrace) {
  calls_ = WithoutUnnamedFiles();
  tree_.WriteFile("c/bbs/BULL1.BBS", "old bulletin\r\n");
  {
    auto file = Files().Create("BULL1.BBS", false);
    file->Write("half", 4);
    std::string more(1 << 20, 'x');  // more than the writer holds in memory
    file->Write(more.data(), more.size());
    std::string listing = tree_.Listing("c/bbs");
    EXPECT_EQ(2, std::count(listing.begin(), listing.end(), '\n')) << "written beside the old file";
    EXPECT_EQ("old bulletin\r\n", tree_.ReadFile("c/bbs/BULL1.BBS"));
    HostFileSystem unnamed(drives_, tree_.Path("c/bbs"), [](const std::string&) { return std::string(); });
    auto second = unnamed.Create("OTHER.BBS", false);
    second->Write("x", 1);
    EXPECT_EQ(listing, tree_.Listing("c/bbs")) << "an unnamed file shows no name";
  }
  EXPECT_EQ("BULL1.BBS\n", tree_.Listing("c/bbs"));
  EXPECT_EQ("old bulletin\r\n", tree_.ReadFile("c/bbs/BULL1.BBS"));
  { auto file = Files().Create("NEW.BBS", true); }
  EXPECT_EQ("BULL1.BBS\n", tree_.Listing("c/bbs"));
}

// The refusals of O_TMPFILE that say the file system has no unnamed files (as
// open(2) gives them) take a temporary name instead; any other is the error.
TEST_F(HostFileSystemTest, EveryRefusalOfUnnamedFilesTakesATemporaryName) {
  for (int refusal : {EOPNOTSUPP, EISDIR, EINVAL}) {
    SCOPED_TRACE(refusal);
    calls_ = WithoutUnnamedFiles(refusal);
    files_.reset();
    tree_.WriteFile("c/bbs/BULL1.BBS", "old");
    {
      auto file = Files().Create("BULL1.BBS", false);
      EXPECT_EQ(2u, tree_.Names("c/bbs").size()) << "written under a temporary name";
      file->Write("new", 3);
      file->Commit();
    }
    EXPECT_EQ("BULL1.BBS\n", tree_.Listing("c/bbs"));
    EXPECT_EQ("new", tree_.ReadFile("c/bbs/BULL1.BBS"));
  }
  calls_ = WithoutUnnamedFiles(ENOSPC);
  files_.reset();
  EXPECT_EQ("101 at BULL1.BBS", ErrorOf([&] { Files().Create("BULL1.BBS", false); }));
  EXPECT_EQ("BULL1.BBS\n", tree_.Listing("c/bbs"));
}

TEST_F(HostFileSystemTest, ReplacingKeepsPermissionBitsAndOwnerAndNewFilesFollowTheUmask) {
  tree_.WriteFile("c/bbs/KORVALT.CFG", "old");
  chmod(tree_.Path("c/bbs/KORVALT.CFG").c_str(), 0640);
  WriteText("KORVALT.CFG", "new", true);
  EXPECT_EQ("new", tree_.ReadFile("c/bbs/KORVALT.CFG"));
  EXPECT_EQ(0640u, ModeOf(tree_.Path("c/bbs/KORVALT.CFG")) & 07777);

  if (geteuid() == 0) {  // only root can give a file away, and so keep the old owner
    ASSERT_EQ(0, chown(tree_.Path("c/bbs/KORVALT.CFG").c_str(), 4321, 4322));
    WriteText("KORVALT.CFG", "newer");
    struct stat info {};
    stat(tree_.Path("c/bbs/KORVALT.CFG").c_str(), &info);
    EXPECT_EQ(4321u, info.st_uid);
    EXPECT_EQ(4322u, info.st_gid);
    EXPECT_EQ(0640u, info.st_mode & 07777);
  }

  mode_t saved = umask(027);
  WriteText("FRESH.BBS", "x");
  umask(saved);
  EXPECT_EQ(0640u, ModeOf(tree_.Path("c/bbs/FRESH.BBS")) & 07777);
}

TEST_F(HostFileSystemTest, ASymlinkStaysAndItsTargetIsReplaced) {
  tree_.MakeDirectory("c/real");
  tree_.WriteFile("c/real/bull.bbs", "old");
  ASSERT_EQ(0, symlink("../real/bull.bbs", tree_.Path("c/bbs/BULL.BBS").c_str()));
  ASSERT_EQ(0, symlink("../real/later.bbs", tree_.Path("c/bbs/LATER.BBS").c_str()));
  WriteText("BULL.BBS", "new");
  WriteText("LATER.BBS", "made");
  EXPECT_TRUE(S_ISLNK(ModeOf(tree_.Path("c/bbs/BULL.BBS"))));
  EXPECT_TRUE(S_ISLNK(ModeOf(tree_.Path("c/bbs/LATER.BBS"))));
  EXPECT_EQ("new", tree_.ReadFile("c/real/bull.bbs"));
  EXPECT_EQ("made", tree_.ReadFile("c/real/later.bbs"));
  EXPECT_EQ("bull.bbs\nlater.bbs\n", tree_.Listing("c/real"));
}

// The kernel's rule for protected links, where the program follows a link itself.
TEST_F(HostFileSystemTest, ALinkPlantedByAnotherUserInASharedDirectoryIsRefused) {
  if (geteuid() != 0) GTEST_SKIP() << "giving a link to another user takes root";
  constexpr uid_t kOther = 4321;
  struct Case {
    const char* What;
    mode_t DirectoryMode;
    uid_t DirectoryOwner;
    uid_t LinkOwner;
    bool Followed;
  };
  const Case cases[] = {
      {"another user's link in a sticky world-writable directory", 01777, 0, kOther, false},
      {"the same in a directory of that user's", 01777, kOther + 1, kOther, false},
      {"this user's own link there", 01777, kOther, 0, true},
      {"the directory owner's link there", 01777, kOther, kOther, true},
      {"another user's link in a directory that is not sticky", 0777, 0, kOther, true},
      {"another user's link in a sticky directory not world-writable", 01775, 0, kOther, true},
  };
  int number = 0;
  for (const Case& c : cases) {
    std::string directory = "c/shared" + std::to_string(++number);
    std::string victim = "c/victim" + std::to_string(number);
    tree_.MakeDirectory(directory);
    tree_.WriteFile(victim, "precious");
    std::string link = tree_.Path(directory + "/BULL1.BBS");
    ASSERT_EQ(0, symlink(tree_.Path(victim).c_str(), link.c_str()));
    ASSERT_EQ(0, lchown(link.c_str(), c.LinkOwner, c.LinkOwner));
    ASSERT_EQ(0, chown(tree_.Path(directory).c_str(), c.DirectoryOwner, c.DirectoryOwner));
    ASSERT_EQ(0, chmod(tree_.Path(directory).c_str(), c.DirectoryMode));
    std::string dosName = "C:\\SHARED" + std::to_string(number) + "\\BULL1.BBS";
    std::string error = ErrorOf([&] { WriteText(dosName, "bulletin"); });
    EXPECT_EQ(c.Followed ? "no error" : "5 at " + dosName, error) << c.What;
    EXPECT_EQ(c.Followed ? "bulletin" : "precious", tree_.ReadFile(victim)) << c.What;
    EXPECT_EQ("BULL1.BBS\n", tree_.Listing(directory)) << c.What;
  }
}

TEST_F(HostFileSystemTest, ALinkThatLoopsIsPathNotFound) {
  ASSERT_EQ(0, symlink("loop", tree_.Path("c/bbs/loop").c_str()));
  EXPECT_EQ("3 at loop", ErrorOf([&] { Files().Create("loop", false); }));
}

TEST_F(HostFileSystemTest, ADirectoryThatRefusesWritesIsAccessDenied) {
  if (!std::filesystem::is_directory("/sys/kernel")) GTEST_SKIP() << "no /sys/kernel to refuse a new file";
  drives_.HostDirectory['S' - 'A'] = "/sys/kernel";
  EXPECT_EQ("5 at S:\\BULL1.BBS", ErrorOf([&] { Files().Create("S:\\BULL1.BBS", false); }));
}

// The report names what refused: a directory that may not be written, a
// directory on the way that may not be searched, a file where a directory should be.
TEST_F(HostFileSystemTest, AReportNamesWhatRefusedTheFile) {
  const uid_t user = geteuid() == 0 ? NobodyId() : geteuid();
  const struct passwd* entry = getpwuid(user);
  const std::string userName = entry != nullptr ? entry->pw_name : "user " + std::to_string(user);
  for (const char* open : {"", "c", "c/bbs"}) chmod(tree_.Path(open).c_str(), 0755);
  tree_.WriteFile("c/shut/BULL1.BBS", "the user's own");
  ASSERT_EQ(0, chown(tree_.Path("c/shut/BULL1.BBS").c_str(), user, user));
  chmod(tree_.Path("c/shut").c_str(), 0555);
  tree_.MakeDirectory("c/locked/SUB");
  chmod(tree_.Path("c/locked").c_str(), 0);
  tree_.WriteFile("c/bbs/FILE.TXT", "");
  struct Case {
    const char* Name;
    std::string Report;
  };
  const Case cases[] = {
      {"C:\\SHUT\\BULL1.BBS", "Runtime error 5 at C:\\SHUT\\BULL1.BBS.\nkorvalt: " + tree_.Path("c/shut") +
                                  ": directory not writable by " + userName + "\n"},
      {"C:\\LOCKED\\SUB\\BULL1.BBS", "Runtime error 5 at C:\\LOCKED\\SUB\\BULL1.BBS.\nkorvalt: " +
                                         tree_.Path("c/locked/SUB/BULL1.BBS") + ": Permission denied\n"},
      {"FILE.TXT\\B1.BBS",
       "Runtime error 3 at FILE.TXT\\B1.BBS.\nkorvalt: " + tree_.Path("c/bbs/FILE.TXT/B1.BBS") + ": Not a directory\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.Report, ReportAsAnOrdinaryUser([&] { Files().Create(c.Name, false); })) << c.Name;
  }
  chmod(tree_.Path("c/locked").c_str(), 0755);
  chmod(tree_.Path("c/shut").c_str(), 0755);
  EXPECT_EQ("the user's own", tree_.ReadFile("c/shut/BULL1.BBS"));
  EXPECT_EQ("BULL1.BBS\n", tree_.Listing("c/shut"));
}

TEST_F(HostFileSystemTest, AReadOnlyFileIsNotReplaced) {
  tree_.WriteFile("c/bbs/BULL1.BBS", "keep");
  chmod(tree_.Path("c/bbs/BULL1.BBS").c_str(), 0444);
  EXPECT_EQ("5 at BULL1.BBS", ErrorOf([&] { Files().Create("BULL1.BBS", false); }));
  EXPECT_EQ("keep", tree_.ReadFile("c/bbs/BULL1.BBS"));
}

TEST_F(HostFileSystemTest, AFailingReadIsError100) {
  // Reading the process's own memory at offset 0 fails with an I/O error.
  drives_.HostDirectory['P' - 'A'] = "/proc/self";
  LineReader reader(Files().OpenForReading("P:\\MEM"));
  std::string_view line;
  EXPECT_EQ("100 at P:\\MEM", ErrorOf([&] { reader.ReadLine(line, 255); }));
}

// Only a regular file or a FIFO is read: a device could be read for ever. A FIFO
// gives what its writer writes, up to the writer's end; one without a writer
// gives up after the wait bound.
TEST_F(HostFileSystemTest, OnlyARegularFileOrAFifoIsReadAndAFifoWaitsBoundedForItsWriter) {
  drives_.HostDirectory['D' - 'A'] = "/dev";
  lockWait_ = "0";
  ASSERT_EQ(0, mkfifo(tree_.Path("c/bbs/ACT1").c_str(), 0644));
  const std::pair<std::string, std::string> endless[] = {
      {"D:\\ZERO", "/dev/zero: neither a regular file nor a FIFO"},
      {"ACT1", tree_.Path("c/bbs/ACT1") + ": nothing came through the FIFO for 0 seconds (KORVALT_LOCK_WAIT)"},
  };
  for (const auto& [name, explanation] : endless) {
    SCOPED_TRACE(name);
    try {
      char buffer[16];
      std::size_t got = Files().OpenForReading(name)->Read(buffer, sizeof buffer);
      ADD_FAILURE() << "read " << got << " bytes";
    } catch (const RuntimeError& error) {
      EXPECT_EQ(name == "ACT1" ? 100 : 5, error.Code());
      EXPECT_EQ(name, error.Location());
      EXPECT_EQ(explanation, error.Explanation());
    }
  }
  lockWait_ = "10";
  files_.reset();
  int writer = open(tree_.Path("c/bbs/ACT1").c_str(), O_RDWR);
  ASSERT_EQ(5, write(writer, "one\r\n", 5));
  EXPECT_EQ(std::nullopt, Files().OpenForReading("ACT1")->PartedSize()) << "a FIFO is read only in turn";
  LineReader reader(Files().OpenForReading("ACT1"));
  std::string_view line;
  ASSERT_TRUE(reader.ReadLine(line, 255));
  EXPECT_EQ("one", line);
  close(writer);
  EXPECT_FALSE(reader.ReadLine(line, 255));
}

// Files may grow to limit bytes while it exists, as on a disk that fills up.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t limit) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    oldHandler_ = signal(SIGXFSZ, SIG_IGN);
    struct rlimit lowered = saved_;
    lowered.rlim_cur = limit;
    setrlimit(RLIMIT_FSIZE, &lowered);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    signal(SIGXFSZ, oldHandler_);
  }

 private:
  struct rlimit saved_ {};
  sighandler_t oldHandler_;
};

// Every byte in order, in pieces of every size around a writer's buffer, up to
// pieces of several megabytes.
TEST_F(HostFileSystemTest, LargeFilesAreWrittenWhole) {
  std::string expected;
  {
    auto file = Files().Create("BULL1.BBS", false);
    std::size_t value = 0;
    constexpr std::size_t kBlock = std::size_t{1} << 17;
    for (std::size_t size : {std::size_t{1}, kBlock - 1, kBlock, kBlock + 1, std::size_t{7}, std::size_t{5},
                             kBlock * 2 + 300, std::size_t{4096}, kBlock, kBlock * 2, std::size_t{9} << 20,
                             std::size_t{3}, std::size_t{8}, std::size_t{2}}) {
      std::string piece(size, '\0');
      for (char& c : piece) c = static_cast<char>(value++ * 7 % 251);
      file->Write(piece.data(), piece.size());
      expected += piece;
    }
    file->Commit();
  }
  EXPECT_EQ("BULL1.BBS\n", tree_.Listing("c/bbs"));
  EXPECT_TRUE(expected == tree_.ReadFile("c/bbs/BULL1.BBS"));
}

TEST_F(HostFileSystemTest, AWriteErrorLeavesTheOldFileWhole) {
  tree_.WriteFile("c/bbs/BULL1.BBS", "old bulletin\r\n");
  {
    FileSizeLimit limit(1024);
    auto file = Files().Create("BULL1.BBS", false);
    std::string row(4096, 'x');
    EXPECT_EQ("101 at BULL1.BBS", ErrorOf([&] { file->Write(row.data(), row.size()); }));
    EXPECT_EQ("101 at BULL1.BBS", ErrorOf([&] { file->Commit(); })) << "a failed file is never committed";
    EXPECT_EQ("101 at BULL1.BBS", ErrorOf([&] { file->Commit(); }));
    EXPECT_EQ("101 at BULL1.BBS", ErrorOf([&] { file->Write(row.data(), row.size()); }));
  }
  EXPECT_EQ("BULL1.BBS\n", tree_.Listing("c/bbs"));
  EXPECT_EQ("old bulletin\r\n", tree_.ReadFile("c/bbs/BULL1.BBS"));
}

TEST_F(HostFileSystemTest, AWriteErrorStopsTheWritingBeforeTheEnd) {
  // The write that finds the disk full fails at once: a run does not go on
  // scanning and building rows that no file will take.
  FileSizeLimit limit(300000);
  auto file = Files().Create("BULL1.BBS", false);
  std::string piece(4096, 'x');
  std::size_t written = 0;
  std::string error = "no error";
  while (written < (16 << 20) && error == "no error") {
    error = ErrorOf([&] { file->Write(piece.data(), piece.size()); });
    written += piece.size();
  }
  EXPECT_EQ("101 at BULL1.BBS", error);
  EXPECT_LE(written, 300000 + piece.size()) << "not a write more";
  EXPECT_EQ("101 at BULL1.BBS", ErrorOf([&] { file->Commit(); }));
}

// Writes a node's pair of bulletins and commits them together; the error, or "no error".
std::string WritePair(FileSystem& files, std::string_view plain, std::string_view colour) {
  return ErrorOf([&] {
    auto first = files.Create("BULL1.BBS", false);
    auto second = files.Create("BULL1.SCR", false);
    first->Write(plain.data(), plain.size());
    second->Write(colour.data(), colour.size());
    files.CommitTogether(*first, *second);
  });
}

// The real calls, but the .SCR cannot be put in place.
FileCalls RefusingToPlaceTheColourFile(FileCalls calls) {
  calls.Rename = [real = calls.Rename](const char* from, const char* to) {
    if (std::string_view(to).ends_with(".SCR")) {
      errno = EACCES;
      return -1;
    }
    return real(from, to);
  };
  return calls;
}

// A pair goes in place whole or not at all: when the second file fails to be
// written or put in place, the first is not left in place, with or without an
// earlier pair, with unnamed files and with temporary names.
TEST_F(HostFileSystemTest, APairGoesInPlaceTogetherOrNotAtAll) {
  for (const FileCalls& base : {SystemFileCalls(), WithoutUnnamedFiles()}) {
    for (bool earlier : {true, false}) {
      TempTree tree;
      DriveTable drives;
      drives.HostDirectory['C' - 'A'] = tree.Root();
      auto noEnvironment = [](const std::string&) { return std::string(); };
      const std::string before = earlier ? "BULL1.BBS\nBULL1.SCR\n" : "";
      if (earlier) {
        tree.WriteFile("BULL1.BBS", "old plain");
        tree.WriteFile("BULL1.SCR", "old colour");
      }
      auto expectEarlierPair = [&](const char* what) {
        EXPECT_EQ(before, tree.Listing("")) << what;
        if (!earlier) return;
        EXPECT_EQ("old plain", tree.ReadFile("BULL1.BBS")) << what;
        EXPECT_EQ("old colour", tree.ReadFile("BULL1.SCR")) << what;
      };
      HostFileSystem refusing(drives, tree.Root(), noEnvironment, RefusingToPlaceTheColourFile(base));
      EXPECT_EQ("5 at BULL1.SCR", WritePair(refusing, "new plain", "new colour"));
      expectEarlierPair("the second not put in place");
      HostFileSystem files(drives, tree.Root(), noEnvironment, base);
      {
        FileSizeLimit limit(1024);
        EXPECT_EQ("101 at BULL1.SCR", WritePair(files, "new plain", std::string(4096, 'c')));
      }
      expectEarlierPair("the second not written whole");
      EXPECT_EQ("no error", WritePair(files, "new plain", "new colour"));
      EXPECT_EQ("BULL1.BBS\nBULL1.SCR\n", tree.Listing(""));
      EXPECT_EQ("new plain", tree.ReadFile("BULL1.BBS"));
      EXPECT_EQ("new colour", tree.ReadFile("BULL1.SCR"));
    }
  }
}

// The links and renames of a pair commit over an earlier pair, in order: the old
// .BBS kept aside, the new one renamed over it, then the same for the .SCR.
constexpr int kPairCommitCalls = 4;

// The file calls, but the process ends outright (as by kill -9) once stopAfter of
// the links and renames are done.
FileCalls EndingAfter(FileCalls calls, int stopAfter) {
  auto done = std::make_shared<int>(0);
  auto ending = [done, stopAfter](std::function<int(const char*, const char*)> real) {
    return [done, stopAfter, real](const char* from, const char* to) {
      if (*done == stopAfter) _exit(0);
      int result = real(from, to);
      if (++*done == stopAfter && stopAfter == kPairCommitCalls) _exit(0);
      return result;
    };
  };
  calls.Rename = ending(calls.Rename);
  calls.Link = ending(calls.Link);
  return calls;
}

// A writer killed outright at any step of committing a pair leaves, once the
// next run has cleared up, a whole pair: the earlier one until the new .SCR is
// in place (the old .BBS put back where it was already replaced), the new one
// after; and no temporary file.
TEST_F(HostFileSystemTest, AWriterKilledAtAnyStepOfAPairLeavesAWholePairAfterTheClearUp) {
  for (const FileCalls& base : {SystemFileCalls(), WithoutUnnamedFiles()}) {
    for (int stopAfter = 0; stopAfter <= kPairCommitCalls; ++stopAfter) {
      SCOPED_TRACE(stopAfter);
      tree_.WriteFile("c/bbs/BULL1.BBS", "old plain");
      tree_.WriteFile("c/bbs/BULL1.SCR", "old colour");
      pid_t child = fork();
      if (child == 0) {
        HostFileSystem files(
            drives_, tree_.Path("c/bbs"), [](const std::string&) { return std::string(); },
            EndingAfter(base, stopAfter));
        WritePair(files, "new plain", "new colour");
        _exit(1);
      }
      int status = 0;
      waitpid(child, &status, 0);
      ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "not stopped at the step";
      Files().ClearLeftovers("BULL1.BBS", "BULL1.SCR");
      const bool whole = stopAfter == kPairCommitCalls;
      EXPECT_EQ("BULL1.BBS\nBULL1.SCR\n", tree_.Listing("c/bbs"));
      EXPECT_EQ(whole ? "new plain" : "old plain", tree_.ReadFile("c/bbs/BULL1.BBS"));
      EXPECT_EQ(whole ? "new colour" : "old colour", tree_.ReadFile("c/bbs/BULL1.SCR"));
    }
  }
}

// While the second file goes in place, the first's old file still has a name, so
// that no rename frees an old file's blocks (slow on some file systems) and the
// pair is mixed no longer than the second rename takes.
TEST_F(HostFileSystemTest, TheOldFilesKeepANameUntilThePairIsInPlace) {
  tree_.WriteFile("c/bbs/BULL1.BBS", "old plain");
  tree_.WriteFile("c/bbs/BULL1.SCR", "old colour");
  std::vector<std::string> held;  // the bytes under each name at the .SCR's rename
  calls_.Rename = [this, &held, real = calls_.Rename](const char* from, const char* to) {
    if (std::string_view(to).ends_with(".SCR")) {
      for (const std::string& name : tree_.Names("c/bbs")) held.push_back(tree_.ReadFile("c/bbs/" + name));
    }
    return real(from, to);
  };
  EXPECT_EQ("no error", WritePair(Files(), "new plain", "new colour"));
  std::sort(held.begin(), held.end());
  EXPECT_EQ((std::vector<std::string>{"new colour", "new plain", "old colour", "old colour", "old plain"}), held);
  EXPECT_EQ("BULL1.BBS\nBULL1.SCR\n", tree_.Listing("c/bbs"));
  EXPECT_EQ("new colour", tree_.ReadFile("c/bbs/BULL1.SCR"));
}

// A file system without hard links cannot keep the old file aside: the new one
// is renamed over it all the same.
TEST_F(HostFileSystemTest, WithoutHardLinksThePairStillGoesInPlace) {
  calls_.Link = [](const char*, const char*) {
    errno = EPERM;
    return -1;
  };
  tree_.WriteFile("c/bbs/BULL1.BBS", "old plain");
  EXPECT_EQ("no error", WritePair(Files(), "new plain", "new colour"));
  EXPECT_EQ("BULL1.BBS\nBULL1.SCR\n", tree_.Listing("c/bbs"));
  EXPECT_EQ("new plain", tree_.ReadFile("c/bbs/BULL1.BBS"));
  EXPECT_EQ("new colour", tree_.ReadFile("c/bbs/BULL1.SCR"));
}

// An interrupt that comes between the two files being put in place waits until
// both are: the pair is whole, and then the process ends as interrupted.
TEST_F(HostFileSystemTest, AnInterruptBetweenThePairWaitsForTheSecond) {
  tree_.WriteFile("c/bbs/BULL1.BBS", "old plain");
  tree_.WriteFile("c/bbs/BULL1.SCR", "old colour");
  pid_t child = fork();
  if (child == 0) {
    signal(SIGTERM, SIG_DFL);
    InstallInterruptHandlers();
    calls_.Rename = [real = calls_.Rename](const char* from, const char* to) {
      int result = real(from, to);
      if (std::string_view(to).ends_with(".BBS")) kill(getpid(), SIGTERM);
      return result;
    };
    WritePair(Files(), "new plain", "new colour");
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(128 + SIGTERM, WEXITSTATUS(status));
  EXPECT_EQ("BULL1.BBS\nBULL1.SCR\n", tree_.Listing("c/bbs"));
  EXPECT_EQ("new plain", tree_.ReadFile("c/bbs/BULL1.BBS"));
  EXPECT_EQ("new colour", tree_.ReadFile("c/bbs/BULL1.SCR"));
}

// Where no unnamed file can be had, a writer killed outright leaves its temporary
// file; the next writer of the same file removes it, and every other of Korvalt's
// naming whose writer is gone, but never one of a live writer.
TEST_F(HostFileSystemTest, TemporaryFilesOfAKilledWriterAreRemovedByTheNext) {
  calls_ = WithoutUnnamedFiles();
  tree_.WriteFile("c/bbs/BULL1.BBS", "old");
  int ready[2];
  ASSERT_EQ(0, pipe(ready));
  pid_t killed = fork();
  if (killed == 0) {
    auto file = Files().Create("BULL1.BBS", false);
    file->Write("half", 4);
    if (write(ready[1], "r", 1) != 1) _exit(1);
    for (;;) pause();
  }
  char byte = 0;
  ASSERT_EQ(1, read(ready[0], &byte, 1));
  kill(killed, SIGKILL);
  waitpid(killed, nullptr, 0);
  close(ready[0]);
  close(ready[1]);
  ASSERT_EQ(2u, tree_.Names("c/bbs").size()) << "the killed writer's file is left";

  HostFileSystem other(
      drives_, tree_.Path("c/bbs"), [](const std::string&) { return std::string(); }, calls_);
  auto live = other.Create("BULL1.BBS", false);  // a writer still at work
  std::vector<std::string> kept;
  for (const std::string& name : tree_.Names("c/bbs")) {
    if (name.find("korvalt-" + std::to_string(killed) + "-") == std::string::npos) kept.push_back(name);
  }
  const std::string self = std::to_string(getpid());
  const std::string dead = std::to_string(killed);
  const std::vector<std::string> planted = {
      ".BULL1.BBS.korvalt-" + self + "-1-0",  // this pid, but another start: a writer gone
      ".BULL1.BBS.korvalt-" + dead + "-3",    // an earlier form, pid only, no such process
  };
  const std::vector<std::string> untouched = {
      ".BULL1.BBS.korvalt-1-3",               // the earlier form, a live pid: cannot tell
      ".BULL1.BBS.korvalt-" + dead + "-x-1",  // not Korvalt's naming
      ".BULL2.BBS.korvalt-" + dead + "-1-0",  // another file's
  };
  for (const std::string& name : planted) tree_.WriteFile("c/bbs/" + name, "");
  for (const std::string& name : untouched) tree_.WriteFile("c/bbs/" + name, "");
  kept.insert(kept.end(), untouched.begin(), untouched.end());
  std::sort(kept.begin(), kept.end());

  WriteText("BULL1.BBS", "new");
  EXPECT_EQ(kept, tree_.Names("c/bbs"));
  EXPECT_EQ("new", tree_.ReadFile("c/bbs/BULL1.BBS"));
}

// In a directory that every user may write to (sticky, as /tmp), only Korvalt's
// own leftovers go: not another user's files named like them, nor a second name
// (a hard link) of another file.
TEST_F(HostFileSystemTest, TheClearUpRemovesOnlyKorvaltsOwnLeftovers) {
  if (geteuid() != 0) GTEST_SKIP() << "files of another owner take root";
  const uid_t other = NobodyId();
  const std::string dead = std::to_string(DeadPid());
  tree_.MakeDirectory("c/shared");
  chmod(tree_.Path("c/shared").c_str(), 01777);
  tree_.WriteFile("c/shared/BULL1.BBS", "this user's");
  tree_.WriteFile("c/shared/BULL2.BBS", "the other user's");
  ASSERT_EQ(0, chown(tree_.Path("c/shared/BULL2.BBS").c_str(), other, other));
  tree_.WriteFile("c/shared/other", "");
  struct Case {
    std::string Name;
    uid_t Owner;
    bool Removed;
    const char* What;
  };
  const Case cases[] = {
      {".BULL1.BBS.korvalt-" + dead + "-1-0", 0, true, "this user's, its writer gone"},
      {".BULL1.BBS.korvalt-old-" + dead + "-1-1", 0, true, "this user's old file kept aside"},
      {".BULL1.BBS.korvalt-" + dead + "-1-2", other, false, "another user's"},
      {".BULL1.BBS.korvalt-1-1-3", other, false, "another user's naming a live pid"},
      {".BULL1.BBS.korvalt-" + dead + "-4", other, false, "another user's of the earlier form"},
      {".BULL2.BBS.korvalt-" + dead + "-1-5", other, true, "of the owner of the file it replaces"},
  };
  for (const Case& c : cases) {
    tree_.WriteFile("c/shared/" + c.Name, "");
    ASSERT_EQ(0, chown(tree_.Path("c/shared/" + c.Name).c_str(), c.Owner, c.Owner));
  }
  const std::string link = ".BULL1.BBS.korvalt-" + dead + "-1-6";
  ASSERT_EQ(0, ::link(tree_.Path("c/shared/other").c_str(), tree_.Path("c/shared/" + link).c_str()));

  Files().ClearLeftovers("C:\\SHARED\\BULL1.BBS", "C:\\SHARED\\BULL2.BBS");
  for (const Case& c : cases) {
    EXPECT_EQ(!c.Removed, std::filesystem::exists(tree_.Path("c/shared/" + c.Name))) << c.What;
  }
  EXPECT_TRUE(std::filesystem::exists(tree_.Path("c/shared/" + link))) << "a hard link";
  EXPECT_EQ("this user's", tree_.ReadFile("c/shared/BULL1.BBS"));
  EXPECT_EQ("the other user's", tree_.ReadFile("c/shared/BULL2.BBS"));
}

TEST_F(HostFileSystemTest, DevicesAreWrittenDirectlyAndAFullDiskIsError101) {
  ASSERT_EQ(0, symlink("/dev/null", tree_.Path("c/bbs/NULL.BBS").c_str()));
  ASSERT_EQ(0, symlink("/dev/full", tree_.Path("c/bbs/FULL.BBS").c_str()));
  WriteText("NULL.BBS", "gone", true);
  EXPECT_TRUE(S_ISLNK(ModeOf(tree_.Path("c/bbs/NULL.BBS"))));
  try {
    WriteText("full.bbs", "no room");
    ADD_FAILURE() << "no error";
  } catch (const RuntimeError& error) {
    EXPECT_EQ(DosError::kWriteFault, error.Code());
    EXPECT_EQ("full.bbs", error.Location());
    EXPECT_EQ(tree_.Path("c/bbs/FULL.BBS: No space left on device"), error.Explanation());
  }
}

}  // namespace
}  // namespace korvalt

namespace korvalt {
namespace {

// Sets an environment variable and the working directory for one test, and puts both back.
class ProcessSetting {
 public:
  ProcessSetting(const char* name, const std::string& value, const std::string& directory) : name_(name) {
    if (const char* old = std::getenv(name)) oldValue_ = old;
    oldDirectory_ = std::filesystem::current_path();
    setenv(name, value.c_str(), 1);
    std::filesystem::current_path(directory);
  }
  ~ProcessSetting() {
    std::filesystem::current_path(oldDirectory_);
    if (oldValue_) {
      setenv(name_, oldValue_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> oldValue_;
  std::filesystem::path oldDirectory_;
};

TEST(HostFileSystem, TakesTheDrivesFromKorvaltDrivesAndTheWorkingDirectory) {
  TempTree tree;
  tree.MakeDirectory("dos/c/Bbs");
  tree.WriteFile("dos/c/Bbs/KORVALT.CFG", "cfg\r\n");
  ASSERT_EQ(0, symlink("dos/c", tree.Path("link").c_str()));
  // The drive is named through a link; the working directory comes back resolved.
  const std::string drives = "C=" + tree.Path("link") + ";d=" + tree.Path("dos");
  ProcessSetting setting("KORVALT_DRIVES", drives, tree.Path("dos/c/Bbs"));
  auto files = ProcessFileSystem();
  const std::string real = std::filesystem::canonical(tree.Root()).string();
  EXPECT_EQ("C:\\BBS\\KORVALT.CFG", files->FullPath("korvalt.cfg"));
  EXPECT_EQ(real + "/dos/c/Bbs/KORVALT.CFG", files->HostPath(files->FullPath("korvalt.cfg")));
  EXPECT_EQ(real + "/dos/c/Bbs/x", files->HostPath("D:\\C\\BBS\\x"));
  EXPECT_EQ("/tmp", files->HostPath("Z:\\TMP"));
  EXPECT_EQ(drives, files->EnvValue("korvalt_drives"));
}

}  // namespace
}  // namespace korvalt
