// A file written on a thread beside the program: while the program fills the next
// block of a bulletin, the thread does the kernel's copy of the ones before, which
// costs as much again. Memory stays four fixed blocks however large the file grows:
// they go round between the program and the thread through two hand-offs.
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <stop_token>
#include <thread>

#include "host/hand_off.h"
#include "host/threads.h"

namespace korvalt {

// write(2) until every byte is written: 0, or the errno of the failure (ENOSPC when
// the file takes no more bytes).
int WriteAll(int fd, const char* data, std::size_t size);

// Writes everything given to it into fd, in order. The first failure stops the
// writing; it is kept and returned by every later call.
class WriteBehind {
 public:
  // Null when the host has no thread for it; the caller then writes by itself.
  static std::unique_ptr<WriteBehind> Start(int fd, Threads& threads);
  ~WriteBehind() = default;  // stops at once: what is not written yet is dropped
  WriteBehind(const WriteBehind&) = delete;
  WriteBehind& operator=(const WriteBehind&) = delete;

  static constexpr std::size_t kBlockSize = std::size_t{1} << 17;

  // Copies the bytes into the blocks, waiting for a free one when all are queued.
  // 0, or the errno of the first failed write (as WriteAll).
  int Write(const char* data, std::size_t size);
  // Queues the first size bytes of bytes, a block of kBlockSize, as it is, after
  // what was given before, and leaves an emptied block in bytes. As Write.
  int Hand(std::unique_ptr<char[]>& bytes, std::size_t size);
  // Waits until every byte given is written; 0 or the errno of the first failure.
  int Drain();

 private:
  // The thread, when it has to wait, is woken for two blocks at a time (half the
  // wake-ups), while the program fills the next.
  static constexpr std::size_t kBlocks = 4;
  static constexpr std::size_t kBlocksPerWakeUp = 2;
  static constexpr std::size_t kWritebackStep = std::size_t{8} << 20;
  struct Block {
    std::unique_ptr<char[]> Bytes;
    std::size_t Size = 0;
  };
  static Block NewBlock() { return Block{std::make_unique_for_overwrite<char[]>(kBlockSize)}; }

  explicit WriteBehind(int fd);
  void QueueFilling();
  // Queues block and waits for an emptied one.
  Block Exchange(Block block);
  void Run(std::stop_token stop);
  void StartWriteback(std::size_t justWritten);

  const int fd_;
  std::size_t written_ = 0;       // the thread's own: bytes written so far
  std::size_t handedToDisk_ = 0;  // and of those, bytes whose writeback was started
  Block filling_ = NewBlock();    // the program's own: the block being filled
  HandOff<Block> toWrite_{kBlocks, kBlocksPerWakeUp};
  HandOff<Block> emptied_{kBlocks};  // emptied blocks, back to the program
  std::atomic<int> error_{0};
  std::jthread thread_;  // last, so that it is stopped before the blocks go
};

}  // namespace korvalt
