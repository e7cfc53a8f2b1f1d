/*
 * Checks how a WaitingQueue gets rid of cancelled entries: in bulk, when a cancel takes their
 * number past a limit, and at either end, when a live entry is looked up. Both tests fill a queue,
 * cancel through the pointers they kept, and compare its size and cancelled count.
 */
#include <gtest/gtest.h>

#include <vector>

#include "../../../libs/cpp/zepframework/lock/waitingqueue.h"

namespace Zeplibhelper400 {
namespace {

using Element = WaitingQueue::ElementPtr;

// Element i has the number i and sits at position i; the returned pointers keep removed elements
// alive for later comparisons.
std::vector<Element> Fill(WaitingQueue& queue, int count) {
  std::vector<Element> elements;
  for (int i = 0; i < count; ++i) {
    elements.push_back(Dunlib400::MakeRefCounted<WaitingQueueElement>(i, LockMode::Read));
    queue.pushBack(elements.back());
  }
  return elements;
}

TEST(WaitingQueue, PurgesWhenMoreThanTwentyOrMoreThanHalfAreCancelled) {
  struct Case {
    int length;
    int cancelled;  // entries 1.. (never the front) are cancelled in order
    size_t sizeAfter;
  };
  const Case cases[] = {
      {10, 5, 10},   // exactly half stays
      {10, 6, 4},    // above half: purged
      {11, 5, 11},   // 5 of 11: 11 / 2 is 5, not above
      {60, 20, 60},  // 20 stays
      {60, 21, 39},  // above 20, though less than half
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.cancelled << " of " << c.length);
    WaitingQueue queue;
    std::vector<Element> elements = Fill(queue, c.length);
    // The limit is passed on the last cancel at the earliest, so at most one purge happens.
    for (int i = 1; i <= c.cancelled; ++i) queue.cancel(*elements[i]);
    EXPECT_EQ(queue.size(), c.sizeAfter);
    // A purge resets the count to 0; otherwise the cancelled entries are still counted.
    EXPECT_EQ(queue.cancelledCount(), c.sizeAfter == static_cast<size_t>(c.length) ? c.cancelled : 0);
    EXPECT_EQ(queue.firstLive(), elements[0].get());
  }
}

TEST(WaitingQueue, LiveLookupsDropCancelledEntriesAtTheirEnd) {
  WaitingQueue queue;
  std::vector<Element> elements = Fill(queue, 8);
  // Four of eight is not above half, so nothing is purged yet.
  for (int i : {0, 1, 6, 7}) queue.cancel(*elements[i]);
  ASSERT_EQ(queue.size(), 8u);

  EXPECT_EQ(queue.firstLive(), elements[2].get());
  EXPECT_EQ(queue.size(), 6u);
  EXPECT_EQ(queue.cancelledCount(), 2);
  // Drops 7 and 6, then removes 5, leaving 2, 3 and 4.
  EXPECT_EQ(queue.removeLastLive(), elements[5]);
  EXPECT_EQ(queue.size(), 3u);
  EXPECT_EQ(queue.cancelledCount(), 0);
  EXPECT_EQ(queue.removeFirstLive(), elements[2]);
  EXPECT_EQ(queue.removeFirstLive(), elements[3]);
  queue.cancel(*elements[4]);
  EXPECT_EQ(queue.removeFirstLive(), nullptr);
  EXPECT_EQ(queue.removeLastLive(), nullptr);
  EXPECT_EQ(queue.firstLive(), nullptr);
  EXPECT_EQ(queue.size(), 0u);
  EXPECT_EQ(queue.cancelledCount(), 0);
}

}  // namespace
}  // namespace Zeplibhelper400
