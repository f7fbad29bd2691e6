#include "config/settings.h"

#include <optional>
#include <random>
#include <string>

#include "host/host_error.h"
#include "scan/line_reader.h"
#include "scan/text_writer.h"
#include "text/numbers.h"
#include "text/strings.h"

namespace korvalt {

namespace {

constexpr std::string_view kConfigName = "KORVALT.CFG";
constexpr std::size_t kNumberLineLength = 255;

// A number as a configuration line holds it: its low 16 bits, and whether it was
// written with "-".
struct ConfigNumber {
  std::uint16_t Low16 = 0;
  bool Minus = false;
};

bool IsBlank(char c) { return static_cast<unsigned char>(c) <= 32; }

// An optional "+" or "-", then decimal digits or "$" and hexadecimal digits; a
// number too large for 16 bits keeps its low 16 bits.
std::optional<ConfigNumber> ParseConfigNumber(std::string_view token) {
  std::optional<ParsedNumber> parsed = ParseNumber(token, true);
  if (!parsed) return std::nullopt;
  const auto low = static_cast<std::uint16_t>(parsed->Magnitude);
  return ConfigNumber{static_cast<std::uint16_t>(parsed->Minus ? 0u - low : low), parsed->Minus};
}

// Line-by-line reading of KORVALT.CFG. Blanks and control characters before a
// number are skipped across lines; the rest of a number's line is ignored. At the
// end of the file a text reads empty and a number 0.
struct ConfigReader {
  LineReader Reader;
  std::string Location;
  std::string HostName;  // the file as the sysop finds it on the host
  std::uint32_t LineNumber = 0;

  bool ReadLine(std::string_view& line, std::size_t maxLength) {
    if (!Reader.ReadLine(line, maxLength)) return false;
    ++LineNumber;
    return true;
  }

  std::string_view ReadText(std::size_t maxLength) {
    std::string_view line;
    return ReadLine(line, maxLength) ? line : std::string_view{};
  }

  ConfigNumber ReadNumber() {
    std::string_view line;
    while (ReadLine(line, kNumberLineLength)) {
      std::size_t start = 0;
      while (start < line.size() && IsBlank(line[start])) ++start;
      if (start == line.size()) continue;
      std::size_t end = start;
      while (end < line.size() && !IsBlank(line[end])) ++end;
      std::string_view token = line.substr(start, end - start);
      std::optional<ConfigNumber> number = ParseConfigNumber(token);
      if (!number) {
        FailWithCode(
            DosError::kInvalidNumber, Location,
            HostName + ", line " + std::to_string(LineNumber) + ": '" + std::string(token) + "' is not a number");
      }
      return *number;
    }
    return ConfigNumber{};
  }
};

// The node entries in use: those there are, whatever a hand-edited count says.
std::uint16_t UsedNodeCount(std::uint16_t count) {
  return count < kNodeEntries ? count : static_cast<std::uint16_t>(kNodeEntries);
}

}  // namespace

// A node count written with "-" counts as no node at all. A count above
// kNodeEntries keeps the lines in step: the extra nodes' two lines each are read
// and dropped, and the count kept is kNodeEntries.
void LoadSettings(Settings& settings, FileSystem& files) {
  std::string location = files.FullPath(kConfigName);
  std::string hostName = files.Facts(location).HostPath;
  ConfigReader config{LineReader(files.OpenForReading(location)), location, hostName.empty() ? location : hostName};
  settings.BbsName = config.ReadText(settings.BbsName.kMax);
  ConfigNumber count = config.ReadNumber();
  std::uint16_t nodes = count.Minus ? 0 : count.Low16;
  for (std::uint32_t node = 0; node < nodes; ++node) {
    std::string path(config.ReadText(ConfigPath::kMax));
    std::string base(config.ReadText(ConfigPath::kMax));
    if (node < kNodeEntries) settings.Nodes[node] = NodeEntry{path, base};
  }
  settings.NodeCount = UsedNodeCount(nodes);
  settings.RandomAnswer = config.ReadText(settings.RandomAnswer.kMax);
  if (settings.RandomAnswer.View() == "N") {
    for (ColourSlot& slot : settings.Colours) slot = static_cast<ColourSlot>(config.ReadNumber().Low16);
  }
  config.Reader.Close();
}

std::unique_ptr<DirectoryLock> LockConfigDirectory(FileSystem& files) {
  return files.LockDirectoryOf(files.FullPath(kConfigName));
}

void ClearConfigLeftovers(FileSystem& files) { files.ClearLeftovers(files.FullPath(kConfigName), ""); }

void SaveSettings(const Settings& settings, FileSystem& files) {
  std::string location = files.FullPath(kConfigName);
  TextWriter out(files.Create(location, true));
  std::uint16_t nodes = UsedNodeCount(settings.NodeCount);
  out.WriteLine(settings.BbsName);
  out.WriteLine(NumberToText(nodes));
  for (std::size_t node = 0; node < nodes; ++node) {
    out.WriteLine(settings.Nodes[node].ActivityLogPath);
    out.WriteLine(settings.Nodes[node].BulletinBasePath);
  }
  out.WriteLine(settings.RandomAnswer);
  for (ColourSlot slot : settings.Colours) out.WriteLine(NumberToText(slot));
  out.Close();
}

void DrawRandomColours(Settings& settings, Clock& clock) {
  constexpr std::array<SlotIndex, SlotCount> kDrawOrder = {
      Header, Footer, Border, Usernames, UserFrom, Bps, NewUser, Logtime, Uploads, Downloads, Messages, Doors, Logoff};
  TimeOfDay now = clock.Now();
  std::uint32_t seed = ((now.Hours * 60u + now.Minutes) * 60u + now.Seconds) * 100u + now.Hundredths;
  std::minstd_rand generator(seed);
  for (SlotIndex slot : kDrawOrder) settings.Colours[slot] = static_cast<ColourSlot>(generator() % 7 + 1);
}

}  // namespace korvalt
