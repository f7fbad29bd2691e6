// Code page 437 as a PC text screen shows it, and the way back for typed text.
// Every code has a glyph: 0 shows as a blank, 1..31 and 127 as their symbols, so a
// cell never reaches a terminal as a control character.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace korvalt {

// The Unicode code point of the glyph of code page 437 code.
char32_t Cp437ToUnicode(std::uint8_t code);

// The UTF-8 bytes of the glyph of code (1 to 3 bytes), from a table built once.
std::string_view Cp437Utf8(std::uint8_t code);

// The code page 437 code that shows as code point, if any. A blank is 32, never 0;
// ASCII maps to itself, including control characters.
std::optional<std::uint8_t> UnicodeToCp437(char32_t codePoint);

// Appends the UTF-8 form of a code point (up to U+10FFFF) to out.
void AppendUtf8(char32_t codePoint, std::string& out);

}  // namespace korvalt
