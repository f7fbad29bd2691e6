// A file written on a thread beside the program: while the program fills the next
// block of a bulletin, the thread does the kernel's copy of the ones before, which
// costs as much again. Memory stays four fixed blocks however large the file grows.
// The thread takes no signals: interrupts reach the main thread.
#pragma once

#include <array>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <thread>

namespace korvalt {

// write(2) until every byte is written: 0, or the errno of the failure (ENOSPC when
// the file takes no more bytes).
int WriteAll(int fd, const char* data, std::size_t size);

// Writes everything given to it into fd, in order. The first failure stops the
// writing; it is kept and returned by every later call.
class WriteBehind {
 public:
  // Null when no thread can be started; the caller then writes by itself.
  static std::unique_ptr<WriteBehind> Start(int fd);
  ~WriteBehind();  // stops at once: what is not written yet is dropped
  WriteBehind(const WriteBehind&) = delete;
  WriteBehind& operator=(const WriteBehind&) = delete;

  // Copies the bytes into the blocks, waiting for a free one when all are queued.
  // 0, or the errno of the first failed write (as WriteAll).
  int Write(const char* data, std::size_t size);
  // Waits until every byte given is written; 0 or the errno of the first failure.
  int Drain();

 private:
  static constexpr std::size_t kBlockSize = std::size_t{1} << 16;
  static constexpr std::size_t kBlocks = 4;
  static constexpr std::size_t kWritebackStep = std::size_t{8} << 20;
  struct Block {
    std::unique_ptr<char[]> Bytes{new char[kBlockSize]};
    std::size_t Size = 0;
  };

  explicit WriteBehind(int fd) : fd_(fd) {}
  void QueueFilling(std::unique_lock<std::mutex>& lock);
  void Run();
  void StartWriteback(std::size_t justWritten);

  const int fd_;
  std::size_t written_ = 0;       // the thread's own: bytes written so far
  std::size_t handedToDisk_ = 0;  // and of those, bytes whose writeback was started
  std::array<Block, kBlocks> blocks_;
  // Guarded by mutex_: blocks [head_, head_ + queued_) wait for the thread (the
  // first of them may be being written); the block after them is being filled.
  std::mutex mutex_;
  std::condition_variable changed_;
  std::size_t head_ = 0;
  std::size_t queued_ = 0;
  int error_ = 0;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace korvalt
