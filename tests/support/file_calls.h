// Host file calls for tests: the real ones with a refusal put in.
#pragma once

#include <cerrno>

#include "host/linux/host_file_system.h"

namespace korvalt {

// As on a file system without unnamed files: O_TMPFILE refused with refusal (as
// the kernel or the file system answers it), so files are written under a
// temporary name from the start.
inline FileCalls WithoutUnnamedFiles(int refusal = EOPNOTSUPP) {
  FileCalls calls = SystemFileCalls();
  calls.OpenUnnamed = [refusal](const char*, int, mode_t) {
    errno = refusal;
    return -1;
  };
  return calls;
}

}  // namespace korvalt
