/*
 * Tests the peer's inbox. A writer thread adds message, request and datagram records while the
 * test thread waits with timeouts. Records are kept in the order added unless keeping is switched
 * off, in which case only counts rise. Clear resets both records and counts.
 */
#include "tools/peer/PeerInbox.h"

#include <gtest/gtest.h>

#include <thread>

using namespace peer;

TEST(PeerInbox, KeepsOrCountsWhatArrivesFromAnyThread)
{
    Inbox inbox;
    // Nothing has been added yet, so a zero timeout returns false at once.
    EXPECT_FALSE(inbox.WaitMessages(1, 0));
    std::thread writer([&] {
        for (uint16_t i = 0; i < 500; ++i)
            inbox.Add(MessageRecord{i, {}, kGuaranteed, 0, kPktMessages});
        inbox.Add(RequestRecord{});
    });
    // The waits return once the counts reach their targets. The generous timeouts only bound a
    // failing run.
    EXPECT_TRUE(inbox.WaitMessages(500, 10000));
    EXPECT_TRUE(inbox.WaitRequests(1, 10000));
    writer.join();
    const auto messages = inbox.Messages();
    ASSERT_EQ(messages.size(), 500u);
    for (uint16_t i = 0; i < 500; ++i)
        ASSERT_EQ(messages[i].id, i) << "in the order added";

    // With keeping off, counts still rise but records are not stored: 501 messages are counted
    // while the 500 earlier records stay.
    inbox.SetKeep(false);
    inbox.Add(MessageRecord{});
    inbox.Add(DatagramRecord{});
    EXPECT_EQ(inbox.MessageCount(), 501u);
    EXPECT_EQ(inbox.Messages().size(), 500u);
    EXPECT_EQ(inbox.DatagramCount(), 1u);
    EXPECT_TRUE(inbox.Datagrams().empty());

    inbox.Clear();
    EXPECT_EQ(inbox.MessageCount(), 0u);
    EXPECT_EQ(inbox.RequestCount(), 0u);
    EXPECT_TRUE(inbox.Messages().empty());
}
