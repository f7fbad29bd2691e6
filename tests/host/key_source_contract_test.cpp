// The same contract for the real key source and the scripted one the other
// layers' tests use: keys in order, then the end of the input as run-time error
// 100 at "CON", with KeyWaiting true from then on; an extended key as 0 and its
// PC scan code.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "host/host_error.h"
#include "host/linux/terminal_keys.h"
#include "support/error_of.h"
#include "support/pipe_input.h"
#include "support/scripted_keys.h"

namespace korvalt {
namespace {

// The same keys as the scripted source takes them (PC form) and as a terminal sends them.
struct Typed {
  std::string Pc;
  std::string Terminal;
};

// The keys go before the pipe they read from.
struct Source {
  TerminalRestore Restore;
  std::unique_ptr<PipeInput> Pipe;
  std::unique_ptr<KeySource> Keys;
};

std::unique_ptr<Source> ScriptedSource(const Typed& typed) {
  auto source = std::make_unique<Source>();
  source->Keys = std::make_unique<ScriptedKeySource>(typed.Pc);
  return source;
}

std::unique_ptr<Source> PipedSource(const Typed& typed) {
  auto source = std::make_unique<Source>();
  source->Pipe = std::make_unique<PipeInput>(typed.Terminal);
  source->Keys = std::make_unique<TerminalKeys>(source->Pipe->Fd(), source->Restore);
  return source;
}

class KeySourceContract : public ::testing::TestWithParam<std::unique_ptr<Source> (*)(const Typed&)> {};

TEST_P(KeySourceContract, KeysInOrderThenTheEndOfTheInput) {
  std::unique_ptr<Source> source = GetParam()({"ab\r", "ab\r"});
  KeySource& keys = *source->Keys;
  ASSERT_TRUE(keys.KeyWaiting());
  EXPECT_EQ('a', keys.ReadKey());
  EXPECT_EQ('b', keys.ReadKey());
  EXPECT_EQ('\r', keys.ReadKey());
  EXPECT_TRUE(keys.KeyWaiting());
  keys.WaitForInput(10);
  for (int attempt = 0; attempt < 2; ++attempt) {
    EXPECT_EQ("100 at CON", ErrorOf([&] { keys.ReadKey(); })) << "a key past the end";
  }
}

// An extended key comes as 0 and then its PC scan code, a character after it as itself.
TEST_P(KeySourceContract, AnExtendedKeyIsZeroThenItsScanCode) {
  std::unique_ptr<Source> source = GetParam()({std::string("\0\x48\0\x3Bx", 5), "\x1B[A\x1BOPx"});
  KeySource& keys = *source->Keys;
  for (int expected : {0x00, 0x48, 0x00, 0x3B, int{'x'}}) {
    ASSERT_TRUE(keys.KeyWaiting());
    EXPECT_EQ(expected, keys.ReadKey());
  }
}

INSTANTIATE_TEST_SUITE_P(BothForms, KeySourceContract, ::testing::Values(&ScriptedSource, &PipedSource));

}  // namespace
}  // namespace korvalt
