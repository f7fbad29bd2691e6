// What the program relies on from its file system, held against the host's on a
// temporary tree and against the in-memory one the other layers' tests use. Both
// have drive C: only, with C:\BBS as the current directory.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "host/host_error.h"
#include "host/linux/host_file_system.h"
#include "support/error_of.h"
#include "support/memory_files.h"
#include "support/temp_tree.h"
#include "text/file_names.h"

namespace korvalt {
namespace {

// A file system and a way to lay out files in it behind the program's back.
// Paths are absolute DOS paths ("C:\LOGS\ACT.001"), names stored as written.
class FileWorld {
 public:
  // Virtual because the fixture destroys either world through a pointer to this class.
  virtual ~FileWorld() = default;
  virtual FileSystem& Files() = 0;
  virtual void MakeDirectory(const std::string& dosPath) = 0;
  // Writes past the file system under test, so a reading test does not depend on its Create and
  // Commit.
  virtual void Plant(const std::string& dosPath, const std::string& bytes) = 0;
  // Give the name in upper case: lookups such as that of "path" are expected to find "PATH".
  virtual void SetEnv(const std::string& name, const std::string& value) = 0;
  // Putting the file in place is refused from now on (access denied), as a
  // rename that the host refuses.
  virtual void RefusePlacing(const std::string& dosPath) = 0;
  // The names in the directory, sorted, as stored.
  virtual std::vector<std::string> Names(const std::string& dosDirectory) = 0;
  // The host directory of drive C:.
  virtual std::string HostRoot() = 0;
  // How a command line names the file at dosPath on the host.
  virtual std::string HostName(const std::string& dosPath) = 0;
};

// The host's file system over a temporary tree, where the directory c stands for drive C:. One
// host call, the rename, is wrapped so that a test can make it fail.
class HostWorld final : public FileWorld {
 public:
  HostWorld() {
    // Has to exist before the file system is built below, which gets it as its current directory.
    tree_.MakeDirectory("c/BBS");
    DriveTable drives;
    // Index 2 of the table. No other drive gets a directory, which is why names on Q: fail in the
    // tests.
    drives.HostDirectory['C' - 'A'] = tree_.Path("c");
    FileCalls calls = SystemFileCalls();
    // The original function is copied into the lambda, as calls.Rename itself is being replaced
    // and would otherwise call itself. refused_ is read at each call, so a target can be added
    // after construction.
    calls.Rename = [this, rename = calls.Rename](const char* from, const char* to) {
      if (refused_.count(to) == 0) return rename(from, to);
      // Fails as rename does, with errno set and -1 returned. The tests see this error as DOS code
      // 5.
      errno = EACCES;
      return -1;
    };
    // Built in the body and not in the initializer list, because it needs the directory and the
    // changed calls from above.
    files_ = std::make_unique<HostFileSystem>(
        drives, tree_.Path("c/BBS"),
        [this](const std::string& name) {
          // Answers from the map and not from the environment of the process, so the machine's own
          // variables cannot change a result. An unknown name gives an empty string.
          auto found = environment_.find(name);
          return found == environment_.end() ? std::string() : found->second;
        },
        calls);
  }
  FileSystem& Files() override { return *files_; }
  void MakeDirectory(const std::string& dosPath) override { tree_.MakeDirectory(Relative(dosPath)); }
  void Plant(const std::string& dosPath, const std::string& bytes) override {
    tree_.WriteFile(Relative(dosPath), bytes);
  }
  void SetEnv(const std::string& name, const std::string& value) override { environment_[name] = value; }
  // Stored in the form that HostPath gives, since the wrapped rename compares its target with it
  // character by character.
  void RefusePlacing(const std::string& dosPath) override { refused_.insert(files_->HostPath(dosPath)); }
  std::vector<std::string> Names(const std::string& dosDirectory) override {
    return tree_.Names(Relative(dosDirectory));
  }
  std::string HostRoot() override { return tree_.Path("c"); }
  std::string HostName(const std::string& dosPath) override { return tree_.Path(Relative(dosPath)); }

 private:
  // "C:\A\B" as "c/A/B" in the tree.
  static std::string Relative(const std::string& dosPath) {
    // Expects an absolute path: the first two characters, the drive and its colon, are dropped and
    // c takes their place. C:\BBS\file.txt becomes c/BBS/file.txt, with the case of the names
    // kept.
    std::string relative(1, 'c');
    for (char c : std::string_view(dosPath).substr(2)) relative += c == '\\' ? '/' : c;
    return relative;
  }

  // Members are destroyed from last to first. The file system therefore goes before the map and
  // set that its callbacks read, and the tree goes last.
  TempTree tree_;
  std::map<std::string, std::string> environment_;
  std::set<std::string> refused_;  // host paths
  std::unique_ptr<HostFileSystem> files_;
};

// The same operations on the in-memory file system, done by writing straight into its public
// tables of files, directories and variables.
class MemoryWorld final : public FileWorld {
 public:
  FileSystem& Files() override { return files_; }
  void MakeDirectory(const std::string& dosPath) override { files_.Directories.insert(dosPath); }
  void Plant(const std::string& dosPath, const std::string& bytes) override { files_.Files[dosPath] = bytes; }
  void SetEnv(const std::string& name, const std::string& value) override { files_.Environment[name] = value; }
  // FullPath brings the name to upper case and to an absolute path, so a refusal does not depend
  // on how the test spelled it.
  void RefusePlacing(const std::string& dosPath) override { files_.RefusedPlacements.insert(files_.FullPath(dosPath)); }
  std::vector<std::string> Names(const std::string& dosDirectory) override {
    std::vector<std::string> names;
    for (const auto& [name, bytes] : files_.Files) AddIfIn(dosDirectory, name, names);
    for (const std::string& name : files_.Directories) AddIfIn(dosDirectory, name, names);
    // Files were added before directories, so the list needs sorting. Plain byte order puts ACT1
    // before Act1 and act1.
    std::sort(names.begin(), names.end());
    return names;
  }
  std::string HostRoot() override { return "/mem"; }
  // In memory a DOS path serves as the host name too, so tests can pass either world's result to
  // CreateOnHost.
  std::string HostName(const std::string& dosPath) override { return dosPath; }

 private:
  // Adds the last name of path when path is in the directory.
  void AddIfIn(const std::string& dosDirectory, const std::string& path, std::vector<std::string>& names) {
    std::size_t nameStart = DirectoryLength(path);
    if (files_.FullPath(dosDirectory + "\\") == files_.FullPath(path.substr(0, nameStart))) {
      names.push_back(path.substr(nameStart));
    }
  }

  MemoryFileSystem files_;
};

using WorldMaker = std::function<std::unique_ptr<FileWorld>()>;

// Each test runs once for each maker and gets a fresh world, so no files stay behind from another
// test.
class FileSystemContract : public testing::TestWithParam<WorldMaker> {
 protected:
  FileSystemContract() : world_(GetParam()()), files_(world_->Files()) {}

  // The whole file, read in turn.
  std::string Read(std::string_view dosName) {
    auto file = files_.OpenForReading(dosName);
    std::string bytes;
    char buffer[7];  // small, so that the file comes in many pieces
    while (std::size_t n = file->Read(buffer, sizeof buffer)) bytes.append(buffer, n);
    // Closed explicitly once Read has returned 0, the end of the file.
    file->Close();
    return bytes;
  }

  void Write(std::string_view dosName, std::string_view bytes, bool flushToDisk = false) {
    auto file = files_.Create(dosName, flushToDisk);
    file->Write(bytes.data(), bytes.size());
    // The file appears under its name only with this call; without it the written bytes are
    // dropped.
    file->Commit();
  }

  // Has to stay above files_, which is a reference into this world and is bound from it in the
  // constructor.
  std::unique_ptr<FileWorld> world_;
  FileSystem& files_;
};

TEST_P(FileSystemContract, OpenAndCreateErrorsCarryTheDosCodeAndTheNameAsGiven) {
  world_->Plant("C:\\BBS\\file.txt", "x");
  world_->MakeDirectory("C:\\BBS\\sub");
  auto open = [this](const char* name) { return ErrorOf([&] { files_.OpenForReading(name); }); };
  auto create = [this](const char* name) {
    // CheckCreate has to foretell the result of Create, so both run on each name and the texts are
    // compared. The created file is dropped at once without a commit, which is why the directory
    // listing at the end shows nothing new.
    std::string checked = ErrorOf([&] { files_.CheckCreate(name); });
    std::string created = ErrorOf([&] { files_.Create(name, false); });
    EXPECT_EQ(created, checked) << "the check of " << name;
    return created;
  };
  EXPECT_EQ("2 at C:\\BBS\\MISSING.001", open("C:\\BBS\\MISSING.001"));
  EXPECT_EQ("2 at missing.001", open("missing.001"));
  EXPECT_EQ("3 at C:\\NODIR\\ACTIVITY.001", open("C:\\NODIR\\ACTIVITY.001"));
  // A file used as a directory counts as a missing path, code 3, and not as a missing file, code
  // 2.
  EXPECT_EQ("3 at file.txt\\x", open("file.txt\\x"));
  EXPECT_EQ("3 at Q:\\X", open("Q:\\X"));
  EXPECT_EQ("5 at sub", open("sub"));
  EXPECT_EQ("5 at C:\\", open("C:\\"));
  EXPECT_EQ("3 at C:\\NODIR\\BULL1.BBS", create("C:\\NODIR\\BULL1.BBS"));
  EXPECT_EQ("3 at file.txt\\BULL1.BBS", create("file.txt\\BULL1.BBS"));
  EXPECT_EQ("3 at Q:\\BULL1.BBS", create("Q:\\BULL1.BBS"));
  // The directory is stored as sub, so this also shows that case does not matter when a name is
  // refused.
  EXPECT_EQ("5 at SUB", create("SUB"));
  EXPECT_EQ("no error", create("NEW.BBS"));
  EXPECT_EQ("no error", create("FILE.TXT"));
  EXPECT_EQ((std::vector<std::string>{"file.txt", "sub"}), world_->Names("C:\\BBS")) << "nothing made";
}

TEST_P(FileSystemContract, ACommittedFileIsThereWithItsBytesUnderItsFirstName) {
  world_->MakeDirectory("C:\\Bulls");
  // The length is given because the string would otherwise end at the zero byte. Zero, 0x1A and
  // line ends must all come back unchanged.
  const std::string bytes = "Node 1\r\n" + std::string(100000, '\xCD') + std::string("\0\x1A", 2);
  Write("C:\\BULLS\\BULL1.BBS", bytes, true);
  EXPECT_EQ((std::vector<std::string>{"BULL1.BBS"}), world_->Names("C:\\Bulls"));
  // Compared inside EXPECT_TRUE, so that a failure does not print 100,000 bytes.
  EXPECT_TRUE(bytes == Read("C:\\BULLS\\BULL1.BBS"));
  // Writing under another case replaces the file but keeps the name it was first created with.
  Write("c:\\bulls\\bull1.bbs", "again\r\n");
  EXPECT_EQ((std::vector<std::string>{"BULL1.BBS"}), world_->Names("C:\\Bulls"));
  // Resolved from C:\BBS, with both kinds of slash in one name.
  EXPECT_EQ("again\r\n", Read("..\\Bulls/Bull1.Bbs"));
  Write("BULL2.BBS", "");
  EXPECT_EQ("", Read("C:\\BBS\\BULL2.BBS"));
}

// A regular file's parts read its bytes from their own offsets, beside its reader,
// each on a thread of its own.
TEST_P(FileSystemContract, PartsOfAFileReadTheirOwnBytesBesideItsReader) {
  // 128,890 bytes in all, so the cut at 50000 lies well inside the file.
  std::string bytes;
  for (int i = 0; i < 20000; ++i) bytes += std::to_string(i) + "\r\n";
  Write("ACTIVITY.001", bytes);
  auto file = files_.OpenForReading("ACTIVITY.001");
  ASSERT_EQ(std::optional<std::uint64_t>(bytes.size()), file->PartedSize());
  char first[5];
  // Moves the reader to offset 5 before the parts start, so that the end of the test can see
  // whether they disturbed it.
  ASSERT_EQ(5u, file->Read(first, sizeof first));
  // Six cuts make five parts, each from its cut up to but not including the next. The first and
  // the last are one byte long.
  const std::size_t cuts[] = {0, 1, 4096, 50000, bytes.size() - 1, bytes.size()};
  std::vector<std::string> parts(std::size(cuts) - 1);
  std::vector<std::thread> readers;
  for (std::size_t p = 0; p + 1 < std::size(cuts); ++p) {
    // The index is captured by value because the loop goes on changing it. The threads share the
    // vector without a lock: each appends only to its own string, and the vector keeps its size.
    readers.emplace_back([&, p] {
      auto part = file->Part(cuts[p], cuts[p + 1]);
      char buffer[1000];
      while (std::size_t n = part->Read(buffer, sizeof buffer)) parts[p].append(buffer, n);
      part->Close();
    });
  }
  // Must come before the strings are read and before the file that the parts belong to is closed.
  for (std::thread& reader : readers) reader.join();
  for (std::size_t p = 0; p < parts.size(); ++p) {
    EXPECT_TRUE(bytes.substr(cuts[p], cuts[p + 1] - cuts[p]) == parts[p]) << "part " << p;
  }
  char next[5];
  ASSERT_EQ(5u, file->Read(next, sizeof next));
  // Bytes 5 to 9, "\n2\r\n3", follow on from the first five, so the parts have not moved the
  // reader.
  EXPECT_EQ(bytes.substr(5, 5), std::string(next, 5)) << "the reader's own place";
  file->Close();
}

TEST_P(FileSystemContract, AFileWithoutCommitLeavesNoTraceAndTheOldOneWhole) {
  world_->Plant("C:\\BBS\\BULL1.BBS", "old bulletin\r\n");
  {
    // The block ends the life of both files without a commit, which is the case under test.
    auto file = files_.Create("BULL1.BBS", false);
    std::string more(1 << 20, 'x');
    file->Write(more.data(), more.size());
    // A megabyte has been written by now, yet a reader must still find the old text.
    EXPECT_EQ("old bulletin\r\n", Read("BULL1.BBS")) << "seen before Commit";
    auto fresh = files_.Create("NEW.BBS", true);
    fresh->Write("new", 3);
    // Asking for a flush to disk does not make a file visible before its commit either.
    EXPECT_EQ("2 at NEW.BBS", ErrorOf([&] { files_.OpenForReading("NEW.BBS"); }));
  }
  EXPECT_EQ((std::vector<std::string>{"BULL1.BBS"}), world_->Names("C:\\BBS"));
  EXPECT_EQ("old bulletin\r\n", Read("BULL1.BBS"));
}

// A node's pair goes in place whole, or the earlier pair (or none) stays.
TEST_P(FileSystemContract, APairGoesInPlaceWholeOrNotAtAll) {
  // Both files live inside the inner lambda, so when CommitTogether fails they are gone before the
  // caller looks at the directory.
  auto writePair = [this](const std::string& base) {
    return ErrorOf([&] {
      auto first = files_.Create(base + ".BBS", false);
      auto second = files_.Create(base + ".SCR", false);
      first->Write("new plain", 9);
      second->Write("new colour", 10);
      files_.CommitTogether(*first, *second);
    });
  };
  world_->Plant("C:\\BBS\\BULL1.BBS", "old plain");
  world_->Plant("C:\\BBS\\BULL1.SCR", "old colour");
  // The second file of the pair is the one refused. The first could go in place, so the test shows
  // that it is taken back: to the old text for BULL1, to no file at all for BULL2.
  world_->RefusePlacing("C:\\BBS\\BULL1.SCR");
  world_->RefusePlacing("C:\\BBS\\BULL2.SCR");
  EXPECT_EQ("5 at BULL1.SCR", writePair("BULL1"));
  EXPECT_EQ("5 at BULL2.SCR", writePair("BULL2"));
  EXPECT_EQ((std::vector<std::string>{"BULL1.BBS", "BULL1.SCR"}), world_->Names("C:\\BBS"));
  EXPECT_EQ("old plain", Read("BULL1.BBS"));
  EXPECT_EQ("old colour", Read("BULL1.SCR"));
  EXPECT_EQ("no error", writePair("BULL3"));
  EXPECT_EQ("new plain", Read("BULL3.BBS"));
  EXPECT_EQ("new colour", Read("BULL3.SCR"));
}

// A directory lock keeps a second lock of the same directory waiting until it
// ends; another directory's is not held by it.
TEST_P(FileSystemContract, ADirectoryLockKeepsASecondOneWaiting) {
  world_->MakeDirectory("C:\\LOGS");
  // The file only names its directory and does not have to exist.
  auto held = files_.LockDirectoryOf("C:\\BBS\\KORVALT.CFG");
  std::atomic<bool> taken{false};
  std::thread second([&] {
    // Spelled differently on purpose: a relative name in lower case must lead to the same lock.
    auto lock = files_.LockDirectoryOf("korvalt.cfg");
    taken = true;
  });
  // Time for the thread to reach the lock. If it starts late, the check below still passes, so a
  // slow machine cannot cause a false failure.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_FALSE(taken) << "taken while the first was held";
  // Taken and released at once. If locks were shared between directories, the test would hang
  // here.
  files_.LockDirectoryOf("C:\\LOGS\\ACTIVITY.001");
  // Must come before the join, as the thread cannot finish while this lock is held.
  held.reset();
  second.join();
  EXPECT_TRUE(taken);
}

// Names are found whatever their case; where several differ only in case, the
// exact one, else the smallest in byte order.
TEST_P(FileSystemContract, AHostPathIsCreatedLikeADosNameAndAScratchFileLeavesNoName) {
  world_->MakeDirectory("C:\\WWW");
  const std::string page = world_->HostName("C:\\WWW\\index.html");
  const std::string bytes = std::string(300000, '<') + std::string("\0\x1A>", 3);
  {
    auto scratch = files_.CreateScratch(page);
    scratch->Write(bytes.data(), 200000);
    // A second write, so that the scratch file has to append; reading it afterwards starts at the
    // first byte.
    scratch->Write(bytes.data() + 200000, bytes.size() - 200000);
    EXPECT_EQ((std::vector<std::string>{}), world_->Names("C:\\WWW"));
    // Takes a host path, not a DOS name, and like Create shows nothing in the directory until the
    // commit.
    auto file = files_.CreateOnHost(page, false);
    char buffer[65536];
    while (std::size_t n = scratch->Read(buffer, sizeof buffer)) file->Write(buffer, n);
    EXPECT_EQ((std::vector<std::string>{}), world_->Names("C:\\WWW")) << "nothing before the commit";
    file->Commit();
  }
  EXPECT_EQ((std::vector<std::string>{"index.html"}), world_->Names("C:\\WWW")) << "the scratch file is gone";
  EXPECT_TRUE(bytes == Read("C:\\WWW\\index.html"));
  const std::string missing = world_->HostName("C:\\NODIR\\index.html");
  // The error carries the host path exactly as it was passed in.
  EXPECT_EQ("3 at " + missing, ErrorOf([&] { files_.CreateOnHost(missing, false); }));
  EXPECT_EQ("3 at " + missing, ErrorOf([&] { files_.CreateScratch(missing); }));
}

TEST_P(FileSystemContract, NamesAreFoundWhateverTheirCaseTheExactOneFirst) {
  world_->Plant("C:\\Logs\\activity.001", "one\r\n");
  EXPECT_EQ("one\r\n", Read("C:\\LOGS\\ACTIVITY.001"));
  EXPECT_EQ("one\r\n", Read("..\\logs/Activity.001"));
  world_->Plant("C:\\BBS\\act1", "lower");
  world_->Plant("C:\\BBS\\ACT1", "upper");
  world_->Plant("C:\\BBS\\Act1", "mixed");
  EXPECT_EQ("lower", Read("act1"));
  EXPECT_EQ("upper", Read("C:\\BBS\\ACT1"));
  EXPECT_EQ("mixed", Read("Act1"));
  // No file has exactly this name, so byte order decides, and upper-case letters come before
  // lower-case ones.
  EXPECT_EQ("upper", Read("aCT1"));
  // Writing chooses as reading does: it replaces ACT1, so the directory still holds three names
  // and no aCT1.
  Write("aCT1", "replaced");
  EXPECT_EQ("replaced", Read("ACT1"));
  EXPECT_EQ("lower", Read("act1"));
  EXPECT_EQ((std::vector<std::string>{"ACT1", "Act1", "act1"}), world_->Names("C:\\BBS"));
}

TEST_P(FileSystemContract, FindFileTriesTheNameThenEachDirectoryOfTheList) {
  world_->Plant("C:\\logs\\activity.001", "");
  // A directory whose name fits must not be taken for a file; both ACTIVITY.002 and *.002 come
  // back empty.
  world_->MakeDirectory("C:\\logs\\ACTIVITY.002");
  world_->Plant("C:\\BBS\\:\\LOGS\\ACTIVITY.003", "");  // under a directory named ":"
  struct Case {
    const char* Name;
    const char* List;
    const char* Expected;
  };
  // Empty entries in the list are passed over, and a backslash is added only where one is missing.
  // The result keeps the spelling of the list, as in c:\logs\ACTIVITY.001. With a wildcard the
  // pattern itself is returned, not the file that matched it.
  const Case cases[] = {
      {"ACTIVITY.001", "C:\\LOGS", "C:\\LOGS\\ACTIVITY.001"},
      {"ACTIVITY.001", "C:\\NONE;;c:\\logs\\", "c:\\logs\\ACTIVITY.001"},
      {"ACTIVITY.001", "", ""},
      {"ACTIVITY.001", ":\\", ""},
      {"ACTIVITY.003", ":\\LOGS", ""},
      {"ACTIVITY.003", ":\\LOGS;C:\\BBS\\:\\LOGS", "C:\\BBS\\:\\LOGS\\ACTIVITY.003"},
      {"..\\LOGS\\ACTIVITY.001", "", "..\\LOGS\\ACTIVITY.001"},
      {"ACTIVITY.002", "C:\\LOGS", ""},
      {"", "C:\\LOGS", ""},
      {"*.001", "C:\\LOGS", "C:\\LOGS\\*.001"},
      {"ACT?VITY.*", "C:\\LOGS", "C:\\LOGS\\ACT?VITY.*"},
      {"*.002", "C:\\LOGS", ""},
      {"*.BBS", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.Expected, files_.FindFile(c.Name, c.List)) << c.Name << " in " << c.List;
  }
  // Planted only after the table has run, because a file in the current directory would be found
  // before the lists are tried.
  world_->Plant("C:\\BBS\\ACTIVITY.001", "");
  world_->Plant("C:\\BBS\\bull1.bbs", "");
  EXPECT_EQ("ACTIVITY.001", files_.FindFile("ACTIVITY.001", "C:\\LOGS"));
  EXPECT_EQ("*.BBS", files_.FindFile("*.BBS", ""));
  EXPECT_EQ("C:\\BBS\\*.BBS", files_.FullPath(files_.FindFile("*.BBS", "")));
}

TEST_P(FileSystemContract, FactsOfFilesAndDirectoriesAndTheDrives) {
  world_->Plant("C:\\BBS\\Act1", "12345");
  world_->MakeDirectory("C:\\BBS\\bulls");
  using Kind = FileFacts::Kind;
  struct Case {
    const char* Name;
    std::string HostPath;  // below drive C:'s host directory
    Kind Is;
    std::uint64_t Size;
  };
  // The host path has names in their stored case, so ACT1 leads to Act1. A missing file still gets
  // a path, with the name as given.
  const Case cases[] = {
      {"ACT1", "/BBS/Act1", Kind::File, 5},
      {"C:\\BBS\\BULLS\\", "/BBS/bulls", Kind::Directory, 0},
      {"", "/BBS", Kind::Directory, 0},
      {"..\\NONE.TXT", "/NONE.TXT", Kind::Missing, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    FileFacts facts = files_.Facts(c.Name);
    EXPECT_EQ(world_->HostRoot() + c.HostPath, facts.HostPath);
    EXPECT_EQ(c.Is, facts.Is);
    EXPECT_EQ(c.Size, facts.Size);
    EXPECT_EQ(c.Is != Kind::Missing, facts.Readable);
    EXPECT_EQ(c.Is != Kind::Missing, facts.Writable);
  }
  // A drive without a host directory has no path to report, unlike a file that is merely missing.
  EXPECT_EQ("", files_.Facts("Q:\\X").HostPath);
  EXPECT_EQ(Kind::Missing, files_.Facts("Q:\\X").Is);
  std::vector<DriveMapping> drives = files_.Drives();
  ASSERT_EQ(1u, drives.size());
  EXPECT_EQ('C', drives[0].Drive);
  EXPECT_EQ(world_->HostRoot(), drives[0].HostDirectory);
}

TEST_P(FileSystemContract, FullPathAndEnvValue) {
  // An empty name stands for the current directory and keeps a backslash at its end.
  EXPECT_EQ("C:\\BBS\\", files_.FullPath(""));
  EXPECT_EQ("C:\\BBS\\KORVALT.CFG", files_.FullPath("korvalt.cfg"));
  EXPECT_EQ("C:\\LOGS\\ACT1", files_.FullPath("..\\Logs/act1"));
  EXPECT_EQ("C:\\", files_.FullPath("\\"));
  // Drive D: has no directory here, yet the name is still completed, starting from that drive's
  // root.
  EXPECT_EQ("D:\\BULLS\\", files_.FullPath("d:bulls\\"));
  world_->SetEnv("PATH", "C:\\DOS");
  world_->SetEnv("/", "C:\\LOGS");
  EXPECT_EQ("C:\\DOS", files_.EnvValue("path"));
  EXPECT_EQ("C:\\LOGS", files_.EnvValue("/"));
  EXPECT_EQ("", files_.EnvValue("UNSET"));
  EXPECT_EQ("", files_.EnvValue(""));
}

INSTANTIATE_TEST_SUITE_P(HostAndMemory, FileSystemContract,
                         testing::Values(WorldMaker([] { return std::make_unique<HostWorld>(); }),
                                         WorldMaker([] { return std::make_unique<MemoryWorld>(); })),
                         [](const testing::TestParamInfo<WorldMaker>& param) {
                           // Index 0 is the first maker in the list above, so the names have to
                           // follow its order.
                           return param.index == 0 ? std::string("OnATemporaryTree") : std::string("InMemory");
                         });

}  // namespace
}  // namespace korvalt
