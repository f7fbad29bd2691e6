// An input file held in memory, for tests: hands its bytes out in pieces of at
// most LargestPiece, so that refills fall anywhere.
#pragma once

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>
#include <utility>

#include "host/files.h"
#include "host/host_error.h"

namespace korvalt {

struct PieceOptions {
  std::size_t LargestPiece = std::numeric_limits<std::size_t>::max();
  std::string ReadFaultAt = {};  // when set, reading at the end fails with a read fault there
};

class PieceInput final : public InputFile {
 public:
  explicit PieceInput(std::string bytes, PieceOptions options = {})
      : bytes_(std::move(bytes)), options_(std::move(options)) {}
  PieceInput(std::string bytes, std::size_t largestPiece)
      : PieceInput(std::move(bytes), {.LargestPiece = largestPiece}) {}

  std::size_t Read(char* buffer, std::size_t size) override {
    if (next_ >= bytes_.size()) {
      if (!options_.ReadFaultAt.empty()) FailWithCode(DosError::kReadFault, options_.ReadFaultAt);
      return 0;
    }
    std::size_t n = std::min({size, bytes_.size() - next_, options_.LargestPiece});
    std::memcpy(buffer, bytes_.data() + next_, n);
    next_ += n;
    return n;
  }
  void Close() override {}

 private:
  std::string bytes_;
  PieceOptions options_;
  std::size_t next_ = 0;
};

}  // namespace korvalt
