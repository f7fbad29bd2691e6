#include "scan/marked_line_reader.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "scan/line_reader.h"
#include "scan/substring_set.h"
#include "support/piece_input.h"

namespace korvalt {
namespace {

constexpr std::size_t kFull = MarkedLineReader::kBufferSize;  // what the reader asks of the file at a time

// Records the lines handed over; asks for the line after each one that says "next".
struct Recorder final : LineVisitor {
  bool Visit(std::string_view line, std::uint32_t found) override {
    Seen.emplace_back(std::string(line) + "|" + std::to_string(found));
    return line.find("next") != std::string_view::npos;
  }
  std::vector<std::string> Seen;
};

// VisitLines hands over the lines that LineReader gives, in order, each with what the
// texts find in it: at least the first, every one with a text and every one asked
// for. Lines of every kind of end fall at every place of
// the buffers (filled whole or in pieces of any size), Ctrl-Z among them, and lines
// longer than the cut, with texts on either side of it (in some rounds nearly all
// lines, so that the marks past each line's cut can be left out).
TEST(MarkedLineReader, VisitLinesPassesOverOnlyLinesWithoutTexts) {
  const std::vector<std::string_view> texts = {"DOOR #", "next", "--------------------"};
  std::mt19937 random(5);
  for (VectorPass pass : AvailableVectorPasses()) {
    SubstringSet set(texts, pass);
    const char* pieces[] = {"plain words", "Opened DOOR #1", "ask next", "--------------------", "", "x"};
    const char* ends[] = {"\r\n", "\n", "\r", "\r\r"};
    for (int round = 0; round < 16; ++round) {
      std::string text;
      if (round == 0) {  // a CR LF split by the first refill, after lines without texts
        while (text.size() < kFull - 1 - 20) text += "plain words\n";
        text += std::string(kFull - 1 - text.size(), 'w') + "\r\nOpened DOOR #1\n";
      }
      while (text.size() < 3 * kFull) {  // long lines, with texts before the cut at 100, across it and after it
        std::string padding(random() % 4 == 0 ? random() % 200 : 0, 'y');
        bool paddingFirst = random() % 2 == 0;
        text += paddingFirst ? padding + pieces[random() % 6] : pieces[random() % 6] + padding;
        if (round % 4 == 3) text += std::string(100 + random() % 300, 'z');  // nearly all lines long
        text += ends[random() % 4];
      }
      if (round % 3 == 1) text[text.size() / 2 + random() % 1000] = 26;  // Ctrl-Z ends the text
      std::size_t chunk = round % 2 == 0 ? kFull : 1 + random() % (kFull + kFull / 16);

      LineReader all(std::make_unique<PieceInput>(text, chunk));
      std::vector<std::string> every;
      std::string_view line;
      while (all.ReadLine(line, 100)) {
        every.emplace_back(std::string(line) + "|" + std::to_string(set.Find(line)));
      }
      MarkedLineReader visiting(std::make_unique<PieceInput>(text, chunk), set);
      Recorder recorder;
      visiting.VisitLines(100, recorder);

      std::size_t at = 0;
      bool wanted = true;
      for (const std::string& expected : every) {
        std::size_t bar = expected.rfind('|');
        bool mustSee = wanted || expected.substr(bar + 1) != "0";
        if (at < recorder.Seen.size() && recorder.Seen[at] == expected) {
          ++at;
        } else {
          ASSERT_FALSE(mustSee) << "round " << round << ": passed over \"" << expected << "\"";
        }
        wanted = expected.substr(0, bar).find("next") != std::string::npos;
      }
      EXPECT_EQ(recorder.Seen.size(), at)
          << "round " << round << ": a line was handed over that LineReader does not give";
      EXPECT_LT(recorder.Seen.size(), every.size()) << "round " << round << ": nothing was passed over";
    }
  }
}

}  // namespace
}  // namespace korvalt
