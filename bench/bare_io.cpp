// The input and output that a bulletin run cannot avoid, done one step after
// another, as the yardstick of the benchmark: reads the log once with large reads,
// writes two files of the given sizes with large writes under temporary names
// beside their targets, and renames them into place.
//   bare_io LOG PLAIN_BYTES PLAIN_TARGET COLOUR_BYTES COLOUR_TARGET
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kChunk = std::size_t{1} << 20;

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "bare_io: %s: %s\n", what.c_str(), std::strerror(errno));
  std::exit(1);
}

void ReadAll(const char* path, std::vector<char>& buffer) {
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) Fail(path);
  for (;;) {
    ssize_t n = read(fd, buffer.data(), buffer.size());
    if (n == 0) break;
    if (n < 0 && errno != EINTR) Fail(path);
  }
  close(fd);
}

void WriteReplacement(const std::string& target, std::uint64_t bytes, const std::vector<char>& buffer) {
  std::string temporary = target + ".bare-io";
  int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) Fail(temporary);
  while (bytes > 0) {
    std::size_t part = bytes < buffer.size() ? static_cast<std::size_t>(bytes) : buffer.size();
    ssize_t n = write(fd, buffer.data(), part);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) Fail(temporary);
    bytes -= static_cast<std::uint64_t>(n);
  }
  if (close(fd) != 0) Fail(temporary);
  if (rename(temporary.c_str(), target.c_str()) != 0) Fail(target);
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc != 6) {
    std::fprintf(stderr, "usage: bare_io LOG PLAIN_BYTES PLAIN_TARGET COLOUR_BYTES COLOUR_TARGET\n");
    return 2;
  }
  std::vector<char> buffer(kChunk);
  ReadAll(argv[1], buffer);
  WriteReplacement(argv[3], std::strtoull(argv[2], nullptr, 10), buffer);
  WriteReplacement(argv[5], std::strtoull(argv[4], nullptr, 10), buffer);
  return 0;
}
