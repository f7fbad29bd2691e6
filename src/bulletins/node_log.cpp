#include "bulletins/node_log.h"

#include <algorithm>
#include <utility>

#include "bulletins/log_parts.h"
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

// The log scanned in parts when it is large, splits and more than one processor
// is free; false when it is still to be read.
bool ScannedInParts(LogScanner& scanner, InputFile& log, BulletinWriter& writer, CallWriter* alsoTo,
                    ScanListener& listener, const LogSplit& split) {
  if (split.Workers == nullptr) return false;
  std::optional<std::uint64_t> size = log.PartedSize();
  if (!size || *size < split.LeastSize) return false;
  unsigned processors = split.Workers->FreeProcessors();
  if (processors < 2) return false;
  PartPlan plan{.LogSize = *size, .PartSize = split.PartSize, .Workers = 0, .HeldBudget = split.HeldBudget};
  if (plan.PartCount() < 2) return false;
  plan.Workers = static_cast<unsigned>(std::min<std::uint64_t>({processors, plan.PartCount(), LogSplit::kMostWorkers}));
  return ScanInParts(scanner, log, plan, writer, alsoTo, listener, *split.Workers);
}

}  // namespace

void ScanNodeLog(LogScanner& scanner, std::unique_ptr<InputFile> log, BulletinWriter& writer, DateProgress& progress,
                 CallWriter* alsoTo, const LogSplit& split) {
  RowsListener listener(progress, writer, alsoTo);
  if (ScannedInParts(scanner, *log, writer, alsoTo, listener, split)) {
    log->Close();
    return;
  }
  MarkedLineReader reader(std::move(log), LogMarkers());
  ScanLog(scanner, reader, listener);
  reader.Close();
}

}  // namespace korvalt
