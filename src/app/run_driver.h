// The program entry: brings the layers up, reads the first command-line word and
// runs the setup dialogue or a bulletin run.
#pragma once

#include <string_view>

#include "host/host.h"

namespace korvalt {

// Returns the exit code of a complete run (0). File errors throw RuntimeError.
int RunProgram(std::string_view firstWord, Host& host);

}  // namespace korvalt
