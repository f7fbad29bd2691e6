// The process's working directory, changed before the host is made, so that the
// program runs as if started there (KORVALT.CFG, the lock and every path without
// a drive are found from it).
#pragma once

#include <string>

namespace korvalt {

// Throws RuntimeError at directory: 3 when it is missing or no directory, 5 when
// it may not be entered.
void EnterDirectory(const std::string& directory);

}  // namespace korvalt
