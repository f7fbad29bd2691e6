#include "setup/setup_dialogue.h"

#include <string>

#include "fields/typed_fields.h"
#include "setup/colour_selection.h"
#include "text/file_names.h"
#include "text/strings.h"

namespace korvalt {

namespace {

constexpr std::uint8_t kColumn = 5;
constexpr std::uint8_t kFieldRow = 10;
constexpr ScreenPlace kFieldPlace{kColumn, kFieldRow};
// The lines of advice above a path's field.
constexpr std::uint8_t kLogAdviceRow = 8;
constexpr std::uint8_t kBulletinAdviceRow = 7;
// The program's own name, whose full path gives the drive of the example path.
constexpr std::string_view kProgramName = "KORVALT.EXE";
constexpr auto kNameWidth = static_cast<std::uint8_t>(decltype(Settings::BbsName)::kMax);
constexpr std::uint8_t kPathWidth = 20;
// Red on cyan with bit 7 set: attribute 180, blinking on a terminal.
constexpr std::uint8_t kErrorForeground = 20;
constexpr std::uint8_t kErrorBackground = 10;
constexpr std::size_t kMaxSearchText = 20;

// The name every node's activity log is looked up by: ACTIVITY.00 and the node number.
std::string ActivityLogName(std::uint16_t node) { return "ACTIVITY.00" + NumberToText(node); }

void AskBbsName(Settings& settings, FieldInput& input) {
  std::string entry;
  ReadText(input, {kFieldPlace, kNameWidth, "Name of your BBS : "}, entry);
  settings.BbsName.Assign(entry);
  ClearScreen(*input.Out);
}

void AskNodeCount(Settings& settings, FieldInput& input) {
  ReadUnsigned(input, {kFieldPlace, 1, "Number of nodes : "}, settings.NodeCount, {1, kNodeEntries});
  ClearScreen(*input.Out);
}

// A directory as setup shows it and where it is on the host.
std::string DirectoryAndHost(FileSystem& files, const std::string& directory) {
  std::string host = files.Facts(directory).HostPath;
  return directory + " (" + (host.empty() ? "no host directory" : host) + ")";
}

// Where a log that was not found was looked for, for a line on standard error:
// the directory of the entry, then the current directory.
std::string NotFoundText(FileSystem& files, const std::string& logName, const std::string& searchDirectory) {
  const std::string entered = files.FullPath(searchDirectory + "\\");
  const std::string current = files.FullPath("");
  std::string text = logName + " not found in " + DirectoryAndHost(files, entered);
  if (current != entered) text += " nor in the current directory " + DirectoryAndHost(files, current);
  return text;
}

// The activity log screen of one node. False when the log cannot be found: the
// error line is then on the screen, notFound says where the log was looked for,
// and setup must end without saving.
bool AskActivityLog(Settings& settings, FieldInput& input, FileSystem& files, std::uint16_t node,
                    std::string& notFound) {
  Screen& screen = *input.Out;
  const std::string logName = ActivityLogName(node);
  const std::string example = DriveLetter(files.FullPath(kProgramName)) + ":\\" + logName;
  PutChars(screen, kColumn, kLogAdviceRow, "Write the COMPLETE path ie " + example);

  std::string entry = example;
  ReadUpperText(input, {kFieldPlace, kPathWidth, "Path to " + logName + " : "}, entry);
  const std::string searchDirectory = (DriveLetter(entry) + ":" + DirWithoutDrive(entry)).substr(0, kMaxSearchText);
  const bool found = !files.FindFile(logName, searchDirectory).empty();
  ClearScreen(screen);

  if (!found) {
    ShowText(screen, kColumn, kFieldRow, kErrorForeground, kErrorBackground,
             " ERROR !!!  Path " + entry + " NOT found        ");
    notFound = NotFoundText(files, logName, searchDirectory);
    return false;
  }
  if (entry.find(logName) == std::string::npos) entry = (entry + logName).substr(0, kLineTextLength);
  settings.Nodes[node - 1].ActivityLogPath.Assign(entry);
  return true;
}

void AskBulletinPath(Settings& settings, FieldInput& input, FileSystem& files, std::uint16_t node) {
  Screen& screen = *input.Out;
  PutChars(screen, kColumn, kBulletinAdviceRow, "Do NOT include the extension ie C:\\WC1\\BULLS\\BULL4 ");
  std::string entry = files.FullPath(files.FindFile("*.BBS", files.EnvValue("/")));
  ReadUpperText(input, {kFieldPlace, kPathWidth, "Path to node " + NumberToText(node) + "'s bulletin : "}, entry);
  entry = entry.substr(0, entry.find('.'));
  ClearScreen(screen);
  settings.Nodes[node - 1].BulletinBasePath.Assign(entry);
}

}  // namespace

SetupResult RunSetup(Settings& settings, FieldInput& input, FileSystem& files, Clock& clock) {
  settings = Settings{};
  SetupResult result;
  ClearScreen(*input.Out);
  AskBbsName(settings, input);
  AskNodeCount(settings, input);
  AskColours(settings, input, clock);
  for (std::uint16_t node = 1; node <= settings.NodeCount; ++node) {
    if (!AskActivityLog(settings, input, files, node, result.NotFound)) {
      settings = Settings{};
      return result;
    }
    AskBulletinPath(settings, input, files, node);
  }
  SaveSettings(settings, files);
  result.Saved = true;
  return result;
}

}  // namespace korvalt
