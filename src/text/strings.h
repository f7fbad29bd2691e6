// String helpers used by every layer to build what it shows and writes: fitting a
// text into a width, the end of a text, upper case, decimal numbers, runs of one
// character. Pure functions; texts are code page 437 bytes, results at most 255
// characters (RepeatChar: at most 80).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace korvalt {

// The longest text of one screen line: entries, prompts and shown texts are cut
// to it, and RepeatChar makes no longer run.
constexpr std::size_t kLineTextLength = 80;

// Exactly width characters: text then fill (a longer text: its first width characters).
std::string AlignLeft(std::string_view text, std::uint8_t width, char fill);
// Exactly width characters: fill then text (a longer text: its first width characters).
std::string AlignRight(std::string_view text, std::uint8_t width, char fill);
// Exactly width characters, text in the middle; an odd spare goes to the right, an
// odd excess is dropped at the end.
std::string AlignCentre(std::string_view text, std::uint8_t width, char fill);
// The last count characters of text (all of it when count >= its length), as a
// view into text, since it is taken from every login line of a log.
std::string_view RightPart(std::uint8_t count, std::string_view text);
// a..z turned into A..Z; every other byte unchanged.
std::string UpperCased(std::string_view text);
// The same for one character.
inline char UpperLetter(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
// Decimal, no leading zeros, "-" in front when negative.
std::string NumberToText(std::int32_t value);
// count copies of c; empty for 0, a single character for a count above 80.
std::string RepeatChar(std::uint8_t count, char c);
// The parts of a list such as "C:\\A;D:\\B" between the separators, empty ones
// included; a separator at the very end starts no part.
std::vector<std::string_view> SplitList(std::string_view text, char separator);

}  // namespace korvalt
