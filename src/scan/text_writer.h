// A buffered writer of text into one of the host's files (host/files.h).
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

#include "host/files.h"
#include "scan/text_format.h"

namespace korvalt {

// Writes text through a large buffer into an OutputFile.
class TextWriter {
 public:
  explicit TextWriter(std::unique_ptr<OutputFile> file);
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
  // Hands what is buffered to the file.
  void Flush();
  // OutputFile::SendWritten, of the bytes handed to the file so far: on any thread.
  void SendWritten();
  // Flushes and commits the file (see OutputFile::Commit).
  void Close();
  // Flushes both and commits them as a pair (see FileSystem::CommitTogether).
  static void CloseTogether(FileSystem& files, TextWriter& first, TextWriter& second);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace korvalt
