#include "bulletins/node_log.h"

#include <utility>

#include "scan/marked_line_reader.h"

namespace korvalt {

namespace {

// The scanner's findings: dates to the progress display, rows to the writer and,
// when given, each call to another writer.
class RowsListener final : public ScanListener {
 public:
  RowsListener(DateProgress& progress, BulletinWriter& writer, CallWriter* alsoTo)
      : progress_(progress), writer_(writer), alsoTo_(alsoTo) {}
  void ShowDateProgress(std::int16_t day, std::int16_t month, std::int16_t year) override {
    progress_.ShowDateProgress(day, month, year);
  }
  void WriteCallerRow(const CallRecord& call) override {
    korvalt::WriteCallerRow(writer_, call);
    if (alsoTo_ != nullptr) alsoTo_->WriteCall(call);
  }

 private:
  DateProgress& progress_;
  BulletinWriter& writer_;
  CallWriter* alsoTo_;
};

}  // namespace

void ScanNodeLog(LogScanner& scanner, std::unique_ptr<InputFile> log, BulletinWriter& writer, DateProgress& progress,
                 CallWriter* alsoTo) {
  MarkedLineReader reader(std::move(log), LogMarkers());
  RowsListener listener(progress, writer, alsoTo);
  ScanLog(scanner, reader, listener);
  reader.Close();
}

}  // namespace korvalt
