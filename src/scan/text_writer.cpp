#include "scan/text_writer.h"

#include <algorithm>
#include <utility>

namespace korvalt {

namespace {
// A small buffer also keeps a run's memory the same for a log of 1 MiB and of
// 1 GiB (a larger one is touched further the more is written).
constexpr std::size_t kWriteBufferSize = std::size_t{1} << 17;
}  // namespace

static_assert(TextWriter::kMostRoom <= kWriteBufferSize, "room fits in the buffer");

// Buffer holds Used bytes: for a file, the ones not yet handed to it (Pending, of
// kWriteBufferSize); for a held text, all of it (the text's own bytes).
struct TextWriter::State {
  std::unique_ptr<OutputFile> File;
  HeldText* Held = nullptr;
  std::unique_ptr<char[]> Pending;
  char* Buffer = nullptr;
  std::size_t Capacity = kWriteBufferSize;
  std::size_t Used = 0;

  void Flush() {
    if (Held != nullptr) {
      Held->Size = Used;
      return;
    }
    if (Used > 0) File->Write(Buffer, Used);
    Used = 0;
  }
  // Room for more bytes after Used: a file's are handed to it, a held text grows.
  // Out of line, so that the writer's fast paths stay short.
  [[gnu::noinline]] void MakeRoom(std::size_t more) {
    if (Held == nullptr) {
      Flush();
      return;
    }
    std::size_t capacity = std::max({Capacity * 2, Used + more + 1, kWriteBufferSize});
    auto bytes = std::make_unique_for_overwrite<char[]>(capacity);
    std::copy_n(Buffer, Used, bytes.get());
    Held->Bytes = std::move(bytes);
    Held->Capacity = Capacity = capacity;
    Buffer = Held->Bytes.get();
  }
};

TextWriter::TextWriter(std::unique_ptr<OutputFile> file) : state_(std::make_unique<State>()) {
  state_->File = std::move(file);
  state_->Pending = std::make_unique_for_overwrite<char[]>(kWriteBufferSize);
  state_->Buffer = state_->Pending.get();
}

TextWriter::TextWriter(HeldText& text) : state_(std::make_unique<State>()) {
  State& s = *state_;
  s.Held = &text;
  s.Buffer = text.Bytes.get();
  s.Capacity = text.Capacity;
  s.Used = text.Size;
}

TextWriter::~TextWriter() {
  if (state_->Held != nullptr) state_->Flush();
}

// The file is written a whole buffer at a time: a long text fills the buffer,
// then goes out in buffer-sized pieces straight from where it is. A held text
// grows to take it.
void TextWriter::Write(std::string_view text) {
  State& s = *state_;
  while (s.Used + text.size() >= s.Capacity) {
    if (s.Held != nullptr) {
      s.MakeRoom(text.size());
      break;
    }
    std::size_t piece = s.Capacity - s.Used;
    if (s.Used == 0) {
      s.File->Write(text.data(), piece);
    } else {
      text.copy(s.Buffer + s.Used, piece);
      s.Used = s.Capacity;
      s.Flush();
    }
    text.remove_prefix(piece);
  }
  text.copy(s.Buffer + s.Used, text.size());
  s.Used += text.size();
}

char* TextWriter::Room(std::size_t size) {
  State& s = *state_;
  if (s.Used + size > s.Capacity) s.MakeRoom(size);
  return s.Buffer + s.Used;
}

void TextWriter::Wrote(std::size_t size) { state_->Used += size; }

void TextWriter::Flush() { state_->Flush(); }

void TextWriter::SendWritten() {
  if (state_->File) state_->File->SendWritten();
}

void TextWriter::WriteLine(std::string_view text) {
  Write(text);
  Write(kLineEnd);
}

void TextWriter::Close() {
  State& s = *state_;
  if (s.Held != nullptr) s.Flush();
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
