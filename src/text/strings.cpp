/*
 * Fits, changes and splits texts with no state kept between calls; RightPart and SplitList return
 * views into the caller's text, which has to outlive them.
 */
#include "text/strings.h"

namespace korvalt {

namespace {
constexpr std::size_t kMaxShortString = 255;

std::string_view Cut(std::string_view text) { return text.substr(0, kMaxShortString); }
}  // namespace

std::string AlignLeft(std::string_view text, std::uint8_t width, char fill) {
  std::string result(text.substr(0, width));
  result.resize(width, fill);
  return result;
}

std::string AlignRight(std::string_view text, std::uint8_t width, char fill) {
  std::string_view kept = text.substr(0, width);
  // kept is at most width long, so the subtraction cannot wrap below 0.
  std::string result(width - kept.size(), fill);
  result.append(kept);
  return result;
}

std::string AlignCentre(std::string_view text, std::uint8_t width, char fill) {
  text = Cut(text);
  // A text of 7 in a width of 4 starts at (7 - 4) / 2 = 1: one character is lost on the left, two
  // on the right.
  if (text.size() > width) return std::string(text.substr((text.size() - width) / 2, width));
  std::string result((width - text.size()) / 2, fill);
  result.append(text);
  // result holds the left fill and the text by now: a text of 3 in a width of 8 has 2 on its left,
  // so 8 - 5 = 3 go on its right.
  result.append(width - result.size(), fill);
  return result;
}

std::string_view RightPart(std::uint8_t count, std::string_view text) {
  text = Cut(text);
  if (count >= text.size()) return text;
  return text.substr(text.size() - count);
}

std::string UpperCased(std::string_view text) {
  std::string result(Cut(text));
  for (char& c : result) c = UpperLetter(c);
  return result;
}

std::string NumberToText(std::int32_t value) { return std::to_string(value); }

std::string RepeatChar(std::uint8_t count, char c) {
  if (count > kLineTextLength) return std::string(1, c);
  return std::string(count, c);
}

std::vector<std::string_view> SplitList(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find(separator, start);
    if (end == std::string_view::npos) end = text.size();
    parts.push_back(text.substr(start, end - start));
    // Past the end after the last part, which ends the loop: "A;" gives "A" alone, ";A" an empty
    // part and "A".
    start = end + 1;
  }
  return parts;
}

}  // namespace korvalt
