// The program entry: brings the layers up, reads the first command-line word and
// runs the setup dialogue or a bulletin run.
#pragma once

#include <string>
#include <string_view>

#include "host/host.h"

namespace korvalt {

// How a run that did not stop on a file error ended.
struct ProgramEnd {
  int ExitStatus = 0;  // 0, or 2 for a setup stopped on an activity log it could not find
  std::string Notice;  // a line for standard error (without "korvalt: "), or empty
};

// File errors throw RuntimeError.
ProgramEnd RunProgram(std::string_view firstWord, Host& host);

}  // namespace korvalt
