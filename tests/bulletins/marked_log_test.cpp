#include "bulletins/marked_log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/host_error.h"

namespace korvalt {
namespace {

constexpr std::size_t kPart = 128 * 1024;  // the size of the parts read at once

// Bytes handed out in small pieces; readable in parts or only in turn; optionally
// a read error at the end.
class PieceFile final : public InputFile {
 public:
  PieceFile(std::string bytes, bool inParts, bool failAtEnd = false)
      : bytes_(std::move(bytes)), inParts_(inParts), failAtEnd_(failAtEnd) {}
  std::size_t Read(char* buffer, std::size_t size) override {
    std::size_t n = ReadAt(buffer, size, at_);
    at_ += n;
    return n;
  }
  void Close() override {}
  std::uint64_t SizeForParts() override { return inParts_ ? bytes_.size() : 0; }
  std::size_t ReadAt(char* buffer, std::size_t size, std::uint64_t offset) override {
    if (offset >= bytes_.size()) {
      if (failAtEnd_) FailWithCode(DosError::ReadFault, "LOG");
      return 0;
    }
    std::size_t n = std::min({size, bytes_.size() - static_cast<std::size_t>(offset), std::size_t{7777}});
    std::memcpy(buffer, bytes_.data() + offset, n);
    return n;
  }

 private:
  std::string bytes_;
  bool inParts_;
  bool failAtEnd_;
  std::size_t at_ = 0;
};

struct Seen {
  std::vector<std::string> Lines;
  std::vector<LineMarks> Marks;
  std::vector<std::string> DateFacts;  // user name and place of each line given facts
};

std::string Describe(const DateLineFacts& facts) {
  return std::to_string(facts.Month) + "/" + std::to_string(facts.Day) + " " + facts.UserName.Str() + "|" +
         facts.UserFrom.Str() + "|" + facts.Speed.Str() + "|" + facts.TimeOn.Str();
}

// What one TextReader and the pure tests give: the reference.
Seen ReadInTurn(const std::string& log) {
  Seen seen;
  TextReader reader(std::make_unique<PieceFile>(log, false));
  std::string_view line;
  while (reader.ReadLine(line, 100)) {
    seen.Lines.emplace_back(line);
    seen.Marks.push_back(MarkLine(line));
  }
  return seen;
}

Seen ReadMarked(const std::string& log, bool inParts) {
  Seen seen;
  MarkedLog marked(std::make_unique<PieceFile>(log, inParts), 100);
  const MarkedLines* lines = nullptr;
  while (marked.NextLines(lines)) {
    for (std::size_t i = 0; i < lines->size(); ++i) {
      seen.Lines.emplace_back(lines->Line(i));
      seen.Marks.push_back(lines->Marks[i]);
      EXPECT_EQ(SignOffTime(lines->Line(i)), lines->Times[i]);
    }
    // The first line and each after a separator have date-line facts, read alike.
    std::vector<std::uint32_t> expected;
    for (std::uint32_t i = 0; i < lines->size(); ++i) {
      if (i == 0 || lines->Marks[i - 1].Separator) expected.push_back(i);
    }
    EXPECT_EQ(expected, lines->DateLines);
    for (std::size_t d = 0; d < lines->DateLines.size(); ++d) {
      std::string_view line = lines->Line(lines->DateLines[d]);
      EXPECT_EQ(Describe(ReadDateLine(line)), Describe(lines->Dates[d])) << line;
    }
  }
  EXPECT_FALSE(marked.NextLines(lines));
  marked.Close();
  return seen;
}

void ExpectSameAsInTurn(const std::string& log) {
  Seen expected = ReadInTurn(log);
  for (bool inParts : {false, true}) {
    Seen seen = ReadMarked(log, inParts);
    ASSERT_EQ(expected.Lines.size(), seen.Lines.size()) << (inParts ? "in parts" : "in turn");
    EXPECT_TRUE(expected.Lines == seen.Lines) << (inParts ? "in parts" : "in turn");
    EXPECT_TRUE(expected.Marks == seen.Marks) << (inParts ? "in parts" : "in turn");
  }
}

// A log of calls with every kind of line end, random line lengths, runs of empty
// lines and lines over the cut, so that part boundaries fall everywhere.
std::string RandomLog(unsigned seed, std::size_t size) {
  std::mt19937 random(seed);
  const char* ends[] = {"\r\n", "\n", "\r"};
  const char* events[] = {"12:01 FILE.ZIP downloaded", "12:01 Opened DOOR #1", "12:09 Signed off NORMALLY",
                          "12:00 A USER [1] - TOWN at 2400 baud 01-02-95", "--------------------", ""};
  std::string log;
  while (log.size() < size) {
    log += events[random() % 6];
    log += std::string(random() % 3 == 0 ? random() % 160 : 0, 'x');
    log += ends[random() % 3];
  }
  return log;
}

TEST(MarkedLog, GivesTheLinesOfOneReaderInFileOrder) {
  for (unsigned seed = 1; seed <= 4; ++seed) ExpectSameAsInTurn(RandomLog(seed, 9 * kPart + seed * 977));
}

TEST(MarkedLog, PartBoundariesInsideLineEnds) {
  struct Case {
    const char* Name;
    std::string End;  // put so that the boundary falls right after its first byte
  };
  for (const Case& c : {Case{"CR LF", "\r\n"}, Case{"lone CR", "\rX"}, Case{"LF", "\nX"}, Case{"CR CR", "\r\r"}}) {
    std::string log = "--------------------\n";
    log += std::string(kPart - 1 - log.size(), 'a') + c.End + "12:00 B [2] - C at 1200 baud 03-04-95\n";
    log += std::string(2 * kPart, 'y') + "\r\nafter the long line\n";  // a line over two whole parts
    log += "--------------------\r" + std::string(kPart, 'z');            // ends without a line end
    SCOPED_TRACE(c.Name);
    ExpectSameAsInTurn(log);
  }
}

TEST(MarkedLog, CtrlZEndsTheTextInAnyPart) {
  std::string log = RandomLog(7, 5 * kPart);
  for (std::size_t at : {std::size_t{10}, kPart - 1, kPart, 3 * kPart + 5}) {
    std::string cut = log;
    cut[at] = 26;
    SCOPED_TRACE(at);
    ExpectSameAsInTurn(cut);
  }
}

TEST(MarkedLog, AReadErrorComesAfterTheLinesBeforeIt) {
  std::string log = RandomLog(3, 4 * kPart);
  for (bool inParts : {false, true}) {
    MarkedLog marked(std::make_unique<PieceFile>(log, inParts, true), 100);
    const MarkedLines* lines = nullptr;
    std::size_t count = 0;
    try {
      while (marked.NextLines(lines)) count += lines->size();
      ADD_FAILURE() << "the read error was lost";
    } catch (const RuntimeError& error) {
      EXPECT_EQ(DosError::ReadFault, error.Code());
      EXPECT_EQ("LOG", error.Location());
    }
    EXPECT_EQ(ReadInTurn(log).Lines.size(), count) << (inParts ? "in parts" : "in turn");
  }
}

TEST(MarkedLog, StoppingEarlyLeavesNothingWaiting) {
  std::string log = RandomLog(5, 20 * kPart);
  for (int i = 0; i < 20; ++i) {
    MarkedLog marked(std::make_unique<PieceFile>(log, true), 100);
    const MarkedLines* lines = nullptr;
    for (int n = 0; n < i && marked.NextLines(lines); ++n) {
    }
  }
}

}  // namespace
}  // namespace korvalt
