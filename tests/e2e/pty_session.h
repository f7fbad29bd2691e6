// The real binary in a pseudo-terminal of 25 rows and 80 columns, its output shown on
// a real terminal emulator (libvterm): keys go in as a terminal sends them, the
// emulator's cells, colours and cursor come back. The child is killed (by its pid)
// if the test ends before it does.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "support/vterm_screen.h"

namespace korvalt::testing {

class PtySession {
 public:
  // Runs binary with args in workingDirectory, with exactly the environment given
  // ("NAME=value" entries).
  PtySession(const std::string& binary, const std::vector<std::string>& args, const std::string& workingDirectory,
             const std::vector<std::string>& environment);
  ~PtySession();
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  void Type(std::string_view bytes);
  // Shows the program's output until condition holds; false when timeoutMs pass first.
  bool WaitUntil(const std::function<bool(const VtermScreen&)>& condition, int timeoutMs = 10000);
  // Shows the output for a while, whatever comes.
  void Settle(int milliseconds);
  // Shows the output until the program ends; its exit status, 128 + signal when a
  // signal ended it, -1 when it still runs after timeoutMs.
  int WaitForExit(int timeoutMs = 10000);

  const VtermScreen& Screen() const { return screen_; }
  pid_t Pid() const { return child_; }
  // A row of the emulator as UTF-8.
  std::string RowText(int row) const;
  // Everything the program wrote, for failure messages.
  const std::string& Output() const { return output_; }

 private:
  // Feeds what the program writes within waitMs into the emulator: the bytes read,
  // 0 when nothing came, -1 when the program has closed the terminal.
  int Pump(int waitMs);

  VtermScreen screen_{25, 80};
  pid_t child_ = -1;
  int master_ = -1;
  int exitStatus_ = -1;
  std::string output_;
};

}  // namespace korvalt::testing
