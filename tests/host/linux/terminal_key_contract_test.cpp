// The same contract for the real key source and the scripted one the other
// layers' tests use: keys in order, then the end of the input as run-time error
// 100 at "CON", with KeyWaiting true from then on.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "host/host_error.h"
#include "host/linux/terminal_keys.h"
#include "support/pipe_input.h"
#include "support/scripted_keys.h"

namespace korvalt {
namespace {

// A key source over plain characters and Enter, which both forms take as they are.
// The keys go before the pipe they read from.
struct Source {
  TerminalRestore Restore;
  std::unique_ptr<PipeInput> Pipe;
  std::unique_ptr<KeySource> Keys;
};

std::unique_ptr<Source> ScriptedSource(const std::string& script) {
  auto source = std::make_unique<Source>();
  source->Keys = std::make_unique<ScriptedKeySource>(script);
  return source;
}

std::unique_ptr<Source> PipedSource(const std::string& script) {
  auto source = std::make_unique<Source>();
  source->Pipe = std::make_unique<PipeInput>(script);
  source->Keys = std::make_unique<TerminalKeys>(source->Pipe->Fd(), source->Restore);
  return source;
}

class KeySourceContract : public ::testing::TestWithParam<std::unique_ptr<Source> (*)(const std::string&)> {};

TEST_P(KeySourceContract, KeysInOrderThenTheEndOfTheInput) {
  std::unique_ptr<Source> source = GetParam()("ab\r");
  KeySource& keys = *source->Keys;
  ASSERT_TRUE(keys.KeyWaiting());
  EXPECT_EQ('a', keys.ReadKey());
  EXPECT_EQ('b', keys.ReadKey());
  EXPECT_EQ('\r', keys.ReadKey());
  EXPECT_TRUE(keys.KeyWaiting());
  keys.WaitForInput(10);
  for (int attempt = 0; attempt < 2; ++attempt) {
    try {
      keys.ReadKey();
      ADD_FAILURE() << "a key past the end";
    } catch (const RuntimeError& error) {
      EXPECT_EQ(100, error.Code());
      EXPECT_EQ("CON", error.Location());
    }
  }
}

INSTANTIATE_TEST_SUITE_P(BothForms, KeySourceContract, ::testing::Values(&ScriptedSource, &PipedSource));

}  // namespace
}  // namespace korvalt
