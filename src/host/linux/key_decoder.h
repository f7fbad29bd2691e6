// Turns what a terminal sends for a key into the PC form the key reader expects: a
// character as its code page 437 code, an extended key as 0 and its PC scan code.
// Knows the xterm, VT220, rxvt and Linux-console forms (the tables in the .cpp);
// mouse reports go to a sink of their own instead of becoming keys.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace korvalt {

// A byte at a time with a wait limit, and put-back for looking ahead.
class ByteSource {
 public:
  static constexpr int kNoByte = -1;      // nothing arrived within the wait
  static constexpr int kEndOfInput = -2;  // the input has ended

  virtual ~ByteSource() = default;
  // The next byte 0..255, kNoByte or kEndOfInput; waitMs < 0 waits as long as it takes.
  int GetByte(int waitMs);
  // Makes byte the next one GetByte returns (last put back, first returned).
  void PutBack(std::uint8_t byte) { putBack_.push_back(byte); }

 protected:
  virtual int ReadByte(int waitMs) = 0;
  bool HasPutBack() const { return !putBack_.empty(); }

 private:
  std::vector<std::uint8_t> putBack_;
};

// A mouse report of the terminal, in 1-based cells.
struct TerminalMouseEvent {
  enum class Kind { Press, Release, Motion };
  Kind What = Kind::Motion;
  int Button = -1;  // 0 left, 1 middle, 2 right; -1 none or unknown
  int Column = 1;
  int Row = 1;
};

struct KeyDecoder {
  // Receives the mouse reports; when empty they are read and dropped.
  std::function<void(const TerminalMouseEvent&)> Mouse;
  // The last key was a CR: an LF right after it belongs to the same Enter.
  bool AfterCarriageReturn = false;
};

// An Esc with nothing after it within this time is the Esc key itself.
constexpr int kLoneEscapeWaitMs = 25;
// How long the rest of a sequence or a UTF-8 character may take to arrive.
constexpr int kSequenceWaitMs = 50;

// Reads the bytes of one key or report (waiting for the first) and appends the
// key's PC form to out: nothing for a dropped key or a mouse report. Returns false
// when the input had ended before the first byte.
bool DecodeKey(KeyDecoder& decoder, ByteSource& in, std::string& out);

}  // namespace korvalt
