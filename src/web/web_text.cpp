/*
 * Turns code page 437 text into escaped UTF-8 by looking up each byte in a table of 256 ready
 * forms, one table for HTML and one for JSON. PutForms does the copying for both. The Put
 * functions write through a bare pointer without testing the room, so their caller must provide
 * it; the Append functions make that room at the end of a string and then give back what was not
 * used.
 */
#include "web/web_text.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "text/cp437.h"

namespace korvalt {

namespace {

// What each byte becomes in one place, built once: rows come by the million.
struct ByteForms {
  std::array<std::string, 256> Of;
  std::array<bool, 256> Kept{};  // the byte stands for itself
  // Has to run after the last change to Of, since it compares each form with its byte: run
  // earlier, '&' would count as kept and go out unescaped.
  void Keep() {
    for (unsigned code = 0; code < 256; ++code) Kept[code] = Of[code] == std::string(1, static_cast<char>(code));
  }
};

ByteForms HtmlForms() {
  ByteForms forms;
  // All bytes get their glyph first; the assignments below then replace the five that HTML could
  // read as markup or as the end of an attribute.
  for (unsigned code = 0; code < 256; ++code) forms.Of[code] = Cp437Utf8(static_cast<std::uint8_t>(code));
  forms.Of['&'] = "&amp;";
  forms.Of['<'] = "&lt;";
  forms.Of['>'] = "&gt;";
  forms.Of['"'] = "&quot;";
  forms.Of['\''] = "&#39;";
  forms.Keep();
  return forms;
}

ByteForms JsonForms() {
  constexpr std::string_view kHex = "0123456789abcdef";
  ByteForms forms;
  for (unsigned code = 0; code < 256; ++code) {
    if (code < 0x20 || code == 0x7F) {
      forms.Of[code] = std::string("\\u00") + kHex[code >> 4] + kHex[code & 15];
    } else if (code < 0x80) {
      forms.Of[code] = std::string(1, static_cast<char>(code));
    } else {
      forms.Of[code] = Cp437Utf8(static_cast<std::uint8_t>(code));
    }
  }
  forms.Of['"'] = "\\\"";
  forms.Of['\\'] = "\\\\";
  forms.Keep();
  return forms;
}

const ByteForms& HtmlTable() {
  // Built at the first call and shared by all later ones; the language lets only one thread build
  // it.
  static const ByteForms forms = HtmlForms();
  return forms;
}

const ByteForms& JsonTable() {
  static const ByteForms forms = JsonForms();
  return forms;
}

// The bytes that stand for themselves go in runs.
char* PutForms(char* out, std::string_view cp437, const ByteForms& forms) {
  // The start of the run not yet copied. In "a<b" the '<' sends out "a" and then "&lt;", and kept
  // becomes 2, where "b" starts.
  std::size_t kept = 0;
  for (std::size_t at = 0; at < cp437.size(); ++at) {
    auto code = static_cast<std::uint8_t>(cp437[at]);
    if (forms.Kept[code]) continue;
    std::copy_n(cp437.data() + kept, at - kept, out);
    out += at - kept;
    const std::string& form = forms.Of[code];
    std::copy_n(form.data(), form.size(), out);
    out += form.size();
    kept = at + 1;
  }
  // The run after the last replaced byte, which is the whole text if nothing was replaced.
  std::copy_n(cp437.data() + kept, cp437.size() - kept, out);
  return out + (cp437.size() - kept);
}

// put(out, text) at the end of text, in room for its longest form.
template <typename Put>
void AppendPut(std::string& out, std::size_t most, Put put) {
  std::size_t at = out.size();
  // The resize can move the characters, so put gets its pointer only afterwards, and the text
  // being added must not be a view into out.
  out.resize(at + most);
  out.resize(static_cast<std::size_t>(put(out.data() + at) - out.data()));
}

}  // namespace

char* PutHtml(char* out, std::string_view cp437) { return PutForms(out, cp437, HtmlTable()); }

char* PutJsonString(char* out, std::string_view cp437) {
  *out++ = '"';
  out = PutForms(out, cp437, JsonTable());
  *out++ = '"';
  return out;
}

void AppendHtml(std::string& out, std::string_view cp437) {
  AppendPut(out, cp437.size() * kMostPerByte, [&](char* at) { return PutHtml(at, cp437); });
}

void AppendJsonString(std::string& out, std::string_view cp437) {
  // The 2 is for the quotes: 12 bytes of text need at most 2 + 12 * 6 = 74.
  AppendPut(out, 2 + cp437.size() * kMostPerByte, [&](char* at) { return PutJsonString(at, cp437); });
}

std::string_view MonthName(int month) {
  constexpr std::array<std::string_view, 12> kNames = {"January",   "February", "March",    "April",
                                                       "May",       "June",     "July",     "August",
                                                       "September", "October",  "November", "December"};
  // The views point to string literals, so they stay good after the local array is gone.
  return month >= 1 && month <= 12 ? kNames[static_cast<std::size_t>(month - 1)] : "?";
}

std::string TwoDigits(unsigned value) {
  std::string digits = std::to_string(value);
  return digits.size() < 2 ? "0" + digits : digits;
}

}  // namespace korvalt
