/*
 * Checks the way from a DOS name to a host path in both directions. The first tests work on text
 * alone: a name is made absolute against a current location, a setting string becomes a drive
 * table, and a host working directory is turned back into a drive and components. The fixture then
 * maps DOS paths onto a real temporary tree, where letter case has to be matched against what is
 * on disk.
 */
#include "host/linux/dos_paths.h"

#include <gtest/gtest.h>

#include "host/host_error.h"
#include "support/temp_tree.h"

namespace korvalt {
namespace {

DosLocation At(char drive, std::vector<std::string> components) { return DosLocation{drive, std::move(components)}; }

TEST(DosPaths, FullPathAgainstTheCurrentDirectory) {
  const DosLocation inBbs = At('C', {"bbs"});
  struct Case {
    const char* Name;
    const char* Expected;
  };
  // An empty name or a bare drive keeps a trailing backslash, while "." does not. "D:" gives the
  // root because the current directory is on C. In "c:\\bbs\\\\x\\..\\y" the empty component is
  // dropped and ".." cancels x, leaving C:\BBS\Y; ".." at the root stays there. The byte 0x84
  // passes through unchanged.
  const Case cases[] = {
      {"", "C:\\BBS\\"},
      {"KORVALT.CFG", "C:\\BBS\\KORVALT.CFG"},
      {"korvalt.cfg", "C:\\BBS\\KORVALT.CFG"},
      {"C:", "C:\\BBS\\"},
      {"c:bull1", "C:\\BBS\\BULL1"},
      {"C:\\", "C:\\"},
      {"..", "C:\\"},
      {"..\\..\\..\\x", "C:\\X"},
      {"\\logs\\Activity.001", "C:\\LOGS\\ACTIVITY.001"},
      {"d:a.txt", "D:\\A.TXT"},
      {"D:", "D:\\"},
      {"sub/dir\\f", "C:\\BBS\\SUB\\DIR\\F"},
      {"a\\.\\b\\", "C:\\BBS\\A\\B\\"},
      {"c:\\bbs\\\\x\\..\\y", "C:\\BBS\\Y"},
      {".", "C:\\BBS"},
      {"\x84z.bbs", "C:\\BBS\\\x84Z.BBS"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.Expected, DosFullPath(c.Name, inBbs)) << "name: " << c.Name;
  EXPECT_EQ("C:\\", DosFullPath("", At('C', {})));
  EXPECT_EQ("Z:\\KORVALT.EXE", DosFullPath("KORVALT.EXE", At('Z', {})));
}

// 40 components of 10 characters each with their backslash, plus "C:", make 402 characters before
// the file name.
TEST(DosPaths, FullPathOfADeepWorkingDirectoryIsNotCut) {
  std::vector<std::string> deep(40, "directory");
  std::string expected = "C:";
  for (std::size_t i = 0; i < deep.size(); ++i) expected += "\\DIRECTORY";
  EXPECT_EQ(expected + "\\KORVALT.CFG", DosFullPath("KORVALT.CFG", At('C', deep)));
}

TEST(DosPaths, DriveTableFromTheSetting) {
  struct Case {
    const char* Setting;
    std::vector<std::pair<char, std::string>> Drives;
  };
  // C falls back to "/" when the setting leaves it out. If no drive then maps to "/", the highest
  // free letter gets it: Z as a rule, Y when Z is taken, and none for "E=/".
  const Case cases[] = {
      {"", {{'C', "/"}}},
      {"C=/srv/dos/c;D=/mnt/cdrom", {{'C', "/srv/dos/c"}, {'D', "/mnt/cdrom"}, {'Z', "/"}}},
      {"d=/mnt//cd/", {{'C', "/"}, {'D', "/mnt/cd"}}},
      {";C=/srv/bbs;;", {{'C', "/srv/bbs"}, {'Z', "/"}}},
      {"C=/srv/my bbs", {{'C', "/srv/my bbs"}, {'Z', "/"}}},
      {"C=/srv/a=b, c", {{'C', "/srv/a=b, c"}, {'Z', "/"}}},
      {"C=/srv;Z=/z", {{'C', "/srv"}, {'Y', "/"}, {'Z', "/z"}}},
      {"E=/", {{'C', "/"}, {'E', "/"}}},
  };
  for (const Case& c : cases) {
    DriveTable expected;
    for (const auto& [letter, directory] : c.Drives) expected.HostDirectory[letter - 'A'] = directory;
    // Whole tables are compared, so a drive that was not expected fails the case too.
    EXPECT_EQ(expected.HostDirectory, DrivesFromSetting(c.Setting).HostDirectory) << "setting: " << c.Setting;
  }
}

// Each entry that is not LETTER=/DIRECTORY is quoted, with the form and its separator.
TEST(DosPaths, AMalformedDriveEntryIsRefused) {
  // A second LETTER= after a space or comma is refused, although "C=/srv/a=b, c" in the test above
  // is a valid directory.
  for (const char* entry :
       {"C:/srv/bbs", "C:=/srv/bbs", "/srv/bbs", "C=srv/bbs", "C=/srv/bbs D=/mnt", "1=/x", "F=", "C=/srv/bbs,D=/mnt"}) {
    SCOPED_TRACE(entry);
    try {
      // A valid entry goes first, so the message must quote the bad entry and not the whole
      // setting.
      DrivesFromSetting(std::string("E=/e;") + entry);
      ADD_FAILURE() << "taken";
    } catch (const SettingError& error) {
      EXPECT_EQ("KORVALT_DRIVES entry '" + std::string(entry) +
                    "' is not LETTER=/DIRECTORY; entries are separated by ';', as in "
                    "KORVALT_DRIVES='C=/srv/bbs;D=/mnt/cdrom'",
                error.what());
    }
  }
}

TEST(DosPaths, CurrentLocationIsOnTheDeepestDrive) {
  DriveTable drives;
  drives.HostDirectory['C' - 'A'] = "/srv/dos/c";
  drives.HostDirectory['D' - 'A'] = "/srv/dos/c/d";
  drives.HostDirectory['Z' - 'A'] = "/";
  struct Case {
    const char* WorkingDirectory;
    char Drive;
    std::vector<std::string> Components;
  };
  // The first directory lies under all three drives and goes to D, the longest match.
  // "/srv/dos/cx" begins with the text of C's directory but is not inside it, so it falls to Z.
  const Case cases[] = {
      {"/srv/dos/c/d/Bbs", 'D', {"Bbs"}},         {"/srv/dos/c", 'C', {}}, {"/srv/dos/c/dx", 'C', {"dx"}},
      {"/srv/dos/cx", 'Z', {"srv", "dos", "cx"}}, {"/", 'Z', {}},
  };
  for (const Case& c : cases) {
    DosLocation current = CurrentLocation(drives, c.WorkingDirectory);
    EXPECT_EQ(c.Drive, current.Drive) << c.WorkingDirectory;
    EXPECT_EQ(c.Components, current.Components) << c.WorkingDirectory;
  }
}

class DosPathsTest : public testing::Test {
 protected:
  // data/DATA and Work/WORK differ only in case, so the tree needs a case-sensitive file system.
  DosPathsTest() {
    tree_.MakeDirectory("c/Bbs/Logs");
    tree_.WriteFile("c/Bbs/Activity.001", "");
    tree_.MakeDirectory("c/data");
    tree_.MakeDirectory("c/DATA");
    tree_.MakeDirectory("c/Work");
    tree_.MakeDirectory("c/WORK");
    drives_.HostDirectory['C' - 'A'] = tree_.Path("c");
  }

  std::string Host(const char* dosPath, const DosLocation& current) {
    // A path that maps to nothing becomes "(none)", which lets the tests compare plain strings.
    return HostPathFor(drives_, ResolveDosPath(dosPath, current), current, dosPath).value_or("(none)");
  }
  std::string Under(const std::string& relative) { return tree_.Path("c/" + relative); }

  TempTree tree_;
  DriveTable drives_;
};

TEST_F(DosPathsTest, ExistingNamesAreFoundWithoutRegardToCase) {
  const DosLocation root = At('C', {});
  EXPECT_EQ(Under("Bbs/Activity.001"), Host("C:\\BBS\\ACTIVITY.001", root));
  EXPECT_EQ(Under("Bbs/Logs"), Host("/bbs/logs/", root));
  // Components that exist take their spelling from disk; from the first missing one on, the name
  // stays as typed, as in NEW/Sub/x below.
  EXPECT_EQ(Under("Bbs/BULL1.BBS"), Host("C:\\BBS\\BULL1.BBS", root));
  EXPECT_EQ(Under("NEW/Sub/x"), Host("C:\\NEW\\Sub\\x", root));
  EXPECT_EQ(Under("Bbs/Activity.001/x"), Host("\\bbs\\activity.001\\x", root));
  EXPECT_EQ(Under("Bbs/Activity.001"), Host("activity.001", At('C', {"Bbs"})));
  // Under("") asks for "c/", so the slash is added to the mapped root before comparing.
  EXPECT_EQ(Under(""), Host("C:\\", root).append("/"));
}

TEST_F(DosPathsTest, AnExactMatchComesFirstThenTheWorkingDirectory) {
  const DosLocation root = At('C', {});
  EXPECT_EQ(Under("data"), Host("C:\\data", root));
  EXPECT_EQ(Under("DATA"), Host("C:\\DATA", root));
  // "Data" equals neither name exactly but matches both without case; DATA is the one expected.
  EXPECT_EQ(Under("DATA"), Host("C:\\Data", root));
  // FullPath upper-cases the working directory; mapping it back must land there.
  EXPECT_EQ(Under("Work/KORVALT.CFG"), Host("C:\\WORK\\KORVALT.CFG", At('C', {"Work"})));
  // The same DOS text as in the line before gives a different directory: the current location's
  // spelling decides, even where WORK would match exactly.
  EXPECT_EQ(Under("WORK/KORVALT.CFG"), Host("C:\\WORK\\KORVALT.CFG", At('C', {"WORK"})));
}

TEST_F(DosPathsTest, UnknownDrivesAndNulBytesMapToNothing) {
  const DosLocation root = At('C', {});
  EXPECT_EQ("(none)", Host("Q:\\x", root));
  // The length is given because the string would otherwise end at the NUL; Host takes a C string
  // and would cut it there too, so HostPathFor is called directly.
  std::string withNul("C:\\BBS\\A\0B", 10);
  EXPECT_EQ("(none)", HostPathFor(drives_, ResolveDosPath(withNul, root), root, withNul).value_or("(none)"));
}

}  // namespace
}  // namespace korvalt
