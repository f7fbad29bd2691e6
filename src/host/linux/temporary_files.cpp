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
#include "text/strings.h"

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

// "<pid>-<start>" of this process, or empty when /proc cannot tell it; told
// again in a child that a fork made, which is a writer of its own.
const std::string& ProcessToken() {
  static pid_t toldFor = 0;
  static std::string token;
  if (toldFor != getpid()) {
    toldFor = getpid();
    std::string pid = std::to_string(toldFor);
    std::optional<std::string> start = StartTimeOf(pid);
    token = start && !start->empty() ? pid + "-" + *start : std::string();
  }
  return token;
}

bool AllDigits(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

constexpr std::string_view kAsideMark = "old-";

// A file that a writer which is gone left beside its target.
struct Leftover {
  std::string Path;
  TemporaryKind Kind;
  std::string Writer;  // "<pid>-<start>", or "<pid>" for a name of the earlier form
};

// The kind and writer that a temporary name's tail ("<pid>-<start>-<n>", after
// "old-" for an old file kept aside) says, when that writer is gone. Tails of an
// earlier form, "<pid>-<n>", say no start time: they count as gone only when no
// process has that pid at all.
std::optional<Leftover> GoneWritersLeftover(std::string_view tail) {
  TemporaryKind kind = TemporaryKind::Written;
  if (tail.substr(0, kAsideMark.size()) == kAsideMark) {
    kind = TemporaryKind::OldAside;
    tail.remove_prefix(kAsideMark.size());
  }
  std::vector<std::string_view> fields = SplitList(tail, '-');
  if (tail.ends_with('-') || !std::all_of(fields.begin(), fields.end(), AllDigits)) return std::nullopt;
  bool earlierForm = fields.size() == 2 && kind == TemporaryKind::Written;
  if (!earlierForm && fields.size() != 3) return std::nullopt;
  std::optional<std::string> start = StartTimeOf(fields[0]);
  bool gone = !start || (!earlierForm && !start->empty() && *start != fields[1]);
  if (!gone) return std::nullopt;
  std::string writer(fields[0]);
  if (!earlierForm) writer += "-" + std::string(fields[1]);
  return Leftover{{}, kind, std::move(writer)};
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Whether a file so named is Korvalt's own to remove: a regular file of this user
// or of the target's owner, with no other name but, for an old file kept aside,
// the target itself.
bool IsOwnLeftover(const struct stat& info, const std::optional<struct stat>& target) {
  bool owner = info.st_uid == geteuid() || (target && info.st_uid == target->st_uid);
  bool onlyName = info.st_nlink == 1 || (target && info.st_nlink == 2 && SameFile(info, *target));
  return S_ISREG(info.st_mode) && owner && onlyName;
}

// Korvalt's own leftovers of target whose writer is gone; none when this process
// cannot tell (no /proc).
std::vector<Leftover> AbandonedLeftovers(const std::string& target, std::string_view location) {
  std::vector<Leftover> found;
  if (ProcessToken().empty()) return found;
  std::optional<struct stat> targetInfo;
  if (struct stat info{}; stat(target.c_str(), &info) == 0) targetInfo = info;
  std::string directory = HostDirectoryOf(target);
  std::string start = TemporaryStart(target);
  VisitDirectoryNames(directory, location, [&](std::string_view name) {
    if (name.substr(0, start.size()) != start) return;
    std::optional<Leftover> leftover = GoneWritersLeftover(name.substr(start.size()));
    if (!leftover) return;
    leftover->Path = directory + "/" + std::string(name);
    struct stat info {};
    if (lstat(leftover->Path.c_str(), &info) == 0 && IsOwnLeftover(info, targetInfo)) found.push_back(*leftover);
  });
  return found;
}

bool HoldsWrittenFileOf(const std::vector<Leftover>& leftovers, const std::string& writer) {
  return std::any_of(leftovers.begin(), leftovers.end(), [&](const Leftover& leftover) {
    return leftover.Kind == TemporaryKind::Written && leftover.Writer == writer;
  });
}
}  // namespace

std::string TemporaryNameFor(const std::string& target, TemporaryKind kind) {
  static std::atomic<unsigned> made{0};
  std::string token = ProcessToken().empty() ? std::to_string(getpid()) + "-0" : ProcessToken();
  std::string mark(kind == TemporaryKind::OldAside ? kAsideMark : std::string_view());
  return HostDirectoryOf(target) + "/" + TemporaryStart(target) + mark + token + "-" + std::to_string(made++);
}

void RemoveAbandonedTemporaries(const std::string& target, std::string_view location) {
  for (const Leftover& leftover : AbandonedLeftovers(target, location)) unlink(leftover.Path.c_str());
}

// The first file is in place when its writer's file of it has gone from its
// temporary name; the second is not while its file still has one.
void PutBackUnfinishedPair(const std::string& first, const std::string& second, std::string_view location) {
  std::vector<Leftover> firsts = AbandonedLeftovers(first, location);
  std::vector<Leftover> seconds = AbandonedLeftovers(second, location);
  for (const Leftover& aside : firsts) {
    if (aside.Kind != TemporaryKind::OldAside || HoldsWrittenFileOf(firsts, aside.Writer)) continue;
    if (HoldsWrittenFileOf(seconds, aside.Writer)) rename(aside.Path.c_str(), first.c_str());
  }
}

}  // namespace korvalt
