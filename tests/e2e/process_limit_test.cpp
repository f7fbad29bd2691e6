#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "e2e/e2e_support.h"

namespace korvalt::testing {
namespace {

// Calls over many buffers of the log and of both bulletins, in a log large enough
// to be scanned in parts where threads are free (above 8 MiB).
std::string LargeLog() {
  std::string log;
  for (int i = 0; i < 70000; ++i) {
    log += "--------------------\r\n12:00 USER " + std::to_string(i % 90) + " [1] - TOWN at 2400 baud on 03-14-95\r\n";
    log += "12:01 FILE.ZIP downloaded\r\n12:09 Signed off NORMALLY\r\n";
  }
  return log;
}

const std::string kConfig = "LIMITED BBS\r\n1\r\nACTIVITY.001\r\nBULL1\r\nN\r\n";

// A user whose process limit leaves Korvalt no thread or process beside its own
// (cron or a service under a tight RLIMIT_NPROC) gets the same files. Root is not
// bound by a process limit, so a root run takes it as nobody, in a directory that
// user may write in, with a copy of the binary there: the build's own may lie where
// only its owner can reach (a clone in a private home). No faketime: its wrapper
// needs a process of its own.
class ProcessLimit : public ::testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() != 0) return;
    user_ = getpwnam("nobody");
    if (user_ == nullptr) GTEST_SKIP() << "the tests run as root and there is no user nobody to limit";
    chmod(dir_.Root().c_str(), 0777);
    std::string why;
    binary_ = e2e::BinaryCopyFor(*user_, dir_.Root(), why);
    if (binary_.empty()) GTEST_SKIP() << why;
  }

  e2e::RunResult Run(TempTree& dir, const std::string& word, unsigned long limit, const std::string& input = "") {
    e2e::RunOptions options;
    options.Args = {word};
    options.StandardInput = input;
    options.AsUser = user_;
    options.Binary = binary_;
    options.ProcessLimit = limit;
    // The leak check stops the world on a thread of its own, which the limit refuses.
    options.ExtraEnv = {"ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0"};
    return e2e::RunKorvalt(dir.Root(), options);
  }

  TempTree dir_;
  const passwd* user_ = nullptr;
  std::string binary_;  // empty: the build's
};

TEST_F(ProcessLimit, ARunWritesTheSameBulletins) {
  dir_.WriteFile("ACTIVITY.001", LargeLog());
  dir_.WriteFile("KORVALT.CFG", kConfig);
  const e2e::RunResult free = Run(dir_, "/ALL", 0);
  ASSERT_EQ(0, free.ExitCode) << free.Stderr;
  const std::string plain = dir_.ReadFile("BULL1.BBS");
  const std::string colour = dir_.ReadFile("BULL1.SCR");
  ASSERT_GT(plain.size(), 100000u);
  std::remove(dir_.Path("BULL1.BBS").c_str());
  std::remove(dir_.Path("BULL1.SCR").c_str());
  const e2e::RunResult run = Run(dir_, "/ALL", 1);
  EXPECT_EQ(0, run.ExitCode) << run.Stderr;
  EXPECT_EQ("", run.Stderr);
  EXPECT_TRUE(plain == dir_.ReadFile("BULL1.BBS"));
  EXPECT_TRUE(colour == dir_.ReadFile("BULL1.SCR"));
}

TEST_F(ProcessLimit, SetupWritesTheSameConfiguration) {
  dir_.WriteFile("ACTIVITY.001", "");
  const std::string answers = "Night Owl\n1\nN\n8\n1\n2\n3\n4\n5\n6\n7\n1\n2\n3\n4\n5\nACTIVITY.001\nBULL\n";
  const e2e::RunResult free = Run(dir_, "/SETUP", 0, answers);
  ASSERT_EQ(0, free.ExitCode) << free.Stderr;
  const std::string config = dir_.ReadFile("KORVALT.CFG");
  ASSERT_TRUE(config.starts_with("Night Owl\r\n1\r\n")) << config;
  std::remove(dir_.Path("KORVALT.CFG").c_str());
  const e2e::RunResult run = Run(dir_, "/SETUP", 1, answers);
  EXPECT_EQ(0, run.ExitCode) << run.Stderr;
  EXPECT_EQ("", run.Stderr);
  EXPECT_EQ(config, dir_.ReadFile("KORVALT.CFG"));
}

}  // namespace
}  // namespace korvalt::testing
