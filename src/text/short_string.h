// A text value with a declared maximum length, as every text of Korvalt has.
// Storing a longer text keeps its first Max characters and drops the rest without
// notice. Characters are code page 437 bytes; no allocation, so records of these
// can be copied and reset freely on the per-line path of a bulletin run.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace korvalt {

template <std::size_t Max>
class ShortString {
  static_assert(Max >= 1 && Max <= 255, "short strings hold at most 255 characters");

 public:
  static constexpr std::size_t kMax = Max;

  ShortString() = default;
  ShortString(std::string_view text) { Assign(text); }  // NOLINT: cuts like an assignment
  ShortString(const char* text) : ShortString(std::string_view(text)) {}
  ShortString(const std::string& text) : ShortString(std::string_view(text)) {}

  ShortString& operator=(std::string_view text) {
    Assign(text);
    return *this;
  }
  ShortString& operator=(const char* text) { return *this = std::string_view(text); }
  ShortString& operator=(const std::string& text) { return *this = std::string_view(text); }

  void Assign(std::string_view text) {
    length_ = Kept(text.size());
    chars_.fill('\0');
    std::copy_n(text.data(), length_, chars_.data());
  }

  // Appends as much of text as still fits.
  void Append(std::string_view text) {
    std::size_t room = Max - length_;
    std::size_t taken = text.size() < room ? text.size() : room;
    text.copy(chars_.data() + length_, taken);
    length_ = static_cast<std::uint8_t>(length_ + taken);
  }

  std::string_view View() const { return std::string_view(chars_.data(), length_); }
  // All Max characters held: the text, then NULs. For moves of a fixed size that
  // take the text and more.
  const std::array<char, Max>& Store() const { return chars_; }
  operator std::string_view() const { return View(); }  // NOLINT: reads like a string

  std::size_t size() const { return length_; }
  bool empty() const { return length_ == 0; }
  char operator[](std::size_t index) const { return chars_[index]; }

  friend bool operator==(const ShortString& a, const ShortString& b) { return a.View() == b.View(); }
  friend bool operator==(const ShortString& a, std::string_view b) { return a.View() == b; }

 private:
  static std::uint8_t Kept(std::size_t size) { return static_cast<std::uint8_t>(size < Max ? size : Max); }

  std::array<char, Max> chars_{};
  std::uint8_t length_ = 0;
};

}  // namespace korvalt
