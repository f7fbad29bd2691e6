// Which texts of a fixed set occur in a line: the marker search of the log scanner,
// made for the few instructions a byte that a huge log allows. Each text is looked
// for through one three-byte fragment of it. A first pass over a whole buffer marks,
// in a bitmap, the positions where some fragment may start: with byte vectors, 16
// or 32 positions at once through nibble tables, which let a few more positions
// through; in the plain pass, one position at a time through exact byte tables.
// Only the marked positions of a line are then compared with the texts. Every pass
// gives the same answer. A text of one byte repeated (a rule of dashes, say) has a
// bucket of its own and is looked for only at the first byte of each run of that
// byte, so that a long run is compared once.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "scan/byte_vectors.h"
#include "scan/vector_pass.h"

namespace korvalt {

class SubstringSet {
 public:
  static constexpr std::size_t kMostTexts = 32;
  static constexpr std::size_t kFragment = 3;  // the shortest text
  static constexpr std::size_t kLongestText = 32;
  // How many bytes after the end of what MarkCandidates and FindMarked look at must
  // be readable (their values do not matter).
  static constexpr std::size_t kReadPast = 80;

  // At most kMostTexts texts of kFragment to kLongestText bytes each, none holding
  // a NUL, CR or LF (which end or stand around a line, and so bound it), and at
  // most kBuckets - 1 texts of one byte repeated; pass is one of
  // AvailableVectorPasses().
  explicit SubstringSet(std::span<const std::string_view> texts, VectorPass pass = FastestVectorPass());

  // The pass taken over buffers: a reader of the same buffers takes it too.
  VectorPass Pass() const { return pass_; }

  // Bit k is set when texts[k] occurs in line.
  std::uint32_t Find(std::string_view line) const;

  // The two steps of Find over a buffer that holds many lines. MarkCandidates sets,
  // in bits (one word for each 64 bytes, and one word more), bit i for each position
  // i of bytes[0, size) where a text may start, and clears the others. The byte
  // before bytes must be readable and a NUL (what stands before the first line).
  // Given the buffer's line stops (a bit for each LF, CR or other byte that ends a
  // line, as MarkLineStops gives them), only the lines' first lookLength bytes
  // need marks: where many blocks of 64 bytes hold no line stop, as in a buffer of
  // long lines, a block that none of those bytes reaches gets no marks. A line
  // starts after each stop and at position 0.
  void MarkCandidates(const char* bytes, std::size_t size, std::uint64_t* bits,
                      const std::uint64_t* lineStops = nullptr, std::size_t lookLength = kWholeLines) const;
  static constexpr std::size_t kWholeLines = ~std::size_t{0};
  // The texts in line, whose first byte is at position first of the marked buffer.
  std::uint32_t FindMarked(std::string_view line, const std::uint64_t* bits, std::size_t first) const;
  // The texts whose fragment starts at position at of a marked buffer and which lie
  // wholly in bytes [from, to): FindMarked for one marked position of a line (from,
  // to) found by a reader that walks the marks of a whole buffer.
  // Inline, as it is asked for nearly every line of a busy log.
  std::uint32_t FindAt(const char* bytes, std::size_t at, std::size_t from, std::size_t to) const;
  // The same for a whole line with a NUL, CR or LF before and after it, where no
  // text can cross them: with no test of the bounds. The kLongestText bytes
  // before the line must be readable.
  std::uint32_t FindAtInBoundedLine(const char* bytes, std::size_t at) const;

 private:
  static constexpr std::size_t kBuckets = 8;
  using TextTable = std::array<std::uint32_t, 256>;
  using NibbleTable = std::array<std::uint8_t, 16>;

  class LookedBlocks;
  void MarkWithBytes(const char* bytes, std::size_t words, std::uint64_t* bits, LookedBlocks looked) const;
  template <std::size_t N>
  void MarkWithByteVectors(const char* bytes, std::size_t words, std::uint64_t* bits, LookedBlocks looked) const;
  void MarkPortable(const char* bytes, std::size_t words, std::uint64_t* bits, LookedBlocks looked) const;
  void MarkWide(const char* bytes, std::size_t words, std::uint64_t* bits,
                LookedBlocks looked) const;  // x86-64 only
  // The bucket for text k, given those of the texts placed so far.
  std::size_t BucketFor(std::span<const std::string_view> texts, std::size_t k,
                        const std::array<std::size_t, kMostTexts>& bucketOf,
                        const std::array<std::size_t, kBuckets>& fragments) const;
  // How many nibble bits the fragment would add to the bucket's tables.
  std::size_t AddedNibbles(std::string_view fragment, std::size_t bucket) const;
  void AddFragment(std::size_t text, std::size_t bucket);
  template <bool TestBounds>
  std::uint32_t TextsAt(const char* bytes, std::size_t at, std::size_t from, std::size_t to) const;

  alignas(16) std::array<std::array<char, kLongestText>, kMostTexts> texts_{};  // each padded with NULs
  alignas(16) std::array<std::array<char, kLongestText>, kMostTexts> masks_{};  // 0xFF over each text's bytes
  std::array<std::uint32_t, kMostTexts> cares_{};                               // bit i for each byte i of each text
  std::array<std::uint8_t, kMostTexts> lengths_{};
  std::array<std::uint8_t, kMostTexts> fragmentAt_{};  // where in each text its fragment starts
  std::array<TextTable, kFragment> fragmentTexts_{};   // [i][c]: texts whose fragment has c at i
  TextTable runTexts_{};                               // [c]: the texts of c repeated
  std::array<char, kBuckets> runBytes_{};              // the byte of each bucket of a run
  std::uint8_t runBuckets_ = 0;
  alignas(16) std::array<NibbleTable, kFragment> lowBuckets_{};   // [i][n]: buckets whose fragment has
  alignas(16) std::array<NibbleTable, kFragment> highBuckets_{};  // n as low or high nibble at i
  VectorPass pass_;
};

namespace substring_set {

// Whether the bytes at line are those of text over the text's length; 32 bytes of
// each are read. On x86-64 by the bits of two comparisons (care has bit i set for
// each byte i of the text), elsewhere by the masked differences (mask is 0xFF over
// the text's bytes).
[[gnu::always_inline]] inline bool SameBytes(const char* line, const char* text, [[maybe_unused]] std::uint32_t care,
                                             [[maybe_unused]] const char* mask, [[maybe_unused]] std::size_t length) {
#if KORVALT_X86_STEPS
  const vectors::Bytes<16> equal[2] = {vectors::Equal(vectors::Load<16>(line), vectors::Load<16>(text)),
                                       vectors::Equal(vectors::Load<16>(line + 16), vectors::Load<16>(text + 16))};
  return (~vectors::Bits(equal) & care) == 0;
#elif KORVALT_BYTE_VECTORS
  vectors::Bytes<16> differ =
      ((vectors::Load<16>(line) ^ vectors::Load<16>(text)) & vectors::Load<16>(mask)) |
      ((vectors::Load<16>(line + 16) ^ vectors::Load<16>(text + 16)) & vectors::Load<16>(mask + 16));
  return vectors::IsZero(differ);
#else
  return std::memcmp(line, text, length) == 0;
#endif
}

}  // namespace substring_set

template <bool TestBounds>
[[gnu::always_inline]] inline std::uint32_t SubstringSet::TextsAt(const char* bytes, std::size_t at,
                                                                  [[maybe_unused]] std::size_t from,
                                                                  [[maybe_unused]] std::size_t to) const {
  const auto* fragment = reinterpret_cast<const std::uint8_t*>(bytes + at);
  std::uint32_t found = 0;
  std::uint32_t texts =
      fragmentTexts_[0][fragment[0]] & fragmentTexts_[1][fragment[1]] & fragmentTexts_[2][fragment[2]];
  for (; texts != 0; texts &= texts - 1) {
    auto k = static_cast<std::size_t>(std::countr_zero(texts));
    std::size_t start = at - fragmentAt_[k];
    if (TestBounds && !(at >= from + fragmentAt_[k] && start + lengths_[k] <= to)) continue;
    if (substring_set::SameBytes(bytes + start, texts_[k].data(), cares_[k], masks_[k].data(), lengths_[k])) {
      found |= texts & -texts;  // bit k
    }
  }
  return found;
}

[[gnu::always_inline]] inline std::uint32_t SubstringSet::FindAt(const char* bytes, std::size_t at, std::size_t from,
                                                                 std::size_t to) const {
  return TextsAt<true>(bytes, at, from, to);
}

[[gnu::always_inline]] inline std::uint32_t SubstringSet::FindAtInBoundedLine(const char* bytes, std::size_t at) const {
  return TextsAt<false>(bytes, at, 0, 0);
}

}  // namespace korvalt
