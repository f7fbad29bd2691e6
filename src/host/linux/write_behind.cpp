#include "host/linux/write_behind.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

namespace korvalt {

int WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t n = write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n < 0 ? errno : ENOSPC;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return 0;
}

WriteBehind::WriteBehind(int fd) : fd_(fd) {
  for (std::size_t i = 1; i < kBlocks; ++i) emptied_.Put(NewBlock());
}

std::unique_ptr<WriteBehind> WriteBehind::Start(int fd, Threads& threads) {
  std::unique_ptr<WriteBehind> writer(new WriteBehind(fd));
  writer->thread_ = threads.Start([w = writer.get()](std::stop_token stop) { w->Run(stop); });
  if (!writer->thread_.joinable()) return nullptr;
  return writer;
}

int WriteBehind::Write(const char* data, std::size_t size) {
  while (size > 0 && error_ == 0) {
    std::size_t part = std::min(size, kBlockSize - filling_.Size);
    std::memcpy(filling_.Bytes.get() + filling_.Size, data, part);
    filling_.Size += part;
    data += part;
    size -= part;
    if (filling_.Size == kBlockSize) QueueFilling();
  }
  return error_;
}

int WriteBehind::Drain() {
  if (filling_.Size > 0) QueueFilling();
  toWrite_.Hurry();  // what is queued may be less than the thread waits for
  // Every other block back means every block queued is written.
  std::array<Block, kBlocks - 1> others;
  for (Block& block : others) emptied_.Take(block);
  for (Block& block : others) emptied_.Put(std::move(block));
  return error_;
}

int WriteBehind::Hand(std::unique_ptr<char[]>& bytes, std::size_t size) {
  if (error_ != 0) return error_;
  if (filling_.Size > 0) QueueFilling();  // what Write gave goes first
  bytes = Exchange(Block{std::move(bytes), size}).Bytes;
  return error_;
}

void WriteBehind::QueueFilling() { filling_ = Exchange(std::move(filling_)); }

WriteBehind::Block WriteBehind::Exchange(Block block) {
  toWrite_.Put(std::move(block));
  Block emptied;
  emptied_.Take(emptied);
  return emptied;
}

void WriteBehind::Run(std::stop_token stop) {
  Block block;
  while (toWrite_.Take(block, stop)) {
    if (error_ == 0) {
      int error = WriteAll(fd_, block.Bytes.get(), block.Size);
      if (error == 0) StartWriteback(block.Size);
      error_ = error;
    }
    block.Size = 0;
    emptied_.Put(std::move(block), stop);
  }
}

// Hands a large file to the disk as it grows, on this thread: otherwise ext4 starts
// writing all of it back in the rename that puts it in place, on the program's
// thread. A hint only: errors still come from write, fsync and close.
void WriteBehind::StartWriteback(std::size_t justWritten) {
  written_ += justWritten;
  if (written_ - handedToDisk_ < kWritebackStep) return;
  sync_file_range(fd_, static_cast<off_t>(handedToDisk_), static_cast<off_t>(written_ - handedToDisk_),
                  SYNC_FILE_RANGE_WRITE);
  handedToDisk_ = written_;
}

}  // namespace korvalt
