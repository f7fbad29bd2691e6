#include "bulletins/rows_behind.h"

#include <array>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "host/quiet_thread.h"

namespace korvalt {

namespace {
constexpr std::size_t kBatchRows = 512;
constexpr std::size_t kBatches = 4;  // so that a burst of calls does not make the scanner wait
}  // namespace

// A ring of batches: the scanner fills Batches[Filling]; the thread writes the
// Pending batches before it, from Batches[Next] on. Without a thread to be had,
// rows are written at once.
struct RowsBehind::State {
  explicit State(BulletinWriter& writer) : Writer(writer) {}

  BulletinWriter& Writer;
  std::array<std::vector<CallRecord>, kBatches> Batches;
  std::size_t Filling = 0;
  std::size_t Next = 0;
  std::size_t Pending = 0;
  std::mutex Lock;
  std::condition_variable Changed;
  bool Stopping = false;
  std::exception_ptr Error;
  std::thread Thread;

  void WriteAll() {
    std::unique_lock<std::mutex> hold(Lock);
    for (;;) {
      Changed.wait(hold, [&] { return Pending > 0 || Stopping; });
      if (Pending == 0) return;
      std::vector<CallRecord>& batch = Batches[Next];
      hold.unlock();
      std::exception_ptr error;
      try {
        for (const CallRecord& call : batch) WriteCallerRow(Writer, call);
      } catch (...) {
        error = std::current_exception();
      }
      batch.clear();
      hold.lock();
      if (error && !Error) Error = error;
      Next = (Next + 1) % kBatches;
      --Pending;
      Changed.notify_all();
    }
  }

  // Waits until at most pending batches are left to write, then raises the
  // thread's error, if any.
  void WaitFor(std::unique_lock<std::mutex>& hold, std::size_t pending) {
    Changed.wait(hold, [&] { return Pending <= pending; });
    if (Error) std::rethrow_exception(Error);
  }

  void HandOver() {
    std::unique_lock<std::mutex> hold(Lock);
    WaitFor(hold, kBatches - 2);  // the batch after Filling must be free
    ++Pending;
    Filling = (Filling + 1) % kBatches;
    Changed.notify_all();
  }
};

RowsBehind::RowsBehind(BulletinWriter& writer) : state_(std::make_unique<State>(writer)) {
  for (std::vector<CallRecord>& batch : state_->Batches) batch.reserve(kBatchRows);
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
  std::vector<CallRecord>& batch = s.Batches[s.Filling];
  batch.push_back(call);
  if (batch.size() == kBatchRows) s.HandOver();
}

void RowsBehind::Drain() {
  State& s = *state_;
  if (!s.Thread.joinable()) return;
  if (!s.Batches[s.Filling].empty()) s.HandOver();
  std::unique_lock<std::mutex> hold(s.Lock);
  s.WaitFor(hold, 0);
}

}  // namespace korvalt
