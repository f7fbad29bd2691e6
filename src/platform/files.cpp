#include "platform/files.h"

#include <cstring>
#include <utility>

namespace korvalt {

namespace {
// 64 KiB stays in the processor's cache between the copy out of the kernel and the
// scan; on a 1 GiB log it reads twice as fast as a 1 MiB buffer.
constexpr std::size_t kReadBufferSize = std::size_t{1} << 16;
// The same for writing: a small buffer also keeps a run's memory the same for a
// log of 1 MiB and of 1 GiB (a larger one is touched further the more is written).
constexpr std::size_t kWriteBufferSize = std::size_t{1} << 16;
constexpr char kEndOfText = 26;  // Ctrl-Z

// Where the byte c next occurs at or after from, or end; memchr does the scanning.
std::size_t FindFrom(const char* buffer, std::size_t from, std::size_t end, char c) {
  const void* found = std::memchr(buffer + from, c, end - from);
  return found != nullptr ? static_cast<std::size_t>(static_cast<const char*>(found) - buffer) : end;
}
}  // namespace

// The buffer holds bytes [Position, End) not yet read. The next LF, CR and Ctrl-Z
// at or after Position are remembered, so each byte is scanned once per kind even
// in a file of lone CRs. A line that crosses a refill is gathered in Carry.
struct TextReader::State {
  std::unique_ptr<InputFile> File;
  std::unique_ptr<char[]> Buffer{new char[kReadBufferSize]};
  std::size_t Position = 0;
  std::size_t End = 0;
  std::size_t NextLineFeed = 0;
  std::size_t NextReturn = 0;
  std::size_t NextEndOfText = 0;
  bool SkipLineFeed = false;  // the last line ended at a CR that closed the buffer
  bool Finished = false;      // end of file or Ctrl-Z met
  std::string Carry;

  bool Refill() {
    Position = 0;
    End = File->Read(Buffer.get(), kReadBufferSize);
    NextLineFeed = FindFrom(Buffer.get(), 0, End, '\n');
    NextReturn = FindFrom(Buffer.get(), 0, End, '\r');
    NextEndOfText = FindFrom(Buffer.get(), 0, End, kEndOfText);
    return End > 0;
  }

  std::size_t NextStop() {
    if (NextLineFeed < Position) NextLineFeed = FindFrom(Buffer.get(), Position, End, '\n');
    if (NextReturn < Position) NextReturn = FindFrom(Buffer.get(), Position, End, '\r');
    if (NextEndOfText < Position) NextEndOfText = FindFrom(Buffer.get(), Position, End, kEndOfText);
    std::size_t stop = NextLineFeed < NextReturn ? NextLineFeed : NextReturn;
    return stop < NextEndOfText ? stop : NextEndOfText;
  }

  // Steps over the LF, CR or CR LF at stop; Ctrl-Z ends the text.
  void PassLineEnd(std::size_t stop) {
    Position = stop + 1;
    if (Buffer[stop] == kEndOfText) {
      Finished = true;
    } else if (Buffer[stop] == '\r') {
      if (Position == End) {
        SkipLineFeed = true;
      } else if (Buffer[Position] == '\n') {
        ++Position;
      }
    }
  }

  void KeepInCarry(std::string_view part, std::size_t maxLength) {
    if (Carry.size() < maxLength) Carry.append(part.substr(0, maxLength - Carry.size()));
  }
};

TextReader::TextReader(std::unique_ptr<InputFile> file) : state_(std::make_unique<State>()) {
  state_->File = std::move(file);
}

TextReader::~TextReader() = default;

bool TextReader::ReadLine(std::string_view& line, std::size_t maxLength) {
  State& s = *state_;
  bool started = false;   // some byte of this line was read
  bool carried = false;   // the line began in an earlier buffer
  s.Carry.clear();
  while (!s.Finished) {
    if (s.Position == s.End && !s.Refill()) {
      s.Finished = true;
      break;
    }
    if (s.SkipLineFeed) {
      s.SkipLineFeed = false;
      if (s.Buffer[s.Position] == '\n') {
        ++s.Position;
        continue;
      }
    }
    std::size_t stop = s.NextStop();
    std::string_view part(s.Buffer.get() + s.Position, stop - s.Position);
    if (part.size() > 0) started = true;
    if (stop == s.End) {
      s.KeepInCarry(part, maxLength);
      carried = true;
      s.Position = stop;
      continue;
    }
    s.PassLineEnd(stop);
    if (s.Finished && !started) break;
    if (carried) {
      s.KeepInCarry(part, maxLength);
      line = s.Carry;
    } else {
      line = part.substr(0, maxLength);
    }
    return true;
  }
  if (!started) return false;
  line = s.Carry;
  return true;
}

void TextReader::Close() {
  if (state_->File) {
    std::unique_ptr<InputFile> file = std::move(state_->File);
    state_->Finished = true;
    file->Close();
  }
}

struct TextWriter::State {
  std::unique_ptr<OutputFile> File;
  std::string Pending;

  void Flush() {
    if (!Pending.empty()) File->Write(Pending.data(), Pending.size());
    Pending.clear();
  }
};

TextWriter::TextWriter(std::unique_ptr<OutputFile> file) : state_(std::make_unique<State>()) {
  state_->File = std::move(file);
  state_->Pending.reserve(kWriteBufferSize);
}

TextWriter::~TextWriter() = default;

void TextWriter::Write(std::string_view text) {
  State& s = *state_;
  if (s.Pending.size() + text.size() > kWriteBufferSize) s.Flush();
  if (text.size() >= kWriteBufferSize) {
    s.File->Write(text.data(), text.size());
  } else {
    s.Pending.append(text);
  }
}

void TextWriter::WriteLine(std::string_view text) {
  Write(text);
  Write("\r\n");
}

void TextWriter::Close() {
  State& s = *state_;
  if (!s.File) return;
  s.Flush();
  std::unique_ptr<OutputFile> file = std::move(s.File);
  file->Commit();
}

}  // namespace korvalt
