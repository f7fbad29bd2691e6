// Caller rows written behind the scanner: completed calls are queued in batches and
// written through WriteCallerRow on a thread of their own, in order, while the
// scanner reads on; without a thread from the host they are written at once. Drain
// waits until every queued row is written; a write error is raised by the next
// Push or Drain. The writer's files must not be touched between the first Push and
// Drain (ScanNodeLog keeps to that).
#pragma once

#include <memory>

#include "bulletins/bulletin_writer.h"
#include "bulletins/log_scanner.h"
#include "host/threads.h"

namespace korvalt {

class RowsBehind {
 public:
  RowsBehind(BulletinWriter& writer, Threads& threads);
  ~RowsBehind();
  RowsBehind(const RowsBehind&) = delete;
  RowsBehind& operator=(const RowsBehind&) = delete;

  void Push(const CallRecord& call);
  void Drain();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace korvalt
