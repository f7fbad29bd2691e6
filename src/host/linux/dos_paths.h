// DOS paths on the host: the drive table, the current drive and directory, and the
// mapping of a DOS path onto a host path. The table and the working directory are
// passed in, so a test can set up its own drives under a temporary directory.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvalt {

// Host directory of each drive letter A..Z: absolute, without a trailing "/"
// (the root is "/"); empty for a letter that is no drive.
struct DriveTable {
  std::array<std::string, 26> HostDirectory;
};

// C: is "/".
DriveTable DefaultDrives();
// The default table changed by a KORVALT_DRIVES value such as "C=/srv/dos/c;D=/mnt/cdrom";
// when "/" is then no drive's directory, Z: (or the last free letter) is added for
// it. An entry that is not a letter, "=" and an absolute path, or that holds a
// second entry after a blank or a comma, throws SettingError quoting it; empty
// entries are passed over.
DriveTable DrivesFromSetting(std::string_view setting);

// An absolute DOS path: the drive and the names from its root, "." and ".." resolved.
struct DosLocation {
  char Drive = 'C';
  std::vector<std::string> Components;
};

// The current drive and directory: the drive whose host directory holds the
// working directory (the deepest such) and the working directory below it.
DosLocation CurrentLocation(const DriveTable& drives, std::string_view workingDirectory);
// path ("\" or "/" separators, optional drive) against the current drive and
// directory; other drives' current directory is their root. Names keep their case.
DosLocation ResolveDosPath(std::string_view path, const DosLocation& current);
// The DOS form of path: drive, ":", "\" separators, upper case; an empty name, a
// bare drive or a trailing "\" gives the directory followed by "\".
std::string DosFullPath(std::string_view path, const DosLocation& current);
// The host path of a location: each existing name found without regard to case
// (the working directory's own names first, then an exact match), a missing one
// used as written. Empty when the drive is not in the table or a name holds a NUL.
// A directory that cannot be read to its end throws RuntimeError at errorLocation.
std::optional<std::string> HostPathFor(const DriveTable& drives, const DosLocation& location,
                                       const DosLocation& current, std::string_view errorLocation);

// The directory of a host path: "/" for a file at the root, "." for a bare name.
std::string HostDirectoryOf(const std::string& hostPath);

// a..z and A..Z compared alike; every other byte as it is.
bool SameIgnoringCase(std::string_view a, std::string_view b);

}  // namespace korvalt
