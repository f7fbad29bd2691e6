#include "bulletins/node_log.h"

#include <utility>

#include "bulletins/marked_log.h"

namespace korvalt {

namespace {

constexpr std::size_t kLogLineLength = 100;

// The scanner's findings: dates to the progress display, rows to the writer. The
// rows are built on this thread: a thread of their own cost more in hand-offs and
// wake-ups than it took off this one, and the files are written behind anyway.
class RowsListener final : public ScanListener {
 public:
  RowsListener(DateProgress& progress, BulletinWriter& writer) : progress_(progress), writer_(writer) {}
  void ShowDateProgress(std::int16_t day, std::int16_t month, std::int16_t year) override {
    progress_.ShowDateProgress(day, month, year);
  }
  void WriteCallerRow(const CallRecord& call) override { korvalt::WriteCallerRow(writer_, call); }

 private:
  DateProgress& progress_;
  BulletinWriter& writer_;
};

}  // namespace

void ScanNodeLog(LogScanner& scanner, std::unique_ptr<InputFile> log, BulletinWriter& writer,
                 DateProgress& progress, Threads& threads) {
  MarkedLog marked(std::move(log), kLogLineLength, threads);
  RowsListener listener(progress, writer);
  const MarkedLines* lines = nullptr;
  while (marked.NextLines(lines)) ScanMarkedLines(scanner, *lines, listener);
  marked.Close();
}

}  // namespace korvalt
