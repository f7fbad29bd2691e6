// A bounded, ordered hand-off of items from one thread to another: Put waits while
// the queue is full, Take while it is empty, and items come out in the order they
// went in. Items are moved in and out, never copied, so buffers can go round
// between two threads through a pair of queues (filled ones one way, emptied ones
// back) without a byte of them being copied. A stop request ends a wait at once:
// Put and Take then give false, and Take gives false from then on even when items
// are left, so a stopped consumer drops what it has not taken.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <stop_token>
#include <utility>

namespace korvalt {

template <typename T>
class HandOff {
 public:
  explicit HandOff(std::size_t capacity) : capacity_(capacity) {}
  HandOff(const HandOff&) = delete;
  HandOff& operator=(const HandOff&) = delete;

  // Waits for room, then adds item at the end; false, and item left as it was, when
  // stop is requested first.
  bool Put(T&& item, std::stop_token stop = {}) {
    {
      std::unique_lock<std::mutex> lock(mutex_);
      if (!changed_.wait(lock, stop, [&] { return items_.size() < capacity_; })) return false;
      items_.push_back(std::move(item));
    }
    changed_.notify_all();
    return true;
  }

  // Waits for an item, then moves the first into item; false when stop is requested.
  bool Take(T& item, std::stop_token stop = {}) {
    {
      std::unique_lock<std::mutex> lock(mutex_);
      if (!changed_.wait(lock, stop, [&] { return !items_.empty(); }) || stop.stop_requested()) return false;
      item = std::move(items_.front());
      items_.pop_front();
    }
    changed_.notify_all();
    return true;
  }

 private:
  const std::size_t capacity_;
  std::mutex mutex_;
  std::condition_variable_any changed_;
  std::deque<T> items_;
};

}  // namespace korvalt
