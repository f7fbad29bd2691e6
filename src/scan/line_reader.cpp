/*
 * Splits a file into lines over one fixed buffer. Peek refills it once all its bytes are taken,
 * and ReadLine searches what it holds for a line stop, gathering the pieces in line_, which the
 * returned view points into. Once finished_ is set, both give false.
 */
#include "scan/line_reader.h"

#include <algorithm>
#include <utility>

#include "scan/text_format.h"

namespace korvalt {

namespace {
constexpr std::size_t kBufferSize = 4096;
}  // namespace

LineReader::LineReader(std::unique_ptr<InputFile> file)
    : file_(std::move(file)), buffer_(std::make_unique_for_overwrite<char[]>(kBufferSize)) {}

LineReader::~LineReader() = default;

bool LineReader::Peek(char& byte) {
  if (finished_) return false;
  if (position_ == end_) {
    position_ = 0;
    end_ = file_->Read(buffer_.get(), kBufferSize);
    if (end_ == 0) {
      finished_ = true;
      return false;
    }
  }
  byte = buffer_[position_];
  return true;
}

bool LineReader::ReadLine(std::string_view& line, std::size_t maxLength) {
  line_.clear();
  bool started = false;
  char byte = 0;
  while (Peek(byte)) {
    const char* begin = buffer_.get() + position_;
    const char* end = buffer_.get() + end_;
    const char* stop = std::find_if(begin, end, [](char c) { return c == '\n' || c == '\r' || c == kEndOfText; });
    auto part = static_cast<std::size_t>(stop - begin);
    started = started || part > 0;
    if (line_.size() < maxLength) line_.append(begin, std::min(part, maxLength - line_.size()));
    position_ += part;
    if (stop == end) continue;
    byte = *stop;
    ++position_;
    if (byte == kEndOfText) {
      finished_ = true;
      break;
    }
    // The CR may be the buffer's last byte: Peek then refills, so a CR LF split between two reads
    // still counts as one line end.
    if (byte == '\r' && Peek(byte) && byte == '\n') ++position_;
    line = line_;
    return true;
  }
  line = line_;
  return started;
}

void LineReader::Close() {
  if (!file_) return;
  // Moved out first, so that a second Close does nothing.
  std::unique_ptr<InputFile> file = std::move(file_);
  finished_ = true;
  file->Close();
}

}  // namespace korvalt
