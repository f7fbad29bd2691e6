#include "bulletins/marked_log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/host_error.h"

namespace korvalt {
namespace {

// Bytes handed out in small pieces, then optionally a read error.
class PieceFile final : public InputFile {
 public:
  PieceFile(std::string bytes, bool failAtEnd) : bytes_(std::move(bytes)), failAtEnd_(failAtEnd) {}
  std::size_t Read(char* buffer, std::size_t size) override {
    if (at_ == bytes_.size() && failAtEnd_) FailWithCode(DosError::ReadFault, "LOG");
    std::size_t n = std::min({size, bytes_.size() - at_, std::size_t{7777}});
    std::memcpy(buffer, bytes_.data() + at_, n);
    at_ += n;
    return n;
  }
  void Close() override {}

 private:
  std::string bytes_;
  std::size_t at_ = 0;
  bool failAtEnd_;
};

struct Seen {
  std::vector<std::string> Lines;
  std::vector<LineMarks> Marks;
};


// A log of many batches: separators, events, empty lines (more of them in a row
// than a batch holds), lines over the cut, mixed line ends.
std::string LongLog() {
  std::string log;
  for (int i = 0; i < 30000; ++i) {
    log += "--------------------\r\n12:00 A USER [1] - TOWN at 2400 baud 01-02-95\r\n";
    log += (i % 3 == 0) ? "12:01 FILE.ZIP downloaded\n" : "12:01 Opened DOOR #1\r";
    log += std::string(static_cast<std::size_t>(i % 150), 'x') + " Signed off NORMALLY\r\n";
  }
  log += std::string(10000, '\n');
  log += "last line without end";
  return log;
}

TEST(MarkedLog, GivesTheLinesAndMarksOfTheReaderInFileOrder) {
  std::string log = LongLog();
  Seen expected;
  TextReader reader(std::make_unique<PieceFile>(log, false));
  std::string_view line;
  while (reader.ReadLine(line, 100)) {
    expected.Lines.emplace_back(line);
    expected.Marks.push_back(MarkLine(line));
  }

  Seen seen;
  MarkedLog marked(std::make_unique<PieceFile>(log, false), 100);
  LineMarks marks;
  while (marked.Next(line, marks)) {
    seen.Lines.emplace_back(line);
    seen.Marks.push_back(marks);
  }
  EXPECT_FALSE(marked.Next(line, marks));
  marked.Close();
  ASSERT_EQ(expected.Lines.size(), seen.Lines.size());
  EXPECT_TRUE(expected.Lines == seen.Lines);
  EXPECT_TRUE(expected.Marks == seen.Marks);
}

TEST(MarkedLog, AReadErrorComesAfterTheLinesBeforeIt) {
  MarkedLog marked(std::make_unique<PieceFile>(LongLog(), true), 100);
  std::string_view line;
  LineMarks marks;
  std::size_t count = 0;
  try {
    while (marked.Next(line, marks)) ++count;
    FAIL() << "the read error was lost";
  } catch (const RuntimeError& error) {
    EXPECT_EQ(DosError::ReadFault, error.Code());
    EXPECT_EQ("LOG", error.Location());
  }
  EXPECT_EQ(130000u, count);  // the last line was still open when the read failed
}

TEST(MarkedLog, StoppingEarlyLeavesNothingWaiting) {
  for (int i = 0; i < 20; ++i) {
    MarkedLog marked(std::make_unique<PieceFile>(LongLog(), false), 100);
    std::string_view line;
    LineMarks marks;
    for (int n = 0; n < i * 1000 && marked.Next(line, marks); ++n) {
    }
  }
}

}  // namespace
}  // namespace korvalt
