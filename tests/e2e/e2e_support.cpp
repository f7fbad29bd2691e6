#include "e2e/e2e_support.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>

extern char** environ;

namespace korvalt::e2e {

namespace {

// Feeds input to fd in and collects fds out and err until both close.
void Exchange(int in, int out, int err, const std::string& input, RunResult& result) {
  std::size_t written = 0;
  if (input.empty()) {
    close(in);
    in = -1;
  }
  bool outOpen = true;
  bool errOpen = true;
  char buffer[65536];
  while (outOpen || errOpen) {
    pollfd fds[3] = {{out, POLLIN, 0}, {err, POLLIN, 0}, {in, POLLOUT, 0}};
    nfds_t count = in >= 0 ? 3 : 2;
    if (!outOpen) fds[0].fd = -1;
    if (!errOpen) fds[1].fd = -1;
    if (poll(fds, count, -1) < 0 && errno != EINTR) break;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].revents == 0) continue;
      ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
      if (got <= 0) {
        (i == 0 ? outOpen : errOpen) = false;
      } else {
        (i == 0 ? result.Stdout : result.Stderr).append(buffer, static_cast<std::size_t>(got));
      }
    }
    if (in >= 0 && fds[2].revents != 0) {
      ssize_t put = write(in, input.data() + written, input.size() - written);
      if (put > 0) written += static_cast<std::size_t>(put);
      if (put <= 0 || written == input.size()) {
        close(in);
        in = -1;
      }
    }
  }
  if (in >= 0) close(in);
}

// In a child: its user and group ids become the user's, with no other groups.
bool Become(const passwd& user) {
  return setgroups(0, nullptr) == 0 && setgid(user.pw_gid) == 0 && setuid(user.pw_uid) == 0;
}

// Whether user may do mode (access(2)'s R_OK, W_OK, X_OK) on path: asked in a child
// that has become the user.
bool UserMay(const passwd& user, const std::string& path, int mode) {
  pid_t pid = fork();
  if (pid == 0) {
    _exit(Become(user) && access(path.c_str(), mode) == 0 ? 0 : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// In the child: its first processor only.
bool KeepOneProcessor() {
  cpu_set_t allowed;
  if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return false;
  int first = 0;
  while (first < CPU_SETSIZE && !CPU_ISSET(first, &allowed)) ++first;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(first, &one);
  return sched_setaffinity(0, sizeof one, &one) == 0;
}

// In the child before exec: become the user, then take the limits (the kernel checks
// a process limit at setuid too, against the user's processes at that time).
bool TakeUserAndLimit(const RunOptions& options) {
  if (options.OneProcessor && !KeepOneProcessor()) return false;
  if (options.AsUser != nullptr && !Become(*options.AsUser)) return false;
  if (options.FileSizeLimit > 0) {
    signal(SIGXFSZ, SIG_DFL);
    rlimit size{options.FileSizeLimit, options.FileSizeLimit};
    if (setrlimit(RLIMIT_FSIZE, &size) != 0) return false;
  }
  if (options.ProcessLimit == 0) return true;
  rlimit limit{options.ProcessLimit, options.ProcessLimit};
  return setrlimit(RLIMIT_NPROC, &limit) == 0;
}

// name=value entries: the later entry for a name wins.
void SetEntry(std::vector<std::string>& env, const std::string& entry) {
  std::string name = entry.substr(0, entry.find('=') + 1);
  std::erase_if(env, [&](const std::string& e) { return e.starts_with(name); });
  env.push_back(entry);
}

}  // namespace

RunResult RunKorvalt(const std::string& dir, const RunOptions& options) {
  std::vector<std::string> argv;
  if (options.TimeLimitSeconds > 0) {
    argv = {"timeout", "-s", "KILL", std::to_string(options.TimeLimitSeconds)};
  }
  if (!options.FakeTime.empty()) {
    argv.insert(argv.end(), {"faketime", options.FakeTime});
  }
  argv.push_back(options.Binary.empty() ? KORVALT_BINARY : options.Binary);
  argv.insert(argv.end(), options.Args.begin(), options.Args.end());

  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    if (std::strncmp(*e, "KORVALT_DRIVES=", 15) != 0) env.emplace_back(*e);
  }
  env.push_back("KORVALT_DRIVES=C=" + dir);
  // libfaketime is preloaded ahead of the sanitizer runtime; that is fine here. The
  // sanitizer's allocator must not read the clock while it holds its lock (it does to
  // time giving memory back): libfaketime's first clock call allocates, and would
  // wait on that lock for ever.
  env.push_back("ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=1:allocator_release_to_os_interval_ms=-1");
  for (const std::string& entry : options.ExtraEnv) SetEntry(env, entry);

  std::vector<char*> argp;
  for (std::string& a : argv) argp.push_back(a.data());
  argp.push_back(nullptr);
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  const std::string workingDirectory = options.WorkingDirectory.empty() ? dir : dir + "/" + options.WorkingDirectory;
  int in[2], out[2], err[2];
  if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) throw std::runtime_error("pipe failed");
  pid_t pid = fork();
  if (pid == 0) {
    int input = options.StandardInputPath.empty() ? in[0] : open(options.StandardInputPath.c_str(), O_RDONLY);
    dup2(input, 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
    if (chdir(workingDirectory.c_str()) != 0) ExitWithReason("cannot enter " + workingDirectory, 126);
    if (!TakeUserAndLimit(options)) ExitWithReason("cannot take the user or the process limit", 126);
    execvpe(argp[0], argp.data(), envp.data());
    ExitWithReason(std::string("cannot run ") + argp[0], 127);
  }
  close(in[0]);
  close(out[1]);
  close(err[1]);
  RunResult result;
  Exchange(in[1], out[0], err[0], options.StandardInput, result);
  close(out[0]);
  close(err[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  result.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

bool Exists(const std::string& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0;
}

ShellResult RunShell(const std::string& command) {
  ShellResult result;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return result;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) result.Output.append(buffer, n);
  int status = pclose(pipe);
  result.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

void ExitWithReason(const std::string& what, int code, int fd) {
  const std::string line = what + ": " + std::strerror(errno) + "\n";
  [[maybe_unused]] ssize_t ignored = write(fd, line.data(), line.size());
  _exit(code);
}

std::string BinaryCopyFor(const passwd& user, const std::string& dir, std::string& why) {
  const std::string copy = dir + "/korvalt";
  std::filesystem::copy_file(KORVALT_BINARY, copy, std::filesystem::copy_options::overwrite_existing);
  if (UserMay(user, copy, X_OK) && UserMay(user, dir, W_OK | X_OK)) return copy;
  why = std::string(user.pw_name) + " cannot reach " + dir + " (a directory above it is closed to other users)";
  return "";
}

}  // namespace korvalt::e2e
