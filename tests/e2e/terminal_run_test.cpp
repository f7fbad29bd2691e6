// The real binary in a real terminal: tmux, on a server of the test's own.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "e2e/e2e_support.h"

namespace korvalt::e2e {
namespace {

// A tmux server and one 80 x 30 pane running a shell command in dir.
class TmuxPane {
 public:
  // The pid keeps test processes apart and the counter keeps panes within one process apart, so no
  // two share a server.
  TmuxPane(const std::string& dir, const std::string& command)
      : socket_("korvalt-e2e-" + std::to_string(getpid()) + "-" + std::to_string(++instances_)) {
    // With /dev/null as its configuration the server ignores the user's own settings, and -d
    // starts the session without a terminal attached.
    Tmux("-f /dev/null new-session -d -x 80 -y 30 -c " + Quoted(dir) + " " + Quoted(command));
  }
  // Ends the shell in the pane as well, so a test need not wait for the sleep that closes its
  // session line.
  ~TmuxPane() { Tmux("kill-server"); }

  // Errors are dropped and the status is not looked at: a failed command usually shows as empty
  // output.
  std::string Tmux(const std::string& arguments) const {
    return RunShell("tmux -L " + socket_ + " " + arguments + " 2>/dev/null").Output;
  }
  // The pane's rows as text.
  std::vector<std::string> Rows() const {
    std::vector<std::string> rows;
    std::string text = Tmux("capture-pane -p");
    std::size_t start = 0;
    // Blank rows are kept as empty strings, so an index into the result is the row on the pane,
    // counted from 0.
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
      rows.push_back(text.substr(start, end - start));
    }
    return rows;
  }
  std::string Format(const std::string& format) const {
    std::string value = Tmux("display-message -p " + Quoted(format));
    if (!value.empty() && value.back() == '\n') value.pop_back();
    return value;
  }
  void SendKeys(const std::string& keys) const { Tmux("send-keys " + keys); }

 private:
  static inline int instances_ = 0;
  std::string socket_;
};

// Tries 200 times with 50 ms between, about 10 seconds plus the time the condition itself takes.
bool WaitUntil(const std::function<bool()>& condition) {
  for (int i = 0; i < 200; ++i) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

bool WaitFor(const std::string& path) {
  return WaitUntil([&path] { return Exists(path); });
}

// Looks at one row at a time, so a text that wraps at column 80 is not found.
bool Shows(const TmuxPane& pane, const std::string& text) {
  for (const std::string& row : pane.Rows()) {
    if (row.find(text) != std::string::npos) return true;
  }
  return false;
}

const char* const OneNodeConfig =
    "TEST BBS\r\n1\r\nACTIVITY.001\r\nBULL1\r\nN\r\n"
    "3\r\n1\r\n2\r\n4\r\n5\r\n6\r\n7\r\n3\r\n2\r\n6\r\n4\r\n5\r\n7\r\n";
// The day 13 and the month 3 expected on the screen come from this call's date, 03-13-95.
const char* const OneCallLog =
    "-------------------------------------------------------------------------------\r\n"
    "18:02 WALTER BRENNIG [412] - SPRINGFIELD, OR at 14400 baud on Mon 03-13-95\r\n"
    "18:36 WALTER BRENNIG Signed off NORMALLY\r\n";

// The shell line around the program: the terminal modes before and after, the exit status.
std::string Session(const TempTree& dir, const std::string& arguments) {
  // The echo must come right after the program, or $? would belong to another command. after.txt
  // is created after the exit status is printed, which makes it the sign to wait for. The sleep
  // keeps the pane open, since tmux closes it with its command and the screen would be gone.
  return "stty -g > before.txt; KORVALT_DRIVES=C=" + dir.Root() + " " + KORVALT_BINARY + " " + arguments +
         "; echo EXIT=$?; stty -g > after.txt; sleep 60";
}

TEST(TerminalRun, BulletinRunShowsProgressAndLeavesTheTerminalAsFound) {
  TempTree dir;
  dir.WriteFile("KORVALT.CFG", OneNodeConfig);
  dir.WriteFile("ACTIVITY.001", OneCallLog);
  TmuxPane pane(dir.Root(), Session(dir, "/ALL"));
  ASSERT_TRUE(WaitFor(dir.Path("after.txt")));

  std::vector<std::string> rows = pane.Rows();
  ASSERT_GE(rows.size(), 6u);
  EXPECT_EQ("", rows[0]);
  EXPECT_EQ("  Day   : 13", rows[1]);
  EXPECT_EQ("  Month :  3", rows[2]);
  EXPECT_EQ(0u, rows[3].find("  Year  : ")) << rows[3];
  EXPECT_EQ(std::string(50, '-'), rows[4]);
  EXPECT_EQ("EXIT=0", rows[5]) << "the prompt's row is the one below the output";
  EXPECT_EQ(dir.ReadFile("before.txt"), dir.ReadFile("after.txt")) << "terminal modes given back";
  // No alternate screen, no mouse reporting, and the cursor visible.
  EXPECT_EQ("0 0 1", pane.Format("#{alternate_on} #{mouse_any_flag} #{cursor_flag}"));
  EXPECT_TRUE(Exists(dir.Path("BULL1.BBS")));
}

TEST(TerminalRun, BulletinRunInTheBackgroundOfAShellIsNotStopped) {
  TempTree dir;
  dir.WriteFile("KORVALT.CFG", OneNodeConfig);
  dir.WriteFile("ACTIVITY.001", OneCallLog);
  // An interactive shell has job control, so a job started with & gets a process group of its own.
  // The terminal can stop such a group when it reads or changes the terminal modes, which a plain
  // sh -c would not bring about.
  TmuxPane pane(dir.Root(), "bash --norc --noprofile -i");
  pane.SendKeys(
      Quoted("KORVALT_DRIVES=C=" + dir.Root() + " " + KORVALT_BINARY + " /ALL & wait; echo EXIT=$? > exit.txt") +
      " Enter");
  ASSERT_TRUE(WaitFor(dir.Path("exit.txt"))) << "the job was stopped";
  EXPECT_EQ("EXIT=0\n", dir.ReadFile("exit.txt"));
  EXPECT_TRUE(Exists(dir.Path("BULL1.BBS")));
}

TEST(TerminalRun, SetupReadsTypedKeysAndAnInterruptGivesTheTerminalBack) {
  TempTree dir;
  TmuxPane pane(dir.Root(), Session(dir, "/SETUP"));
  ASSERT_TRUE(WaitUntil([&] { return Shows(pane, "Name of your BBS"); }));
  EXPECT_EQ("1 1", pane.Format("#{mouse_any_flag} #{mouse_sgr_flag}")) << "mouse reported while keys are read";

  // With -l tmux sends the text as it stands instead of looking for key names in it.
  pane.SendKeys("-l 'Night Owl'");
  // Waiting for the echo makes sure that the interrupt arrives while setup is reading keys.
  ASSERT_TRUE(WaitUntil([&] { return Shows(pane, "Night Owl"); }));
  pane.SendKeys("C-c");
  ASSERT_TRUE(WaitFor(dir.Path("after.txt")));
  // 130 is 128 + 2, the status of a program ended by SIGINT.
  EXPECT_TRUE(Shows(pane, "EXIT=130"));
  EXPECT_EQ(dir.ReadFile("before.txt"), dir.ReadFile("after.txt")) << "terminal modes given back";
  EXPECT_EQ("0 0 1", pane.Format("#{alternate_on} #{mouse_any_flag} #{cursor_flag}"));
  EXPECT_FALSE(Exists(dir.Path("KORVALT.CFG"))) << "an interrupted setup saves nothing";
}

}  // namespace
}  // namespace korvalt::e2e
