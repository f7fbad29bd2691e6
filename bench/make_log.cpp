// Writes an invented activity log of about the given number of bytes to standard
// output, for the benchmark. Every kind is made of calls: a separator, a login line,
// events and a sign-off, with now and then an awkward case (Tomcat results, schedule
// events, local log-ons, new users, calls without a sign-off, lines over 100
// characters). The kinds differ in what a call holds:
//   sparse  a few to a few dozen events a call, about 19 lines a call
//   dense   about 8 lines a call, most of them counted events; the bulletins come
//           to about two thirds of the log's size
//   bursts  each call one event repeated tens to hundreds of times in a row
//           (a download session, a message-reading marathon)
//   long    event lines of 100 to 600 characters (file descriptions, search
//           results), so most lines are seen cut and some markers lie past the cut
//   days    a quiet board's log: one call a day, one day in eight two, of a few
//           to a dozen events, so nearly every call brings a new date to show
// The other kinds have 40 calls a day. The same kind and size always give the same log.
//   make_log [sparse|dense|bursts|long|days] [bytes]
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

const std::vector<std::string> kNames = {"WALTER BRENNIG", "ODETTE MARVANNE", "KEVIN ARDLE",     "PRIYA HOLLOWAY",
                                         "GRETA SOLHEIM",  "MARCUS TEEL",     "LENA VOSKUIJLEN", "RAFAEL IBARRA",
                                         "TOMAS QUILL",    "AMARA OKONJO",    "HUGO VELLACOTT",  "INGRID PAALSEN"};
const std::vector<std::string> kPlaces = {"SPRINGFIELD, OR", "LYON, FRANCE", "DUBLIN, IRELAND", "TORONTO, ON",
                                          "BERGEN, NORWAY",  "AUSTIN, TX",   "UTRECHT, NL",     "SEVILLA, SPAIN",
                                          "HALIFAX, NS",     "LAGOS",        "DULUTH, MN",      "TROMSO"};
const std::vector<std::string> kSpeeds = {"2400", "9600", "14400", "28800", "1200"};
const std::vector<std::string> kDays = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
const std::vector<std::string> kEvents = {"Read 12 messages in conference 1",
                                          "Opened DOOR #2 (TradeWars 2002)",
                                          "Returned from DOOR #2",
                                          "QWKPACK.ZIP downloaded",
                                          "1 line message left for SYSOP",
                                          "NEWS.TXT UPLOADED",
                                          "Listed files in area 4",
                                          "Searched files for \"ZIP\"",
                                          "Viewed bulletin 3",
                                          "Changed terminal settings",
                                          "Joined conference 2",
                                          "Paged sysop from the main menu",
                                          "Tomcat upload of REPLY.REP successful",
                                          "Tomcat download of PACKET.QWK successful",
                                          "Tomcat upload of REPLY.REP UNSUCCESSFUL",
                                          "Tomcat download of PACKET.QWK UNSUCCESSFUL",
                                          "Read message 1442 in conference 3",
                                          "Scanned new files"};
// Events that the scanner counts, for the dense log.
const std::vector<std::string> kCountedEvents = {"Opened DOOR #2 (TradeWars 2002)",
                                                 "QWKPACK.ZIP downloaded",
                                                 "1 line message left for SYSOP",
                                                 "NEWS.TXT UPLOADED",
                                                 "Opened DOOR #7 (LORD)",
                                                 "GIFS0412.ZIP downloaded",
                                                 "3 line message left",
                                                 "Tomcat download of PACKET.QWK successful"};
const std::vector<std::string> kSignOffs = {"Signed off NORMALLY", "DROPPING CARRIER", "EXCEEDED their Time limit",
                                            "Logged off for NO ACTIVITY."};
const std::vector<std::string> kWords = {
    "the",     "best",  "collection", "of",      "shareware", "utilities", "for",    "DOS",  "and",
    "Windows", "3.1",   "includes",   "source",  "code",      "games",     "ANSI",   "art",  "pack",
    "modem",   "setup", "scripts",    "updated", "weekly",    "by",        "author", "FREE", "version"};

std::string Two(unsigned value) {
  std::string text = std::to_string(value % 100);
  return text.size() < 2 ? "0" + text : text;
}

// The running state of a log being made: its text so far, the random source and the
// clock of the calls.
class LogMaker {
 public:
  explicit LogMaker(std::uint64_t target) : target_(target) {}

  // Calls until the target size; callsADay gives each day's number of calls.
  void Make(void (*call)(LogMaker&), unsigned (*callsADay)(LogMaker&)) {
    unsigned days = 0;
    while (written_ < target_) {
      day_ = days % 28 + 1;
      month_ = days / 28 % 12 + 1;
      ++days;
      for (unsigned calls = callsADay(*this); calls > 0 && written_ < target_; --calls) {
        call(*this);
        if (out.size() > (1u << 20)) Flush();
      }
    }
    Flush();
  }

  const std::string& Pick(const std::vector<std::string>& list) { return list[random() % list.size()]; }

  // A whole number below limit.
  unsigned Below(unsigned limit) { return static_cast<unsigned>(random() % limit); }

  std::string Time() {
    minute_ = (minute_ + Below(7)) % 1440;
    return Two(minute_ / 60) + ":" + Two(minute_ % 60);
  }

  std::string Date() const { return Two(month_) + "-" + Two(day_) + "-95"; }

  void Separator() { out += std::string(79, '-') + "\r\n"; }

  void Login() {
    out += Time() + " " + Pick(kNames) + " [" + std::to_string(Below(500)) + "] - " + Pick(kPlaces) + " at " +
           Pick(kSpeeds) + " baud on " + Pick(kDays) + " " + Date() + "\r\n";
  }

  void Line(const std::string& text) { out += Time() + " " + text + "\r\n"; }

  void SignOff() { out += Time() + " " + Pick(kNames) + " " + Pick(kSignOffs) + "\r\n"; }

  // Free text of about the given length, as in a file description.
  std::string Words(std::size_t length) {
    std::string text;
    while (text.size() < length) text += (text.empty() ? "" : " ") + Pick(kWords);
    return text;
  }

  std::string out;

 private:
  void Flush() {
    std::fwrite(out.data(), 1, out.size(), stdout);
    written_ += out.size();
    out.clear();
  }

  std::mt19937 random{1995};
  std::uint64_t target_;
  std::uint64_t written_ = 0;
  unsigned minute_ = 0;
  unsigned day_ = 1;
  unsigned month_ = 1;
};

// A few to a few dozen events, with the awkward cases one call in ten.
void SparseCall(LogMaker& log) {
  std::string& out = log.out;
  log.Separator();
  unsigned kind = log.Below(50);
  if (kind == 0) {
    out += log.Time() + " Sysop [1] - Local console locally on " + log.Pick(kDays) + " " + log.Date() + "\r\n";
  } else if (kind == 1) {
    out += log.Time() + " Schedule Event 1: nightly maintenance at " + log.Time() + " on " + log.Pick(kDays) + " " +
           log.Date() + "\r\n";
  } else {
    log.Login();
  }
  if (kind == 2) log.Line("New user questionnaire completed");
  unsigned events = 3 + log.Below(25);
  for (unsigned e = 0; e < events; ++e) log.Line(log.Pick(kEvents));
  if (kind == 3) log.Line(std::string(150, '.') + " a line far over 100 characters");
  if (kind != 4) log.SignOff();
}

// Five counted events on average (8 lines a call), now and then a plain one.
void DenseCall(LogMaker& log) {
  log.Separator();
  log.Login();
  unsigned kind = log.Below(50);
  if (kind == 0) log.Line("New user questionnaire completed");
  unsigned events = 3 + log.Below(5);
  for (unsigned e = 0; e < events; ++e) log.Line(log.Below(8) == 0 ? log.Pick(kEvents) : log.Pick(kCountedEvents));
  if (kind != 1) log.SignOff();
}

// One event, repeated tens to hundreds of times, between a few ordinary lines.
void BurstCall(LogMaker& log) {
  log.Separator();
  log.Login();
  log.Line("Joined conference " + std::to_string(log.Below(9) + 1));
  unsigned repeats = 20 + log.Below(400);
  unsigned burst = log.Below(4);
  unsigned first = log.Below(9000);
  for (unsigned r = 0; r < repeats; ++r) {
    std::string number = std::to_string(first + r);
    switch (burst) {
      case 0:
        log.Line("FILE" + number + ".ZIP downloaded");
        break;
      case 1:
        log.Line("Read message " + number + " in conference 3");
        break;
      case 2:
        log.Line("1 line message left for ALL (reply to " + number + ")");
        break;
      default:
        log.Line("Listed files in area " + number);
        break;
    }
  }
  if (log.Below(50) != 0) log.SignOff();
}

// Event lines of 100 to 600 characters; a counted marker sits at the start of most
// and past the 100th character of some, where it no longer counts.
void LongCall(LogMaker& log) {
  log.Separator();
  log.Login();
  unsigned events = 3 + log.Below(12);
  for (unsigned e = 0; e < events; ++e) {
    std::string words = log.Words(100 + log.Below(500));
    switch (log.Below(4)) {
      case 0:
        log.Line("NEWS" + std::to_string(e) + ".ZIP UPLOADED: " + words);
        break;
      case 1:
        log.Line("Searched files for \"" + words.substr(0, 12) + "\": " + words);
        break;
      case 2:
        log.Line(words + " QWKPACK.ZIP downloaded");
        break;
      default:
        log.Line(log.Pick(kEvents) + " - " + words);
        break;
    }
  }
  log.SignOff();
}

// A few to a dozen events, as in a sparse call.
void QuietCall(LogMaker& log) {
  log.Separator();
  log.Login();
  unsigned events = 3 + log.Below(10);
  for (unsigned e = 0; e < events; ++e) log.Line(log.Pick(kEvents));
  if (log.Below(50) != 0) log.SignOff();
}

unsigned FortyCallsADay(LogMaker&) { return 40; }
unsigned OneOrTwoCallsADay(LogMaker& log) { return log.Below(8) == 0 ? 2 : 1; }

struct LogKind {
  const char* name;
  void (*call)(LogMaker&);
  unsigned (*callsADay)(LogMaker&);
};
const LogKind kKinds[] = {{"sparse", SparseCall, FortyCallsADay},
                          {"dense", DenseCall, FortyCallsADay},
                          {"bursts", BurstCall, FortyCallsADay},
                          {"long", LongCall, FortyCallsADay},
                          {"days", QuietCall, OneOrTwoCallsADay}};

}  // namespace

int main(int argc, char* argv[]) {
  const char* name = argc > 1 ? argv[1] : "sparse";
  std::uint64_t target = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : (std::uint64_t{1} << 30);
  for (const LogKind& kind : kKinds) {
    if (std::strcmp(name, kind.name) != 0 || target == 0) continue;
    LogMaker log(target);
    log.Make(kind.call, kind.callsADay);
    return 0;
  }
  std::fprintf(stderr, "usage: make_log [sparse|dense|bursts|long|days] [bytes]\n");
  return 2;
}
