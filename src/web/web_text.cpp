#include "web/web_text.h"

#include <array>
#include <cstdint>

#include "text/cp437.h"

namespace korvalt {

namespace {

// What each byte becomes in one place, built once: rows come by the million.
using ByteForms = std::array<std::string, 256>;

ByteForms HtmlForms() {
  ByteForms forms;
  for (unsigned code = 0; code < 256; ++code) forms[code] = Cp437Utf8(static_cast<std::uint8_t>(code));
  forms['&'] = "&amp;";
  forms['<'] = "&lt;";
  forms['>'] = "&gt;";
  forms['"'] = "&quot;";
  forms['\''] = "&#39;";
  return forms;
}

ByteForms JsonForms() {
  constexpr std::string_view kHex = "0123456789abcdef";
  ByteForms forms;
  for (unsigned code = 0; code < 256; ++code) {
    if (code < 0x20 || code == 0x7F) {
      forms[code] = std::string("\\u00") + kHex[code >> 4] + kHex[code & 15];
    } else if (code < 0x80) {
      forms[code] = std::string(1, static_cast<char>(code));
    } else {
      forms[code] = Cp437Utf8(static_cast<std::uint8_t>(code));
    }
  }
  forms['"'] = "\\\"";
  forms['\\'] = "\\\\";
  return forms;
}

void AppendForms(std::string& out, std::string_view cp437, const ByteForms& forms) {
  for (char c : cp437) out += forms[static_cast<std::uint8_t>(c)];
}

}  // namespace

void AppendHtml(std::string& out, std::string_view cp437) {
  static const ByteForms forms = HtmlForms();
  AppendForms(out, cp437, forms);
}

void AppendJsonString(std::string& out, std::string_view cp437) {
  static const ByteForms forms = JsonForms();
  out += '"';
  AppendForms(out, cp437, forms);
  out += '"';
}

}  // namespace korvalt
