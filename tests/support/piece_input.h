// An input file held in memory, for tests: hands its bytes out in pieces of at
// most LargestPiece, so that refills fall anywhere.
#pragma once

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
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
      : PieceInput(std::make_shared<const std::string>(std::move(bytes)), 0, std::move(options)) {}
  PieceInput(std::string bytes, std::size_t largestPiece)
      : PieceInput(std::move(bytes), {.LargestPiece = largestPiece}) {}

  std::size_t Read(char* buffer, std::size_t size) override {
    if (next_ >= end_) {
      if (!options_.ReadFaultAt.empty()) FailWithCode(DosError::kReadFault, options_.ReadFaultAt);
      return 0;
    }
    std::size_t n = std::min({size, end_ - next_, options_.LargestPiece});
    std::memcpy(buffer, bytes_->data() + next_, n);
    next_ += n;
    return n;
  }
  void Close() override {}
  std::optional<std::uint64_t> PartedSize() override { return bytes_->size(); }
  // Reads as this one does; a read fault stays with a part that reaches the end.
  std::unique_ptr<InputFile> Part(std::uint64_t from, std::uint64_t to) override {
    PieceOptions options = options_;
    if (to < bytes_->size()) options.ReadFaultAt.clear();
    return std::unique_ptr<PieceInput>(
        new PieceInput(bytes_, static_cast<std::size_t>(from), std::move(options), static_cast<std::size_t>(to)));
  }

 private:
  PieceInput(std::shared_ptr<const std::string> bytes, std::size_t from, PieceOptions options,
             std::size_t to = std::numeric_limits<std::size_t>::max())
      : bytes_(std::move(bytes)), options_(std::move(options)), next_(from), end_(std::min(to, bytes_->size())) {}

  std::shared_ptr<const std::string> bytes_;
  PieceOptions options_;
  std::size_t next_;
  std::size_t end_;
};

}  // namespace korvalt
