#include "host/linux/terminal_keys.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "host/host_error.h"

namespace korvalt {

namespace {

// Keys one at a time, unechoed, every byte as typed. Ctrl-C still interrupts;
// Ctrl-Z and Ctrl-\ become keys, as on a PC, so that nothing stops or kills the
// program behind the restore.
termios SingleKeyModes(termios modes) {
  modes.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | ECHONL | IEXTEN));
  modes.c_iflag &= static_cast<tcflag_t>(~(ICRNL | INLCR | IGNCR | IXON | ISTRIP));
  modes.c_cc[VMIN] = 1;
  modes.c_cc[VTIME] = 0;
  modes.c_cc[VSUSP] = _POSIX_VDISABLE;
  modes.c_cc[VQUIT] = _POSIX_VDISABLE;
  return modes;
}

// Bounds one look at the input, so that an endless stream of dropped bytes
// (NULs from /dev/zero) cannot hold the reader.
constexpr int kMaxDecodesPerLook = 256;

// From input that is not a terminal, this many bytes in a row without a key end
// the input as its end would: /dev/zero must not keep a processor busy for ever.
constexpr std::uint64_t kMaxKeylessBytes = 64 * 1024;

// A job in the background of a shell is stopped when it sets the terminal's
// modes, and the terminal does not send it keys anyway: it leaves them alone.
bool InTheBackground(int fd) {
  pid_t foreground = tcgetpgrp(fd);
  return foreground != -1 && foreground != getpgrp();
}

}  // namespace

bool DescriptorByteSource::Await(int waitMs) {
  if (at_ < filled_ || ended_ || HasPutBack()) return true;
  pollfd ready{fd_, POLLIN, 0};
  return poll(&ready, 1, waitMs) > 0;
}

bool DescriptorByteSource::Ready() { return Await(0); }

int DescriptorByteSource::ReadByte(int waitMs) {
  int byte = ReadBufferedByte(waitMs);
  if (byte >= 0) ++taken_;
  return byte;
}

int DescriptorByteSource::ReadBufferedByte(int waitMs) {
  if (at_ < filled_) return buffer_[at_++];
  if (ended_) return kEndOfInput;
  if (!Await(waitMs)) return kNoByte;
  ssize_t n = read(fd_, buffer_.data(), buffer_.size());
  if (n > 0) {
    filled_ = static_cast<std::size_t>(n);
    at_ = 0;
    return buffer_[at_++];
  }
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return kNoByte;
  ended_ = true;
  endCode_ = n == 0 ? DosError::kReadFault : DosCodeForErrno(errno, HostOperation::Read);
  return kEndOfInput;
}

void DescriptorByteSource::EndHere() {
  at_ = filled_;
  ended_ = true;
  endCode_ = DosError::kReadFault;
}

TerminalKeys::TerminalKeys(int fd, TerminalRestore& restore) : fd_(fd), restore_(restore), input_(fd) {
  termios modes{};
  if (!isatty(fd) || InTheBackground(fd) || tcgetattr(fd, &modes) != 0) return;
  saved_ = modes;
  termios single = SingleKeyModes(modes);
  tcsetattr(fd, TCSANOW, &single);
  restore_.ModesFd = fd;
  restore_.Modes = modes;
  PublishTerminalRestore(restore_);
}

TerminalKeys::~TerminalKeys() {
  if (!saved_) return;
  tcsetattr(fd_, TCSANOW, &*saved_);
  restore_.Modes.reset();
  PublishTerminalRestore(restore_);
}

void TerminalKeys::TakeArrivedInput() {
  for (int i = 0; i < kMaxDecodesPerLook && pendingAt_ == pending_.size() && !ended_ && input_.Ready(); ++i) {
    if (!DecodeKey(decoder_, input_, pending_)) ended_ = true;
    if (pendingAt_ < pending_.size()) {
      lastKeyAt_ = input_.BytesTaken();
    } else if (!OnTerminal() && input_.BytesTaken() - lastKeyAt_ >= kMaxKeylessBytes) {
      input_.EndHere();
      ended_ = true;
    }
  }
}

bool TerminalKeys::KeyWaiting() {
  TakeArrivedInput();
  return pendingAt_ < pending_.size() || ended_;
}

std::uint8_t TerminalKeys::ReadKey() {
  for (;;) {
    TakeArrivedInput();
    if (pendingAt_ < pending_.size()) {
      auto key = static_cast<std::uint8_t>(pending_[pendingAt_++]);
      if (pendingAt_ == pending_.size()) {
        pending_.clear();
        pendingAt_ = 0;
      }
      return key;
    }
    if (ended_) FailWithCode(input_.EndCode(), "CON");
    WaitForInput(1000);
  }
}

void TerminalKeys::WaitForInput(unsigned maxMilliseconds) {
  if (pendingAt_ < pending_.size() || ended_) return;
  input_.Await(static_cast<int>(maxMilliseconds));
  if (wakeHook_) wakeHook_();
}

}  // namespace korvalt
