// Caller rows written behind the scanner: completed calls are queued in batches and
// written through WriteCallerRow on a thread of their own, in order, while the
// scanner reads on. Drain waits until every queued row is written; a write error is
// raised by the next Push or Drain. The writer's files must not be touched between
// the first Push and Drain.
#pragma once

#include <memory>

#include "bulletins/bulletin_writer.h"
#include "bulletins/log_scanner.h"

namespace korvalt {

class RowsBehind {
 public:
  explicit RowsBehind(BulletinWriter& writer);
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
