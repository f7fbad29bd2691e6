#include "host/linux/working_directory.h"

#include <unistd.h>

#include <cerrno>

#include "host/host_error.h"

namespace korvalt {

void EnterDirectory(const std::string& directory) {
  if (chdir(directory.c_str()) == 0) return;
  int err = errno;
  // A missing directory is a path not found, not a file not found.
  int code = err == ENOENT ? DosError::kPathNotFound : DosCodeForErrno(err, HostOperation::Open);
  FailOnHostFile(code, err, directory, directory);
}

}  // namespace korvalt
