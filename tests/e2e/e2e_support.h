// Helpers for tests that run the real korvalt binary in a directory of their own
// (a TempTree): drive C: mapped onto it, no terminal, no input, optionally under
// faketime.
#pragma once

#include <pwd.h>

#include <string>
#include <vector>

#include "support/temp_tree.h"

namespace korvalt::e2e {

struct RunOptions {
  std::vector<std::string> Args;      // after the program name
  std::string FakeTime;               // e.g. "1995-03-15 10:00:00"; empty: the real clock
  std::vector<std::string> ExtraEnv;  // NAME=value, added to the environment
  std::string StandardInput;          // bytes fed to standard input (empty: none)
  std::string StandardInputPath;      // a file opened as standard input instead
  int TimeLimitSeconds = 0;           // killed (exit 137) after this long; 0: no limit
  std::string WorkingDirectory;       // below dir; empty: dir itself
  std::string Binary;                 // the program to run; empty: the build's korvalt
  // When set, the run is this user's (user and group ids, no other groups), as only
  // root can make it; ProcessLimit above 0 caps the user's processes and threads
  // (RLIMIT_NPROC), which binds every user but root.
  const struct passwd* AsUser = nullptr;
  unsigned long ProcessLimit = 0;
  // Above 0: the largest file the run may write (RLIMIT_FSIZE, as ulimit -f), with
  // SIGXFSZ at its default action, whatever the test runner does with it.
  unsigned long FileSizeLimit = 0;
  bool OneProcessor = false;  // the run may use only the first processor this one may
};

struct RunResult {
  int ExitCode = -1;  // 128 + signal when killed by one
  std::string Stdout;
  std::string Stderr;
};

// Runs the binary with the working directory dir (or options.WorkingDirectory
// below it) and KORVALT_DRIVES=C=dir.
RunResult RunKorvalt(const std::string& dir, const RunOptions& options = {});

bool Exists(const std::string& path);

// A shell command's exit status and standard output.
struct ShellResult {
  int Status = -1;
  std::string Output;
};
ShellResult RunShell(const std::string& command);
// text as one word of a shell command.
std::string Quoted(const std::string& text);

// In a child after fork: ends it with code, saying on fd why (what, then errno's text).
[[noreturn]] void ExitWithReason(const std::string& what, int code, int fd = 2);

// For a run as user (RunOptions::Binary): a copy of the binary in dir, as the build's
// own may lie where only its owner can reach (a clone in a private home). Empty when
// user may not run it there or write in dir, with why saying so.
std::string BinaryCopyFor(const struct passwd& user, const std::string& dir, std::string& why);

}  // namespace korvalt::e2e
