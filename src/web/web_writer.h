// The board's web page (index.html) and its data (korvalt.json), written in the
// same run as the bulletins: every call goes into both as it comes, so memory
// stays flat however large the logs. Both files stay invisible until they are
// put in place together at the end, so a run that fails keeps the earlier pair.
// The page's tables go first into a scratch file beside it, as the chart above
// them is known only when every call is counted.
#pragma once

#include <array>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <string_view>

#include "bulletins/log_scanner.h"
#include "bulletins/node_log.h"
#include "bulletins/report_date.h"
#include "config/settings.h"
#include "host/clock.h"
#include "host/files.h"
#include "scan/text_writer.h"
#include "web/call_chart.h"

namespace korvalt {

// What the page's head and the data's header say of the run.
struct WebRun {
  RunMode Mode = RunMode::Yesterday;
  std::string BbsName;
  ReportDate Reference;  // yesterday
  CalendarDate Today;
  TimeOfDay Made;
  std::array<ColourSlot, SlotCount> Colours{};
};

// A failure of the web files never stops the bulletins: it is kept, nothing more
// is written into them, and Close throws it.
class WebWriter final : public CallWriter {
 public:
  // directory: a host path, as the command line gives it.
  WebWriter(FileSystem& files, std::string_view directory, WebRun run);
  ~WebWriter() override;
  WebWriter(const WebWriter&) = delete;
  WebWriter& operator=(const WebWriter&) = delete;

  void BeginNode(std::uint16_t nodeNumber);
  void WriteCall(const CallRecord& call) override;
  // The node's totals block, or its no-calls line when it had no logins.
  void EndNode(const NodeTotals& totals);
  // Finishes both files and puts them in place; throws the first failure met.
  void Close();

 private:
  template <typename Step>
  void Guarded(Step step);
  void Start(std::string_view directory);
  void WriteJsonHead();
  void WriteJsonCall(const CallRecord& call);
  void WriteTableHead();
  void WriteTableRow(const CallRecord& call);
  void WriteJsonNodeEnd(const NodeTotals& totals);
  void WriteTablesNodeEnd(const NodeTotals& totals);
  void WritePageHead();

  FileSystem& files_;
  WebRun run_;
  std::string pagePath_;
  std::unique_ptr<ScratchFile> tables_;
  std::unique_ptr<TextWriter> tablesText_;
  std::unique_ptr<TextWriter> page_;
  std::unique_ptr<TextWriter> data_;
  std::exception_ptr failure_;
  CallCounts counts_;
  std::uint16_t node_ = 0;
  std::uint64_t nodeCalls_ = 0;
};

// The page's and the data's file names in directory.
inline constexpr std::string_view kPageName = "index.html";
inline constexpr std::string_view kDataName = "korvalt.json";

}  // namespace korvalt
