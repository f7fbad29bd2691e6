/*
 * Writes the calls of a run into two files at once, a web page and its JSON data. The data go out
 * in their final order, but the page's head holds charts of all the calls, so the tables wait in a
 * scratch file until Close has written the head and copies them behind it. The calls must come as
 * BeginNode, WriteCall for each call and EndNode, node by node, then Close. Each of these runs its
 * writing through Guarded, which keeps the first RuntimeError and skips later steps; Close throws
 * it.
 */
#include "web/web_writer.h"

#include <algorithm>
#include <charconv>
#include <utility>

#include "bulletins/bulletin_writer.h"
#include "host/host_error.h"
#include "layout/bulletin_layout.h"
#include "scan/marked_line_reader.h"
#include "text/strings.h"
#include "web/web_text.h"

namespace korvalt {

namespace {

constexpr int kDataFormat = 1;

// The page's tables on their way into the scratch file, through a TextWriter.
class ScratchOutput final : public OutputFile {
 public:
  explicit ScratchOutput(ScratchFile& file) : file_(file) {}
  void Write(const char* data, std::size_t size) override { file_.Write(data, size); }
  void Commit() override {}  // nothing to put in place: the page reads it back

 private:
  // Not owned: the scratch file has to outlast this output.
  ScratchFile& file_;
};

std::string CssColour(ColourSlot colour) {
  constexpr std::string_view kHex = "0123456789ABCDEF";
  std::uint32_t rgb = ShownColour(colour);
  std::string css = "#";
  // Four bits at a time from the highest: 0xAA5500 gives "#AA5500", with zeros kept in front so
  // that there are six digits.
  for (int shift = 20; shift >= 0; shift -= 4) css += kHex[(rgb >> shift) & 15];
  return css;
}

std::string_view WithoutBlanksAround(std::string_view text) {
  std::size_t first = text.find_first_not_of(' ');
  // A text of blanks alone has no first character; without this return, npos would be the start
  // given to substr, which throws.
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::string DateInWords(const CalendarDate& date) {
  return std::to_string(date.Day) + " " + std::string(MonthName(date.Month)) + " " + std::to_string(date.Year);
}

std::string IsoDate(const CalendarDate& date) {
  // The year is filled to four digits, so the month and day stand at fixed places; WritePageHead
  // relies on that when it takes the time out of the joined text.
  return AlignRight(std::to_string(date.Year), 4, '0') + "-" + TwoDigits(date.Month) + "-" + TwoDigits(date.Day);
}

std::string IsoTime(const TimeOfDay& time) {
  return TwoDigits(time.Hours) + ":" + TwoDigits(time.Minutes) + ":" + TwoDigits(time.Seconds);
}

// The day the run reports: yesterday, or today for /TODAY and /ALL.
CalendarDate ReportedDay(const WebRun& run) {
  // OtherWord counts as yesterday here, as it does in PeriodInWords.
  if (run.Mode == RunMode::Yesterday || run.Mode == RunMode::OtherWord) {
    return CalendarDate{run.Reference.Year, run.Reference.Month, run.Reference.Day};
  }
  return run.Today;
}

std::string PeriodInWords(const WebRun& run) {
  switch (run.Mode) {
    case RunMode::Today:
      return "Calls so far today, " + DateInWords(run.Today);
    case RunMode::All:
      return "Every call in the log";
    case RunMode::Yesterday:
    case RunMode::OtherWord:
      break;
  }
  return "Calls of yesterday, " + DateInWords(ReportedDay(run));
}

std::string_view ModeName(RunMode mode) {
  switch (mode) {
    case RunMode::Today:
      return "today";
    case RunMode::All:
      return "all";
    // The data tell this mode from yesterday, although its period and date are the same.
    case RunMode::OtherWord:
      return "other";
    case RunMode::Yesterday:
      break;
  }
  return "yesterday";
}

// Room for any count's decimal text.
using Digits = std::array<char, 24>;

// The result is a view into digits and is good until they are reused. 24 characters hold any long
// long, whose longest text has 20 with its sign, so the error is not tested.
std::string_view DecimalText(long long value, Digits& digits) {
  auto result = std::to_chars(digits.data(), digits.data() + digits.size(), value);
  return std::string_view(digits.data(), static_cast<std::size_t>(result.ptr - digits.data()));
}

// A column's whole text in a call, as the bulletin takes it before the cut; a
// count's in digits.
std::string_view ColumnText(const CallRecord& call, std::size_t column, Digits& digits) {
  // The view points into call, or for the four counts into digits, so both have to outlive it. The
  // default serves the log-off column.
  switch (column) {
    case NameColumn:
      return call.UserName.View();
    case MarkColumn:
      return std::string_view(&call.NewUserMark, 1);
    case FromColumn:
      return call.UserFrom.View();
    case BpsColumn:
      return call.Speed.View();
    case OnColumn:
      return call.TimeOn.View();
    case OffColumn:
      return call.TimeOff.View();
    case UploadsColumn:
      return DecimalText(call.Uploads, digits);
    case DownloadsColumn:
      return DecimalText(call.Downloads, digits);
    case MessagesColumn:
      return DecimalText(call.Messages, digits);
    case DoorsColumn:
      return DecimalText(call.Doors, digits);
    default:
      return call.LogoffCode.View();
  }
}

// The place as the caller gave it: without the blank that the log line puts
// between the dash and it.
std::string_view PlaceOf(const CallRecord& call) {
  std::string_view place = call.UserFrom.View();
  // One blank goes and no more: a place that starts with two keeps the second.
  return place.starts_with(' ') ? place.substr(1) : place;
}

// The key goes out as it is, so it must need no escaping; the keys used here are plain literals.
void AppendJsonNumber(std::string& out, std::string_view key, long long value) {
  Digits digits;
  out += '"';
  out += key;
  out += "\":";
  out += DecimalText(value, digits);
}

void AppendJsonText(std::string& out, std::string_view key, std::string_view cp437) {
  out += '"';
  out += key;
  out += "\":";
  AppendJsonString(out, cp437);
}

template <std::size_t N>
void AppendJsonArray(std::string& out, const std::array<std::uint32_t, N>& values) {
  out += '[';
  for (std::size_t i = 0; i < N; ++i) out += (i == 0 ? "" : ",") + std::to_string(values[i]);
  out += ']';
}

// A row's text built in the room of its writer, with no test of the room per
// piece: no row is longer than kRowRoom.
struct InPlace {
  // The next free byte. Each method writes there and moves it past what it wrote, so the row's
  // length is At less its first value.
  char* At;
  void Text(std::string_view text) {
    std::copy_n(text.data(), text.size(), At);
    At += text.size();
  }
  void Html(std::string_view cp437) { At = PutHtml(At, cp437); }
  void Json(std::string_view cp437) { At = PutJsonString(At, cp437); }
  // The bound is the room that kCallTexts counts for one number, which is enough for any long
  // long; a failure is therefore not tested.
  void Number(long long value) { At = std::to_chars(At, At + Digits{}.size(), value).ptr; }
};

// The longest a call's texts are, together; each goes into a row twice at most
// (a cell's title and its text), escaped, among less than 48 bytes of markup a
// column (the JSON row's keys take fewer).
constexpr std::size_t kCallTexts = decltype(CallRecord::UserName)::kMax + decltype(CallRecord::UserFrom)::kMax +
                                   decltype(CallRecord::Speed)::kMax + decltype(CallRecord::TimeOn)::kMax +
                                   decltype(CallRecord::TimeOff)::kMax + decltype(CallRecord::LogoffCode)::kMax + 1 +
                                   4 * Digits{}.size();
// kMostPerByte covers the worst case, a text in which each byte is escaped. The JSON row writes a
// call's texts once, not twice, so the share of the second copy leaves room for the numbers of its
// date.
constexpr std::size_t kRowRoom = 2 * kCallTexts * kMostPerByte + ColumnCount * 48;
static_assert(kRowRoom <= TextWriter::kMostRoom, "a row fits in a writer's room");

// The style sheet: black, a monospace font, each column in its slot's colour and
// alignment, from the column table.
std::string StyleSheet(const WebRun& run) {
  const auto colour = [&run](SlotIndex slot) { return CssColour(run.Colours[slot]); };
  std::string css =
      "body{margin:0;padding:1rem;background:#000000;color:#AAAAAA;"
      "font:1rem/1.4 \"DejaVu Sans Mono\",\"Liberation Mono\",Menlo,Consolas,monospace}\n"
      "h1,h2{font-size:1rem;font-weight:normal;margin:1rem 0 .5rem;color:" +
      colour(Header) +
      "}\n"
      "h1{white-space:pre-wrap;margin-top:0;padding-bottom:.25rem;border-bottom:1px solid " +
      colour(Border) +
      "}\n"
      "p{margin:.5rem 0}\n"
      ".calls{overflow-x:auto;max-width:100%}\n"
      "table{border-collapse:collapse;white-space:pre}\n"
      "caption{text-align:left;color:" +
      colour(Header) +
      ";padding-bottom:.25rem}\n"
      "th,td{font-weight:normal;padding:0 .5ch;text-align:left;vertical-align:top}\n"
      "thead th{color:" +
      colour(Header) + ";border-bottom:3px double " + colour(Border) +
      "}\n"
      ".totals{white-space:pre;overflow-x:auto;margin:.5rem 0;padding-top:.25rem;color:" +
      colour(Footer) + ";border-top:1px solid " + colour(Border) +
      "}\n"
      ".none{color:" +
      colour(Footer) +
      "}\n"
      "svg{display:block;width:100%;max-width:40rem;height:auto;margin:.5rem 0}\n";
  for (std::size_t c = 0; c < ColumnCount; ++c) {
    // nth-child counts from 1 and the column table from 0.
    std::string child = "tr>:nth-child(" + std::to_string(c + 1) + ")";
    // The alignment holds for the head's cell too, so that it stands over its column; the slot's
    // colour is for the body's cells only.
    if (kColumns[c].Align == Alignment::Right) css += child + "{text-align:right}\n";
    css += "tbody " + child + "{color:" + colour(kColumns[c].Slot) + "}\n";
  }
  return css;
}

}  // namespace

// If a file cannot be created, the RuntimeError does not leave the constructor: it is kept, and
// the caller gets it from Close.
WebWriter::WebWriter(FileSystem& files, std::string_view directory, WebRun run) : files_(files), run_(std::move(run)) {
  Guarded([&] { Start(directory); });
}

WebWriter::~WebWriter() = default;

template <typename Step>
void WebWriter::Guarded(Step step) {
  // Besides keeping the first failure, this protects the later steps: if Start failed halfway,
  // some of the writers are still null and must not be used.
  if (failure_) return;
  try {
    step();
  } catch (const RuntimeError&) {
    // Other exceptions, such as std::bad_alloc, are not caught and go straight to the caller.
    failure_ = std::current_exception();
  }
}

void WebWriter::Start(std::string_view directory) {
  std::string base(directory);
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  // The directory ends in one slash at most: "web//" becomes "web/", "/" stays "/", and an empty
  // one stays empty, which leaves the names relative.
  if (!base.empty() && base.back() != '/') base += '/';
  pagePath_ = base + std::string(kPageName);
  page_ = std::make_unique<TextWriter>(files_.CreateOnHost(pagePath_, false));
  data_ = std::make_unique<TextWriter>(files_.CreateOnHost(base + std::string(kDataName), false));
  // Comes before the writer below, whose ScratchOutput keeps a reference to it.
  tables_ = files_.CreateScratch(pagePath_);
  tablesText_ = std::make_unique<TextWriter>(std::make_unique<ScratchOutput>(*tables_));
  WriteJsonHead();
}

void WebWriter::WriteJsonHead() {
  std::string head = "{";
  AppendJsonNumber(head, "format", kDataFormat);
  head += ",\n";
  AppendJsonText(head, "board", run_.BbsName);
  head += ",\n";
  AppendJsonText(head, "mode", ModeName(run_.Mode));
  head += ",\n";
  AppendJsonText(head, "period", PeriodInWords(run_));
  head += ",\n";
  AppendJsonText(head, "date", IsoDate(ReportedDay(run_)));
  head += ",\n";
  AppendJsonText(head, "made", IsoDate(run_.Today) + "T" + IsoTime(run_.Made));
  // The array stays open: BeginNode and EndNode add one object for each node, and Close writes the
  // bracket that ends it.
  head += ",\n\"nodes\":[";
  data_->Write(head);
}

void WebWriter::BeginNode(std::uint16_t nodeNumber) {
  Guarded([&] {
    std::string number = std::to_string(nodeNumber);
    // node_ still holds the node before this one, or 0 if there was none, so the first object gets
    // no comma. That is why node_ is set only after this step. The object and its "calls" array
    // stay open until EndNode.
    data_->Write(std::string(node_ == 0 ? "\n" : ",\n") + "{\"node\":" + number + ",\"calls\":[");
    tablesText_->Write("<section aria-labelledby=\"node-" + number + "\">\n<h2 id=\"node-" + number + "\">Node " +
                       number + "</h2>\n");
  });
  node_ = nodeNumber;
  nodeCalls_ = 0;
}

void WebWriter::WriteCall(const CallRecord& call) {
  Guarded([&] {
    WriteJsonCall(call);
    WriteTableRow(call);
  });
  // Calls of a node outside 1 to kWebNodes have rows but no place in the counts.
  if (node_ >= 1 && node_ <= kWebNodes) CountCall(counts_, node_ - 1u, call);
  // Raised after both rows are written, because they take 0 as the sign of the node's first call:
  // the data then leave out the comma, and the table gets its head.
  ++nodeCalls_;
}

void WebWriter::WriteJsonCall(const CallRecord& call) {
  // The row is built directly in the writer's room, and Wrote at the end tells the writer how much
  // of it was used. Nothing else may go to data_ in between.
  InPlace out{data_->Room(kRowRoom)};
  char* start = out.At;
  out.Text(nodeCalls_ == 0 ? "\n{\"name\":" : ",\n{\"name\":");
  out.Json(call.UserName.View());
  out.Text(call.NewUserMark == '*' ? ",\"newUser\":true,\"from\":" : ",\"newUser\":false,\"from\":");
  out.Json(PlaceOf(call));
  std::string_view speed = WithoutBlanksAround(call.Speed.View());
  // Digits alone can stand in JSON without quotes: " 9600" is written as 9600. An empty speed, or
  // one with any other character such as "LOCA", becomes null.
  bool number = !speed.empty() && speed.find_first_not_of("0123456789") == std::string_view::npos;
  out.Text(",\"bps\":");
  out.Text(number ? speed : "null");
  out.Text(call.Speed.View() == "LOCA" ? ",\"local\":true,\"on\":" : ",\"local\":false,\"on\":");
  out.Json(call.TimeOn.View());
  out.Text(",\"off\":");
  out.Json(call.TimeOff.View());
  out.Text(",\"uploads\":");
  out.Number(call.Uploads);
  out.Text(",\"downloads\":");
  out.Number(call.Downloads);
  out.Text(",\"messages\":");
  out.Number(call.Messages);
  out.Text(",\"doors\":");
  out.Number(call.Doors);
  out.Text(",\"logOff\":");
  out.Json(call.LogoffCode.View());
  out.Text(",\"date\":{\"month\":");
  out.Number(call.Date.Month);
  out.Text(",\"day\":");
  out.Number(call.Date.Day);
  out.Text(",\"year\":");
  out.Number(call.Date.Year);
  out.Text("}}");
  data_->Wrote(static_cast<std::size_t>(out.At - start));
}

// The head of a node's table, before its first row.
void WebWriter::WriteTableHead() {
  std::string number = std::to_string(node_);
  // The tabindex lets a reader without a mouse focus the region and scroll a table wider than the
  // page.
  std::string head = "<div class=\"calls\" role=\"region\" aria-label=\"Calls to node " + number +
                     "\" tabindex=\"0\">\n<table>\n<caption>Calls to node " + number + "</caption>\n<thead><tr>";
  for (const BulletinColumn& column : kColumns) {
    head += "<th scope=\"col\">";
    // The column without a title gets a star with its meaning as a tooltip. Titles go in
    // unescaped, so the column table must hold no markup in them.
    head += column.Title.empty() ? "<span title=\"New user\">*</span>" : column.Title;
    head += "</th>";
  }
  head += "</tr></thead>\n<tbody>\n";
  tablesText_->Write(head);
}

// A row of the node's table. Each cell holds what the bulletin's column shows,
// without the blanks of its alignment; a text the column cuts is whole in the
// cell's title.
void WebWriter::WriteTableRow(const CallRecord& call) {
  // Opening the table at the first call spares a node without calls an empty one. It has to come
  // before Room, since the head goes through the same writer as the row.
  if (nodeCalls_ == 0) WriteTableHead();
  InPlace out{tablesText_->Room(kRowRoom)};
  char* start = out.At;
  out.Text("<tr>");
  // Shared by the four counts: each cell is written before the next ColumnText can overwrite it.
  Digits digits;
  for (std::size_t c = 0; c < ColumnCount; ++c) {
    std::string_view whole = ColumnText(call, c, digits);
    // Cut first and trimmed afterwards, because blanks in front take up width in the column: at a
    // Width of 4, " abcd" shows "abc".
    std::string_view cell = WithoutBlanksAround(whole.substr(0, kColumns[c].Width));
    std::string_view full = WithoutBlanksAround(whole);
    out.Text(c == NameColumn ? "<th scope=\"row\"" : "<td");
    // Both sides are trimmed, so a cut that lost only blanks adds no title. In the example above
    // "abcd" differs from "abc" and goes into the title whole.
    if (full != cell) {
      out.Text(" title=\"");
      out.Html(full);
      out.Text("\"");
    }
    out.Text(">");
    out.Html(cell);
    out.Text(c == NameColumn ? "</th>" : "</td>");
  }
  out.Text("</tr>\n");
  tablesText_->Wrote(static_cast<std::size_t>(out.At - start));
}

void WebWriter::EndNode(const NodeTotals& totals) {
  Guarded([&] {
    WriteJsonNodeEnd(totals);
    WriteTablesNodeEnd(totals);
  });
}

void WebWriter::WriteJsonNodeEnd(const NodeTotals& totals) {
  std::string end = std::string(nodeCalls_ == 0 ? "" : "\n") + "],\n\"callsByHour\":";
  std::size_t node = node_ >= 1 && node_ <= kWebNodes ? node_ - 1u : 0;
  AppendJsonArray(end, counts_.ByHour[node]);
  end += ",\n\"callsByDay\":[";
  // A flag and not day == 0, since the first days of the list can be skipped for this node.
  bool first = true;
  for (std::size_t day = 0; day < counts_.Days; ++day) {
    std::size_t bin = counts_.DayOrder[day];
    // DayOrder is common to all nodes, so it also has days on which this one had no call.
    if (counts_.ByDay[node][bin] == 0) continue;
    end += first ? "{" : ",{";
    AppendJsonNumber(end, "month", MonthOfBin(bin));
    end += ',';
    AppendJsonNumber(end, "day", DayOfBin(bin));
    end += ',';
    AppendJsonNumber(end, "calls", counts_.ByDay[node][bin]);
    end += '}';
    first = false;
  }
  end += "],\n\"totals\":{";
  const std::pair<std::string_view, unsigned> values[] = {
      {"logins", totals.Logins},
      {"uploads", totals.Uploads},
      {"downloads", totals.Downloads},
      {"messages", totals.Messages},
      {"sysopPages", totals.SysopPages},
      {"doors", totals.Doors},
      {"tomcatUploadsOk", totals.TomcatUploadOk},
      {"tomcatUploadsBad", totals.TomcatUploadBad},
      {"tomcatDownloadsOk", totals.TomcatDownloadOk},
      {"tomcatDownloadsBad", totals.TomcatDownloadBad},
  };
  for (const auto& [key, value] : values) {
    // The keys are all different, so only the first entry equals values[0].first and goes without
    // a comma.
    if (key != values[0].first) end += ',';
    AppendJsonNumber(end, key, value);
  }
  end += "},\n\"noCalls\":";
  std::string_view noCalls = NoCallsLine(run_.Mode);
  // The key is there in either case; null means that there were log-ins or that the mode has no
  // such line.
  if (totals.Logins > 0 || noCalls.empty()) {
    end += "null";
  } else {
    AppendJsonString(end, noCalls);
  }
  end += '}';
  data_->Write(end);
}

void WebWriter::WriteTablesNodeEnd(const NodeTotals& totals) {
  // The same test by which WriteTableRow opened the table, so the tags are closed only if they
  // were written.
  std::string end = nodeCalls_ == 0 ? "" : "</tbody>\n</table>\n</div>\n";
  // This depends on the totals and not on nodeCalls_, the number of rows: the two come from the
  // caller separately.
  if (totals.Logins > 0) {
    end += "<pre class=\"totals\">";
    for (const std::string& line : TotalsLines(node_, totals)) {
      // The lines are laid out with blanks, which the pre element keeps; the line end is added
      // after the escaping.
      AppendHtml(end, line);
      end += '\n';
    }
    end += "</pre>\n";
  } else if (std::string_view noCalls = NoCallsLine(run_.Mode); !noCalls.empty()) {
    end += "<p class=\"none\">";
    AppendHtml(end, noCalls);
    end += "</p>\n";
  }
  // Ends the section that BeginNode opened.
  end += "</section>\n";
  tablesText_->Write(end);
}

void WebWriter::WritePageHead() {
  // Runs only from Close, when the counts are complete, because the charts below draw them.
  std::string head =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      "<meta name=\"generator\" content=\"Korvalt 3.0\">\n<title>";
  AppendHtml(head, "Calls to " + run_.BbsName);
  head += "</title>\n<style>\n" + StyleSheet(run_) + "</style>\n</head>\n<body>\n<header>\n<h1>";
  AppendHtml(head, TitleLine(run_.Mode, run_.BbsName, run_.Reference));
  const std::string made = IsoDate(run_.Today) + "T" + IsoTime(run_.Made);
  // made has the form YYYY-MM-DDTHH:MM:SS, so the five characters from 11 on are the hours and
  // minutes.
  head += "</h1>\n<p>" + PeriodInWords(run_) + ". Made on " + DateInWords(run_.Today) + " at <time datetime=\"" + made +
          "\">" + made.substr(11, 5) + "</time>.</p>\n</header>\n<main>\n";
  // The number of the last node begun serves as the count of nodes, so the nodes have to come in
  // rising order from 1. The minimum keeps CallChart within the arrays.
  std::size_t nodes = std::min<std::size_t>(node_, kWebNodes);
  const std::string text = CssColour(run_.Colours[Header]);
  const std::string lines = CssColour(run_.Colours[Border]);
  head += "<section aria-labelledby=\"chart\">\n<h2 id=\"chart\">Calls by hour</h2>\n" +
          CallChart(counts_, nodes, false, text, lines);
  // Only this mode spans several days; for the others the chart by day would say little more than
  // the heading.
  if (run_.Mode == RunMode::All) head += "<h2>Calls by day</h2>\n" + CallChart(counts_, nodes, true, text, lines);
  head += "</section>\n";
  page_->Write(head);
}

void WebWriter::Close() {
  Guarded([&] {
    // Without any node this leaves "nodes":[], which is still valid JSON.
    data_->Write(std::string(node_ == 0 ? "" : "\n") + "]}\n");
    // The writer has to finish before tables_ is read below, or text it still holds would be
    // missing from the page.
    tablesText_->Close();
    WritePageHead();
    // The bytes start out unset, which is enough as only the n that Read has filled are used.
    std::unique_ptr<char[]> buffer = std::make_unique_for_overwrite<char[]>(MarkedLineReader::kBufferSize);
    // Read gives the number of bytes it filled, and 0 ends the copying.
    while (std::size_t n = tables_->Read(buffer.get(), MarkedLineReader::kBufferSize)) {
      page_->Write(std::string_view(buffer.get(), n));
    }
    page_->Write("</main>\n</body>\n</html>\n");
    // Comes last, when both texts are complete. A failure in a step above jumps over it, so
    // neither file is closed here in that case.
    TextWriter::CloseTogether(files_, *page_, *data_);
  });
  // The one place where a kept failure reaches the caller, even one from the constructor; a caller
  // that leaves out Close does not learn of it.
  if (failure_) std::rethrow_exception(failure_);
}

}  // namespace korvalt
