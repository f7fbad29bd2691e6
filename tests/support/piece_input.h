// An input file held in memory, for tests: hands its bytes out in pieces of at
// most LargestPiece, so that refills and part boundaries fall anywhere.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <utility>

#include "host/files.h"
#include "host/host_error.h"

namespace korvalt {

struct PieceOptions {
  std::size_t LargestPiece = std::numeric_limits<std::size_t>::max();
  bool InParts = false;          // readable in parts (SizeForParts, ReadAt) or only in turn
  std::string ReadFaultAt = {};  // when set, reading at the end fails with a read fault there
};

class PieceInput final : public InputFile {
 public:
  explicit PieceInput(std::string bytes, PieceOptions options = {})
      : bytes_(std::move(bytes)), options_(std::move(options)) {}
  PieceInput(std::string bytes, std::size_t largestPiece)
      : PieceInput(std::move(bytes), {.LargestPiece = largestPiece}) {}

  std::size_t Read(char* buffer, std::size_t size) override {
    std::size_t n = ReadAt(buffer, size, next_);
    next_ += n;
    return n;
  }
  void Close() override {}
  std::uint64_t SizeForParts() override { return options_.InParts ? bytes_.size() : 0; }
  std::size_t ReadAt(char* buffer, std::size_t size, std::uint64_t offset) override {
    if (offset >= bytes_.size()) {
      if (!options_.ReadFaultAt.empty()) FailWithCode(DosError::kReadFault, options_.ReadFaultAt);
      return 0;
    }
    std::size_t n = std::min({size, bytes_.size() - static_cast<std::size_t>(offset), options_.LargestPiece});
    std::memcpy(buffer, bytes_.data() + offset, n);
    return n;
  }

 private:
  std::string bytes_;
  PieceOptions options_;
  std::size_t next_ = 0;
};

}  // namespace korvalt
