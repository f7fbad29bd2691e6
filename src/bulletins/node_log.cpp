#include "bulletins/node_log.h"

#include <utility>

#include "bulletins/marked_log.h"
#include "bulletins/rows_behind.h"

namespace korvalt {

namespace {

constexpr std::size_t kLogLineLength = 100;

// The scanner's findings: dates to the progress display, rows behind the scan.
class RowsListener final : public ScanListener {
 public:
  RowsListener(DateProgress& progress, RowsBehind& rows) : progress_(progress), rows_(rows) {}
  void ShowDateProgress(std::int16_t day, std::int16_t month, std::int16_t year) override {
    progress_.ShowDateProgress(day, month, year);
  }
  void WriteCallerRow(const CallRecord& call) override { rows_.Push(call); }

 private:
  DateProgress& progress_;
  RowsBehind& rows_;
};

}  // namespace

void ScanNodeLog(LogScanner& scanner, std::unique_ptr<InputFile> log, BulletinWriter& writer,
                 DateProgress& progress, Threads& threads) {
  RowsBehind rows(writer, threads);
  MarkedLog marked(std::move(log), kLogLineLength, threads);
  RowsListener listener(progress, rows);
  const MarkedLines* lines = nullptr;
  while (marked.NextLines(lines)) ScanMarkedLines(scanner, *lines, listener);
  rows.Drain();  // from here on the writer is the caller's again
  marked.Close();
}

}  // namespace korvalt
