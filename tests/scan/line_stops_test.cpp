#include "scan/line_stops.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace korvalt {
namespace {

constexpr std::size_t kWords = 5;

std::vector<std::uint64_t> Stops(const std::string& bytes, VectorPass pass) {
  std::vector<std::uint64_t> bits(kWords, ~std::uint64_t{0});
  MarkLineStops(bytes.data(), kWords, bits.data(), pass);
  return bits;
}

TEST(LineStops, PlainPassMarksLineFeedCarriageReturnAndEndOfText) {
  std::string bytes(kWords * 64, 'x');
  bytes[0] = '\n';
  bytes[63] = '\r';
  bytes[64] = kEndOfText;
  bytes[130] = static_cast<char>('\n' | 0x80);  // a high byte is no line feed
  bytes[319] = '\n';
  std::vector<std::uint64_t> expected = {1 | std::uint64_t{1} << 63, 1, 0, 0, std::uint64_t{1} << 63};
  EXPECT_EQ(expected, Stops(bytes, VectorPass::Plain));
}

// Every vector pass this build and processor have gives the plain pass's bits on
// buffers dense with stops and with bytes that differ from a stop by one bit.
TEST(LineStops, VectorPassesAgreeWithThePlainPass) {
  const std::array<char, 8> alphabet = {
      '\n', '\r', kEndOfText, 'a', '\0', static_cast<char>(0x8A), static_cast<char>(0x8D), 11};
  std::mt19937 random(7);
  for (int round = 0; round < 200; ++round) {
    std::string bytes(kWords * 64, ' ');
    for (char& c : bytes) c = alphabet[random() % alphabet.size()];
    std::vector<std::uint64_t> plain = Stops(bytes, VectorPass::Plain);
    for (VectorPass pass : AvailableVectorPasses()) {
      EXPECT_EQ(plain, Stops(bytes, pass)) << "pass " << static_cast<int>(pass) << ", round " << round;
    }
  }
}

}  // namespace
}  // namespace korvalt
