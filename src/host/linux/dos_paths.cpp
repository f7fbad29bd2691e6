/*
 * Maps DOS paths onto host paths in two steps. ResolveDosPath works on text alone and gives a
 * drive and a list of names; HostPathFor then walks those names below the drive's host directory,
 * reading directories where the case has to be matched. Both need the current location, which
 * CurrentLocation derives from the drive table and the working directory: relative paths start
 * from it, and its spelling of a name goes before others.
 */
#include "host/linux/dos_paths.h"

#include <sys/stat.h>

#include "host/host_error.h"
#include "host/linux/directory_listing.h"
#include "text/strings.h"

namespace korvalt {

namespace {
bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool IsLetter(char c) { return UpperLetter(c) >= 'A' && UpperLetter(c) <= 'Z'; }

// The letter must have passed IsLetter, or the index falls outside the table's 26 places.
std::size_t DriveIndex(char letter) { return static_cast<std::size_t>(UpperLetter(letter) - 'A'); }

// Splits at "\" and "/" and applies the names to components: "." stays, ".." goes
// up (never above the root), empty names (doubled separators) are skipped.
void ApplyNames(std::string_view path, std::vector<std::string>& components) {
  // components may already hold a starting directory, which ".." then shortens: GAMES with "..\X"
  // gives X. A trailing separator yields one last empty name, which is skipped.
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = start;
    while (end < path.size() && !IsSeparator(path[end])) ++end;
    std::string_view name = path.substr(start, end - start);
    if (name == "..") {
      if (!components.empty()) components.pop_back();
    } else if (!name.empty() && name != ".") {
      components.emplace_back(name);
    }
    start = end + 1;
  }
}

// "/a//b/" becomes "/a/b"; the root stays "/".
std::string NormalHostDirectory(std::string_view directory) {
  // ".." is resolved in the text, without following links: "/srv/../mnt/" becomes "/mnt".
  std::vector<std::string> names;
  ApplyNames(directory, names);
  std::string result;
  for (const std::string& name : names) result += "/" + name;
  return result.empty() ? "/" : result;
}

// The names of a host path below directory, or nothing when it does not lie there.
std::optional<std::vector<std::string>> NamesBelow(std::string_view directory, std::string_view path) {
  // Every absolute path lies below "/", whose own slash would upset the boundary test below.
  if (directory != "/") {
    if (path.substr(0, directory.size()) != directory) return std::nullopt;
    // The match must end where a name ends: "/srv/bbs" does not hold "/srv/bbs2".
    if (path.size() > directory.size() && path[directory.size()] != '/') return std::nullopt;
    path.remove_prefix(directory.size());
  }
  std::vector<std::string> names;
  for (std::size_t start = 0; start < path.size();) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    if (end > start) names.emplace_back(path.substr(start, end - start));
    start = end + 1;
  }
  return names;
}

bool Exists(const std::string& hostPath) {
  struct stat info {};
  // lstat does not follow links, so a link whose target is gone still counts as an existing name.
  return lstat(hostPath.c_str(), &info) == 0;
}

// The entry of directory that equals name without regard to case (the smallest in
// byte order when several do), or nothing.
std::optional<std::string> FindIgnoringCase(const std::string& directory, const std::string& name,
                                            std::string_view location) {
  std::optional<std::string> found;
  // A directory that cannot be opened is taken as having no match. Keeping the smallest name makes
  // the choice independent of the order in which the directory lists its entries.
  VisitDirectoryNames(directory, location, [&](std::string_view candidate) {
    if (SameIgnoringCase(candidate, name) && (!found || candidate < *found)) found = std::string(candidate);
  });
  return found;
}

// "C=/srv/bbs": a letter, "=" and an absolute directory, which holds no further
// entry such as " D=/mnt" that a separator other than ";" would leave in it.
bool IsDriveEntry(std::string_view entry) {
  if (entry.size() < 3 || !IsLetter(entry[0]) || entry[1] != '=' || entry[2] != '/') return false;
  // In "C=/a D=/b" the blank at 4 is followed by "D=", so the entry is refused; "C=/my disc"
  // passes, as no "=" follows the "d".
  for (std::size_t at = 3; at + 2 < entry.size(); ++at) {
    bool afterSeparator = entry[at] == ' ' || entry[at] == '\t' || entry[at] == ',';
    if (afterSeparator && IsLetter(entry[at + 1]) && entry[at + 2] == '=') return false;
  }
  return true;
}

std::string Joined(const std::string& directory, const std::string& name) {
  // The root already ends in a slash, so a second one is not added.
  return directory == "/" ? "/" + name : directory + "/" + name;
}
}  // namespace

std::string HostDirectoryOf(const std::string& hostPath) {
  std::size_t slash = hostPath.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : hostPath.substr(0, slash);
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (UpperLetter(a[i]) != UpperLetter(b[i])) return false;
  }
  return true;
}

DriveTable DefaultDrives() {
  DriveTable drives;
  drives.HostDirectory[DriveIndex('C')].assign(1, '/');
  return drives;
}

DriveTable DrivesFromSetting(std::string_view setting) {
  DriveTable drives = DefaultDrives();
  for (std::string_view entry : SplitList(setting, ';')) {
    if (entry.empty()) continue;
    if (!IsDriveEntry(entry)) {
      throw SettingError("KORVALT_DRIVES entry '" + std::string(entry) +
                         "' is not LETTER=/DIRECTORY; entries are separated by ';', as in "
                         "KORVALT_DRIVES='C=/srv/bbs;D=/mnt/cdrom'");
    }
    // A later entry for the same letter replaces the earlier one, the default C: included.
    drives.HostDirectory[DriveIndex(entry[0])] = NormalHostDirectory(entry.substr(2));
  }
  for (const std::string& directory : drives.HostDirectory) {
    if (directory == "/") return drives;
  }
  // Counts down from Z:, so "C=/srv/bbs" alone leaves C: there and makes Z: the root. When all 26
  // letters are taken, no drive is added.
  for (std::size_t index = drives.HostDirectory.size(); index-- > 0;) {
    if (drives.HostDirectory[index].empty()) {
      drives.HostDirectory[index].assign(1, '/');
      break;
    }
  }
  return drives;
}

DosLocation CurrentLocation(const DriveTable& drives, std::string_view workingDirectory) {
  DosLocation current;
  std::size_t deepest = 0;  // the length of the drive's directory found so far; 0: none
  for (std::size_t index = 0; index < drives.HostDirectory.size(); ++index) {
    const std::string& directory = drives.HostDirectory[index];
    // This also passes over letters without a drive, whose length is 0; of two drives with the
    // same directory the first letter wins. With C: at "/" and D: at "/srv", the working directory
    // "/srv/x" first gives C: and then, being deeper, D: with x.
    if (directory.size() <= deepest) continue;
    if (auto names = NamesBelow(directory, workingDirectory)) {
      current.Drive = static_cast<char>('A' + index);
      current.Components = std::move(*names);
      deepest = directory.size();
    }
  }
  // No drive holds the working directory: the first drive in the table becomes current, at its
  // root.
  if (deepest == 0) {
    for (std::size_t index = 0; index < drives.HostDirectory.size(); ++index) {
      if (!drives.HostDirectory[index].empty()) {
        current.Drive = static_cast<char>('A' + index);
        break;
      }
    }
  }
  return current;
}

DosLocation ResolveDosPath(std::string_view path, const DosLocation& current) {
  DosLocation location;
  location.Drive = current.Drive;
  if (path.size() >= 2 && path[1] == ':' && IsLetter(path[0])) {
    location.Drive = UpperLetter(path[0]);
    path.remove_prefix(2);
  }
  bool fromRoot = !path.empty() && IsSeparator(path[0]);
  // With C:\GAMES current, "C:X" gives GAMES and X, "\X" gives X alone, and "D:X" starts at the
  // root of D:.
  if (!fromRoot && location.Drive == current.Drive) location.Components = current.Components;
  ApplyNames(path, location.Components);
  return location;
}

std::string DosFullPath(std::string_view path, const DosLocation& current) {
  DosLocation location = ResolveDosPath(path, current);
  std::string result{location.Drive, ':'};
  for (const std::string& name : location.Components) result += "\\" + name;
  // With C:\GAMES current, "" and "C:" give "C:\GAMES\", while "X" gives "C:\GAMES\X".
  bool namesDirectory = path.empty() || IsSeparator(path.back()) || path.back() == ':';
  if (location.Components.empty() || namesDirectory) result += "\\";
  for (char& c : result) c = UpperLetter(c);  // not cut to 255: a deep working directory stays whole
  return result;
}

std::optional<std::string> HostPathFor(const DriveTable& drives, const DosLocation& location,
                                       const DosLocation& current, std::string_view errorLocation) {
  if (!IsLetter(location.Drive)) return std::nullopt;
  std::string path = drives.HostDirectory[DriveIndex(location.Drive)];
  if (path.empty()) return std::nullopt;
  bool lookUp = true;
  bool inWorkingDirectory = location.Drive == current.Drive;  // so far the working directory's path
  for (std::size_t index = 0; index < location.Components.size(); ++index) {
    const std::string& name = location.Components[index];
    // The system calls would end the path at the NUL and so reach a different file.
    if (name.find('\0') != std::string::npos) return std::nullopt;
    // Holds only while every name so far matches the working directory's, and stays false after
    // the first that differs. Where "Bbs" and "BBS" both exist, the program thus stays in the one
    // it runs in.
    inWorkingDirectory =
        inWorkingDirectory && index < current.Components.size() && SameIgnoringCase(name, current.Components[index]);
    if (inWorkingDirectory) {
      path = Joined(path, current.Components[index]);
      continue;
    }
    std::string exact = Joined(path, name);
    // An exact name goes before any other spelling, and spares reading the directory.
    if (!lookUp || Exists(exact)) {
      path = std::move(exact);
      continue;
    }
    std::optional<std::string> match = FindIgnoringCase(path, name, errorLocation);
    // Below a missing name nothing can be found, so the names after it are joined as written
    // without a look at the disk.
    lookUp = match.has_value();
    path = Joined(path, match.value_or(name));
  }
  return path;
}

}  // namespace korvalt
