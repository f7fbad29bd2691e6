// Korvalt: nightly activity bulletins for a BBS of one to three nodes, and the
// "/SETUP" dialogue that configures them. The first command-line word picks the run.
#include <cstdio>
#include <string>
#include <string_view>

#include "app/run_driver.h"
#include "host/host_error.h"
#include "host/linux/system_host.h"

int main(int argc, char* argv[]) {
  std::string_view firstWord = argc > 1 ? argv[1] : "";
  try {
    korvalt::SystemHost host;
    return korvalt::RunProgram(firstWord, host.Services());
  } catch (const korvalt::RuntimeError& error) {
    // The host is gone by now, so the terminal is back before the report appears.
    std::string report = korvalt::RuntimeErrorReport(error);
    std::fwrite(report.data(), 1, report.size(), stderr);
    return error.Code();
  }
}
