#include "host/hand_off.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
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

// A taker that waits is woken for a batch, or for less once the putter hurries it;
// one that finds an item takes it at once, and a stop ends its wait for a batch.
TEST(HandOff, AWaitingTakerIsWokenForABatchOrWhenHurried) {
  using namespace std::chrono_literals;
  HandOff<int> queue(4, 2);
  std::atomic<int> taken{0};
  std::jthread taker([&](std::stop_token stop) {
    int item = 0;
    while (queue.Take(item, stop)) taken = item;
  });
  auto takenSoon = [&](int item) {
    for (auto until = std::chrono::steady_clock::now() + 5s; std::chrono::steady_clock::now() < until;) {
      if (taken == item) return true;
      std::this_thread::sleep_for(1ms);
    }
    return false;
  };
  std::this_thread::sleep_for(20ms);  // the taker waits
  ASSERT_TRUE(queue.Put(1));
  std::this_thread::sleep_for(20ms);
  EXPECT_EQ(0, taken) << "woken for less than a batch";
  ASSERT_TRUE(queue.Put(2));
  EXPECT_TRUE(takenSoon(2));  // both went, in order
  ASSERT_TRUE(queue.Put(3));
  queue.Hurry();
  EXPECT_TRUE(takenSoon(3));
  taker.request_stop();  // ends its wait for the next batch
  taker.join();

  HandOff<int> batched(4, 3);
  ASSERT_TRUE(batched.Put(7));
  int item = 0;
  ASSERT_TRUE(batched.Take(item));  // found at once: no wait for a batch
  EXPECT_EQ(7, item);
}

}  // namespace
}  // namespace korvalt
