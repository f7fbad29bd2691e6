/*
 * Runs the same texts through both line readers and expects the same lines from each. The test
 * parameter picks the reader in ReadAll, which passes on the text, the size of the pieces it
 * arrives in and the longest line to keep. Varying the piece size moves the places where one read
 * stops and the next begins, and the lines must not depend on that.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "scan/line_reader.h"
#include "scan/marked_line_reader.h"
#include "scan/substring_set.h"
#include "support/piece_input.h"

namespace korvalt {
namespace {

constexpr std::size_t kFull = MarkedLineReader::kBufferSize;  // what the marked reader asks of the file at a time

// The two readers read the same lines: the plain one by ReadLine, the marked one
// by VisitLines with a visitor that asks for every line.
enum class Reader { Plain, Marked };

struct EveryLine final : LineVisitor {
  bool Visit(std::string_view line, std::uint32_t) override {
    // Copied because a view does not own its characters, and the lines are compared after the
    // reader is gone.
    Lines.emplace_back(line);
    return true;
  }
  std::vector<std::string> Lines;
};

std::vector<std::string> ReadPlain(const std::string& text, std::size_t chunk, std::size_t maxLength) {
  LineReader reader(std::make_unique<PieceInput>(text, chunk));
  std::vector<std::string> lines;
  std::string_view line;
  while (reader.ReadLine(line, maxLength)) lines.emplace_back(line);
  EXPECT_FALSE(reader.ReadLine(line, maxLength)) << "the end stays the end";
  return lines;
}

std::vector<std::string> ReadMarked(const std::string& text, std::size_t chunk, std::size_t maxLength) {
  // None of the texts in these tests contains this string, so the marked reader has to deliver
  // lines without a match too.
  static const std::vector<std::string_view> kTexts = {"DOOR #"};
  static const SubstringSet kSet(kTexts);
  MarkedLineReader reader(std::make_unique<PieceInput>(text, chunk), kSet);
  EveryLine visitor;
  reader.VisitLines(maxLength, visitor);
  return visitor.Lines;
}

class LineReaders : public testing::TestWithParam<Reader> {
 protected:
  std::vector<std::string> ReadAll(const std::string& text, std::size_t chunk, std::size_t maxLength = 255) {
    return GetParam() == Reader::Plain ? ReadPlain(text, chunk, maxLength) : ReadMarked(text, chunk, maxLength);
  }
};

INSTANTIATE_TEST_SUITE_P(Both, LineReaders, testing::Values(Reader::Plain, Reader::Marked),
                         [](const testing::TestParamInfo<Reader>& tested) {
                           return tested.param == Reader::Plain ? "Plain" : "Marked";
                         });

using Lines = std::vector<std::string>;

TEST_P(LineReaders, LineEndsInEveryPieceSize) {
  // The length is given because the string would otherwise end at the NUL.
  const std::string nul("a\0b", 3);
  struct Case {
    std::string Text;
    Lines Expected;
  };
  // "\r\n" is one line end but "\n\r" is two, and 0x1A ends the input wherever it stands, without
  // adding an empty line. Pieces of 1 part each "\r" from its "\n".
  const std::vector<Case> cases = {
      {"", {}},
      {"a", {"a"}},
      {"a\n", {"a"}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\rb", {"a", "b"}},
      {"a\r\rb\r", {"a", "", "b"}},
      {"a\n\nb", {"a", "", "b"}},
      {"a\n\r\nb", {"a", "", "b"}},
      {"\r\n", {""}},
      {"\n\r", {"", ""}},
      {"a\r\n\r\n", {"a", ""}},
      {"ab\x1A"
       "cd\n",
       {"ab"}},
      {"a\r\n\x1A\r\nb", {"a"}},
      {"\x1A", {}},
      {nul + "\n\xFF\x80\t", {nul, "\xFF\x80\t"}},
  };
  for (const Case& c : cases) {
    for (std::size_t chunk : {1, 2, 3, 1 << 20}) {
      EXPECT_EQ(c.Expected, ReadAll(c.Text, chunk))
          << "text: " << testing::PrintToString(c.Text) << " pieces of " << chunk;
    }
  }
}

TEST_P(LineReaders, LongLinesAreCutAndTheRestSkipped) {
  for (std::size_t chunk : {1, 4, 1 << 20}) {
    // With a limit of 3, "abcdefgh" gives "abc" and the rest up to the line end is dropped. The
    // "\r" after "\r\n" is an empty line of its own.
    EXPECT_EQ((Lines{"abc", "xy", "", "123", "def"}), ReadAll("abcdefgh\nxy\r\n\r123456\rdefg", chunk, 3)) << chunk;
  }
  std::string huge(5 << 20, 'x');
  EXPECT_EQ((Lines{"xxxxxxxxxx", "end"}), ReadAll(huge + "\r\nend", 1 << 20, 10));
  EXPECT_EQ((Lines{"xxxxxxxxxx"}), ReadAll(huge, 300000, 10));
}

TEST_P(LineReaders, LineEndsAtTheEdgeOfAFullBuffer) {
  // These line ends fall just before, on and just after the edge of the first
  // buffer.
  struct Case {
    std::string End;
    Lines Expected;
  };
  const std::vector<Case> cases = {
      {"\r\n", {"xxxxxxxxxx", "next"}},     {"\r", {"xxxxxxxxxx", "next"}}, {"\n", {"xxxxxxxxxx", "next"}},
      {"\n\r", {"xxxxxxxxxx", "", "next"}}, {"\x1A", {"xxxxxxxxxx"}},
  };
  // With kFull - 1 letters, "\r\n" has its "\r" as the last byte of the first buffer and its "\n"
  // as the first of the next, and must still count as one end.
  for (std::size_t length : {kFull - 17, kFull - 2, kFull - 1, kFull, kFull + 1}) {
    for (const Case& c : cases) {
      std::string text = std::string(length, 'x') + c.End + "next\r\n";
      EXPECT_EQ(c.Expected, ReadAll(text, 1 << 20, 10)) << length << " " << testing::PrintToString(c.End);
    }
  }
}

TEST_P(LineReaders, ManyLinesAcrossManyRefills) {
  Lines lines;
  std::string text;
  const char* ends[] = {"\n", "\r\n", "\r"};
  for (int i = 0; i < 200000; ++i) {
    lines.push_back(std::string(static_cast<std::size_t>(1 + i % 97), static_cast<char>('A' + i % 26)) +
                    std::to_string(i));
    text += lines.back() + ends[i % 3];
  }
  for (std::size_t chunk : {kFull + 1, std::size_t{1} << 20}) {
    EXPECT_EQ(lines, ReadAll(text, chunk)) << chunk;
  }
}

}  // namespace
}  // namespace korvalt
