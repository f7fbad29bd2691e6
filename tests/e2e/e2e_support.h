// Helpers for tests that run the real korvalt binary: a scratch directory of
// their own, the binary run in it (drive C: mapped onto it, no terminal, no input,
// optionally under faketime), and files read and written as bytes.
#pragma once

#include <string>
#include <vector>

namespace korvalt::e2e {

// A fresh directory under the system's temporary directory, removed with all it
// holds when the object goes.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::string& Path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

struct RunOptions {
  std::vector<std::string> Args;       // after the program name
  std::string FakeTime;                // e.g. "1995-03-15 10:00:00"; empty: the real clock
  std::vector<std::string> ExtraEnv;   // NAME=value, added to the environment
  std::string StandardInput;           // bytes fed to standard input (empty: none)
};

struct RunResult {
  int ExitCode = -1;  // 128 + signal when killed by one
  std::string Stdout;
  std::string Stderr;
};

// Runs the binary with the working directory dir and KORVALT_DRIVES=C=dir.
RunResult RunKorvalt(const std::string& dir, const RunOptions& options = {});

std::string ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::string& bytes);
bool Exists(const std::string& path);
// Names in dir, sorted.
std::vector<std::string> ListDir(const std::string& dir);

}  // namespace korvalt::e2e
