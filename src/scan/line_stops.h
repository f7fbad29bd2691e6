// The line stops of a buffer: one bit for each byte that is LF, CR or Ctrl-Z, one
// word for each 64 bytes. The passes give the same bits; the vector ones are
// checked against the plain one.
#pragma once

#include <cstddef>
#include <cstdint>

namespace korvalt {

inline constexpr char kEndOfText = 26;  // Ctrl-Z

enum class LineStopPass {
  Wide,    // AVX2, 32 bytes at a time: only where the processor has it (else Narrow)
  Narrow,  // SSE2, 16 bytes at a time where the build has it, else one at a time
  Plain,   // one byte at a time
};

// Sets bits[0, words) for the words blocks of 64 bytes at bytes.
void MarkLineStops(const char* bytes, std::size_t words, std::uint64_t* bits, LineStopPass pass);

}  // namespace korvalt
