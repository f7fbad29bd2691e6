// String helpers used by every layer to build what it shows and writes: fitting a
// text into a width, the end of a text, upper case, decimal numbers, runs of one
// character. Pure functions; texts are code page 437 bytes, results at most 255
// characters (RepeatChar: at most 80).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace korvalt {

// Exactly width characters: text then fill (a longer text: its first width characters).
std::string AlignLeft(std::string_view text, std::uint8_t width, char fill);
// Exactly width characters: fill then text (a longer text: its first width characters).
std::string AlignRight(std::string_view text, std::uint8_t width, char fill);
// The same, put at out (width characters of room), returning out + width: for rows
// written by the million without a text of their own.
char* PutAlignedLeft(char* out, std::string_view text, std::uint8_t width, char fill);
char* PutAlignedRight(char* out, std::string_view text, std::uint8_t width, char fill);
// Exactly width characters, text in the middle; an odd spare goes to the right, an
// odd excess is dropped at the end.
std::string AlignCentre(std::string_view text, std::uint8_t width, char fill);
// The last count characters of text (all of it when count >= its length), as a
// view into text, since it is taken from every login line of a log.
std::string_view RightPart(std::uint8_t count, std::string_view text);
// a..z turned into A..Z; every other byte unchanged.
std::string UpperCased(std::string_view text);
// Decimal, no leading zeros, "-" in front when negative.
std::string NumberToText(std::int32_t value);
// count copies of c; empty for 0, a single character for a count above 80.
std::string RepeatChar(std::uint8_t count, char c);

}  // namespace korvalt
