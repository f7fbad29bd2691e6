// The one reading of a number's text, under both number rules of Korvalt: the
// configuration's (decimal or "$" hexadecimal, its low 16 bits kept) and the input
// fields' (decimal within 32 signed bits). Each caller applies its own rule.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace korvalt {

struct ParsedNumber {
  bool Minus = false;
  std::uint64_t Magnitude = 0;  // exact unless TooLarge
  bool TooLarge = false;        // past 64 bits: Magnitude then holds its low 16 bits only
};

// An optional "+" or "-", then one or more digits and nothing else: decimal, or
// hexadecimal after a "$" where dollarHex allows it.
std::optional<ParsedNumber> ParseNumber(std::string_view text, bool dollarHex);

}  // namespace korvalt
