// The program entry: brings the layers up, reads the first command-line word and
// runs the setup dialogue or a bulletin run.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "bulletins/report_date.h"
#include "config/settings.h"
#include "host/host.h"

namespace korvalt {

// How a run that did not stop on a file error ended.
struct ProgramEnd {
  int ExitStatus = 0;  // 0, or 2 for a setup stopped on an activity log it could not find
  std::string Notice;  // a line for standard error (without "korvalt: "), or empty
};

// What a bulletin run met, for a check of the board: filled in as the run goes, so
// it holds what was reached when the run stops on an error.
struct RunTrace {
  ReportPeriod Period;
  std::vector<NodeEntry> Nodes;      // the nodes the run writes, once KORVALT.CFG is read
  std::vector<std::uint16_t> Calls;  // the calls in the period of each node scanned
};

// The mode word that runs the setup dialogue instead of a bulletin run.
bool IsSetupWord(std::string_view word);

// File errors throw RuntimeError. A bulletin run fills trace when one is given.
// webDirectory: a host directory for the web page and its data, or empty for none.
ProgramEnd RunProgram(std::string_view firstWord, Host& host, RunTrace* trace = nullptr,
                      std::string_view webDirectory = {});

}  // namespace korvalt
