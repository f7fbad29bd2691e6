// Korvalt: nightly activity bulletins for a BBS of one to three nodes, and the
// "/SETUP" dialogue that configures them. The first command-line word picks the run.
#include <cerrno>
#include <cstdio>
#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "app/information.h"
#include "app/run_driver.h"
#include "host/host_error.h"
#include "host/linux/system_host.h"

namespace {

void WriteAll(std::FILE* stream, const std::string& text) { std::fwrite(text.data(), 1, text.size(), stream); }

}  // namespace

int main(int argc, char* argv[]) {
  std::string_view firstWord = argc > 1 ? argv[1] : "";
  if (std::optional<std::string> information = korvalt::InformationFor(firstWord)) {
    WriteAll(stdout, *information);
    return std::fflush(stdout) == 0 ? 0 : korvalt::DosError::kWriteFault;
  }
  korvalt::ProgramEnd end;
  try {
    korvalt::SystemHost host;
    end = korvalt::RunProgram(firstWord, host.Services());
  } catch (const korvalt::RuntimeError& error) {
    // The host is gone by now, so the terminal is back before the report appears.
    WriteAll(stderr, korvalt::RuntimeErrorReport(error));
    return error.Code();
  } catch (const std::bad_alloc&) {
    // No file is to blame: the host error's own code, and its words.
    WriteAll(stderr, "korvalt: out of memory\n");
    return ENOMEM;
  }
  if (!end.Notice.empty()) WriteAll(stderr, "korvalt: " + end.Notice + "\n");
  return end.ExitStatus;
}
