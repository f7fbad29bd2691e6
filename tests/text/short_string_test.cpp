#include "text/short_string.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>

namespace korvalt {
namespace {

TEST(ShortString, KeepsItsFirstMaxCharacters) {
  ShortString<4> text("LOCAL");
  EXPECT_EQ("LOCA", text);
  text.Assign("");
  EXPECT_TRUE(text.empty());
  text = std::string("ab");
  text.Append("cdef");
  EXPECT_EQ("abcd", text);
  EXPECT_EQ(4u, text.size());
}

// What the fixed moves of a row take past the text: NULs, never the rest of a
// longer text stored before.
TEST(ShortString, StoreHoldsTheTextThenNuls) {
  ShortString<8> text("12345678");
  text.Assign("ab");
  EXPECT_EQ(std::string("ab\0\0\0\0\0\0", 8), std::string(text.Store().data(), 8));
  text.Append("c");
  EXPECT_EQ(std::string("abc\0\0\0\0\0", 8), std::string(text.Store().data(), 8));
}

// Each length from none to more than Max: the text cut to Max, then NULs, after
// a longer text stored before (a text is moved in pieces of fixed sizes).
template <std::size_t Max>
void ExpectEveryLengthKept() {
  const std::string longest = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  static_assert(Max < 52);
  for (std::size_t length = 0; length <= Max + 1; ++length) {
    SCOPED_TRACE(length);
    ShortString<Max> text(longest);
    text.Assign(std::string_view(longest).substr(0, length));
    std::string kept = longest.substr(0, std::min(length, Max));
    EXPECT_EQ(kept, text.View());
    EXPECT_EQ(kept + std::string(Max - kept.size(), '\0'), std::string(text.Store().data(), Max));
  }
}

TEST(ShortString, KeepsTextsOfEveryLength) {
  ExpectEveryLengthKept<1>();
  ExpectEveryLengthKept<4>();
  ExpectEveryLengthKept<5>();
  ExpectEveryLengthKept<8>();
  ExpectEveryLengthKept<37>();
}

}  // namespace
}  // namespace korvalt
