// The line stops of a buffer: one bit for each byte that is LF, CR or Ctrl-Z, one
// word for each 64 bytes. Every pass gives the same bits.
#pragma once

#include <cstddef>
#include <cstdint>

#include "scan/text_format.h"
#include "scan/vector_pass.h"

namespace korvalt {

// Sets bits[0, words) for the words blocks of 64 bytes at bytes; pass is one of
// AvailableVectorPasses(). True when one of the bytes is Ctrl-Z, which is so rare
// that a reader need look for it only then.
bool MarkLineStops(const char* bytes, std::size_t words, std::uint64_t* bits, VectorPass pass);

}  // namespace korvalt
