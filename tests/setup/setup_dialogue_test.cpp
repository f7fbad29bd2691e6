/*
 * Runs the whole setup dialogue from scripted keys over a temporary directory tree and compares
 * the KORVALT.CFG it leaves in the working directory. The dialogue asks for the name, the number
 * of nodes and the colours, then for a log path and a bulletin path for each node, and scripts
 * have to follow that order. SetupRun does all of this in its constructor, so a test arranges its
 * files first and afterwards looks at the screens, the remaining keys and the tree. The failing
 * runs check that an existing file keeps its contents.
 */
#include "setup/setup_dialogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "host/host_error.h"
#include "host/linux/host_file_system.h"
#include "support/field_rig.h"
#include "support/temp_tree.h"

namespace korvalt {
namespace {

namespace fs = std::filesystem;

constexpr std::uint8_t kErrorAttr = 180;

// Setup run over a drive table of the test's own: driveLetter is the temp tree,
// the working directory is workingDir below it.
struct SetupRun {
  // The script runs to its end in here, so an error raised by the dialogue leaves the constructor
  // and no SetupRun exists afterwards. The lookup handed to the file system knows one variable,
  // named "/", and gives an empty string for other names.
  SetupRun(const TempTree& tree, const std::string& workingDir, std::string script, char driveLetter = 'C',
           std::string bbsSearchList = {})
      : rig(script),
        files(Drives(tree, driveLetter), WorkingDirectory(tree, workingDir),
              [bbsSearchList](const std::string& name) { return name == "/" ? bbsSearchList : std::string(); }) {
    ClearScreen(rig.screen);
    RunSetup(settings, rig.input, files, rig.clock);
  }
  static std::string WorkingDirectory(const TempTree& tree, const std::string& relative) {
    // The directory has to exist before the dialogue makes it the current one; an empty name
    // stands for the root of the tree.
    tree.MakeDirectory(relative);
    return fs::path(tree.Path(relative)).lexically_normal().string();
  }
  static DriveTable Drives(const TempTree& tree, char letter) {
    DriveTable drives;
    // The table is indexed from A, so C fills entry 2 and D entry 3. The other drives keep what a
    // new DriveTable gives them.
    drives.HostDirectory[static_cast<std::size_t>(letter - 'A')] = tree.Root();
    return drives;
  }

  FieldRig rig;
  HostFileSystem files;
  Settings settings;
};

// Alt-D empties the field, then the entry is typed and confirmed.
std::string Typed(const std::string& entry) { return std::string(Keys::kAltD) + entry + "\r"; }

// One answer to the random colours question, then thirteen colours. The file repeats them as the
// 14 lines of kColourLines.
const std::string kOwnColours = "n\r1\r2\r3\r4\r5\r6\r7\r8\r1\r2\r3\r4\r5\r";
const std::string kColourLines = "N\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n1\r\n2\r\n3\r\n4\r\n5\r\n";

// Name "Night Owl", one node, own colours 1..8, 1..5; then the node's two entries.
std::string OneNode(const std::string& logKeys, const std::string& bulletinKeys) {
  // The second Enter keeps the offered number of nodes, 1.
  return "Night Owl\r\r" + kOwnColours + logKeys + bulletinKeys;
}
// The colours are asked before the paths but stored after them.
std::string OneNodeFile(const std::string& log, const std::string& bulletin) {
  return "Night Owl\r\n1\r\n" + log + "\r\n" + bulletin + "\r\n" + kColourLines;
}

TEST(SetupDialogue, PathEntries) {
  struct PathCase {
    const char* Name;
    std::vector<std::string> Files;  // created below the temp tree
    std::string WorkingDir;
    std::string LogKeys, BulletinKeys;
    std::string Log, Bulletin;  // as stored
  };
  const PathCase cases[] = {
      {"Enter on the defaults: the drive's root", {"ACTIVITY.001"}, "BBS", "\r", "\r", "C:\\ACTIVITY.001", "C:\\BBS\\"},
      {"the default log is found in the current directory",
       {"BBS/activity.001"},
       "BBS",
       "\r",
       "\r",
       "C:\\ACTIVITY.001",
       "C:\\BBS\\"},
      {"a bulletin in the current directory: the default ends in *",
       {"ACTIVITY.001", "BBS/bull1.bbs"},
       "BBS",
       "\r",
       "\r",
       "C:\\ACTIVITY.001",
       "C:\\BBS\\*"},
      {"a full log path is stored unchanged",
       {"LOGS/ACTIVITY.001"},
       "BBS",
       Typed("c:\\logs\\activity.001"),
       Typed("C:\\BULLS\\BULL4"),
       "C:\\LOGS\\ACTIVITY.001",
       "C:\\BULLS\\BULL4"},
      {"a directory with a trailing backslash gets the name",
       {"LOGS/ACTIVITY.001"},
       "BBS",
       Typed("C:\\LOGS\\"),
       Typed("C:\\BULLS\\BULL4.BBS"),
       "C:\\LOGS\\ACTIVITY.001",
       "C:\\BULLS\\BULL4"},
      {"a directory without one is searched in its parent; the bulletin is cut at its first dot",
       {"ACTIVITY.001"},
       "BBS",
       Typed("C:\\LOGS"),
       Typed("C:\\BULLS.1\\BULL4.BBS"),
       "C:\\LOGSACTIVITY.001",
       "C:\\BULLS"},
      {"no drive: only the current directory counts",
       {"BBS/ACTIVITY.001"},
       "BBS",
       Typed("\\LOGS\\ACTIVITY.001"),
       Typed("BULL"),
       "\\LOGS\\ACTIVITY.001",
       "BULL"},
      {"the current directory's log lets any path pass",
       {"BBS/ACTIVITY.001"},
       "BBS",
       Typed("C:\\NOWHERE\\X.LOG"),
       "\r",
       "C:\\NOWHERE\\X.LOGACTIVITY.001",
       "C:\\BBS\\"},
      {"a 20-character directory: 32 characters cut to 30",
       {"KORVALT/NODELOGS/ACTIVITY.001"},
       "",
       Typed("C:\\KORVALT\\NODELOGS\\"),
       "\r",
       "C:\\KORVALT\\NODELOGS\\ACTIVITY.0",
       "C:\\"},
      {"Esc keeps a default longer than the field",
       {"ACTIVITY.001"},
       "BBS/LONGDIRECTORYNAME",
       "\x1B",
       "\x1B",
       "C:\\ACTIVITY.001",
       "C:\\BBS\\LONGDIRECTORYNAME\\"},
      {"Enter stores the default's first 20 characters",
       {"ACTIVITY.001"},
       "BBS/LONGDIRECTORYNAME",
       "\r",
       "\r",
       "C:\\ACTIVITY.001",
       "C:\\BBS\\LONGDIRECTORY"},
  };
  for (const PathCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TempTree tree;
    for (const std::string& file : c.Files) tree.WriteFile(file, "log\r\n");
    SetupRun run(tree, c.WorkingDir, OneNode(c.LogKeys, c.BulletinKeys));
    // Shows that the script and the questions matched one to one, so no key meant for one field
    // was taken by another.
    EXPECT_EQ(0u, run.rig.Keys.Remaining());
    EXPECT_EQ(OneNodeFile(c.Log, c.Bulletin), tree.ReadFile((fs::path(c.WorkingDir) / "KORVALT.CFG").string()));
  }
}

TEST(SetupDialogue, ScreensOfANode) {
  TempTree tree;
  tree.WriteFile("ACTIVITY.001", "");
  SetupRun run(tree, "BBS", "\r\r\r" + Typed("c:\\act") + "\r");
  // Three Enters, Alt-D as a single key, six characters, and an Enter for each of the two paths
  // make 12. Key 3 is therefore the Alt-D, asked for while the default log path still stands in
  // the field.
  ASSERT_EQ(12u, run.rig.AtKey.size());
  const ScreenShot& name = run.rig.AtKey[0];
  EXPECT_EQ("Name of your BBS : ", name.Chars(5, 10, 19));
  const ScreenShot& nodes = run.rig.AtKey[1];
  EXPECT_EQ("Number of nodes : 1", nodes.Chars(5, 10, 19));

  const ScreenShot& log = run.rig.AtKey[3];
  EXPECT_EQ("Write the COMPLETE path ie C:\\ACTIVITY.001", log.Chars(5, 8, 42));
  EXPECT_TRUE(log.AttrsAre(5, 8, 42, 7));
  EXPECT_EQ("Path to ACTIVITY.001 : C:\\ACTIVITY.001", log.Chars(5, 10, 38));
  // The prompt and the default take 38 columns from column 5, so column 43 is the first unused
  // place of the field and shows its filler.
  EXPECT_EQ(static_cast<char>(250), log.Chars(43, 10, 1)[0]);

  const ScreenShot& bulletin = run.rig.AtKey.back();
  EXPECT_EQ("Do NOT include the extension ie C:\\WC1\\BULLS\\BULL4 ", bulletin.Chars(5, 7, 51));
  EXPECT_TRUE(bulletin.AttrsAre(5, 7, 51, 7));
  // The log field's hint stood here and must not stay beside the bulletin's own hint on row 7.
  EXPECT_EQ(std::string(42, ' '), bulletin.Chars(5, 8, 42));
  EXPECT_EQ("Path to node 1's bulletin : C:\\BBS\\", bulletin.Chars(5, 10, 35));
  // C:\ACT has no trailing backslash, so the log is looked for in the root, where it exists, and
  // the name is joined straight on. The comparison stops after the Y because the colours that
  // follow are drawn at random.
  const std::string head = "\r\n1\r\nC:\\ACTACTIVITY.001\r\nC:\\BBS\\\r\nY\r\n";
  EXPECT_EQ(head, tree.ReadFile("BBS/KORVALT.CFG").substr(0, head.size()));
  EXPECT_EQ(std::string(80, ' '), run.rig.Shot().Chars(1, 10, 80));  // left cleared
}

TEST(SetupDialogue, EscInTheNameFieldStoresAnEmptyName) {
  TempTree tree;
  tree.WriteFile("ACTIVITY.001", "");
  // Esc drops the typed "Lost" and ends the field; the four Enters then answer nodes, colours, log
  // and bulletin.
  SetupRun run(tree, "", "Lost\x1B\r\r\r\r");
  const std::string file = tree.ReadFile("KORVALT.CFG");
  const std::string head = "\r\n1\r\nC:\\ACTIVITY.001\r\nC:\\\r\nY\r\n";
  EXPECT_EQ(head, file.substr(0, head.size()));
  // Name, node count, two paths, the colour answer and thirteen colours make 18 lines. Only their
  // number can be checked, as the colours are random.
  EXPECT_EQ(18, std::count(file.begin(), file.end(), '\n'));
}

TEST(SetupDialogue, TheDefaultLogFollowsTheCurrentDrive) {
  TempTree tree;
  tree.WriteFile("ACTIVITY.001", "");
  SetupRun run(tree, "", OneNode("\r", "\r"), 'D');
  EXPECT_EQ(OneNodeFile("D:\\ACTIVITY.001", "D:\\"), tree.ReadFile("KORVALT.CFG"));
}

TEST(SetupDialogue, BulletinSearchUsesTheSlashVariable) {
  TempTree tree;
  tree.WriteFile("ACTIVITY.001", "");
  tree.WriteFile("BULLS/B1.BBS", "");
  // The working directory holds no bulletin, so the * in the default can only come from the one in
  // C:\BULLS, and the default then names that directory instead of the current one.
  SetupRun run(tree, "BBS", OneNode("\r", "\r"), 'C', "C:\\BULLS");
  EXPECT_EQ(OneNodeFile("C:\\ACTIVITY.001", "C:\\BULLS\\*"), tree.ReadFile("BBS/KORVALT.CFG"));
}

TEST(SetupDialogue, ThreeNodesLookUpEachNodesOwnLog) {
  TempTree tree;
  tree.WriteFile("LOGS/ACTIVITY.001", "");
  tree.WriteFile("LOGS/ACTIVITY.002", "");
  tree.WriteFile("LOGS/ACTIVITY.003", "");
  // Node 2 is given node 1's log name. The search still finds ACTIVITY.002 in C:\LOGS\, so the
  // entry passes, but .002's name is added to it and the 20 + 12 characters are cut to 30, giving
  // ACTIVITY.001ACTIVITY.0.
  const std::string script = "Three\r3\r" + kOwnColours + Typed("C:\\LOGS\\") + Typed("C:\\B1") +
                             Typed("C:\\LOGS\\ACTIVITY.001") + Typed("C:\\B2") + Typed("C:\\LOGS\\") + Typed("C:\\B3");
  SetupRun run(tree, "", script);
  EXPECT_EQ(
      "Three\r\n3\r\nC:\\LOGS\\ACTIVITY.001\r\nC:\\B1\r\nC:\\LOGS\\ACTIVITY.001ACTIVITY.0\r\nC:\\B2\r\n"
      "C:\\LOGS\\ACTIVITY.003\r\nC:\\B3\r\n" +
          kColourLines,
      tree.ReadFile("KORVALT.CFG"));
}

TEST(SetupDialogue, AMissingLogEndsSetupWithoutSaving) {
  TempTree tree;
  tree.WriteFile("ACTIVITY.001", "");
  // The logs of nodes 1 and 3 are in the current directory and node 2's is not, so setup gets past
  // node 1 and must stop at node 2. Were ACTIVITY.002 here, the wrong path would be accepted.
  tree.WriteFile("ACTIVITY.003", "");
  const std::string old = "Old BBS\r\n1\r\nC:\\ACTIVITY.001\r\nC:\\BULL\r\nY\r\n";
  tree.WriteFile("KORVALT.CFG", old);
  const std::string script = "Three\r3\r" + kOwnColours + "\r\r" + Typed("c:\\nolog\\");
  SetupRun run(tree, "", script + "\r\r\r");

  EXPECT_EQ(3u, run.rig.Keys.Remaining());  // nothing asked after the error
  EXPECT_EQ("Write the COMPLETE path ie C:\\ACTIVITY.002", run.rig.AtKey.back().Chars(5, 8, 42));
  const ScreenShot end = run.rig.Shot();
  const std::string line = " ERROR !!!  Path C:\\NOLOG\\ NOT found        ";
  EXPECT_EQ(line, end.Chars(5, 10, line.size()));
  EXPECT_TRUE(end.AttrsAre(5, 10, line.size(), kErrorAttr));
  EXPECT_EQ(std::string(80, ' '), end.Chars(1, 8, 80));
  EXPECT_EQ(old, tree.ReadFile("KORVALT.CFG"));
  // No half-written file may stay beside the old one either.
  EXPECT_EQ((std::vector<std::string>{"ACTIVITY.001", "ACTIVITY.003", "KORVALT.CFG"}), tree.Names(""));
  // The name and the three nodes had been answered by then, yet the caller's settings must show
  // none of it.
  EXPECT_EQ(0, run.settings.NodeCount);
  EXPECT_TRUE(run.settings.BbsName.empty());
}

TEST(SetupDialogue, LogsThatAreNotFound) {
  struct MissingCase {
    const char* Name;
    std::string File;
    std::string Entry;
  };
  // No log lies in the root, which is the current directory here, because one there would let any
  // path pass. In the last case the typed path names an existing file, but node 1 looks for
  // ACTIVITY.001 and fails.
  const MissingCase cases[] = {
      {"no drive: the entry's directory is not searched", "LOGS/ACTIVITY.001", "\\LOGS\\ACTIVITY.001"},
      {"no drive, and a directory named \":\" holds the path", ":/LOGS/ACTIVITY.001", "\\LOGS\\ACTIVITY.001"},
      {"no trailing backslash: the parent is searched", "LOGS/ACTIVITY.001", "C:\\LOGS"},
      {"another directory", "LOGS/ACTIVITY.001", "C:\\LOG\\ACTIVITY.001"},
      {"the name searched for is the node's", "LOGS/ACTIVITY.002", "C:\\LOGS\\ACTIVITY.002"},
  };
  for (const MissingCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TempTree tree;
    tree.WriteFile(c.File, "");
    SetupRun run(tree, "", "X\r\r\r" + Typed(c.Entry));
    const std::string line = " ERROR !!!  Path " + c.Entry + " NOT found        ";
    EXPECT_EQ(line, run.rig.Shot().Chars(5, 10, line.size()));
    // Only the top directory made for the case is left, so no KORVALT.CFG was written.
    EXPECT_EQ((std::vector<std::string>{c.File.substr(0, c.File.find('/'))}), tree.Names(""));
  }
}

TEST(SetupDialogue, TheEndOfTheInputSavesNothing) {
  TempTree tree;
  tree.WriteFile("ACTIVITY.001", "");
  tree.WriteFile("KORVALT.CFG", "old\r\n");
  try {
    // The keys run out after the colour question, so the log field is the first to ask for one
    // that is not there. The error has to come out of this constructor; getting to the next line
    // is the failure.
    SetupRun run(tree, "", "Cut short\r\r\r");
    FAIL() << "setup went on without input";
  } catch (const RuntimeError& error) {
    EXPECT_EQ(100, error.Code());
  }
  EXPECT_EQ("old\r\n", tree.ReadFile("KORVALT.CFG"));
  EXPECT_EQ((std::vector<std::string>{"ACTIVITY.001", "KORVALT.CFG"}), tree.Names(""));
}

}  // namespace
}  // namespace korvalt
