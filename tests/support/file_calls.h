// Host file calls for tests: the real ones with a refusal put in.
#pragma once

#include <cerrno>

#include "host/linux/host_file_system.h"

namespace korvalt {

// As on a file system without unnamed files: O_TMPFILE refused, so files are
// written under a temporary name from the start.
inline FileCalls WithoutUnnamedFiles() {
  FileCalls calls = SystemFileCalls();
  calls.OpenUnnamed = [](const char*, int, mode_t) {
    errno = EOPNOTSUPP;
    return -1;
  };
  return calls;
}

}  // namespace korvalt
