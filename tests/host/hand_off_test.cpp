#include "host/hand_off.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

namespace korvalt {
namespace {

TEST(HandOff, ItemsComeOutInTheOrderTheyWentInThroughABoundedQueue) {
  HandOff<int> queue(3);
  std::vector<int> taken;
  std::jthread consumer([&] {
    int item = 0;
    for (int i = 0; i < 20000; ++i) {
      ASSERT_TRUE(queue.Take(item));
      taken.push_back(item);
    }
  });
  for (int i = 0; i < 20000; ++i) ASSERT_TRUE(queue.Put(int{i}));
  consumer.join();
  ASSERT_EQ(20000u, taken.size());
  for (int i = 0; i < 20000; ++i) ASSERT_EQ(i, taken[static_cast<std::size_t>(i)]);
}

TEST(HandOff, BuffersGoRoundByMoveWithoutACopy) {
  HandOff<std::unique_ptr<char[]>> there(2);
  HandOff<std::unique_ptr<char[]>> back(2);
  auto buffer = std::make_unique<char[]>(65536);
  const char* bytes = buffer.get();
  std::jthread echo([&](std::stop_token stop) {
    std::unique_ptr<char[]> item;
    while (there.Take(item, stop)) back.Put(std::move(item), stop);
  });
  for (int round = 0; round < 100; ++round) {
    ASSERT_TRUE(there.Put(std::move(buffer)));
    ASSERT_TRUE(back.Take(buffer));
    ASSERT_EQ(bytes, buffer.get());
  }
}

TEST(HandOff, AStopRequestEndsAWaitingPutOrTake) {
  HandOff<int> full(1);
  ASSERT_TRUE(full.Put(1));
  HandOff<int> empty(1);
  bool putGaveUp = false;
  bool takeGaveUp = false;
  {
    std::jthread putter([&](std::stop_token stop) { putGaveUp = !full.Put(2, stop); });
    std::jthread taker([&](std::stop_token stop) {
      int item = 0;
      takeGaveUp = !empty.Take(item, stop);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }  // each handle asks its thread to stop and joins it
  EXPECT_TRUE(putGaveUp);
  EXPECT_TRUE(takeGaveUp);
}

TEST(HandOff, AStoppedTakerDropsWhatIsLeft) {
  HandOff<int> queue(2);
  ASSERT_TRUE(queue.Put(1));
  std::stop_source stop;
  stop.request_stop();
  int item = 0;
  EXPECT_FALSE(queue.Take(item, stop.get_token()));
  EXPECT_TRUE(queue.Take(item));  // the item is still there for a taker not stopped
  EXPECT_EQ(1, item);
}

}  // namespace
}  // namespace korvalt
