/*
 * Turns each block of 64 bytes into a word of stop bits, with a plain loop or with one template
 * built for 16 and 32 byte vectors; MarkLineStops chooses by pass. Whole blocks are read, so words
 * * 64 bytes must be readable at bytes, even where the text ends sooner.
 */
#include "scan/line_stops.h"

#include "scan/byte_vectors.h"

namespace korvalt {

namespace {

constexpr std::size_t kWordBits = 64;

// One bit for each of the 64 bytes at block, set where the byte is LF, CR or
// Ctrl-Z: one byte at a time.
std::uint64_t PlainLineStopBits(const char* block, bool& endOfText) {
  std::uint64_t bits = 0;
  for (std::size_t i = 0; i < kWordBits; ++i) {
    char c = block[i];
    endOfText |= c == kEndOfText;
    // Byte i gives bit i: an LF at offset 3 sets 0x8. The bool is widened first, as a shift of an
    // int could not reach bit 63.
    bits |= std::uint64_t{c == '\n' || c == '\r' || c == kEndOfText} << i;
  }
  return bits;
}

bool MarkPlain(const char* bytes, std::size_t words, std::uint64_t* bits) {
  bool endOfText = false;
  for (std::size_t word = 0; word < words; ++word) bits[word] = PlainLineStopBits(bytes + word * kWordBits, endOfText);
  return endOfText;
}

#if KORVALT_BYTE_VECTORS

// The same, N bytes at a time.
template <std::size_t N>
[[gnu::always_inline]] inline bool MarkWithByteVectors(const char* bytes, std::size_t words, std::uint64_t* bits) {
  using vectors::Bytes;
  const Bytes<N> lineFeed = vectors::Splat<N>('\n');
  const Bytes<N> carriageReturn = vectors::Splat<N>('\r');
  const Bytes<N> endOfText = vectors::Splat<N>(kEndOfText);
  Bytes<N> endsOfText{};
  for (std::size_t word = 0; word < words; ++word, bytes += kWordBits) {
    Bytes<N> stops[kWordBits / N];
#pragma GCC unroll 4  // so that the masks stay in registers
    for (std::size_t k = 0; k < kWordBits / N; ++k) {
      Bytes<N> block = vectors::Load<N>(bytes + k * N);
      Bytes<N> ends = vectors::Equal(block, endOfText);
      // Gathered over all blocks and tested once after the loop, which so needs no branch for
      // Ctrl-Z.
      endsOfText |= ends;
      stops[k] = vectors::Equal(block, lineFeed) | vectors::Equal(block, carriageReturn) | ends;
    }
    bits[word] = vectors::Bits(stops);
  }
  return !vectors::IsZero(endsOfText);
}

bool MarkPortable(const char* bytes, std::size_t words, std::uint64_t* bits) {
  return MarkWithByteVectors<16>(bytes, words, bits);
}

#if defined(__x86_64__)
// The target lets the inlined template use AVX2 here alone, so this may run only on a processor
// that has it.
[[gnu::target("avx2")]] bool MarkWide(const char* bytes, std::size_t words, std::uint64_t* bits) {
  return MarkWithByteVectors<32>(bytes, words, bits);
}
#endif

#endif

}  // namespace

bool MarkLineStops(const char* bytes, std::size_t words, std::uint64_t* bits, VectorPass pass) {
  switch (pass) {
#if KORVALT_BYTE_VECTORS
    case VectorPass::Portable:
      return MarkPortable(bytes, words, bits);
#if defined(__x86_64__)
    case VectorPass::Wide:
      return MarkWide(bytes, words, bits);
#endif
#endif
    // Takes the plain pass, and also a vector pass that this build leaves out.
    default:
      return MarkPlain(bytes, words, bits);
  }
}

}  // namespace korvalt
