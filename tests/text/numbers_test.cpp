/*
 * Folds each parse result into one string, so that a table row checks sign, magnitude, overflow
 * mark and refusal in a single comparison.
 */
#include "text/numbers.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace korvalt {
namespace {

// "minus magnitude too-large", or "none".
std::string Read(std::string_view text, bool dollarHex) {
  std::optional<ParsedNumber> number = ParseNumber(text, dollarHex);
  if (!number) return "none";
  // The sign stands apart from the magnitude: -32768 arrives as Minus with magnitude 32768.
  return std::string(number->Minus ? "-" : "+") + std::to_string(number->Magnitude) + (number->TooLarge ? " cut" : "");
}

TEST(Numbers, SignDigitsAndDollarHex) {
  struct Case {
    std::string_view Text;
    bool DollarHex;
    std::string Expected;
  };
  // One sign at most may come first, then the dollar, then at least one digit, with no blanks
  // around them. For the cut values, 18446744073709551616 is 2 to the 64th, whose low 16 bits are
  // 0, and the long hex number ends in 2345, which is 9029.
  const Case cases[] = {
      {"0", false, "+0"},
      {"65535", false, "+65535"},
      {"+7", false, "+7"},
      {"-32768", false, "-32768"},
      {"007", false, "+7"},
      {"$ff", true, "+255"},
      {"-$FFFF", true, "-65535"},
      {"$10", false, "none"},  // a "$" only where the rule allows it
      {"", false, "none"},
      {"-", false, "none"},
      {"$", true, "none"},
      {"+-1", false, "none"},
      {"$-1", true, "none"},
      {" 1", false, "none"},
      {"1 ", false, "none"},
      {"12a", false, "none"},
      {"18446744073709551615", false, "+18446744073709551615"},
      // Past 64 bits: the low 16 bits of the exact value.
      {"18446744073709551616", false, "+0 cut"},
      {"123456789012345678901234", false, "+45042 cut"},
      {"$123456789ABCDEF012345", true, "+9029 cut"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.Expected, Read(c.Text, c.DollarHex)) << c.Text;
  }
}

}  // namespace
}  // namespace korvalt
