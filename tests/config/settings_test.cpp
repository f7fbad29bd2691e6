/*
 * Checks how settings are saved to and loaded from a line-based file held in memory, and how the
 * random colours follow the clock. The lines come in a fixed order: name, node count, two paths
 * per node, answer and, after the answer N, the colours. No line carries a label, so reading one
 * too many or too few shifts whatever follows; several tests therefore put a known value behind
 * the line under test. Load and LoadError turn file bytes into settings or an error code.
 */
#include "config/settings.h"

#include <gtest/gtest.h>

#include "host/host_error.h"
#include "support/fixed_clock.h"
#include "support/memory_files.h"

namespace korvalt {
namespace {

// Serves both as the key in the in-memory file map and as the location an error must report.
constexpr const char* kConfig = "C:\\BBS\\KORVALT.CFG";

Settings TwoNodes() {
  Settings s;
  s.BbsName.Assign("THE ROCK BBS");
  s.NodeCount = 2;
  s.Nodes[0] = NodeEntry{"C:\\BBS\\ACTIVITY.001", "C:\\BBS\\BULL1"};
  s.Nodes[1] = NodeEntry{"C:\\BBS\\ACTIVITY.002", "C:\\BBS\\BULL2"};
  // The answer must be N here, or loading would stop before the colours and the round trip would
  // lose them.
  s.RandomAnswer.Assign("N");
  // Neighbouring slots differ, so a value that slips by one line shows up in the comparison.
  s.Colours = {3, 1, 2, 4, 5, 6, 7, 8, 1, 2, 3, 4, 5};
  return s;
}

const std::string kTwoNodesFile =
    "THE ROCK BBS\r\n2\r\nC:\\BBS\\ACTIVITY.001\r\nC:\\BBS\\BULL1\r\nC:\\BBS\\ACTIVITY.002\r\nC:\\BBS\\BULL2\r\n"
    "N\r\n3\r\n1\r\n2\r\n4\r\n5\r\n6\r\n7\r\n8\r\n1\r\n2\r\n3\r\n4\r\n5\r\n";

Settings Load(const std::string& bytes) {
  MemoryFileSystem files;
  files.Files[kConfig] = bytes;
  Settings s;
  LoadSettings(s, files);
  return s;
}

// Gives 0 when loading succeeds, so a test expecting an error code fails if none is raised.
int LoadError(const std::string& bytes) {
  try {
    Load(bytes);
  } catch (const RuntimeError& e) {
    EXPECT_EQ(kConfig, e.Location());
    return e.Code();
  }
  return 0;
}

TEST(Settings, SaveWritesTheFileAndLoadReadsItBack) {
  MemoryFileSystem files;
  SaveSettings(TwoNodes(), files);
  EXPECT_EQ(kTwoNodesFile, files.Files[kConfig]);
  // Having the bytes in the file is not enough: saving must also flush them to disk.
  EXPECT_TRUE(files.FlushedToDisk[kConfig]);
  Settings back = Load(kTwoNodesFile);
  Settings expected = TwoNodes();
  EXPECT_EQ(expected.BbsName, back.BbsName);
  EXPECT_EQ(2, back.NodeCount);
  for (int n = 0; n < 2; ++n) {
    EXPECT_EQ(expected.Nodes[n].ActivityLogPath, back.Nodes[n].ActivityLogPath);
    EXPECT_EQ(expected.Nodes[n].BulletinBasePath, back.Nodes[n].BulletinBasePath);
  }
  EXPECT_EQ("N", back.RandomAnswer.View());
  EXPECT_EQ(expected.Colours, back.Colours);
}

TEST(Settings, SaveWritesNegativeColoursAndAnEmptyAnswer) {
  Settings s;
  s.NodeCount = 1;
  // Footer is the last slot, so its value must end the file after twelve zero lines.
  s.Colours[Footer] = -2;
  MemoryFileSystem files;
  SaveSettings(s, files);
  // Empty texts still take a line each, which keeps the format in step. The colours are written
  // even though the answer is not N.
  EXPECT_EQ("\r\n1\r\n\r\n\r\n\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n-2\r\n",
            files.Files[kConfig]);
}

TEST(Settings, NumberLines) {
  struct Case {
    std::string Line;
    int Value;  // -1000: error 106
  };
  // Blanks, control characters and empty lines before a number are skipped, and text after a blank
  // is ignored. The result is the low 16 bits, signed: 70000 - 65536 = 4464, and $...0123 leaves
  // 0x0123 = 291.
  const Case cases[] = {
      {"2", 2},
      {"  2", 2},
      {"2 and more text", 2},
      {"\t+7", 7},
      {"$1F", 31},
      {"-$10", -16},
      {"$ff", 255},
      {"70000", 4464},
      {"-1", -1},
      {"\r\n\r\n 5", 5},
      {"\x01\x02 9", 9},
      {"x", -1000},
      {"2x", -1000},
      {"+", -1000},
      {"$", -1000},
      {"-$G", -1000},
      {"1.5", -1000},
      {"", 0},
      // Past 64 bits the low 16 bits still count.
      {"12345678901234567890123", 17611},
      {"$123456789ABCDEF0123", 291},
      {"-12345678901234567890123", -17611},
      {"12345678901234567890x", -1000},
      {"+-1", -1000},
      // hexadecimal digits need the "$"; the code page's high half is no blank
      {"1A", -1000},
      {"1f", -1000},
      {"\xB0"
       "5",
       -1000},
      {"5\xFF", -1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Line);
    // The line lands in the first colour slot. The file ends after it, so the empty case finds no
    // number before the end and gives 0.
    std::string file = "BBS\r\n1\r\nLOG\r\nBULL\r\nN\r\n" + c.Line + "\r\n";
    if (c.Value == -1000) {
      EXPECT_EQ(DosError::kInvalidNumber, LoadError(file));
    } else {
      EXPECT_EQ(c.Value, Load(file).Colours[Header]);
    }
  }
}

TEST(Settings, TextLinesAreCut) {
  // The cut part of a long line is dropped, not left for the next read: after "NO WAY" is cut to
  // "N", the colour still reads 1.
  Settings s = Load(std::string(25, 'A') + "\r\n1\r\n" + std::string(40, 'P') + "\r\nBULL\r\nNO WAY\r\n1\r\n");
  EXPECT_EQ(std::string(20, 'A'), s.BbsName.View());
  EXPECT_EQ(std::string(30, 'P'), s.Nodes[0].ActivityLogPath.View());
  EXPECT_EQ("N", s.RandomAnswer.View());
  EXPECT_EQ(1, s.Colours[Header]);
}

TEST(Settings, AnswerOtherThanNLeavesColoursUnread) {
  // The comparison is case-sensitive, so "n" counts as another answer. The text behind it would
  // raise an invalid number error if it were read as a colour.
  for (const char* answer : {"Y", "n", ""}) {
    SCOPED_TRACE(answer);
    Settings s = Load(std::string("BBS\r\n1\r\nLOG\r\nBULL\r\n") + answer + "\r\nnot a number\r\n");
    EXPECT_EQ(answer, s.RandomAnswer.View());
    EXPECT_EQ(0, s.Colours[Header]);
  }
}

TEST(Settings, EmptyOrShortFileReadsEmptyAndZero) {
  Settings s = Load("");
  EXPECT_EQ("", s.BbsName.View());
  EXPECT_EQ(0, s.NodeCount);
  EXPECT_EQ("", s.RandomAnswer.View());
  s = Load("BBS\r\n1\r\nLOG\r\nBULL\r\nN\r\n4\r\n");
  EXPECT_EQ(4, s.Colours[Header]);
  EXPECT_EQ(0, s.Colours[Border]);
  EXPECT_EQ(0, s.Colours[Footer]);
}

TEST(Settings, EmptyCountLineTakesTheNextLine) {
  EXPECT_EQ(2, Load("BBS\r\n\r\n2\r\nL1\r\nB1\r\nL2\r\nB2\r\nY\r\n").NodeCount);
  // With the count line empty, the path is taken as the count and fails as a number.
  EXPECT_EQ(DosError::kInvalidNumber, LoadError("BBS\r\n\r\nC:\\LOG\r\nB1\r\nY\r\n"));
}

// The count is capped at three, but the path pairs beyond it are still read and discarded. With 5,
// four extra lines must go before the answer.
TEST(Settings, CountAboveThreeKeepsTheLinesInStep) {
  for (int count : {4, 5}) {
    SCOPED_TRACE(count);
    std::string file = "BBS\r\n" + std::to_string(count) + "\r\n";
    for (int node = 1; node <= count; ++node)
      file += "L" + std::to_string(node) + "\r\nB" + std::to_string(node) + "\r\n";
    Settings s = Load(file + "N\r\n6\r\n");
    EXPECT_EQ(3, s.NodeCount);
    EXPECT_EQ("L3", s.Nodes[2].ActivityLogPath.View());
    EXPECT_EQ("B3", s.Nodes[2].BulletinBasePath.View());
    EXPECT_EQ("N", s.RandomAnswer.View());
    EXPECT_EQ(6, s.Colours[Header]);
  }
}

TEST(Settings, NegativeCountIsNoNode) {
  // No path lines are read for a negative count, so the answer directly follows it.
  Settings s = Load("BBS\r\n-2\r\nY\r\n");
  EXPECT_EQ(0, s.NodeCount);
  EXPECT_EQ("Y", s.RandomAnswer.View());
}

TEST(Settings, MissingFileIsError2) {
  MemoryFileSystem files;
  Settings s;
  try {
    // Calls LoadSettings directly because Load would create the file first.
    LoadSettings(s, files);
    FAIL() << "no error";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(DosError::kFileNotFound, e.Code());
    EXPECT_EQ(kConfig, e.Location());
  }
}

TEST(Settings, RandomColoursSeededFromTheClock) {
  FixedClock clock({2026, 1, 1}, {23, 59, 58, 99});
  Settings first;
  DrawRandomColours(first, clock);
  Settings again;
  DrawRandomColours(again, clock);
  EXPECT_EQ(first.Colours, again.Colours);
  // Slot by slot, Header first and Footer last; drawn Header, Footer, Border, then the columns.
  EXPECT_EQ((std::array<ColourSlot, SlotCount>{1, 3, 1, 2, 4, 4, 4, 6, 2, 4, 4, 5, 1}), first.Colours);
  // Guards against a draw that ignores the clock: at least one of the hundred seeds must give
  // other colours, while all slots stay within 1 to 7.
  bool someDiffer = false;
  for (std::uint8_t hundredths = 0; hundredths < 100; ++hundredths) {
    clock.Set({2026, 1, 1}, {12, 0, 0, hundredths});
    Settings s;
    DrawRandomColours(s, clock);
    for (ColourSlot slot : s.Colours) {
      EXPECT_GE(slot, 1);
      EXPECT_LE(slot, 7);
    }
    someDiffer = someDiffer || s.Colours != first.Colours;
  }
  EXPECT_TRUE(someDiffer);
}

}  // namespace
}  // namespace korvalt
