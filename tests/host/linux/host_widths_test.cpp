#include <gtest/gtest.h>
#include <sys/types.h>

#include <ctime>

namespace korvalt {
namespace {

// A 32-bit host keeps these 64 bits wide only when built for it; otherwise a log
// of 2 GiB cannot be opened and the date stops in January 2038.
TEST(HostWidths, FileOffsetsAndTimesHave64Bits) {
  EXPECT_EQ(8u, sizeof(off_t));
  EXPECT_EQ(8u, sizeof(time_t));
}

}  // namespace
}  // namespace korvalt
