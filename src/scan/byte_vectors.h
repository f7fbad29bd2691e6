// The small vector type that the scanning passes are written over, once: N bytes
// handled as one through the compiler's vector extensions, which turn loads,
// comparisons, masks and shifts into SSE2, AVX2, NEON or other vector code by
// themselves. Two steps are left: the bits of a comparison's bytes, and a lookup
// in a 16-byte table. Built with KORVALT_NATIVE_VECTORS, they take the processor's
// own instructions where its family is known (x86-64, aarch64); otherwise, and on
// every other target with a vector unit, they are written with the extensions too,
// so that the same generic code is what such a target runs. Everything here is
// inlined into the pass that uses it, so a pass built for AVX2 (a function with
// that target) takes the 32-byte forms. KORVALT_BYTE_VECTORS is set where a
// vector pass can be built.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

// Clang takes the x86 built-ins only in a function built for their target, not
// in these inlined helpers: it builds the plain passes.
#if KORVALT_NATIVE_VECTORS && defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__)
#define KORVALT_BYTE_VECTORS 1
#define KORVALT_X86_STEPS 1
// For the declarations of the SSSE3 and AVX2 built-ins. Their intrinsic functions
// are not called: each carries its own target, which would keep it out of these
// functions, and so the built-ins are taken straight.
#include <immintrin.h>
#elif KORVALT_NATIVE_VECTORS && defined(__GNUC__) && defined(__aarch64__)  // NEON is in every aarch64
#define KORVALT_BYTE_VECTORS 1
#define KORVALT_NEON_STEPS 1
#include <arm_neon.h>
#elif defined(__GNUC__) && !defined(__clang__) && __GNUC__ >= 12 && \
    (defined(__SSE2__) || defined(__ARM_NEON) || defined(__ALTIVEC__) || defined(__VX__) || defined(__riscv_vector))
// GCC's generic forms (Clang has no shuffle by a variable index), on a target
// whose vector unit they compile to: without one, the plain passes are faster.
#define KORVALT_BYTE_VECTORS 1
#define KORVALT_GENERIC_STEPS 1
#endif

#if KORVALT_BYTE_VECTORS

// A 32-byte vector passed between functions built without AVX2 would change the
// calling convention: ours never are, as all are inlined.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace korvalt::vectors {

template <std::size_t N>
struct Lanes {
  typedef std::uint8_t Type __attribute__((vector_size(N)));
  typedef char Chars __attribute__((vector_size(N)));  // as the x86 built-ins take them
  typedef std::uint64_t Words __attribute__((vector_size(N)));
};
// N bytes; a comparison gives 0xFF where it holds and 0 where not. The functions
// below take any of them (V), their N being sizeof(V).
template <std::size_t N>
using Bytes = typename Lanes<N>::Type;
template <typename V>
using Chars = typename Lanes<sizeof(V)>::Chars;

template <std::size_t N>
[[gnu::always_inline]] inline Bytes<N> Load(const char* at) {
  Bytes<N> bytes;
  std::memcpy(&bytes, at, N);
  return bytes;
}

template <std::size_t N>
[[gnu::always_inline]] inline Bytes<N> Splat(std::uint8_t value) {
  Bytes<N> bytes;
  std::memset(&bytes, value, N);
  return bytes;
}

template <typename V>
[[gnu::always_inline]] inline V Equal(const V& a, const V& b) {
  return reinterpret_cast<V>(a == b);
}

// Whether every byte is 0.
template <typename V>
[[gnu::always_inline]] inline bool IsZero(const V& bytes) {
  using W = typename Lanes<sizeof(V)>::Words;
  const W words = reinterpret_cast<W>(bytes);
  std::uint64_t any = 0;
  for (std::size_t i = 0; i < sizeof(V) / 8; ++i) any |= words[i];
  return any == 0;
}

// A 16-byte table in each 16 bytes of a vector (both halves of a 32-byte one).
template <std::size_t N>
[[gnu::always_inline]] inline Bytes<N> TableOf(const std::uint8_t* table) {
  Bytes<16> half = Load<16>(reinterpret_cast<const char*>(table));
  if constexpr (N == 16) {
    return half;
  } else {
    static_assert(N == 32);
    return __builtin_shufflevector(half, half, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15,  //
                                   0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  }
}

#if KORVALT_GENERIC_STEPS

// The two halves of a vector, each a vector of half the size, and back.
template <typename V, std::size_t... I>
[[gnu::always_inline]] inline void Halve(const V& whole, Bytes<sizeof(V) / 2> (&halves)[2], std::index_sequence<I...>) {
  halves[0] = __builtin_shufflevector(whole, whole, I...);
  halves[1] = __builtin_shufflevector(whole, whole, (I + sizeof(V) / 2)...);
}

template <typename H, std::size_t... I>
[[gnu::always_inline]] inline Bytes<2 * sizeof(H)> Join(const H (&halves)[2], std::index_sequence<I...>) {
  return __builtin_shufflevector(halves[0], halves[1], I..., (I + sizeof(H))...);
}

#endif

// For each byte of indexes (each below 16): the byte at that index of the table
// that tables holds in each of its 16 bytes (as TableOf gives it).
template <typename V>
[[gnu::always_inline]] inline V Lookup(const V& tables, const V& indexes) {
#if KORVALT_X86_STEPS
  if constexpr (sizeof(V) == 32) {
    return reinterpret_cast<V>(
        __builtin_ia32_pshufb256(reinterpret_cast<Chars<V>>(tables), reinterpret_cast<Chars<V>>(indexes)));
  } else {
    return reinterpret_cast<V>(
        __builtin_ia32_pshufb128(reinterpret_cast<Chars<V>>(tables), reinterpret_cast<Chars<V>>(indexes)));
  }
#elif KORVALT_NEON_STEPS
  static_assert(sizeof(V) == 16);
  return vqtbl1q_u8(tables, indexes);
#else
  static_assert(sizeof(V) == 16);             // 32 bytes: see NibbleLookup
  return __builtin_shuffle(tables, indexes);  // indexes taken modulo 16
#endif
}

// For each of the N bytes at: the byte of the table low at its low nibble and
// that of the table high at its high nibble, ANDed (tables as TableOf gives them).
template <std::size_t N>
[[gnu::always_inline]] inline Bytes<N> NibbleLookup(const char* at, const Bytes<N>& low, const Bytes<N>& high) {
  Bytes<N> bytes = Load<N>(at);
  return Lookup(low, bytes & 15) & Lookup(high, bytes >> 4);
}

// The same for the K tables of lows and highs, table i for the bytes i further
// on, all ANDed.
template <std::size_t N, std::size_t K>
[[gnu::always_inline]] inline Bytes<N> NibbleLookups(const char* at, const Bytes<N> (&lows)[K],
                                                     const Bytes<N> (&highs)[K]) {
#if KORVALT_GENERIC_STEPS
  if constexpr (N == 32) {
    // A generic shuffle of 32 bytes reaches across its halves, which costs several
    // instructions where the processor's lookups stay within 16 bytes: two of 16.
    Bytes<16> found[2];
    for (std::size_t half = 0; half < 2; ++half) {
      for (std::size_t i = 0; i < K; ++i) {
        Bytes<16> low[2], high[2];
        Halve(lows[i], low, std::make_index_sequence<16>());
        Halve(highs[i], high, std::make_index_sequence<16>());
        Bytes<16> bytes = NibbleLookup<16>(at + half * 16 + i, low[0], high[0]);
        found[half] = i == 0 ? bytes : found[half] & bytes;
      }
    }
    return Join(found, std::make_index_sequence<16>());
  } else
#endif
  {
    Bytes<N> found = NibbleLookup<N>(at, lows[0], highs[0]);
    for (std::size_t i = 1; i < K; ++i) found &= NibbleLookup<N>(at + i, lows[i], highs[i]);
    return found;
  }
}

#if KORVALT_NEON_STEPS

// The sums of each two neighbours of the 2N bytes of a then b, in their order,
// in groups of Group neighbours in the end: pairwise additions.
template <std::size_t Group, typename V, std::size_t K>
[[gnu::always_inline]] inline V GroupSums(const V (&vectors)[K]) {
  if constexpr (Group == 1) {
    return vectors[0];
  } else if constexpr (K == 1) {
    const V summed[1] = {vpaddq_u8(vectors[0], vectors[0])};  // its first half holds the sums
    return GroupSums<Group / 2>(summed);
  } else {
    V halved[K / 2];
    for (std::size_t k = 0; k < K / 2; ++k) halved[k] = vpaddq_u8(vectors[2 * k], vectors[2 * k + 1]);
    return GroupSums<Group / 2>(halved);
  }
}

#elif KORVALT_GENERIC_STEPS

// Where in memory the low byte of a word's value stands, Shift bits up.
template <std::size_t Shift>
inline constexpr std::size_t kByteOfWord = std::endian::native == std::endian::little ? Shift / 8 : 7 - Shift / 8;

// The bytes of the groups' bits from the folded words (see Bits): byte r is
// group r % Groups of mask r / Groups.
template <std::size_t Groups, typename W, std::size_t... R>
[[gnu::always_inline]] inline auto GroupBytes(const W& first, const W& second, std::index_sequence<R...>) {
  using B = Bytes<sizeof(W)>;
  return __builtin_shufflevector(
      reinterpret_cast<B>(first), reinterpret_cast<B>(second),
      (R / Groups / 2 * sizeof(W) + R % Groups * 8 + (R / Groups % 2 == 0 ? kByteOfWord<0> : kByteOfWord<32>))...);
}

#endif

// 1 << (i % 8) in each byte i.
template <typename V, std::size_t... I>
[[gnu::always_inline]] inline V BitWeights(std::index_sequence<I...>) {
  return V{static_cast<std::uint8_t>(1u << I % 8)...};
}

// Bit i for each byte i of the K masks (0 or 0xFF each), 32 or 64 bytes in all.
template <typename V, std::size_t K>
[[gnu::always_inline]] inline std::uint64_t Bits(const V (&masks)[K]) {
  constexpr std::size_t N = sizeof(V);
  static_assert(K * N == 32 || K * N == 64);
#if KORVALT_X86_STEPS
  std::uint64_t bits = 0;
#pragma GCC unroll 4
  for (std::size_t k = 0; k < K; ++k) {
    if constexpr (N == 32) {
      bits |=
          std::uint64_t{static_cast<std::uint32_t>(__builtin_ia32_pmovmskb256(reinterpret_cast<Chars<V>>(masks[k])))}
          << (k * N);
    } else {
      bits |=
          std::uint64_t{static_cast<std::uint16_t>(__builtin_ia32_pmovmskb128(reinterpret_cast<Chars<V>>(masks[k])))}
          << (k * N);
    }
  }
  return bits;
#else
  // Each byte keeps its own bit of eight, so that each group of eight bytes can
  // be gathered into one.
  const V weights = BitWeights<V>(std::make_index_sequence<N>());
#if KORVALT_NEON_STEPS
  V weighted[K];
  for (std::size_t k = 0; k < K; ++k) weighted[k] = masks[k] & weights;
  const V sums = GroupSums<8>(weighted);  // the groups' bytes in order
#else
  static_assert(K == 2 || K == 4);
  // Each group is a 64-bit word, folded onto itself with shifts: halved first,
  // then two masks share a word, each in one half of it, which halves fold
  // further, until the low byte of each half holds its group's bits.
  using W = typename Lanes<N>::Words;
  W words[K / 2];
  for (std::size_t k = 0; k < K; k += 2) {
    W first = reinterpret_cast<W>(masks[k] & weights);
    W second = reinterpret_cast<W>(masks[k + 1] & weights);
    first |= first >> 32;
    second |= second >> 32;
    W both = (first & 0xFFFFFFFFu) | second << 32;
    both |= both >> 16 & 0x0000FFFF0000FFFFu;
    both |= both >> 8 & 0x00FF00FF00FF00FFu;
    words[k / 2] = both;
  }
  const auto sums = GroupBytes<N / 8>(words[0], words[K / 2 - 1], std::make_index_sequence<K * N / 8>());
#endif
  std::uint64_t bits = 0;
  std::memcpy(&bits, &sums, K * N / 8);  // the first bytes are the groups', in order
  if constexpr (std::endian::native == std::endian::big) bits = __builtin_bswap64(bits);
  return bits;
#endif
}

}  // namespace korvalt::vectors

#endif
