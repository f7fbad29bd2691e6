/*
 * Checks how the text of a setting becomes a number of seconds, and how seconds are put into
 * words.
 */
#include "host/linux/wait_bound.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace korvalt {
namespace {

TEST(WaitBound, ASettingIsAWholeNumberOfSecondsOrElseTheDefault) {
  // 0 is a valid setting, not a missing one; the last value is too large for an int.
  const std::pair<std::string, int> cases[] = {
      {"", 600},   {"5", 5},    {"0", 0},     {"3600", 3600},       {"-1", 600},
      {"5s", 600}, {" 5", 600}, {"1.5", 600}, {"99999999999", 600},
  };
  for (const auto& [setting, seconds] : cases) EXPECT_EQ(seconds, WaitBoundSeconds(setting)) << setting;
}

TEST(WaitBound, WordsCountMinutesWhereTheyAreWhole) {
  const std::pair<int, std::string> cases[] = {
      {0, "0 seconds"}, {1, "1 second"}, {59, "59 seconds"}, {60, "1 minute"}, {90, "90 seconds"}, {600, "10 minutes"},
  };
  // 90 is no multiple of 60, so it stays in seconds.
  for (const auto& [seconds, words] : cases) EXPECT_EQ(words, BoundWords(seconds)) << seconds;
}

}  // namespace
}  // namespace korvalt
