#include "host/linux/write_behind.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "host/quiet_thread.h"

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

std::unique_ptr<WriteBehind> WriteBehind::Start(int fd) {
  std::unique_ptr<WriteBehind> writer(new WriteBehind(fd));
  try {
    writer->thread_ = StartQuietThread([w = writer.get()] { w->Run(); });
  } catch (const std::system_error&) {
    return nullptr;
  }
  return writer;
}

WriteBehind::~WriteBehind() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

int WriteBehind::Write(const char* data, std::size_t size) {
  std::unique_lock<std::mutex> lock(mutex_);
  while (size > 0 && error_ == 0) {
    Block& filling = blocks_[(head_ + queued_) % kBlocks];
    std::size_t part = std::min(size, kBlockSize - filling.Size);
    lock.unlock();  // the block being filled is the caller's alone
    std::memcpy(filling.Bytes.get() + filling.Size, data, part);
    lock.lock();
    filling.Size += part;
    data += part;
    size -= part;
    if (filling.Size == kBlockSize) QueueFilling(lock);
  }
  return error_;
}

int WriteBehind::Drain() {
  std::unique_lock<std::mutex> lock(mutex_);
  if (blocks_[(head_ + queued_) % kBlocks].Size > 0) QueueFilling(lock);
  changed_.wait(lock, [this] { return queued_ == 0; });
  return error_;
}

// Hands the block being filled to the thread, then waits until the next is free.
void WriteBehind::QueueFilling(std::unique_lock<std::mutex>& lock) {
  ++queued_;
  changed_.notify_all();
  changed_.wait(lock, [this] { return queued_ < kBlocks; });
}

void WriteBehind::Run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return queued_ > 0 || stopping_; });
    if (stopping_) return;
    Block& block = blocks_[head_];
    if (error_ == 0) {
      lock.unlock();
      int error = WriteAll(fd_, block.Bytes.get(), block.Size);
      if (error == 0) StartWriteback(block.Size);
      lock.lock();
      error_ = error;
    }
    block.Size = 0;
    head_ = (head_ + 1) % kBlocks;
    --queued_;
    changed_.notify_all();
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
