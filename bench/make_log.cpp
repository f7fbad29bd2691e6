// Writes an invented activity log of about the given number of bytes to standard
// output, for the benchmark: calls of a few to a few dozen lines with separators,
// login lines, a mix of events, the four sign-offs, and now and then an awkward
// case (Tomcat results, schedule events, local log-ons, new users, calls without
// a sign-off, lines over 100 characters). The same size always gives the same log.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

const std::vector<std::string> kNames = {
    "WALTER BRENNIG", "ODETTE MARVANNE", "KEVIN ARDLE", "PRIYA HOLLOWAY", "GRETA SOLHEIM", "MARCUS TEEL",
    "LENA VOSKUIJLEN", "RAFAEL IBARRA", "TOMAS QUILL", "AMARA OKONJO", "HUGO VELLACOTT", "INGRID PAALSEN"};
const std::vector<std::string> kPlaces = {
    "SPRINGFIELD, OR", "LYON, FRANCE", "DUBLIN, IRELAND", "TORONTO, ON", "BERGEN, NORWAY", "AUSTIN, TX",
    "UTRECHT, NL", "SEVILLA, SPAIN", "HALIFAX, NS", "LAGOS", "DULUTH, MN", "TROMSO"};
const std::vector<std::string> kSpeeds = {"2400", "9600", "14400", "28800", "1200"};
const std::vector<std::string> kDays = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
const std::vector<std::string> kEvents = {
    "Read 12 messages in conference 1", "Opened DOOR #2 (TradeWars 2002)", "Returned from DOOR #2",
    "QWKPACK.ZIP downloaded", "1 line message left for SYSOP", "NEWS.TXT UPLOADED", "Listed files in area 4",
    "Searched files for \"ZIP\"", "Viewed bulletin 3", "Changed terminal settings", "Joined conference 2",
    "Paged sysop from the main menu", "Tomcat upload of REPLY.REP successful",
    "Tomcat download of PACKET.QWK successful", "Tomcat upload of REPLY.REP UNSUCCESSFUL",
    "Tomcat download of PACKET.QWK UNSUCCESSFUL", "Read message 1442 in conference 3", "Scanned new files"};
const std::vector<std::string> kSignOffs = {"Signed off NORMALLY", "DROPPING CARRIER", "EXCEEDED their Time limit",
                                            "Logged off for NO ACTIVITY."};

std::string Two(unsigned value) {
  std::string text = std::to_string(value % 100);
  return text.size() < 2 ? "0" + text : text;
}

}  // namespace

int main(int argc, char* argv[]) {
  std::uint64_t target = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : (std::uint64_t{1} << 30);
  std::mt19937 random(1995);
  auto pick = [&](const std::vector<std::string>& list) -> const std::string& { return list[random() % list.size()]; };
  std::string out;
  std::uint64_t written = 0;
  unsigned minute = 0;
  for (unsigned call = 0; written < target; ++call) {
    unsigned day = call / 40 % 28 + 1;
    unsigned month = call / 1120 % 12 + 1;
    auto time = [&] {
      minute = (minute + random() % 7) % 1440;
      return Two(minute / 60) + ":" + Two(minute % 60);
    };
    std::string date = Two(month) + "-" + Two(day) + "-95";
    out += std::string(79, '-') + "\r\n";
    unsigned kind = random() % 50;
    if (kind == 0) {
      out += time() + " Sysop [1] - Local console locally on " + pick(kDays) + " " + date + "\r\n";
    } else if (kind == 1) {
      out += time() + " Schedule Event 1: nightly maintenance at " + time() + " on " + pick(kDays) + " " + date +
             "\r\n";
    } else {
      out += time() + " " + pick(kNames) + " [" + std::to_string(random() % 500) + "] - " + pick(kPlaces) + " at " +
             pick(kSpeeds) + " baud on " + pick(kDays) + " " + date + "\r\n";
    }
    if (kind == 2) out += time() + " New user questionnaire completed\r\n";
    unsigned events = 3 + random() % 25;
    for (unsigned e = 0; e < events; ++e) out += time() + " " + pick(kEvents) + "\r\n";
    if (kind == 3) out += time() + " " + std::string(150, '.') + " a line far over 100 characters\r\n";
    if (kind != 4) out += time() + " " + pick(kNames) + " " + pick(kSignOffs) + "\r\n";
    if (out.size() > (1u << 20)) {
      std::fwrite(out.data(), 1, out.size(), stdout);
      written += out.size();
      out.clear();
    }
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
  return 0;
}
