// The keyboard over standard input. On a terminal (in the foreground: a job in the
// background of a shell leaves it alone) the line discipline is switched
// to single keys without echo until the object goes (Ctrl-C still interrupts);
// from a pipe or a file the same bytes are read the same way, so a dialogue can be
// scripted. When the input ends, the keys read before it still come; then a read
// fails with run-time error 100 at "CON". Input that is not a terminal also ends
// after 64 KiB in a row that give no key, so endless junk cannot hold the reader.
#pragma once

#include <termios.h>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "host/key_source.h"
#include "host/linux/key_decoder.h"
#include "host/linux/terminal_restore.h"

namespace korvalt {

// Input bytes from a descriptor, through a buffer; waits sleep in poll().
class DescriptorByteSource final : public ByteSource {
 public:
  explicit DescriptorByteSource(int fd) : fd_(fd) {}
  // True when a byte can be had without waiting (or the end is there).
  bool Ready();
  // Sleeps until input arrives or waitMs pass; false on a timeout or a signal.
  bool Await(int waitMs);
  // The DOS code of what ended the input: 100 at its end, else the read error's.
  int EndCode() const { return endCode_; }
  // How many bytes have been read from the descriptor so far.
  std::uint64_t BytesTaken() const { return taken_; }
  // Ends the input here as if it had ended (code 100); what is buffered is dropped.
  void EndHere();

 protected:
  int ReadByte(int waitMs) override;

 private:
  int ReadBufferedByte(int waitMs);

  int fd_;
  std::array<std::uint8_t, 4096> buffer_{};
  std::size_t at_ = 0;
  std::size_t filled_ = 0;
  bool ended_ = false;
  int endCode_ = 0;
  std::uint64_t taken_ = 0;
};

class TerminalKeys final : public KeySource {
 public:
  TerminalKeys(int fd, TerminalRestore& restore);
  ~TerminalKeys() override;
  TerminalKeys(const TerminalKeys&) = delete;
  TerminalKeys& operator=(const TerminalKeys&) = delete;

  bool KeyWaiting() override;
  std::uint8_t ReadKey() override;
  void WaitForInput(unsigned maxMilliseconds) override;

  // True when fd is a terminal (its modes were switched).
  bool OnTerminal() const { return saved_.has_value(); }
  // Mouse reports go here instead of being dropped.
  void SetMouseSink(std::function<void(const TerminalMouseEvent&)> sink) { decoder_.Mouse = std::move(sink); }
  // Called after every wait, e.g. to redraw after a resize.
  void SetWakeHook(std::function<void()> hook) { wakeHook_ = std::move(hook); }
  // Decodes what has arrived, without waiting for more: keys queue up, mouse
  // reports go to the sink.
  void TakeArrivedInput();

 private:
  int fd_;
  TerminalRestore& restore_;
  std::optional<termios> saved_;
  DescriptorByteSource input_;
  KeyDecoder decoder_;
  std::string pending_;  // PC bytes decoded and not yet read
  std::size_t pendingAt_ = 0;
  bool ended_ = false;
  std::uint64_t lastKeyAt_ = 0;  // input_.BytesTaken() when the last key was decoded
  std::function<void()> wakeHook_;
};

}  // namespace korvalt
