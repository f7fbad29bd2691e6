#include "scan/substring_set.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <memory>
#include <stdexcept>

#include "scan/byte_vectors.h"

namespace korvalt {

namespace {

constexpr std::size_t kWordBits = 64;

// How rarely a byte stands in a log line, roughly: blanks and small letters are
// everywhere, capitals and digits less so, other signs least.
int Rarity(char c) {
  if (c == ' ') return 0;
  if (c >= 'a' && c <= 'z') return 1;
  if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return 2;
  return 3;
}

// The first of the text's three-byte windows with the rarest bytes.
std::size_t RarestFragment(std::string_view text) {
  auto rarity = [&](std::size_t at) { return Rarity(text[at]) + Rarity(text[at + 1]) + Rarity(text[at + 2]); };
  std::size_t best = 0;
  for (std::size_t at = 1; at + SubstringSet::kFragment <= text.size(); ++at) {
    if (rarity(at) > rarity(best)) best = at;
  }
  return best;
}

// A text of one byte repeated.
bool IsRun(std::string_view text) { return text.find_first_not_of(text[0]) == std::string_view::npos; }

}  // namespace

// Which blocks of 64 bytes hold some line's first lookLength bytes, asked for in
// turn: those with a line stop, and those that the last line to start before them
// reaches.
class SubstringSet::LookedBlocks {
 public:
  LookedBlocks(const std::uint64_t* lineStops, std::size_t lookLength)
      : lineStops_(lineStops), lookLength_(lookLength) {}
  // Whether any block may be left out.
  bool LeavesOut() const { return lineStops_ != nullptr; }
  bool Next(std::size_t word) {
    std::uint64_t stops = lineStops_[word];
    if (stops == 0) return word * kWordBits - lineStart_ < lookLength_;
    lineStart_ = word * kWordBits + kWordBits - static_cast<std::size_t>(std::countl_zero(stops));
    return true;
  }

 private:
  const std::uint64_t* lineStops_;
  std::size_t lookLength_;
  std::size_t lineStart_ = 0;  // of the last line to start before the block asked for
};

namespace {

// Whether a pass that leaves out blocks past the lines' first bytes may pay: when
// a quarter or more of the blocks (of every eighth, as a sample) hold no line
// stop. Otherwise nearly every block is looked at, and asking costs more than it
// saves.
bool WorthSkipping(const std::uint64_t* lineStops, std::size_t words) {
  if (lineStops == nullptr) return false;
  constexpr std::size_t kSampleStep = 8;
  std::size_t withoutStops = 0;
  for (std::size_t word = 0; word < words; word += kSampleStep) withoutStops += lineStops[word] == 0;
  return withoutStops * 4 * kSampleStep >= words;
}

// LookedBlocks' place when every block is looked at.
struct EveryBlock {
  static constexpr bool Next(std::size_t) { return true; }
};

}  // namespace

SubstringSet::SubstringSet(std::span<const std::string_view> texts, VectorPass pass) : pass_(pass) {
  if (!IsAvailable(pass)) throw std::invalid_argument("a vector pass this build or processor does not have");
  if (texts.size() > kMostTexts) throw std::invalid_argument("too many texts for a substring set");
  for (std::size_t k = 0; k < texts.size(); ++k) {
    std::string_view text = texts[k];
    if (text.size() < kFragment || text.size() > kLongestText) {
      throw std::invalid_argument("a text of a substring set is too short or too long");
    }
    if (text.find_first_of(std::string_view("\0\r\n", 3)) != std::string_view::npos) {
      throw std::invalid_argument("a text of a substring set holds a NUL, CR or LF");
    }
    text.copy(texts_[k].data(), text.size());
    std::fill_n(masks_[k].begin(), text.size(), static_cast<char>(0xFF));
    cares_[k] = static_cast<std::uint32_t>((std::uint64_t{1} << text.size()) - 1);
    lengths_[k] = static_cast<std::uint8_t>(text.size());
    fragmentAt_[k] = static_cast<std::uint8_t>(RarestFragment(text));
  }
  // Runs first, each byte in a bucket of its own; then the other fragments.
  std::array<std::size_t, kMostTexts> bucketOf;
  bucketOf.fill(kBuckets);                        // none yet
  std::array<std::size_t, kBuckets> fragments{};  // how many fragments each bucket has
  for (bool runs : {true, false}) {
    for (std::size_t k = 0; k < texts.size(); ++k) {
      if (IsRun(texts[k]) != runs) continue;
      bucketOf[k] = BucketFor(texts, k, bucketOf, fragments);
      ++fragments[bucketOf[k]];
      AddFragment(k, bucketOf[k]);
      if (runs) {
        runBuckets_ |= static_cast<std::uint8_t>(1u << bucketOf[k]);
        runBytes_[bucketOf[k]] = texts[k][0];
        runTexts_[static_cast<std::uint8_t>(texts[k][0])] |= std::uint32_t{1} << k;
      }
    }
  }
}

// A fragment that another text of the same kind has too shares its bucket. A new
// run takes an empty bucket (one is always left for the rest); any other fragment
// goes to the bucket without a run that has the fewest, and of those to the one
// whose nibble tables it adds the fewest bits to, so that few more positions get
// through.
std::size_t SubstringSet::BucketFor(std::span<const std::string_view> texts, std::size_t k,
                                    const std::array<std::size_t, kMostTexts>& bucketOf,
                                    const std::array<std::size_t, kBuckets>& fragments) const {
  bool run = IsRun(texts[k]);
  std::string_view fragment = texts[k].substr(fragmentAt_[k], kFragment);
  for (std::size_t j = 0; j < texts.size(); ++j) {
    if (bucketOf[j] != kBuckets && IsRun(texts[j]) == run && texts[j].substr(fragmentAt_[j], kFragment) == fragment) {
      return bucketOf[j];
    }
  }
  if (run) {
    for (std::size_t bucket = 0; bucket + 1 < kBuckets; ++bucket) {
      if (fragments[bucket] == 0) return bucket;
    }
    throw std::invalid_argument("too many runs for a substring set");
  }
  std::size_t chosen = kBuckets;
  for (std::size_t bucket = 0; bucket < kBuckets; ++bucket) {
    if (runBuckets_ >> bucket & 1u) continue;
    if (chosen == kBuckets || fragments[bucket] < fragments[chosen] ||
        (fragments[bucket] == fragments[chosen] && AddedNibbles(fragment, bucket) < AddedNibbles(fragment, chosen))) {
      chosen = bucket;
    }
  }
  return chosen;
}

std::size_t SubstringSet::AddedNibbles(std::string_view fragment, std::size_t bucket) const {
  std::size_t added = 0;
  auto bit = static_cast<std::uint8_t>(1u << bucket);
  for (std::size_t i = 0; i < kFragment; ++i) {
    auto c = static_cast<std::uint8_t>(fragment[i]);
    added += (lowBuckets_[i][c & 15u] & bit) == 0;
    added += (highBuckets_[i][c >> 4] & bit) == 0;
  }
  return added;
}

void SubstringSet::AddFragment(std::size_t text, std::size_t bucket) {
  auto bit = static_cast<std::uint8_t>(1u << bucket);
  for (std::size_t i = 0; i < kFragment; ++i) {
    auto c = static_cast<std::uint8_t>(texts_[text][fragmentAt_[text] + i]);
    fragmentTexts_[i][c] |= std::uint32_t{1} << text;
    lowBuckets_[i][c & 15u] |= bit;
    highBuckets_[i][c >> 4] |= bit;
  }
}

std::uint32_t SubstringSet::Find(std::string_view line) const {
  if (line.size() < kFragment) return 0;
  // A copy with room after it, on the stack when the line is short, as the log's
  // lines are.
  constexpr std::size_t kOnStack = 256;
  alignas(32) char stackBytes[1 + kOnStack + kReadPast] = {};  // a NUL before the copy
  std::uint64_t stackBits[kOnStack / kWordBits + 2];
  std::unique_ptr<char[]> heapBytes;
  std::unique_ptr<std::uint64_t[]> heapBits;
  char* bytes = stackBytes + 1;
  std::uint64_t* bits = stackBits;
  if (line.size() > kOnStack) {
    heapBytes = std::make_unique<char[]>(1 + line.size() + kReadPast);
    heapBits = std::make_unique<std::uint64_t[]>(line.size() / kWordBits + 2);
    bytes = heapBytes.get() + 1;
    bits = heapBits.get();
  }
  line.copy(bytes, line.size());
  MarkCandidates(bytes, line.size(), bits);
  return FindMarked(std::string_view(bytes, line.size()), bits, 0);
}

void SubstringSet::MarkCandidates(const char* bytes, std::size_t size, std::uint64_t* bits,
                                  const std::uint64_t* lineStops, std::size_t lookLength) const {
  std::size_t words = size / kWordBits + 1;
  bool cut = lookLength != kWholeLines && WorthSkipping(lineStops, words);
  LookedBlocks looked(cut ? lineStops : nullptr, lookLength);
  switch (pass_) {
#if KORVALT_BYTE_VECTORS
    case VectorPass::Portable:
      MarkPortable(bytes, words, bits, looked);
      break;
#if defined(__x86_64__)
    case VectorPass::Wide:
      MarkWide(bytes, words, bits, looked);
      break;
#endif
#endif
    default:
      MarkWithBytes(bytes, words, bits, looked);
  }
  bits[words - 1] &= (std::uint64_t{1} << (size % kWordBits)) - 1;
  bits[words] = 0;
}

std::uint32_t SubstringSet::FindMarked(std::string_view line, const std::uint64_t* bits, std::size_t first) const {
  if (line.size() < kFragment) return 0;
  std::size_t positions = line.size() - kFragment + 1;
  std::size_t word = first / kWordBits;
  std::size_t shift = first % kWordBits;
  // The marks of the 64 positions from done on.
  auto marks = [&](std::size_t done) {
    std::size_t at = word + done / kWordBits;
    std::uint64_t marked = (bits[at] >> shift) | ((bits[at + 1] << 1) << (kWordBits - 1 - shift));
    if (positions - done < kWordBits) marked &= (std::uint64_t{1} << (positions - done)) - 1;
    return marked;
  };
  auto confirmAll = [&](std::uint64_t marked, std::size_t done) {
    std::uint32_t found = 0;
    for (; marked != 0; marked &= marked - 1) {
      found |= FindAt(line.data(), done + static_cast<std::size_t>(std::countr_zero(marked)), 0, line.size());
    }
    return found;
  };
  if (positions <= kWordBits) return confirmAll(marks(0), 0);  // most lines: one word of marks
  std::uint32_t found = 0;
  for (std::size_t done = 0; done < positions; done += kWordBits) found |= confirmAll(marks(done), done);
  return found;
}

void SubstringSet::MarkWithBytes(const char* bytes, std::size_t words, std::uint64_t* bits, LookedBlocks looked) const {
  const auto* at = reinterpret_cast<const std::uint8_t*>(bytes);
  for (std::size_t word = 0; word < words; ++word, at += kWordBits) {
    std::uint64_t marked = 0;
    if (looked.LeavesOut() && !looked.Next(word)) {
      bits[word] = 0;
      continue;
    }
    const std::uint8_t* before = at - 1;  // the byte before each position: readable, as the caller keeps it
    for (std::size_t i = 0; i < kWordBits; ++i) {
      std::uint32_t texts = fragmentTexts_[0][at[i]] & fragmentTexts_[1][at[i + 1]] & fragmentTexts_[2][at[i + 2]];
      texts &= ~runTexts_[before[i]];  // inside a run, not at its start
      marked |= std::uint64_t{texts != 0} << i;
    }
    bits[word] = marked;
  }
}

#if KORVALT_BYTE_VECTORS

namespace {

// The nibble tables of the three fragment bytes, each in every 16 bytes of a
// vector, and the byte and the bucket of each run.
template <std::size_t N>
struct NibbleTables {
  vectors::Bytes<N> Low[SubstringSet::kFragment], High[SubstringSet::kFragment];
  vectors::Bytes<N> RunByte[8], RunBucket[8];
  std::size_t Runs = 0;
};

// The count of runs as a template argument where it is small (a log's markers
// have one), so that the pass over them has no loop of its own; else kAnyRuns.
inline constexpr std::size_t kAnyRuns = ~std::size_t{0};

// 0xFF for each of the N positions from at where no fragment can start.
template <std::size_t N, std::size_t Runs>
[[gnu::always_inline]] inline vectors::Bytes<N> Misses(const char* at, const NibbleTables<N>& tables) {
  // The buckets whose fragment may start at each position.
  vectors::Bytes<N> buckets = vectors::NibbleLookups<N>(at, tables.Low, tables.High);
  std::size_t runs = Runs == kAnyRuns ? tables.Runs : Runs;
  if (runs > 0) {  // inside a run, not at its start
    vectors::Bytes<N> before = vectors::Load<N>(at - 1);
    for (std::size_t run = 0; run < runs; ++run) {
      buckets &= ~(vectors::Equal(before, tables.RunByte[run]) & tables.RunBucket[run]);
    }
  }
  return vectors::Equal(buckets, vectors::Bytes<N>{});
}

// The marks of words blocks of 64 bytes, of those looked at.
template <std::size_t N, std::size_t Runs, typename Looked>
[[gnu::always_inline]] inline void MarkBlocks(const char* bytes, std::size_t words, std::uint64_t* bits,
                                              const NibbleTables<N>& tables, Looked& looked) {
  for (std::size_t word = 0; word < words; ++word, bytes += kWordBits) {
    if (!looked.Next(word)) {
      bits[word] = 0;
      continue;
    }
    vectors::Bytes<N> misses[kWordBits / N];
#pragma GCC unroll 4  // so that the masks stay in registers
    for (std::size_t k = 0; k < kWordBits / N; ++k) misses[k] = Misses<N, Runs>(bytes + k * N, tables);
    bits[word] = ~vectors::Bits(misses);
  }
}

// MarkBlocks with the count of runs as its template argument.
template <std::size_t N, typename Looked>
[[gnu::always_inline]] inline void MarkWithRuns(const char* bytes, std::size_t words, std::uint64_t* bits,
                                                const NibbleTables<N>& tables, Looked& looked) {
  switch (tables.Runs) {
    case 0:
      return MarkBlocks<N, 0>(bytes, words, bits, tables, looked);
    case 1:
      return MarkBlocks<N, 1>(bytes, words, bits, tables, looked);
    default:
      return MarkBlocks<N, kAnyRuns>(bytes, words, bits, tables, looked);
  }
}

}  // namespace

template <std::size_t N>
[[gnu::always_inline]] inline void SubstringSet::MarkWithByteVectors(const char* bytes, std::size_t words,
                                                                     std::uint64_t* bits, LookedBlocks looked) const {
  NibbleTables<N> tables;
  for (std::size_t i = 0; i < kFragment; ++i) {
    tables.Low[i] = vectors::TableOf<N>(lowBuckets_[i].data());
    tables.High[i] = vectors::TableOf<N>(highBuckets_[i].data());
  }
  for (std::size_t bucket = 0; bucket < kBuckets; ++bucket) {
    if ((runBuckets_ >> bucket & 1u) == 0) continue;
    tables.RunByte[tables.Runs] = vectors::Splat<N>(static_cast<std::uint8_t>(runBytes_[bucket]));
    tables.RunBucket[tables.Runs++] = vectors::Splat<N>(static_cast<std::uint8_t>(1u << bucket));
  }
  if (looked.LeavesOut()) {
    MarkWithRuns(bytes, words, bits, tables, looked);
  } else {
    EveryBlock every;
    MarkWithRuns(bytes, words, bits, tables, every);
  }
}

#if defined(__x86_64__)
[[gnu::target("ssse3")]] void SubstringSet::MarkPortable(const char* bytes, std::size_t words, std::uint64_t* bits,
                                                         LookedBlocks looked) const {
  MarkWithByteVectors<16>(bytes, words, bits, looked);
}

[[gnu::target("avx2")]] void SubstringSet::MarkWide(const char* bytes, std::size_t words, std::uint64_t* bits,
                                                    LookedBlocks looked) const {
  MarkWithByteVectors<32>(bytes, words, bits, looked);
}
#else
void SubstringSet::MarkPortable(const char* bytes, std::size_t words, std::uint64_t* bits, LookedBlocks looked) const {
  MarkWithByteVectors<16>(bytes, words, bits, looked);
}
#endif

#endif

}  // namespace korvalt
