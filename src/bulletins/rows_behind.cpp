#include "bulletins/rows_behind.h"

#include <array>
#include <atomic>
#include <exception>
#include <stop_token>
#include <thread>
#include <utility>
#include <vector>

#include "host/hand_off.h"

namespace korvalt {

namespace {
constexpr std::size_t kBatchRows = 512;
constexpr std::size_t kBatches = 4;  // so that a burst of calls does not make the scanner wait
using Batch = std::vector<CallRecord>;
}  // namespace

// The batches go round: the scanner fills one, hands it to the thread, and takes
// back one the thread has written.
struct RowsBehind::State {
  explicit State(BulletinWriter& writer) : Writer(writer) {}

  BulletinWriter& Writer;
  Batch Filling;
  HandOff<Batch> ToWrite{kBatches};
  HandOff<Batch> Written{kBatches};
  // The thread's first write error, kept before Failed is set; no row is written
  // after it.
  std::exception_ptr Error;
  std::atomic<bool> Failed = false;
  std::jthread Thread;  // last, so that it ends before the batches go

  void WriteBatches(std::stop_token stop) {
    Batch batch;
    while (ToWrite.Take(batch, stop)) {
      if (!Failed.load(std::memory_order_relaxed)) WriteRows(batch);
      batch.clear();
      Written.Put(std::move(batch), stop);
    }
  }

  void WriteRows(const Batch& batch) {
    try {
      for (const CallRecord& call : batch) WriteCallerRow(Writer, call);
    } catch (...) {
      Error = std::current_exception();
      Failed.store(true, std::memory_order_release);
    }
  }

  void RaiseError() const {
    if (Failed.load(std::memory_order_acquire)) std::rethrow_exception(Error);
  }

  void HandOver() {
    ToWrite.Put(std::move(Filling));
    Written.Take(Filling);
    RaiseError();
  }

  // Every other batch back means every row handed over is written.
  void WaitForAll() {
    std::array<Batch, kBatches - 1> others;
    for (Batch& batch : others) Written.Take(batch);
    for (Batch& batch : others) Written.Put(std::move(batch));
    RaiseError();
  }
};

RowsBehind::RowsBehind(BulletinWriter& writer, Threads& threads) : state_(std::make_unique<State>(writer)) {
  State& s = *state_;
  s.Filling.reserve(kBatchRows);
  for (std::size_t i = 1; i < kBatches; ++i) {
    Batch batch;
    batch.reserve(kBatchRows);
    s.Written.Put(std::move(batch));
  }
  s.Thread = threads.Start([&s](std::stop_token stop) { s.WriteBatches(stop); });
}

RowsBehind::~RowsBehind() = default;

void RowsBehind::Push(const CallRecord& call) {
  State& s = *state_;
  if (!s.Thread.joinable()) {
    WriteCallerRow(s.Writer, call);
    return;
  }
  s.Filling.push_back(call);
  if (s.Filling.size() == kBatchRows) s.HandOver();
}

void RowsBehind::Drain() {
  State& s = *state_;
  if (!s.Thread.joinable()) return;
  if (!s.Filling.empty()) s.HandOver();
  s.WaitForAll();
}

}  // namespace korvalt
