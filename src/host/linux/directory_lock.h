// The lock that keeps runs and setups in one directory one after the other: an
// exclusive flock on the directory. One that finds it held says so at once on
// standard error, waits for it, and gives up after the wait bound
// (host/linux/wait_bound.h) with run-time error 33.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "host/files.h"

namespace korvalt {

// Holds hostDirectory until the lock is destroyed; location names the file the lock
// is taken for in the error report. A directory that is empty (none) or cannot be
// opened or locked (a file system without locks) is not held: the run goes on as
// it would without the lock.
std::unique_ptr<DirectoryLock> LockHostDirectory(const std::string& hostDirectory, std::string_view location,
                                                 int waitSeconds);

// The process that holds an flock on the file (device major:minor, inode) as the
// lines of a /proc/locks table list it; 0 when none is listed.
long FlockHolderIn(std::string_view locksTable, unsigned major, unsigned minor, std::uint64_t inode);

}  // namespace korvalt
