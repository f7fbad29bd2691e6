// Taking DOS paths apart: drive, directory, name and extension. Pure functions
// that never fail; "\" and ":" end the directory ("/" too, as the host accepts it).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace korvalt {

enum PathPartKind : std::uint8_t { DirectoryPart = 1, NamePart = 2, ExtensionPart = 3 };

// kind 1: the directory, up to and including the last separator (at most 67
// characters); 2: the name up to its first "." (at most 8); 3: the extension
// from that "." (at most 4); any other kind: empty.
std::string PathPart(std::string_view path, std::uint8_t kind);
// Where the name starts: just after the last separator, 0 when there is none.
std::size_t DirectoryLength(std::string_view path);
// The drive letter in upper case, or empty when the path has no drive.
std::string DriveLetter(std::string_view path);
// The directory without drive and without a trailing "\"; the root stays "\".
std::string DirWithoutDrive(std::string_view path);

// "*" any run of bytes, "?" any one byte, letters without regard to case.
bool MatchesWildcard(std::string_view pattern, std::string_view name);
// The name part of path holds "*" or "?".
bool HasWildcard(std::string_view path);
// What a file search tries in turn: name as given, then name in each directory of
// the ";"-separated list (empty entries skipped, and those that begin with ":",
// which name no directory). Nothing for an empty name.
std::vector<std::string> FindFileCandidates(std::string_view name, std::string_view directoryList);

}  // namespace korvalt
