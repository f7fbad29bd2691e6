// A bounded, ordered hand-off of items from one thread to another: Put waits while
// the queue is full, Take while it is empty, and items come out in the order they
// went in. Items are moved in and out, never copied, so buffers can go round
// between two threads through a pair of queues (filled ones one way, emptied ones
// back) without a byte of them being copied. A stop request ends a wait at once:
// Put and Take then give false, and Take gives false from then on even when items
// are left, so a stopped consumer drops what it has not taken.
//
// A hand-off is often a wake-up of another thread, which costs the kernel far more
// than the hand-off itself: a thread is woken only when it waits, one at a time (an
// item or a free place is for one waiter), and the stop request's wake-up is set
// up only by a thread that is about to wait.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <stop_token>
#include <utility>

namespace korvalt {

template <typename T>
class HandOff {
 public:
  // A taker that has to wait is woken only once batch items are queued (or Hurry is
  // called), and then takes them one after another without waiting: one wake-up
  // for batch items where the taker keeps ahead of the putter.
  explicit HandOff(std::size_t capacity, std::size_t batch = 1) : capacity_(capacity), batch_(batch) {}
  HandOff(const HandOff&) = delete;
  HandOff& operator=(const HandOff&) = delete;

  // Waits for room, then adds item at the end; false, and item left as it was, when
  // stop is requested first.
  bool Put(T&& item, std::stop_token stop = {}) {
    std::optional<StopWake> stopWake;  // declared first: it goes after the lock is let go
    std::unique_lock<std::mutex> lock(mutex_);
    auto room = [&] { return queued_.size() < capacity_; };
    if (!WaitUntil(lock, putters_, stop, stopWake, room, room)) return false;
    queued_.push_back(std::move(item));
    WakeOne(lock, takers_, TakerMayGo());
    return true;
  }

  // Wakes a waiting taker for what is queued, fewer than a batch: the putter has
  // nothing more to put before it needs what the taker gives back.
  void Hurry() {
    std::unique_lock<std::mutex> lock(mutex_);
    hurried_ = !queued_.empty();
    WakeOne(lock, takers_, hurried_);
  }

  // Waits for an item, then moves the first into item; false when stop is requested.
  bool Take(T& item, std::stop_token stop = {}) {
    std::optional<StopWake> stopWake;
    std::unique_lock<std::mutex> lock(mutex_);
    auto any = [&] { return !queued_.empty(); };
    if (!WaitUntil(lock, takers_, stop, stopWake, any, [&] { return TakerMayGo(); })) return false;
    if (stop.stop_requested()) {
      WakeOne(lock, takers_, TakerMayGo());  // the items may have been meant for this thread
      return false;
    }
    item = std::move(queued_.front());
    queued_.pop_front();
    if (queued_.empty()) hurried_ = false;
    WakeOne(lock, putters_, true);
    return true;
  }

 private:
  // What one side waits for, and how many threads wait for it.
  struct Waiters {
    std::condition_variable Changed;
    std::size_t Count = 0;
  };

  // Wakes every waiter of this queue when a stop is requested: each then looks at
  // its own token. The lock orders the wake-up after the waiter's last look.
  struct WakeAll {
    HandOff* Queue;
    void operator()() const {
      { std::lock_guard<std::mutex> lock(Queue->mutex_); }
      Queue->putters_.Changed.notify_all();
      Queue->takers_.Changed.notify_all();
    }
  };
  using StopWake = std::stop_callback<WakeAll>;

  // Unless ready() holds at once, waits, counted among side's waiters, until woken()
  // holds or stop is requested; ready() at the end (with the lock held). stopWake
  // must outlive the lock: the callback takes the lock, and its end waits for a
  // callback that is running.
  template <typename Ready, typename Woken>
  bool WaitUntil(std::unique_lock<std::mutex>& lock, Waiters& side, std::stop_token stop,
                 std::optional<StopWake>& stopWake, Ready ready, Woken woken) {
    if (ready()) return true;
    if (stop.stop_possible()) {
      lock.unlock();  // a stop already requested runs the callback here, at once
      stopWake.emplace(stop, WakeAll{this});
      lock.lock();
    }
    ++side.Count;
    while (!woken() && !stop.stop_requested()) side.Changed.wait(lock);
    --side.Count;
    return ready();
  }

  bool TakerMayGo() const { return queued_.size() >= batch_ || (hurried_ && !queued_.empty()); }

  // When due, wakes one of side's waiters, if any, after letting go of the lock, so
  // that the woken thread does not wait for it again at once.
  void WakeOne(std::unique_lock<std::mutex>& lock, Waiters& side, bool due) {
    bool wake = due && side.Count > 0;
    lock.unlock();
    if (wake) side.Changed.notify_one();
  }

  const std::size_t capacity_;
  const std::size_t batch_;
  std::mutex mutex_;
  bool hurried_ = false;  // what is queued may be taken by a waiting taker
  std::deque<T> queued_;
  Waiters putters_;  // for a free place
  Waiters takers_;   // for an item
};

}  // namespace korvalt
