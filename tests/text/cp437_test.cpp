/*
 * Checks the code page 437 glyphs against fixed samples, then loops over the codes to see that
 * their UTF-8 is fit for a terminal and that glyphs turn back into codes. The last test covers the
 * UTF-8 encoder by itself.
 */
#include "text/cp437.h"

#include <gtest/gtest.h>

#include <string>

namespace korvalt {
namespace {

TEST(Cp437, GlyphsOfEveryRange) {
  EXPECT_EQ(U' ', Cp437ToUnicode(0));
  EXPECT_EQ(U'\u263A', Cp437ToUnicode(1));
  EXPECT_EQ(U'\u25BC', Cp437ToUnicode(31));
  EXPECT_EQ(U'A', Cp437ToUnicode(65));
  EXPECT_EQ(U'\u2302', Cp437ToUnicode(127));
  EXPECT_EQ(U'\u00C7', Cp437ToUnicode(128));
  EXPECT_EQ(U'\u2554', Cp437ToUnicode(201));
  EXPECT_EQ(U'\u00A0', Cp437ToUnicode(255));
  EXPECT_EQ(" ", Cp437Utf8(0));
  EXPECT_EQ("\xe2\x95\x94", Cp437Utf8(201));
  EXPECT_EQ("\xc3\xa9", Cp437Utf8(130));
}

TEST(Cp437, NoCodeReachesATerminalAsAControlCharacter) {
  for (unsigned code = 0; code < 256; ++code) {
    std::string_view bytes = Cp437Utf8(static_cast<std::uint8_t>(code));
    ASSERT_FALSE(bytes.empty()) << code;
    unsigned char first = static_cast<unsigned char>(bytes[0]);
    // In UTF-8 a byte below 0x80 is a whole character, so an ASCII control code would show in the
    // first byte.
    EXPECT_TRUE(first >= 0x20 && first != 0x7F) << code;
  }
}

TEST(Cp437, EveryGlyphMapsBackToItsCode) {
  // Code 0 is left out because it shares the space glyph with code 32, and a space maps back to
  // 32.
  for (unsigned code = 1; code < 256; ++code) {
    auto back = UnicodeToCp437(Cp437ToUnicode(static_cast<std::uint8_t>(code)));
    ASSERT_TRUE(back.has_value()) << code;
    EXPECT_EQ(code, *back) << code;
  }
  EXPECT_EQ(32, UnicodeToCp437(U' ').value());
  EXPECT_FALSE(UnicodeToCp437(U'\u20AC').has_value());
  EXPECT_FALSE(UnicodeToCp437(U'\U0001F600').has_value());
}

TEST(Cp437, Utf8EncodingOfEachLength) {
  std::string out;
  for (char32_t c : {U'A', U'\u00E9', U'\u2554', U'\U0001F600'}) AppendUtf8(c, out);
  EXPECT_EQ("A\xc3\xa9\xe2\x95\x94\xf0\x9f\x98\x80", out);
}

}  // namespace
}  // namespace korvalt
