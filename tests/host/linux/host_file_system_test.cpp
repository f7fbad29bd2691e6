#include "host/linux/host_file_system.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <optional>

#include "host/host_error.h"
#include "scan/text_files.h"
#include "support/error_of.h"
#include "support/temp_tree.h"

namespace korvalt {
namespace {

// Drive C: is the tree's "c", the working directory C:\BBS.
class HostFiles : public testing::Test {
 protected:
  HostFiles() {
    tree_.MakeDirectory("c/bbs");
    drives_.HostDirectory['C' - 'A'] = tree_.Path("c");
  }

  HostFileSystem& Files() {
    if (!files_) {
      files_ = std::make_unique<HostFileSystem>(drives_, tree_.Path("c/bbs"),
                                                [](const std::string&) { return std::string(); });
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
  std::unique_ptr<HostFileSystem> files_;
};

TEST_F(HostFiles, AnUncommittedFileLeavesTheOldOneWholeAndNoTrace) {
  tree_.WriteFile("c/bbs/BULL1.BBS", "old bulletin\r\n");
  {
    auto file = Files().Create("BULL1.BBS", false);
    file->Write("half", 4);
    std::string more(1 << 20, 'x');  // more than the writer holds in memory
    file->Write(more.data(), more.size());
    std::string listing = tree_.Listing("c/bbs");
    EXPECT_EQ(2, std::count(listing.begin(), listing.end(), '\n')) << "written beside the old file";
    EXPECT_EQ("old bulletin\r\n", tree_.ReadFile("c/bbs/BULL1.BBS"));
  }
  EXPECT_EQ("BULL1.BBS\n", tree_.Listing("c/bbs"));
  EXPECT_EQ("old bulletin\r\n", tree_.ReadFile("c/bbs/BULL1.BBS"));
  { auto file = Files().Create("NEW.BBS", true); }
  EXPECT_EQ("BULL1.BBS\n", tree_.Listing("c/bbs"));
}

TEST_F(HostFiles, ReplacingKeepsPermissionBitsAndOwnerAndNewFilesFollowTheUmask) {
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

TEST_F(HostFiles, ASymlinkStaysAndItsTargetIsReplaced) {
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

TEST_F(HostFiles, ALinkThatLoopsIsPathNotFound) {
  ASSERT_EQ(0, symlink("loop", tree_.Path("c/bbs/loop").c_str()));
  EXPECT_EQ("3 at loop", ErrorOf([&] { Files().Create("loop", false); }));
}

TEST_F(HostFiles, ADirectoryThatRefusesWritesIsAccessDenied) {
  if (!std::filesystem::is_directory("/sys/kernel")) GTEST_SKIP() << "no /sys/kernel to refuse a new file";
  drives_.HostDirectory['S' - 'A'] = "/sys/kernel";
  EXPECT_EQ("5 at S:\\BULL1.BBS", ErrorOf([&] { Files().Create("S:\\BULL1.BBS", false); }));
}

TEST_F(HostFiles, AReadOnlyFileIsNotReplaced) {
  tree_.WriteFile("c/bbs/BULL1.BBS", "keep");
  chmod(tree_.Path("c/bbs/BULL1.BBS").c_str(), 0444);
  EXPECT_EQ("5 at BULL1.BBS", ErrorOf([&] { Files().Create("BULL1.BBS", false); }));
  EXPECT_EQ("keep", tree_.ReadFile("c/bbs/BULL1.BBS"));
}

TEST_F(HostFiles, AFailingReadIsError100) {
  // Reading the process's own memory at offset 0 fails with an I/O error.
  drives_.HostDirectory['P' - 'A'] = "/proc/self";
  TextReader reader(Files().OpenForReading("P:\\MEM"));
  std::string_view line;
  EXPECT_EQ("100 at P:\\MEM", ErrorOf([&] { reader.ReadLine(line, 255); }));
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

// Every byte in order, in pieces of every size around the 64 KiB blocks, and past
// the size where the file is handed to the disk as it grows.
TEST_F(HostFiles, LargeFilesAreWrittenWhole) {
  std::string expected;
  {
    auto file = Files().Create("BULL1.BBS", false);
    std::size_t value = 0;
    for (std::size_t size : {1, 65535, 65536, 65537, 7, 300000, 4096, 131072, 9 << 20, 3}) {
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

TEST_F(HostFiles, AWriteErrorLeavesTheOldFileWhole) {
  tree_.WriteFile("c/bbs/BULL1.BBS", "old bulletin\r\n");
  {
    FileSizeLimit limit(1024);
    auto file = Files().Create("BULL1.BBS", false);
    std::string row(4096, 'x');
    // The write may go on beside the program: its error comes at the latest at Commit.
    std::string atWrite = ErrorOf([&] { file->Write(row.data(), row.size()); });
    EXPECT_TRUE(atWrite == "no error" || atWrite == "101 at BULL1.BBS") << atWrite;
    EXPECT_EQ("101 at BULL1.BBS", ErrorOf([&] { file->Commit(); })) << "a failed file is never committed";
    EXPECT_EQ("101 at BULL1.BBS", ErrorOf([&] { file->Commit(); }));
    EXPECT_EQ("101 at BULL1.BBS", ErrorOf([&] { file->Write(row.data(), row.size()); }));
  }
  EXPECT_EQ("BULL1.BBS\n", tree_.Listing("c/bbs"));
  EXPECT_EQ("old bulletin\r\n", tree_.ReadFile("c/bbs/BULL1.BBS"));
}

TEST_F(HostFiles, AWriteErrorStopsTheWritingBeforeTheEnd) {
  // A writer that ran on beside a full disk would hold ever more in memory; it
  // stops at the error, a few blocks after the failing one at most.
  FileSizeLimit limit(300000);
  auto file = Files().Create("BULL1.BBS", false);
  std::string piece(4096, 'x');
  std::size_t written = 0;
  std::string error = "no error";
  while (written < (4 << 20) && error == "no error") {
    error = ErrorOf([&] { file->Write(piece.data(), piece.size()); });
    written += piece.size();
  }
  EXPECT_EQ("101 at BULL1.BBS", error);
  EXPECT_LT(written, std::size_t{1} << 20);
  EXPECT_EQ("101 at BULL1.BBS", ErrorOf([&] { file->Commit(); }));
}

TEST_F(HostFiles, DevicesAreWrittenDirectlyAndAFullDiskIsError101) {
  ASSERT_EQ(0, symlink("/dev/null", tree_.Path("c/bbs/NULL.BBS").c_str()));
  ASSERT_EQ(0, symlink("/dev/full", tree_.Path("c/bbs/FULL.BBS").c_str()));
  WriteText("NULL.BBS", "gone", true);
  EXPECT_TRUE(S_ISLNK(ModeOf(tree_.Path("c/bbs/NULL.BBS"))));
  EXPECT_EQ("101 at full.bbs", ErrorOf([&] { WriteText("full.bbs", "no room"); }));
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

TEST(ProcessFileSystem, TakesTheDrivesFromKorvaltDrivesAndTheWorkingDirectory) {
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
