/*
 * Feeds code page 437 bytes to AppendHtml and AppendJsonString and checks what each appends to an
 * empty string. A table pins the exact output for chosen texts, then a sweep over all 256 byte
 * values checks which raw bytes must not survive.
 */
#include "web/web_text.h"

#include <gtest/gtest.h>

#include <string>

namespace korvalt {
namespace {

struct EscapeCase {
  std::string Cp437;
  std::string Html;
  std::string Json;
};

// Callers' names and places as they may come: markup, references, quotes,
// control bytes and code page 437's upper half.
TEST(WebText, EveryTextIsEscapedForItsPlace) {
  const EscapeCase cases[] = {
      {"<script>alert('x')</script>", "&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt;",
       "\"<script>alert('x')</script>\""},
      {"</table></td>", "&lt;/table&gt;&lt;/td&gt;", "\"</table></td>\""},
      {"&amp; &#60;", "&amp;amp; &amp;#60;", "\"&amp; &#60;\""},
      {"\"q\" 'a' \\", "&quot;q&quot; &#39;a&#39; \\", "\"\\\"q\\\" 'a' \\\\\""},
      {std::string("\x00\x01\x1F\x7F", 4), " \xE2\x98\xBA\xE2\x96\xBC\xE2\x8C\x82", "\"\\u0000\\u0001\\u001f\\u007f\""},
      {"\r\n\t\x1B[1;31m", "\xE2\x99\xAA\xE2\x97\x99\xE2\x97\x8B\xE2\x86\x90[1;31m",
       "\"\\u000d\\u000a\\u0009\\u001b[1;31m\""},
      {"\x80\x9A\xE1\xFF", "\xC3\x87\xC3\x9C\xC3\x9F\xC2\xA0", "\"\xC3\x87\xC3\x9C\xC3\x9F\xC2\xA0\""},
      {"", "", "\"\""},
  };
  for (const EscapeCase& c : cases) {
    SCOPED_TRACE(c.Html);
    std::string html;
    AppendHtml(html, c.Cp437);
    EXPECT_EQ(c.Html, html);
    std::string json;
    AppendJsonString(json, c.Cp437);
    EXPECT_EQ(c.Json, json);
  }
}

TEST(WebText, NoByteReachesEitherFileRaw) {
  std::string every;
  for (int code = 0; code < 256; ++code) every += static_cast<char>(code);
  std::string html;
  AppendHtml(html, every);
  std::string json;
  AppendJsonString(json, every);
  for (char c : html) {
    // Where char is signed, 0x80 and up would be negative and wrongly count as below 0x20.
    auto byte = static_cast<unsigned char>(c);
    EXPECT_FALSE(byte < 0x20 || byte == 0x7F || c == '<' || c == '>' || c == '"' || c == '\'') << int(byte);
  }
  // An ampersand passes only as the start of one of the five references.
  for (std::size_t amp = html.find('&'); amp != std::string::npos; amp = html.find('&', amp + 1)) {
    std::string_view rest = std::string_view(html).substr(amp + 1);
    EXPECT_TRUE(rest.starts_with("amp;") || rest.starts_with("lt;") || rest.starts_with("gt;") ||
                rest.starts_with("quot;") || rest.starts_with("#39;"))
        << "a character reference at " << amp;
  }
  for (char c : json) EXPECT_FALSE(static_cast<unsigned char>(c) < 0x20 || c == 0x7F) << int(c);
}

}  // namespace
}  // namespace korvalt
