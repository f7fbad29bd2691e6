// The small vector type that the scanning passes are written over, once: N bytes
// handled as one through the compiler's vector extensions, which turn loads,
// comparisons, masks and shifts into SSE2, AVX2 or NEON code by themselves. Each
// processor family gives the two steps that the extensions leave out: the bits of
// a comparison's bytes, and a lookup in a 16-byte table. Everything here is inlined
// into the pass that uses it, so a pass built for AVX2 (a function with that target)
// takes the 32-byte forms. KORVALT_BYTE_VECTORS is set where a family is known:
// x86-64 and aarch64. (32-bit ARM builds have no NEON they can count on.)
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__GNUC__) && defined(__x86_64__)
#define KORVALT_BYTE_VECTORS 1
// For the declarations of the SSSE3 and AVX2 built-ins. Their intrinsic functions
// are not called: each carries its own target, which would keep it out of these
// functions, and so the built-ins are taken straight.
#include <immintrin.h>
#elif defined(__GNUC__) && defined(__aarch64__)  // NEON is part of every aarch64 processor
#define KORVALT_BYTE_VECTORS 1
#include <arm_neon.h>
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

// For each byte of indexes (each below 16): the byte at that index of the table in
// its 16 bytes of tables.
template <typename V>
[[gnu::always_inline]] inline V Lookup(const V& tables, const V& indexes) {
#if defined(__x86_64__)
  if constexpr (sizeof(V) == 32) {
    return reinterpret_cast<V>(
        __builtin_ia32_pshufb256(reinterpret_cast<Chars<V>>(tables), reinterpret_cast<Chars<V>>(indexes)));
  } else {
    return reinterpret_cast<V>(
        __builtin_ia32_pshufb128(reinterpret_cast<Chars<V>>(tables), reinterpret_cast<Chars<V>>(indexes)));
  }
#else
  static_assert(sizeof(V) == 16);
  return vqtbl1q_u8(tables, indexes);
#endif
}

// Bit i for each byte i of the K masks (0 or 0xFF each), K * N at most 64 bytes.
template <typename V, std::size_t K>
[[gnu::always_inline]] inline std::uint64_t Bits(const V (&masks)[K]) {
  constexpr std::size_t N = sizeof(V);
  static_assert(K * N <= 64);
#if defined(__x86_64__)
  std::uint64_t bits = 0;
#pragma GCC unroll 4
  for (std::size_t k = 0; k < K; ++k) {
    if constexpr (N == 32) {
      bits |= std::uint64_t{static_cast<std::uint32_t>(__builtin_ia32_pmovmskb256(reinterpret_cast<Chars<V>>(masks[k])))}
              << (k * N);
    } else {
      bits |= std::uint64_t{static_cast<std::uint16_t>(__builtin_ia32_pmovmskb128(reinterpret_cast<Chars<V>>(masks[k])))}
              << (k * N);
    }
  }
  return bits;
#else
  // Each byte keeps its own bit of eight; pairwise sums then gather the eight
  // bytes of each group into one.
  static_assert(N == 16 && (K == 2 || K == 4));
  const Bytes<16> weights = {1, 2, 4, 8, 16, 32, 64, 128, 1, 2, 4, 8, 16, 32, 64, 128};
  if constexpr (K == 2) {
    uint8x16_t sums = vpaddq_u8(masks[0] & weights, masks[1] & weights);
    sums = vpaddq_u8(sums, sums);
    sums = vpaddq_u8(sums, sums);
    return vgetq_lane_u32(vreinterpretq_u32_u8(sums), 0);
  } else {
    uint8x16_t sums = vpaddq_u8(vpaddq_u8(masks[0] & weights, masks[1] & weights),
                                vpaddq_u8(masks[2] & weights, masks[3] & weights));
    sums = vpaddq_u8(sums, sums);
    return vgetq_lane_u64(vreinterpretq_u64_u8(sums), 0);
  }
#endif
}

}  // namespace korvalt::vectors

#endif
