// A text value with a declared maximum length, as every text of Korvalt has.
// Storing a longer text keeps its first Max characters and drops the rest without
// notice. Characters are code page 437 bytes; no allocation, so records of these
// can be copied and reset freely on the per-line path of a bulletin run.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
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
    // Copied by kept, not length_: the compiler takes the NULs' stores as able
    // to change length_, and would warn of moves that a shorter text never makes.
    std::uint8_t kept = Kept(text.size());
    length_ = kept;
    chars_.fill('\0');
    CopyUpTo<kLongestMove>(chars_.data(), text.data(), kept);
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

  // Copies count (at most Max) characters in moves of one fixed size, the largest
  // that count holds, the last of them ending at count (over part of the one
  // before): a copy of a length known only at run time is a library call, which
  // costs more than a text this short.
  static constexpr std::size_t kLongestMove = std::bit_floor(Max < 16 ? Max : std::size_t{16});
  template <std::size_t Size>
  static void CopyUpTo(char* to, const char* from, std::size_t count) {
    if constexpr (Size > 1) {
      if (count < Size) return CopyUpTo<Size / 2>(to, from, count);
      for (std::size_t at = 0; at + Size < count; at += Size) std::memcpy(to + at, from + at, Size);
      std::memcpy(to + count - Size, from + count - Size, Size);
    } else if (count == 1) {
      *to = *from;
    }
  }

  std::array<char, Max> chars_{};
  std::uint8_t length_ = 0;
};

}  // namespace korvalt
