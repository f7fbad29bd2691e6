#include "text/short_string.h"

#include <gtest/gtest.h>

#include <string>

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

}  // namespace
}  // namespace korvalt
