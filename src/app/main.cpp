// Korvalt: nightly activity bulletins for a BBS of one to three nodes, and the
// "/SETUP" dialogue that configures them. Korvalt's options come first, then the
// mode word that picks the run.
#include <cerrno>
#include <cstdio>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "app/board_check.h"
#include "app/command_line.h"
#include "app/information.h"
#include "app/run_driver.h"
#include "host/host_error.h"
#include "host/linux/standard_descriptors.h"
#include "host/linux/system_host.h"
#include "host/linux/working_directory.h"

namespace {

void WriteAll(std::FILE* stream, const std::string& text) { std::fwrite(text.data(), 1, text.size(), stream); }

int Print(const std::string& text) {
  WriteAll(stdout, text);
  return std::fflush(stdout) == 0 ? 0 : korvalt::DosError::kWriteFault;
}

}  // namespace

int main(int argc, char* argv[]) {
  korvalt::OpenClosedStandardDescriptors();
  const korvalt::CommandLine line = korvalt::ReadCommandLine(std::vector<std::string_view>(argv + 1, argv + argc));
  if (!line.Mistake.empty()) {
    WriteAll(stderr, korvalt::UsageLine(line.Mistake));
    return korvalt::kUsageStatus;
  }
  if (line.Help) return Print(korvalt::HelpText());
  if (line.Version) return Print(korvalt::VersionText());
  if (line.Check && korvalt::IsSetupWord(line.ModeWord)) {
    WriteAll(stderr, korvalt::UsageLine("--check checks a bulletin run, not /SETUP"));
    return korvalt::kUsageStatus;
  }
  korvalt::ProgramEnd end;
  try {
    for (const std::string& directory : line.Directories) korvalt::EnterDirectory(directory);
    korvalt::SystemHost host;
    if (line.Check) {
      korvalt::BoardCheck check = korvalt::CheckBoard(line.ModeWord, host.Services());
      int printed = Print(check.Report);
      if (check.Failure) throw *check.Failure;  // the run's own report follows
      return printed;
    }
    end = korvalt::RunProgram(line.ModeWord, host.Services(), nullptr, line.WebDirectory);
  } catch (const korvalt::RuntimeError& error) {
    // The host is gone by now, so the terminal is back before the report appears.
    WriteAll(stderr, korvalt::RuntimeErrorReport(error));
    return error.Code();
  } catch (const korvalt::SettingError& error) {
    WriteAll(stderr, std::string("korvalt: ") + error.what() + "\n");
    return korvalt::kSettingStatus;
  } catch (const std::bad_alloc&) {
    // No file is to blame: the host error's own code, and its words.
    WriteAll(stderr, "korvalt: out of memory\n");
    return ENOMEM;
  }
  if (!end.Notice.empty()) WriteAll(stderr, "korvalt: " + end.Notice + "\n");
  return end.ExitStatus;
}
