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

// What the scanner takes of each line: its marks, its sign-off time, and for a
// line that may be a date line what it gives read as one.
struct Seen {
  std::vector<LineMarks> Marks;
  std::vector<std::string> Times;
  std::vector<std::string> Dates;  // empty for a line that cannot be a date line
};

std::string Describe(const DateLineFacts& facts) {
  return std::to_string(facts.Month) + "/" + std::to_string(facts.Day) + "/" + std::to_string(facts.Year) + " " +
         facts.UserName.Str() + "|" + facts.UserFrom.Str() + "|" + facts.Speed.Str() + "|" + facts.TimeOn.Str();
}

// What one TextReader and the pure tests give: the reference.
Seen ReadInTurn(const std::string& log) {
  Seen seen;
  TextReader reader(std::make_unique<PieceFile>(log, false));
  std::string_view line;
  bool mayBeDateLine = true;
  while (reader.ReadLine(line, 100)) {
    seen.Marks.push_back(MarkLine(line));
    seen.Times.push_back(SignOffTime(line).Str());
    seen.Dates.push_back(mayBeDateLine ? Describe(ReadDateLine(line)) : "");
    mayBeDateLine = seen.Marks.back().Separator;
  }
  return seen;
}

Seen ReadMarked(const std::string& log, bool inParts) {
  Seen seen;
  MarkedLog marked(std::make_unique<PieceFile>(log, inParts), 100);
  const MarkedLines* lines = nullptr;
  while (marked.NextLines(lines)) {
    std::size_t date = 0;
    for (std::size_t i = 0; i < lines->size(); ++i) {
      seen.Marks.push_back(lines->Marks[i]);
      seen.Times.push_back(lines->Times[i].Str());
      bool dated = date < lines->DateLines.size() && lines->DateLines[date] == i;
      seen.Dates.push_back(dated ? Describe(lines->Dates[date++]) : "");
    }
    EXPECT_EQ(date, lines->DateLines.size());
    // Every run starts with a line that may be a date line.
    if (lines->size() > 0) {
      EXPECT_TRUE(!lines->DateLines.empty() && lines->DateLines.front() == 0);
    }
  }
  EXPECT_FALSE(marked.NextLines(lines));
  marked.Close();
  return seen;
}

// Where the reference has date-line facts the marked lines must have the same ones;
// they have them also for the first line of each run, whatever came before it.
void ExpectSameAsInTurn(const std::string& log) {
  Seen expected = ReadInTurn(log);
  for (bool inParts : {false, true}) {
    Seen seen = ReadMarked(log, inParts);
    SCOPED_TRACE(inParts ? "in parts" : "in turn");
    ASSERT_EQ(expected.Marks.size(), seen.Marks.size());
    EXPECT_TRUE(expected.Marks == seen.Marks);
    EXPECT_TRUE(expected.Times == seen.Times);
    for (std::size_t i = 0; i < expected.Dates.size(); ++i) {
      if (!expected.Dates[i].empty()) {
        EXPECT_EQ(expected.Dates[i], seen.Dates[i]) << "line " << i + 1;
      }
    }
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
    EXPECT_EQ(ReadInTurn(log).Marks.size(), count) << (inParts ? "in parts" : "in turn");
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
