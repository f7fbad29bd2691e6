// Code page 437 text on its way into the web page and its data: UTF-8, escaped
// for the place it goes. Callers' names and places are outside input, so every
// byte is taken care of: none reaches either file raw as markup, a quote or a
// control character.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace korvalt {

// As HTML text or a double-quoted attribute value: each byte as its code page
// 437 glyph, as a PC screen draws it (0 as a blank, 1 to 31 and 127 as their
// symbols), and & < > " ' as character references.
void AppendHtml(std::string& out, std::string_view cp437);
// The same at out, which has room for kMostPerByte bytes a byte; returns the end.
char* PutHtml(char* out, std::string_view cp437);

// As a JSON string with its quotes: bytes 0 to 127 as those characters (control
// characters and 127 as \u escapes, " and \ escaped), 128 to 255 as the code page
// 437 characters, so that encoding the string as code page 437 gives the bytes back.
void AppendJsonString(std::string& out, std::string_view cp437);
// The same at out, which has room for 2 + kMostPerByte bytes a byte; returns the end.
char* PutJsonString(char* out, std::string_view cp437);

// The most bytes one byte of text becomes in either place ("&quot;", "\u001f").
inline constexpr std::size_t kMostPerByte = 6;

// The English name of month 1 to 12 ("?" for any other), and a number of two
// digits at least, for the dates the page and its chart write.
std::string_view MonthName(int month);
std::string TwoDigits(unsigned value);

}  // namespace korvalt
