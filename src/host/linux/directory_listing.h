// Reading a host directory to its end. readdir gives a null entry both at the end
// and on a failure (EOVERFLOW on a 32-bit host, EIO, a directory gone under /proc):
// a failure is reported, never taken for the end of the listing, so no name is
// missed without a word.
#pragma once

#include <dirent.h>

#include <functional>
#include <string>
#include <string_view>

namespace korvalt {

// readdir, or a stand-in of a test.
using DirectoryReader = dirent* (*)(DIR*);

// Hands each name of directory (".", ".." included) to visit; false when the
// directory cannot be opened. A failed read throws RuntimeError with the DOS code
// of its errno at location.
bool VisitDirectoryNames(const std::string& directory, std::string_view location,
                         const std::function<void(std::string_view)>& visit, DirectoryReader read = readdir);

}  // namespace korvalt
