// A buffered writer of text into one of the host's files (host/files.h).
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

#include "host/files.h"
#include "scan/text_format.h"

namespace korvalt {

// Text that a TextWriter keeps in memory, in a buffer that grows as it needs.
struct HeldText {
  std::unique_ptr<char[]> Bytes;
  std::size_t Size = 0;
  std::size_t Capacity = 0;

  std::string_view View() const { return {Bytes.get(), Size}; }
};

// Writes text through a large buffer into an OutputFile, or straight into a
// HeldText: text built in memory is then never copied on its way there.
class TextWriter {
 public:
  explicit TextWriter(std::unique_ptr<OutputFile> file);
  // Appends to text; its Size is kept at each Flush and when the writer goes.
  explicit TextWriter(HeldText& text);
  ~TextWriter();
  TextWriter(const TextWriter&) = delete;
  TextWriter& operator=(const TextWriter&) = delete;

  void Write(std::string_view text);
  void WriteLine(std::string_view text);  // text, then kLineEnd
  // Room for size bytes (at most kMostRoom) at the end of what is written, to
  // build text in place; Wrote then takes the first size bytes of it.
  static constexpr std::size_t kMostRoom = 4096;
  char* Room(std::size_t size);
  void Wrote(std::size_t size);
  // Hands what is buffered to the file (sets the held text's Size).
  void Flush();
  // OutputFile::SendWritten, of the bytes handed to the file so far: on any thread
  // (nothing for a held text).
  void SendWritten();
  // Flushes and commits the file (see OutputFile::Commit); a held text is only
  // flushed.
  void Close();
  // Flushes both and commits them as a pair (see FileSystem::CommitTogether).
  static void CloseTogether(FileSystem& files, TextWriter& first, TextWriter& second);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace korvalt
