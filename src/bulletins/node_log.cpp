#include "bulletins/node_log.h"

#include <utility>

#include "scan/marked_line_reader.h"

namespace korvalt {

namespace {

// The scanner's findings: dates to the progress display, rows to the writer.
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

// The same, each call also to another writer. A class of its own, so that a run
// without one tests nothing more per row.
class RowsAndCallsListener final : public ScanListener {
 public:
  RowsAndCallsListener(DateProgress& progress, BulletinWriter& writer, CallWriter& calls)
      : progress_(progress), writer_(writer), calls_(calls) {}
  void ShowDateProgress(std::int16_t day, std::int16_t month, std::int16_t year) override {
    progress_.ShowDateProgress(day, month, year);
  }
  void WriteCallerRow(const CallRecord& call) override {
    korvalt::WriteCallerRow(writer_, call);
    calls_.WriteCall(call);
  }

 private:
  DateProgress& progress_;
  BulletinWriter& writer_;
  CallWriter& calls_;
};

}  // namespace

void ScanNodeLog(LogScanner& scanner, std::unique_ptr<InputFile> log, BulletinWriter& writer, DateProgress& progress,
                 CallWriter* alsoTo) {
  MarkedLineReader reader(std::move(log), LogMarkers());
  if (alsoTo != nullptr) {
    RowsAndCallsListener listener(progress, writer, *alsoTo);
    ScanLog(scanner, reader, listener);
  } else {
    RowsListener listener(progress, writer);
    ScanLog(scanner, reader, listener);
  }
  reader.Close();
}

}  // namespace korvalt
