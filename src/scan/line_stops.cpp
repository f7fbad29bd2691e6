#include "scan/line_stops.h"

#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace korvalt {

namespace {

constexpr std::size_t kWordBits = 64;

// One bit for each of the 64 bytes at block, set where the byte is LF, CR or
// Ctrl-Z: one byte at a time.
std::uint64_t PlainLineStopBits(const char* block) {
  std::uint64_t bits = 0;
  for (std::size_t i = 0; i < kWordBits; ++i) {
    char c = block[i];
    bits |= std::uint64_t{c == '\n' || c == '\r' || c == kEndOfText} << i;
  }
  return bits;
}

// The same, 16 bytes at a time with SSE2 where the build has it.
std::uint64_t LineStopBits(const char* block) {
#if defined(__SSE2__)
  std::uint64_t bits = 0;
  const __m128i lineFeed = _mm_set1_epi8('\n');
  const __m128i carriageReturn = _mm_set1_epi8('\r');
  const __m128i endOfText = _mm_set1_epi8(kEndOfText);
  for (std::size_t offset = 0; offset < kWordBits; offset += 16) {
    __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + offset));
    __m128i stops = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, lineFeed), _mm_cmpeq_epi8(bytes, carriageReturn)),
                                 _mm_cmpeq_epi8(bytes, endOfText));
    bits |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(stops))} << offset;
  }
  return bits;
#else
  return PlainLineStopBits(block);
#endif
}

#if defined(__GNUC__) && defined(__x86_64__)
// LineStopBits for 32 bytes with AVX2.
[[gnu::target("avx2")]] inline std::uint32_t LineStopBits32(const char* at) {
  __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
  __m256i stops = _mm256_or_si256(_mm256_or_si256(_mm256_cmpeq_epi8(bytes, _mm256_set1_epi8('\n')),
                                                  _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8('\r'))),
                                  _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8(kEndOfText)));
  return static_cast<std::uint32_t>(_mm256_movemask_epi8(stops));
}

[[gnu::target("avx2")]] void MarkLineStopsWithVectors(const char* bytes, std::size_t words, std::uint64_t* bits) {
  for (std::size_t word = 0; word < words; ++word, bytes += kWordBits) {
    bits[word] = LineStopBits32(bytes) | std::uint64_t{LineStopBits32(bytes + 32)} << 32;
  }
}
#endif

}  // namespace

void MarkLineStops(const char* bytes, std::size_t words, std::uint64_t* bits, LineStopPass pass) {
#if defined(__GNUC__) && defined(__x86_64__)
  if (pass == LineStopPass::Wide) {
    MarkLineStopsWithVectors(bytes, words, bits);
    return;
  }
#endif
  if (pass == LineStopPass::Plain) {
    for (std::size_t word = 0; word < words; ++word) bits[word] = PlainLineStopBits(bytes + word * kWordBits);
    return;
  }
  for (std::size_t word = 0; word < words; ++word) bits[word] = LineStopBits(bytes + word * kWordBits);
}

}  // namespace korvalt
