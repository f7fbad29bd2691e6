#include "text/file_names.h"

#include "text/strings.h"

namespace korvalt {

namespace {
constexpr std::size_t kMaxDirectory = 67;
constexpr std::size_t kMaxName = 8;
constexpr std::size_t kMaxExtension = 4;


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
  if (directory.size() > 1 && IsSeparator(directory.back())) directory.pop_back();
  return directory;
}

}  // namespace korvalt
