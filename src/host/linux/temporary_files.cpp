#include "host/linux/temporary_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <optional>
#include <sstream>
#include <string_view>
#include <vector>

#include "host/linux/directory_listing.h"
#include "host/linux/dos_paths.h"

namespace korvalt {

namespace {
constexpr std::size_t kMaxTemporaryBase = 200;  // keeps the temporary name under NAME_MAX
constexpr std::string_view kMark = ".korvalt-";

// What a temporary name starts with: "." and the target's name, cut, and the mark.
std::string TemporaryStart(const std::string& target) {
  // Appended to a "." of its own: GCC 12 at -O3 warns falsely (-Wrestrict) of "." + a string.
  std::string start(1, '.');
  start += std::string_view(target).substr(target.rfind('/') + 1).substr(0, kMaxTemporaryBase);
  start += kMark;
  return start;
}

// The start time of a process (field 22 of /proc/<pid>/stat): nothing when no
// such process exists, empty when it cannot be told.
std::optional<std::string> StartTimeOf(std::string_view pid) {
  int fd = open(("/proc/" + std::string(pid) + "/stat").c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT || errno == ESRCH ? std::nullopt : std::optional<std::string>("");
  char buffer[1024];
  ssize_t length = read(fd, buffer, sizeof buffer - 1);
  close(fd);
  std::string line(buffer, length > 0 ? static_cast<std::size_t>(length) : 0);
  std::size_t nameEnd = line.rfind(')');  // the command name in parentheses may hold anything
  if (nameEnd == std::string::npos) return "";
  std::istringstream fields(line.substr(nameEnd + 1));
  std::string field;
  for (int number = 3; number <= 22 && fields >> field; ++number) {
    if (number == 22) return field;
  }
  return "";
}

// "<pid>-<start>" of this process, or empty when /proc cannot tell it.
const std::string& ProcessToken() {
  static const std::string token = [] {
    std::string pid = std::to_string(getpid());
    std::optional<std::string> start = StartTimeOf(pid);
    return start && !start->empty() ? pid + "-" + *start : std::string();
  }();
  return token;
}

bool AllDigits(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// Whether the writer that a temporary name's tail ("<pid>-<start>-<n>") names is
// gone. Tails of an earlier form, "<pid>-<n>", say no start time: they count as
// gone only when no process has that pid at all.
bool WriterIsGone(std::string_view tail) {
  std::vector<std::string_view> fields;
  for (std::size_t start = 0; start <= tail.size();) {
    std::size_t dash = std::min(tail.find('-', start), tail.size());
    fields.push_back(tail.substr(start, dash - start));
    start = dash + 1;
  }
  for (std::string_view field : fields) {
    if (!AllDigits(field)) return false;
  }
  if (fields.size() != 2 && fields.size() != 3) return false;
  std::optional<std::string> start = StartTimeOf(fields[0]);
  if (!start) return true;
  return fields.size() == 3 && !start->empty() && *start != fields[1];
}
}  // namespace

std::string TemporaryNameFor(const std::string& target) {
  static std::atomic<unsigned> made{0};
  std::string token = ProcessToken().empty() ? std::to_string(getpid()) + "-0" : ProcessToken();
  return HostDirectoryOf(target) + "/" + TemporaryStart(target) + token + "-" + std::to_string(made++);
}

void RemoveAbandonedTemporaries(const std::string& target, std::string_view location) {
  if (ProcessToken().empty()) return;
  std::string directory = HostDirectoryOf(target);
  std::string start = TemporaryStart(target);
  VisitDirectoryNames(directory, location, [&](std::string_view name) {
    if (name.substr(0, start.size()) != start || !WriterIsGone(name.substr(start.size()))) return;
    std::string path = directory + "/" + std::string(name);
    struct stat info {};
    if (lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) unlink(path.c_str());
  });
}

}  // namespace korvalt
