#include "scan/substring_set.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <random>
#include <string>
#include <vector>

namespace korvalt {
namespace {

// What a plain search of each text gives.
std::uint32_t Expected(const std::vector<std::string_view>& texts, std::string_view line) {
  std::uint32_t found = 0;
  for (std::size_t k = 0; k < texts.size(); ++k) {
    if (line.find(texts[k]) != std::string_view::npos) found |= std::uint32_t{1} << k;
  }
  return found;
}

const std::vector<std::string_view> kTexts = {
    "Schedule Event",
    "New user",
    "Tomcat",
    "upload",
    "successful",
    "UNSUCCESSFUL",
    "download",
    "Paged sysop",
    "DOOR #",
    "downloaded",
    "UPLOADED",
    "line message left",
    "Signed off NORMALLY",
    "DROPPING CARRIER",
    "EXCEEDED their Time",
    "for NO ACTIVITY.",
    "--------------------",
    "abc",
    "abd",
    "xbc",
    "ab\x01",
    "\xff\xfe\xfd",
    "---",
    "zzzzz",
    "a---b",
    "Caller went over the daily limit",  // the longest a set holds
};

TEST(SubstringSet, FindsEveryTextWhereverItStands) {
  struct Case {
    std::string Line;
    std::uint32_t Found;
  };
  const std::vector<Case> cases = {
      {"", 0},
      {"ab", 0},
      {"abc", 1u << 17},
      {"abd abc xbc", 1u << 17 | 1u << 18 | 1u << 19},
      {"12:01 FILE.ZIP downloaded", 1u << 6 | 1u << 9},
      {"Tomcat upload UNSUCCESSFUL", 1u << 2 | 1u << 3 | 1u << 5},
      {"Tomcat upload unsuccessful", 1u << 2 | 1u << 3 | 1u << 4},
      {"DOOR", 0},
      {"DOOR #", 1u << 8},
      {"--------------------", 1u << 16 | 1u << 22},
      {"-------------------", 1u << 22},
      {std::string(79, '-'), 1u << 16 | 1u << 22},  // runs: found at the start of the run
      {"a--" + std::string(21, '-') + "b", 1u << 16 | 1u << 22},
      {"a---b", 1u << 22 | 1u << 24},
      {"zzzz zzzzz", 1u << 23},
      {"ab\x01\xff\xfe\xfd", 1u << 20 | 1u << 21},
      {std::string(31, ' ') + "abc", 1u << 17},  // the last positions of one pass
      {std::string(32, ' ') + "abc", 1u << 17},  // just past it
      {std::string(33, ' ') + "abc", 1u << 17},
      {std::string(64, 'x') + "DOOR #", 1u << 8},
      {std::string(63, 'x') + "DOOR #" + std::string(30, 'y'), 1u << 8},
      {"EXCEEDED their Tim", 0},
      {"12:00 Caller went over the daily limit", 1u << 25},
      {"12:00 Caller went over the daily limiT", 0},
      {"12:00 caller went over the daily limit", 0},
  };
  for (VectorPass pass : AvailableVectorPasses()) {
    SubstringSet set(kTexts, pass);
    for (const Case& c : cases) {
      EXPECT_EQ(c.Found, set.Find(c.Line)) << "pass " << static_cast<int>(pass) << ": \"" << c.Line << "\"";
    }
  }
}

// Lines of every length up to well past two passes, made of pieces of the texts,
// so that fragments and near-misses stand at every position: every pass must give
// what a plain search gives.
TEST(SubstringSet, AgreesWithAPlainSearchOnRandomLines) {
  std::mt19937 random(11);
  std::vector<SubstringSet> sets;
  for (VectorPass pass : AvailableVectorPasses()) sets.emplace_back(kTexts, pass);
  for (int n = 0; n < 20000; ++n) {
    std::string line;
    std::size_t length = random() % 110;
    while (line.size() < length) {
      std::string_view text = kTexts[random() % kTexts.size()];
      std::size_t from = random() % text.size();
      line += text.substr(from, 1 + random() % (text.size() - from));
      if (random() % 4 == 0) line += static_cast<char>(random());
    }
    line.resize(length);
    std::uint32_t expected = Expected(kTexts, line);
    for (const SubstringSet& set : sets) {
      ASSERT_EQ(expected, set.Find(line)) << "pass " << static_cast<int>(set.Pass()) << ": \"" << line << "\"";
    }
  }
}

// A buffer of at least atLeast bytes of lines made of pieces of the texts, each of
// the length that length() gives, ended by LF: with the NUL before the first line
// and kReadPast bytes after the last, and where each line starts and how long it is.
struct LinesBuffer {
  std::string Bytes;  // the NUL, then the lines
  std::size_t Size = 0;
  std::vector<std::pair<std::size_t, std::size_t>> Lines;
  const char* Data() const { return Bytes.data() + 1; }
};

template <typename Length>
LinesBuffer MakeLines(std::mt19937& random, std::size_t atLeast, Length length) {
  LinesBuffer buffer;
  buffer.Bytes.assign(1, '\0');
  while (buffer.Bytes.size() < atLeast) {
    std::string line;
    auto size = static_cast<std::size_t>(length());
    while (line.size() < size) {
      std::string_view text = kTexts[random() % kTexts.size()];
      line += text.substr(random() % text.size());
    }
    line.resize(size);
    buffer.Lines.emplace_back(buffer.Bytes.size() - 1, line.size());
    buffer.Bytes += line + "\n";
  }
  buffer.Size = buffer.Bytes.size() - 1;
  buffer.Bytes.append(SubstringSet::kReadPast, 'q');
  return buffer;
}

// The same through the two steps over one buffer of many lines, as a MarkedLineReader
// takes them: the lines start anywhere in the marked words.
TEST(SubstringSet, MarkedBufferAgreesWithAPlainSearch) {
  std::mt19937 random(12);
  // Sets with no text of one byte repeated, with one and with three.
  const std::vector<std::string_view> noRuns(kTexts.begin(), kTexts.begin() + 16);
  const std::vector<std::string_view> oneRun(kTexts.begin(), kTexts.begin() + 17);
  for (const std::vector<std::string_view>* texts : {&noRuns, &oneRun, &kTexts}) {
    for (VectorPass pass : AvailableVectorPasses()) {
      SubstringSet set(*texts, pass);
      LinesBuffer buffer = MakeLines(random, 20000, [&] { return random() % 110; });
      std::vector<std::uint64_t> bits(buffer.Size / 64 + 2);
      set.MarkCandidates(buffer.Data(), buffer.Size, bits.data());
      for (auto [first, length] : buffer.Lines) {
        std::string_view line(buffer.Data() + first, length);
        ASSERT_EQ(Expected(*texts, line), set.FindMarked(line, bits.data(), first))
            << texts->size() << " texts, pass " << static_cast<int>(pass) << ": \"" << line << "\"";
      }
    }
  }
}

// Given the line stops and a cut, the marks serve every line up to its cut, and a
// buffer of long lines gets fewer of them than with no cut.
TEST(SubstringSet, MarksServeEachLineUpToItsCut) {
  constexpr std::size_t kCut = 100;
  std::mt19937 random(21);
  for (VectorPass pass : AvailableVectorPasses()) {
    SubstringSet set(kTexts, pass);
    LinesBuffer buffer =
        MakeLines(random, 40000, [&] { return random() % 8 == 0 ? random() % 20 : 100 + random() % 500; });
    std::size_t size = buffer.Size;
    std::vector<std::uint64_t> stops(size / 64 + 2), cutBits(size / 64 + 2), wholeBits(size / 64 + 2);
    for (std::size_t at = 0; at <= size; ++at) {
      if (at == size || buffer.Data()[at] == '\n') stops[at / 64] |= std::uint64_t{1} << (at % 64);
    }
    set.MarkCandidates(buffer.Data(), size, cutBits.data(), stops.data(), kCut);
    set.MarkCandidates(buffer.Data(), size, wholeBits.data());
    for (auto [first, length] : buffer.Lines) {
      std::string_view line(buffer.Data() + first, std::min(length, kCut));
      ASSERT_EQ(Expected(kTexts, line), set.FindMarked(line, cutBits.data(), first))
          << "pass " << static_cast<int>(pass) << ": \"" << line << "\"";
    }
    std::size_t cutMarks = 0, wholeMarks = 0;
    for (std::size_t word = 0; word < cutBits.size(); ++word) {
      cutMarks += static_cast<std::size_t>(std::popcount(cutBits[word]));
      wholeMarks += static_cast<std::size_t>(std::popcount(wholeBits[word]));
    }
    EXPECT_LT(cutMarks * 2, wholeMarks) << "pass " << static_cast<int>(pass);
  }
}

TEST(SubstringSet, RefusesWhatItCannotHold) {
  std::vector<std::string_view> tooMany(SubstringSet::kMostTexts + 1, "abc");
  EXPECT_THROW(SubstringSet{tooMany}, std::invalid_argument);
  std::vector<std::string_view> tooShort = {"abc", "ab"};
  EXPECT_THROW(SubstringSet{tooShort}, std::invalid_argument);
  for (std::string_view bound : {std::string_view("\0\0\0", 3), std::string_view("a\0bc", 4), std::string_view("ab\rc"),
                                 std::string_view("a\nbc")}) {
    std::vector<std::string_view> texts = {"abc", bound};
    EXPECT_THROW(SubstringSet{texts}, std::invalid_argument) << bound;
  }
  std::vector<std::string_view> manyRuns = {"aaa", "bbb", "ccc", "ddd", "eee", "fff", "ggg", "hhh"};
  EXPECT_THROW(SubstringSet{manyRuns}, std::invalid_argument);
  for (VectorPass pass : {VectorPass::Plain, VectorPass::Portable, VectorPass::Wide}) {
    if (!IsAvailable(pass)) {
      EXPECT_THROW(SubstringSet(kTexts, pass), std::invalid_argument);
    }
  }
}

}  // namespace
}  // namespace korvalt
