/*
 * Pins the edge behaviour of the text helpers: which end is cut when text is too long, where odd
 * padding goes, and what zero widths, large counts and empty list parts give.
 */
#include "text/strings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvalt {
namespace {

TEST(Strings, AlignmentsFitTextIntoWidth) {
  EXPECT_EQ("ALICE...............", AlignLeft("ALICE", 20, '.'));
  EXPECT_EQ("ABCDEFGHIJKLMNOPQRST", AlignLeft("ABCDEFGHIJKLMNOPQRSTUVWXY", 20, '.'));
  EXPECT_EQ("  7", AlignRight("7", 3, ' '));
  // Text too long loses its end here too, so 1000 shows as 100 and not 000.
  EXPECT_EQ("100", AlignRight("1000", 3, ' '));
  // Of 5 fill characters 2 go left and 3 right; in the cut below, 3 of the 7 surplus characters go
  // from the left and 4 from the right.
  EXPECT_EQ("**abc***", AlignCentre("abc", 8, '*'));
  EXPECT_EQ("456", AlignCentre("1234567890", 3, '*'));
  for (auto align : {AlignLeft, AlignRight, AlignCentre}) {
    EXPECT_EQ("", align("text", 0, ' '));
    EXPECT_EQ("----", align("", 4, '-'));
  }
}

TEST(Strings, RightPartTakesTheEnd) {
  std::string line;
  for (int i = 1; i <= 60; ++i) line += static_cast<char>('A' + i % 26);
  // The last 25 of 60 characters start at index 35.
  EXPECT_EQ(line.substr(35), RightPart(25, line));
  EXPECT_EQ("short", RightPart(8, "short"));
  EXPECT_EQ("", RightPart(0, "text"));
}

TEST(Strings, UpperCasedTouchesOnlyAsciiLetters) {
  EXPECT_EQ("ABC 123 !?\x82\x84Z", UpperCased("abc 123 !?\x82\x84z"));
}

TEST(Strings, NumberToTextAndRepeatChar) {
  EXPECT_EQ("-32768", NumberToText(-32768));
  EXPECT_EQ("65535", NumberToText(65535));
  EXPECT_EQ("0", NumberToText(0));
  EXPECT_EQ(79u, RepeatChar(79, '-').size());
  EXPECT_EQ(80u, RepeatChar(80, '-').size());
  // A count above 80 gives a single character, not 80 of them.
  EXPECT_EQ("-", RepeatChar(81, '-'));
  EXPECT_EQ("-", RepeatChar(255, '-'));
  EXPECT_EQ("", RepeatChar(0, '-'));
}

TEST(Strings, SplitListKeepsEmptyPartsButNoneAfterAFinalSeparator) {
  using Parts = std::vector<std::string_view>;
  EXPECT_EQ(Parts{}, SplitList("", ';'));
  EXPECT_EQ((Parts{"C:\\A", "", "D:"}), SplitList("C:\\A;;D:", ';'));
  EXPECT_EQ(Parts{"A"}, SplitList("A;", ';'));
  // A separator closes the part before it, so a lone one yields one empty part, not two.
  EXPECT_EQ(Parts{""}, SplitList(";", ';'));
  EXPECT_EQ((Parts{"", "B"}), SplitList(";B", ';'));
}

}  // namespace
}  // namespace korvalt
