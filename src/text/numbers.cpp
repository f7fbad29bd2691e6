#include "text/numbers.h"

#include <charconv>

namespace korvalt {

namespace {

// The most trailing digits whose value still fits 64 bits and whose place values
// beyond them are multiples of 65536 (10^16 and 16^4 both are).
std::size_t LowDigitsFor(int base) { return base == 16 ? 4 : 16; }

}  // namespace

std::optional<ParsedNumber> ParseNumber(std::string_view text, bool dollarHex) {
  ParsedNumber number;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    number.Minus = text.front() == '-';
    text.remove_prefix(1);
  }
  int base = 10;
  if (dollarHex && !text.empty() && text.front() == '$') {
    base = 16;
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  const char* end = text.data() + text.size();
  auto [stop, error] = std::from_chars(text.data(), end, number.Magnitude, base);
  if (stop != end) return std::nullopt;
  if (error == std::errc::result_out_of_range) {
    const std::string_view low = text.substr(text.size() - LowDigitsFor(base));
    std::from_chars(low.data(), end, number.Magnitude, base);
    number.Magnitude &= 0xFFFF;
    number.TooLarge = true;
  }
  return number;
}

}  // namespace korvalt
