#include "scan/text_files.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "host/host_error.h"
#include "scan/substring_set.h"
#include "support/piece_input.h"

namespace korvalt {
namespace {

constexpr std::size_t kFull = TextReader::kBufferSize;  // what the reader asks of the file at a time

std::vector<std::string> ReadAll(const std::string& text, std::size_t chunk, std::size_t maxLength = 255) {
  TextReader reader(std::make_unique<PieceInput>(text, chunk));
  std::vector<std::string> lines;
  std::string_view line;
  while (reader.ReadLine(line, maxLength)) lines.emplace_back(line);
  EXPECT_FALSE(reader.ReadLine(line, maxLength)) << "the end stays the end";
  return lines;
}

using Lines = std::vector<std::string>;

TEST(TextReader, LineEndsInEveryPieceSize) {
  const std::string nul("a\0b", 3);
  struct Case {
    std::string Text;
    Lines Expected;
  };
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
      {"ab\x1A" "cd\n", {"ab"}},
      {"a\r\n\x1A\r\nb", {"a"}},
      {"\x1A", {}},
      {nul + "\n\xFF\x80\t", {nul, "\xFF\x80\t"}},
  };
  for (const Case& c : cases) {
    for (std::size_t chunk : {1, 2, 3, 1 << 20}) {
      EXPECT_EQ(c.Expected, ReadAll(c.Text, chunk)) << "text: " << testing::PrintToString(c.Text) << " pieces of " << chunk;
    }
  }
}

TEST(TextReader, LongLinesAreCutAndTheRestSkipped) {
  for (std::size_t chunk : {1, 4, 1 << 20}) {
    EXPECT_EQ((Lines{"abc", "xy", "", "123", "def"}), ReadAll("abcdefgh\nxy\r\n\r123456\rdefg", chunk, 3)) << chunk;
  }
  std::string huge(5 << 20, 'x');
  EXPECT_EQ((Lines{"xxxxxxxxxx", "end"}), ReadAll(huge + "\r\nend", 1 << 20, 10));
  EXPECT_EQ((Lines{"xxxxxxxxxx"}), ReadAll(huge, 300000, 10));
}

TEST(TextReader, LineEndsAtTheEdgeOfAFullBuffer) {
  // These line ends fall just before, on and just after the edge of the first
  // buffer.
  struct Case {
    std::string End;
    Lines Expected;
  };
  const std::vector<Case> cases = {
      {"\r\n", {"xxxxxxxxxx", "next"}},
      {"\r", {"xxxxxxxxxx", "next"}},
      {"\n", {"xxxxxxxxxx", "next"}},
      {"\n\r", {"xxxxxxxxxx", "", "next"}},
      {"\x1A", {"xxxxxxxxxx"}},
  };
  for (std::size_t length : {kFull - 17, kFull - 2, kFull - 1, kFull, kFull + 1}) {
    for (const Case& c : cases) {
      std::string text = std::string(length, 'x') + c.End + "next\r\n";
      EXPECT_EQ(c.Expected, ReadAll(text, 1 << 20, 10)) << length << " " << testing::PrintToString(c.End);
    }
  }
}

TEST(TextReader, ManyLinesAcrossManyRefills) {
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

// Records the lines handed over; asks for the line after each one that says "next".
struct Recorder final : LineVisitor {
  bool Visit(std::string_view line, std::uint32_t found) override {
    Seen.emplace_back(std::string(line) + "|" + std::to_string(found));
    return line.find("next") != std::string_view::npos;
  }
  std::vector<std::string> Seen;
};

// VisitLines hands over the lines that ReadLine gives, in order, each with what the
// texts find in it: at least the first, every one with a text and every one asked
// for. Lines of every kind of end fall at every place of
// the buffers (filled whole or in pieces of any size), Ctrl-Z among them, and lines
// longer than the cut, with texts on either side of it (in some rounds nearly all
// lines, so that the marks past each line's cut can be left out).
TEST(TextReader, VisitLinesPassesOverOnlyLinesWithoutTexts) {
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

      TextReader all(std::make_unique<PieceInput>(text, chunk));
      std::vector<std::string> every;
      std::string_view line;
      while (all.ReadLine(line, 100)) {
        every.emplace_back(std::string(line) + "|" + std::to_string(set.Find(line)));
      }
      TextReader visiting(std::make_unique<PieceInput>(text, chunk), &set);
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
      EXPECT_EQ(recorder.Seen.size(), at) << "round " << round << ": a line was handed over that ReadLine does not give";
      EXPECT_LT(recorder.Seen.size(), every.size()) << "round " << round << ": nothing was passed over";
    }
  }
}

TEST(TextReader, ClosedReaderHasNoMoreLines) {
  TextReader reader(std::make_unique<PieceInput>("one\ntwo\n", 100));
  std::string_view line;
  ASSERT_TRUE(reader.ReadLine(line, 80));
  EXPECT_EQ("one", line);
  reader.Close();
  EXPECT_FALSE(reader.ReadLine(line, 80));
}

// Keeps what was written and whether it was committed.
struct Recorded {
  std::string Bytes;
  int Commits = 0;
};

class RecordingOutput final : public OutputFile {
 public:
  explicit RecordingOutput(Recorded& record) : record_(record) {}
  void Write(const char* data, std::size_t size) override { record_.Bytes.append(data, size); }
  void Commit() override { ++record_.Commits; }

 private:
  Recorded& record_;
};

TEST(TextWriter, WritesLinesWithCrLfAndCommitsOnClose) {
  Recorded record;
  {
    TextWriter writer(std::make_unique<RecordingOutput>(record));
    writer.Write("Node ");
    writer.WriteLine("1");
    writer.WriteLine("");
    std::string big(3 << 20, '\xCD');
    writer.Write(big);
    writer.WriteLine("end");
    EXPECT_EQ(0, record.Commits);
    writer.Close();
    writer.Close();
  }
  EXPECT_EQ(1, record.Commits);
  EXPECT_EQ("Node 1\r\n\r\n" + std::string(3 << 20, '\xCD') + "end\r\n", record.Bytes);
}

TEST(TextWriter, WithoutCloseNothingIsCommitted) {
  Recorded record;
  {
    TextWriter writer(std::make_unique<RecordingOutput>(record));
    writer.WriteLine("half a bulletin");
  }
  EXPECT_EQ(0, record.Commits);
}

}  // namespace
}  // namespace korvalt
