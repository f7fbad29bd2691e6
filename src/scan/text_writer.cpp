#include "scan/text_writer.h"

#include <utility>

namespace korvalt {

namespace {
// A small buffer also keeps a run's memory the same for a log of 1 MiB and of
// 1 GiB (a larger one is touched further the more is written).
constexpr std::size_t kWriteBufferSize = std::size_t{1} << 17;
}  // namespace

static_assert(TextWriter::kMostRoom <= kWriteBufferSize, "room fits in the buffer");

// Pending holds Used bytes not yet handed to the file.
struct TextWriter::State {
  std::unique_ptr<OutputFile> File;
  std::unique_ptr<char[]> Pending = std::make_unique_for_overwrite<char[]>(kWriteBufferSize);
  std::size_t Used = 0;

  void Flush() {
    if (Used > 0) File->Write(Pending.get(), Used);
    Used = 0;
  }
};

TextWriter::TextWriter(std::unique_ptr<OutputFile> file) : state_(std::make_unique<State>()) {
  state_->File = std::move(file);
}

TextWriter::~TextWriter() = default;

// The file is written a whole buffer at a time: a long text fills the buffer,
// then goes out in buffer-sized pieces straight from where it is.
void TextWriter::Write(std::string_view text) {
  State& s = *state_;
  while (s.Used + text.size() >= kWriteBufferSize) {
    std::size_t piece = kWriteBufferSize - s.Used;
    if (s.Used == 0) {
      s.File->Write(text.data(), piece);
    } else {
      text.copy(s.Pending.get() + s.Used, piece);
      s.Used = kWriteBufferSize;
      s.Flush();
    }
    text.remove_prefix(piece);
  }
  text.copy(s.Pending.get() + s.Used, text.size());
  s.Used += text.size();
}

char* TextWriter::Room(std::size_t size) {
  State& s = *state_;
  if (s.Used + size > kWriteBufferSize) s.Flush();
  return s.Pending.get() + s.Used;
}

void TextWriter::Wrote(std::size_t size) { state_->Used += size; }

void TextWriter::Flush() { state_->Flush(); }

void TextWriter::SendWritten() { state_->File->SendWritten(); }

void TextWriter::WriteLine(std::string_view text) {
  Write(text);
  Write(kLineEnd);
}

void TextWriter::Close() {
  State& s = *state_;
  if (!s.File) return;
  s.Flush();
  std::unique_ptr<OutputFile> file = std::move(s.File);
  file->Commit();
}

void TextWriter::CloseTogether(FileSystem& files, TextWriter& first, TextWriter& second) {
  first.state_->Flush();
  second.state_->Flush();
  std::unique_ptr<OutputFile> firstFile = std::move(first.state_->File);
  std::unique_ptr<OutputFile> secondFile = std::move(second.state_->File);
  files.CommitTogether(*firstFile, *secondFile);
}

}  // namespace korvalt
