// Which implementation the scanning passes (line stops, the marker search) take.
// All give the same answers; the plain one is the reference the tests hold the
// others to, and the fastest that the build and the processor have is the default.
#pragma once

#include <vector>

namespace korvalt {

enum class VectorPass {
  Plain,     // one byte at a time
  Portable,  // the compiler's vector extensions, 16 bytes at a time (SSSE3 on x86-64, NEON)
  Wide,      // the same source, 32 bytes at a time with AVX2 (x86-64)
};

// The passes this build can take on this processor, Plain first, the fastest last.
const std::vector<VectorPass>& AvailableVectorPasses();
VectorPass FastestVectorPass();
bool IsAvailable(VectorPass pass);

}  // namespace korvalt
