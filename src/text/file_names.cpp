/*
 * Splits paths purely as text, without asking the file system whether anything exists.
 * DirectoryLength makes the one cut between directory and name, and the part, drive, wildcard and
 * candidate functions build on it, so a change to what counts as a separator reaches all of them.
 */
#include "text/file_names.h"

#include "text/strings.h"

namespace korvalt {

namespace {
constexpr std::size_t kMaxDirectory = 67;
constexpr std::size_t kMaxName = 8;
// Counts the dot: "LOG.TEXT" gives ".TEX".
constexpr std::size_t kMaxExtension = 4;

// The first colon must be the second character; a path without one gives npos and fails too.
bool HasDrive(std::string_view directory) { return directory.find(':') == 1; }

bool IsSeparator(char c) { return c == '\\' || c == '/'; }
}  // namespace

std::size_t DirectoryLength(std::string_view path) {
  std::size_t last = path.find_last_of("\\:/");
  return last == std::string_view::npos ? 0 : last + 1;
}

std::string PathPart(std::string_view path, std::uint8_t kind) {
  std::size_t directoryLength = DirectoryLength(path);
  std::string_view rest = path.substr(directoryLength);
  std::size_t dot = rest.find('.');
  switch (kind) {
    case DirectoryPart:
      return std::string(path.substr(0, directoryLength).substr(0, kMaxDirectory));
    case NamePart:
      // Without a dot, npos makes substr take the whole rest.
      return std::string(rest.substr(0, dot).substr(0, kMaxName));
    case ExtensionPart:
      return dot == std::string_view::npos ? std::string() : std::string(rest.substr(dot, kMaxExtension));
    default:
      return std::string();
  }
}

std::string DriveLetter(std::string_view path) {
  std::string directory = PathPart(path, DirectoryPart);
  if (!HasDrive(directory)) return std::string();
  return std::string(1, UpperLetter(directory[0]));
}

std::string DirWithoutDrive(std::string_view path) {
  std::string directory = PathPart(path, DirectoryPart);
  if (HasDrive(directory)) directory.erase(0, 2);
  // The size check keeps the root: "C:\X" gives "\", while "C:\WC1\X" gives "\WC1".
  if (directory.size() > 1 && IsSeparator(directory.back())) directory.pop_back();
  return directory;
}

// On a mismatch it goes back to the latest star and lets that star take one more byte. "*.BBS"
// against "A.B.BBS" first tries the dot at 1, fails at 3, and then matches from 3. Earlier stars
// need no retry, since the latest can absorb whatever they would.
bool MatchesWildcard(std::string_view pattern, std::string_view name) {
  std::size_t p = 0;
  std::size_t n = 0;
  std::size_t starAt = std::string_view::npos;
  std::size_t resumeAt = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      starAt = p++;
      resumeAt = n;
    } else if (p < pattern.size() && (pattern[p] == '?' || UpperLetter(pattern[p]) == UpperLetter(name[n]))) {
      ++p;
      ++n;
    } else if (starAt != std::string_view::npos) {
      p = starAt + 1;
      n = ++resumeAt;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

bool HasWildcard(std::string_view path) {
  return path.substr(DirectoryLength(path)).find_first_of("*?") != std::string_view::npos;
}

std::vector<std::string> FindFileCandidates(std::string_view name, std::string_view directoryList) {
  if (name.empty()) return {};
  std::vector<std::string> candidates{std::string(name)};
  for (std::string_view directory : SplitList(directoryList, ';')) {
    // A directory that begins with ":" (a drive separator without its letter) names
    // no directory at all: it is skipped like an empty one.
    if (directory.empty() || directory.front() == ':') continue;
    std::string candidate(directory);
    // "C:\WC1" needs a separator before the name; "C:" and "C:\" already end in one, and adding it
    // to "C:" would turn the drive's current directory into its root.
    if (DirectoryLength(directory) != directory.size()) candidate += "\\";
    candidates.push_back(candidate + std::string(name));
  }
  return candidates;
}

}  // namespace korvalt
