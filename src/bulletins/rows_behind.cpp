#include "bulletins/rows_behind.h"

#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/quiet_thread.h"

namespace korvalt {

namespace {
constexpr std::size_t kBatchRows = 512;
}  // namespace

// The scanner fills Queued while the thread writes Writing; they change places
// when the thread is idle. Without a thread to be had, rows are written at once.
struct RowsBehind::State {
  explicit State(BulletinWriter& writer) : Writer(writer) {}

  BulletinWriter& Writer;
  std::vector<CallRecord> Queued;
  std::vector<CallRecord> Writing;
  std::mutex Lock;
  std::condition_variable Changed;
  bool Busy = false;  // Writing holds rows not yet written
  bool Stopping = false;
  std::exception_ptr Error;
  std::thread Thread;

  void WriteAll() {
    std::unique_lock<std::mutex> hold(Lock);
    for (;;) {
      Changed.wait(hold, [&] { return Busy || Stopping; });
      if (!Busy) return;
      hold.unlock();
      std::exception_ptr error;
      try {
        for (const CallRecord& call : Writing) WriteCallerRow(Writer, call);
      } catch (...) {
        error = std::current_exception();
      }
      Writing.clear();
      hold.lock();
      if (error && !Error) Error = error;
      Busy = false;
      Changed.notify_all();
    }
  }

  // Waits until the thread is idle, then raises its error, if any.
  void WaitIdle(std::unique_lock<std::mutex>& hold) {
    Changed.wait(hold, [&] { return !Busy; });
    if (Error) std::rethrow_exception(Error);
  }

  void HandOver() {
    std::unique_lock<std::mutex> hold(Lock);
    WaitIdle(hold);
    Queued.swap(Writing);
    Busy = true;
    Changed.notify_all();
  }
};

RowsBehind::RowsBehind(BulletinWriter& writer) : state_(std::make_unique<State>(writer)) {
  state_->Queued.reserve(kBatchRows);
  state_->Writing.reserve(kBatchRows);
  try {
    state_->Thread = StartQuietThread([state = state_.get()] { state->WriteAll(); });
  } catch (const std::system_error&) {
    // Rows are then written on the scanner's thread.
  }
}

RowsBehind::~RowsBehind() {
  State& s = *state_;
  if (!s.Thread.joinable()) return;
  {
    std::lock_guard<std::mutex> hold(s.Lock);
    s.Stopping = true;
  }
  s.Changed.notify_all();
  s.Thread.join();
}

void RowsBehind::Push(const CallRecord& call) {
  State& s = *state_;
  if (!s.Thread.joinable()) {
    WriteCallerRow(s.Writer, call);
    return;
  }
  s.Queued.push_back(call);
  if (s.Queued.size() == kBatchRows) s.HandOver();
}

void RowsBehind::Drain() {
  State& s = *state_;
  if (!s.Thread.joinable()) return;
  if (!s.Queued.empty()) s.HandOver();
  std::unique_lock<std::mutex> hold(s.Lock);
  s.WaitIdle(hold);
}

}  // namespace korvalt
