#include "text/strings.h"

#include <algorithm>

namespace korvalt {

namespace {
constexpr std::size_t kMaxShortString = 255;

std::string_view Cut(std::string_view text) { return text.substr(0, kMaxShortString); }
}  // namespace

char* PutAlignedLeft(char* out, std::string_view text, std::uint8_t width, char fill) {
  std::string_view kept = text.substr(0, width);
  char* end = std::copy(kept.begin(), kept.end(), out);
  return std::fill_n(end, width - kept.size(), fill);
}

char* PutAlignedRight(char* out, std::string_view text, std::uint8_t width, char fill) {
  std::string_view kept = text.substr(0, width);
  char* start = std::fill_n(out, width - kept.size(), fill);
  return std::copy(kept.begin(), kept.end(), start);
}

std::string AlignLeft(std::string_view text, std::uint8_t width, char fill) {
  std::string result(width, fill);
  PutAlignedLeft(result.data(), text, width, fill);
  return result;
}

std::string AlignRight(std::string_view text, std::uint8_t width, char fill) {
  std::string result(width, fill);
  PutAlignedRight(result.data(), text, width, fill);
  return result;
}

std::string AlignCentre(std::string_view text, std::uint8_t width, char fill) {
  text = Cut(text);
  if (text.size() > width) return std::string(text.substr((text.size() - width) / 2, width));
  std::string result((width - text.size()) / 2, fill);
  result.append(text);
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
  for (char& c : result) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return result;
}

std::string NumberToText(std::int32_t value) { return std::to_string(value); }

std::string RepeatChar(std::uint8_t count, char c) {
  if (count > 80) return std::string(1, c);
  return std::string(count, c);
}

}  // namespace korvalt
