#include "app/run_driver.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/text_layers.h"
#include "bulletins/bulletin_writer.h"
#include "bulletins/log_scanner.h"
#include "bulletins/node_log.h"
#include "bulletins/report_date.h"
#include "config/settings.h"
#include "host/host_error.h"
#include "scan/text_writer.h"
#include "setup/setup_dialogue.h"
#include "text/short_string.h"
#include "text/strings.h"
#include "web/web_writer.h"

namespace korvalt {

namespace {

constexpr std::uint8_t kProgressForeground = 15;
constexpr std::uint8_t kProgressBackground = 0;

// The texts of 0 to 99 right-aligned in two characters, blank-filled: every part of
// a date line that is two digits.
constexpr auto kTwoCharacterNumbers = [] {
  std::array<std::array<char, 2>, 100> texts{};
  for (std::size_t value = 0; value < texts.size(); ++value) {
    texts[value] = {value < 10 ? ' ' : static_cast<char>('0' + value / 10), static_cast<char>('0' + value % 10)};
  }
  return texts;
}();

// A date part's decimal text: right-aligned in two characters, blank-filled, or
// its first two when longer (aligned), or whole. 0 to 99 come from the table; only
// a part with a sign has its text made, in spare.
std::string_view DatePartText(std::int16_t value, bool aligned, std::string& spare) {
  if (value >= 0 && value < static_cast<std::int16_t>(kTwoCharacterNumbers.size())) [[likely]] {
    std::string_view two(kTwoCharacterNumbers[static_cast<std::size_t>(value)].data(), 2);
    return aligned || value >= 10 ? two : two.substr(1);
  }
  spare = NumberToText(value);  // at least two characters: a sign, or three digits
  return aligned ? std::string_view(spare).substr(0, 2) : std::string_view(spare);
}

// The progress display: the date of the date line the scanner passed last, in rows
// 2 to 4 ("Day   : ", "Month : ", "Year  : " and the number), above a line of 50
// dashes. The labels and the line are drawn with the first date of the run; after
// that a date writes only the numbers that changed. Nothing else is drawn during a
// run, so that leaves the same screen as drawing all four rows each time, at a few
// loads and stores for a log that brings a new date with nearly every call.
class DateProgressDisplay final : public DateProgress {
 public:
  explicit DateProgressDisplay(Screen& screen) : screen_(screen) {}

  void ShowDateProgress(std::int16_t day, std::int16_t month, std::int16_t year) override {
    if (!shown_) DrawLabels();
    const DateParts parts{day, month, year};
    std::array<PlacedText, kPartCount> changed;
    std::size_t count = 0;
    for (std::size_t part = 0; part < kPartCount; ++part) {
      if (shown_ && (*shown_)[part] == parts[part]) continue;  // most dates change only the day
      changed[count++] = {kNumberColumn, static_cast<std::uint8_t>(kDayRow + part),
                          DatePartText(parts[part], part != kYear, spares_[part])};
    }
    shown_ = parts;
    ShowTexts(screen_, kProgressForeground, kProgressBackground, {changed.data(), count});
  }

 private:
  // Day, month and year, in the order of their rows.
  static constexpr std::size_t kPartCount = 3;
  static constexpr std::size_t kYear = 2;
  using DateParts = std::array<std::int16_t, kPartCount>;
  static constexpr std::uint8_t kLabelColumn = 3;
  static constexpr std::uint8_t kDayRow = 2;
  static constexpr std::array<std::string_view, kPartCount> kLabels{"Day   : ", "Month : ", "Year  : "};
  static constexpr auto kNumberColumn = static_cast<std::uint8_t>(kLabelColumn + kLabels[0].size());

  void DrawLabels() {
    const std::string line = RepeatChar(50, '-');
    const std::array<PlacedText, kPartCount + 1> labels{{{kLabelColumn, kDayRow, kLabels[0]},
                                                         {kLabelColumn, kDayRow + 1, kLabels[1]},
                                                         {kLabelColumn, kDayRow + 2, kLabels[2]},
                                                         {1, kDayRow + 3, line}}};
    ShowTexts(screen_, kProgressForeground, kProgressBackground, labels);
  }

  Screen& screen_;
  std::optional<DateParts> shown_;              // the numbers on the screen, once there are any
  std::array<std::string, kPartCount> spares_;  // the texts of parts with a sign
};

// Every layer of one run of the program, made fresh by RunProgram.
struct Program {
  explicit Program(Host& services) : Services(services) {}

  Host& Services;
  TextLayers Text;
  Settings Config;
  AnsiColourTable Ansi;
  LogScanner Scanner;
  std::unique_ptr<WebWriter> Web;  // with --web only
  // Kept for the whole run, as the screen is: the scanner passes only a date that
  // differs from the last one shown (its LastDate, kept across the nodes too).
  DateProgressDisplay Progress{Text.TextScreen};
};

RunMode ModeOfWord(std::string_view word) {
  if (word.empty()) return RunMode::Yesterday;
  if (word == "/TODAY") return RunMode::Today;
  if (word == "/ALL") return RunMode::All;
  return RunMode::OtherWord;
}

// An empty path line in KORVALT.CFG names no file at all, so the report names
// KORVALT.CFG, the file that lacks it.
void RequireNodePath(FileSystem& files, std::string_view path, std::uint16_t nodeNumber, int code,
                     std::string_view what) {
  if (!path.empty()) return;
  FailWithCode(code, files.FullPath("KORVALT.CFG"),
               "KORVALT.CFG gives node " + NumberToText(nodeNumber) + " no " + std::string(what));
}

// Head, rows and end of one node's bulletin. Both files stay invisible until they
// are committed together at the end, so a run that stops on an error leaves the
// node's earlier pair of bulletins whole.
void ProcessNode(Program& program, std::uint16_t nodeNumber, RunTrace* trace) {
  FileSystem& files = program.Services.Files;
  const NodeEntry& node = program.Config.Nodes[nodeNumber - 1];
  RequireNodePath(files, node.BulletinBasePath.View(), nodeNumber, DosError::kPathNotFound, "bulletin path");
  RequireNodePath(files, node.ActivityLogPath.View(), nodeNumber, DosError::kFileNotFound, "activity log");
  BeginNode(program.Scanner);
  std::string base(node.BulletinBasePath.View());
  files.ClearLeftovers(base + ".BBS", base + ".SCR");  // an earlier pair that a killed run left mixed is made whole
  TextWriter plain(files.Create(base + ".BBS", false));
  TextWriter colour(files.Create(base + ".SCR", false));
  BulletinWriter writer{&plain, &colour, &program.Ansi, &program.Config.Colours, {}, {}};
  const ReportPeriod& period = program.Scanner.Period;
  WriteHead(writer, period.Mode, program.Config.BbsName, period.Reference);
  if (program.Web) program.Web->BeginNode(nodeNumber);
  ScanNodeLog(program.Scanner, files.OpenForReading(node.ActivityLogPath), writer, program.Progress, program.Web.get(),
              LogSplit{.Workers = program.Services.Workers});
  if (trace != nullptr) trace->Calls.push_back(program.Scanner.Totals.Logins);
  if (program.Scanner.Totals.Logins > 0) {
    WriteTotals(writer, nodeNumber, program.Scanner.Totals);
  } else {
    WriteNoCalls(writer, period.Mode);
  }
  TextWriter::CloseTogether(files, plain, colour);
  if (program.Web) program.Web->EndNode(program.Scanner.Totals);
}

// The web page and its data of the run, written beside the bulletins.
std::unique_ptr<WebWriter> StartWeb(Program& program, std::string_view directory) {
  const ReportPeriod& period = program.Scanner.Period;
  WebRun run{period.Mode,
             std::string(program.Config.BbsName.View()),
             period.Reference,
             program.Services.Time.Today(),
             program.Services.Time.Now(),
             program.Config.Colours};
  return std::make_unique<WebWriter>(program.Services.Files, directory, std::move(run));
}

// Setup's keys come from standard input; an input that ends before the last answer
// (no terminal and no script, as under cron or with </dev/null) gets a line that
// says what setup needs.
SetupResult RunSetupFromInput(Program& program) {
  try {
    return RunSetup(program.Config, program.Text.Input, program.Services.Files, program.Services.Time);
  } catch (const RuntimeError& error) {
    if (error.Code() != DosError::kReadFault || error.Location() != "CON" || !error.Explanation().empty()) throw;
    throw RuntimeError(error.Code(), error.Location(),
                       "the input ended while setup waited for a key: setup needs a terminal, or a script of "
                       "its answers on standard input (see SETUP in korvalt(1))");
  }
}

void RunBulletins(Program& program, RunMode mode, RunTrace* trace, std::string_view webDirectory) {
  program.Scanner.Period = MakeReportPeriod(mode, program.Services.Time.Today());
  if (trace != nullptr) trace->Period = program.Scanner.Period;
  Settings& settings = program.Config;
  ClearConfigLeftovers(program.Services.Files);
  LoadSettings(settings, program.Services.Files);
  if (mode == RunMode::Today) settings.NodeCount = 1;
  std::size_t nodeCount = std::min<std::size_t>(settings.NodeCount, settings.Nodes.size());
  if (trace != nullptr) trace->Nodes.assign(settings.Nodes.begin(), settings.Nodes.begin() + nodeCount);
  if (settings.RandomAnswer.View() == "Y") {
    DrawRandomColours(settings, program.Services.Time);
    if (settings.Colours[Header] == settings.Colours[Border]) DrawRandomColours(settings, program.Services.Time);
  }
  if (!webDirectory.empty()) program.Web = StartWeb(program, webDirectory);
  for (std::uint16_t node = 1; node <= nodeCount; ++node) ProcessNode(program, node, trace);
  if (program.Web) program.Web->Close();
}

}  // namespace

bool IsSetupWord(std::string_view word) { return ShortString<10>(UpperCased(word)).View() == "/SETUP"; }

ProgramEnd RunProgram(std::string_view firstWord, Host& host, RunTrace* trace, std::string_view webDirectory) {
  auto held = LockConfigDirectory(host.Files);  // runs and setups in one directory one after the other
  auto program = std::make_unique<Program>(host);
  StartLayers(program->Text, host.Out, host.Keys, host.Mouse, host.Time);
  ClearScreen(program->Text.TextScreen);
  BuildAnsiColourTable(program->Ansi);
  ShortString<10> modeWord = UpperCased(firstWord);
  ProgramEnd end;
  if (IsSetupWord(firstWord)) {
    SetupResult setup = RunSetupFromInput(*program);
    // Nothing was saved: a script must be able to tell (2, the log was not found).
    if (!setup.Saved) end = ProgramEnd{DosError::kFileNotFound, "setup stopped, nothing saved: " + setup.NotFound};
  } else {
    RunBulletins(*program, ModeOfWord(modeWord), trace, webDirectory);
  }
  FlushScreen(program->Text.TextScreen);
  return end;
}

}  // namespace korvalt
