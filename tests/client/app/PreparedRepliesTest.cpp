/*
 * Tests two holders of prepared network replies: the dialog one with an accept button (0) and a
 * decline button (1), and the gold-entry one with slots 1 to 3. SetReply stores a message,
 * GetReply reads it back, and the send calls post an event to the CMVL_EventQueue they were built
 * with. Drain reads those events. Reset(n) empties every stored reply and makes n the delivery
 * class. That class then appears as the event's second value. Each send posts only for a reply
 * that is still stored, and sending never clears one.
 */
#include "client/app/PreparedReplies.h"
#include "client/frontend/EventQueue.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Every event the queue holds, head first, taken out.
std::vector<ClientEvent> Drain(CMVL_EventQueue& queue) {
    // Peek copies the head event into e and answers 0 while one exists. Pop then removes it, and
    // its copies are thrown away. The loop stops at the first nonzero Peek, an empty queue.
    std::vector<ClientEvent> events;
    ClientEvent e;
    while (queue.Peek(e.kind, e.a, e.b) == 0) {
        events.push_back(e);
        uint32_t k, a, b;
        queue.Pop(k, a, b);
    }
    return events;
}

// Copies the message's length bytes from data, so EXPECT_EQ compares contents rather than
// pointers.
std::vector<uint8_t> Bytes(const NetMessage& m) { return {m.data, m.data + m.length}; }

} // namespace

TEST(DialogReplies, ConstructedEmptyWithTheGuaranteedClass) {
    CMVL_DialogReplies replies;
    NetMessage out;
    EXPECT_EQ(replies.GetReply(0, out), 0);
    EXPECT_EQ(replies.GetReply(1, out), 0);
    // A freshly built holder reports class 7. Reset replaces it, and the Reset(0) test below reads
    // back 0.
    EXPECT_EQ(replies.DeliveryClass(), 7u);
    replies.Accept();   // no event queue: nothing to post to, nothing happens
}

TEST(DialogReplies, AButtonPostsEventSixOnlyForAPreparedReply) {
    CMVL_EventQueue queue;
    CMVL_DialogReplies replies(&queue);
    const uint8_t payload[1] = {0x5A};
    replies.Reset(3);
    replies.SetReply(0, 0x2031, 1, payload);
    replies.Accept();
    replies.Decline();   // no decline reply: nothing
    const std::vector<ClientEvent> events = Drain(queue);
    ASSERT_EQ(events.size(), 1u);
    // Kind 6 carries the button in a (0 for accept) and the class from Reset(3) in b.
    EXPECT_EQ(events[0].kind, 6u);
    EXPECT_EQ(events[0].a, 0u);
    EXPECT_EQ(events[0].b, 3u);

    replies.SetReply(1, 0x2032, 0, nullptr);
    replies.Decline();
    // The decline posts a = 1 first. The accept still finds its reply from before and posts a = 0
    // again.
    replies.Accept();    // sending does not clear a reply
    const std::vector<ClientEvent> again = Drain(queue);
    ASSERT_EQ(again.size(), 2u);
    EXPECT_EQ(again[0].a, 1u);
    EXPECT_EQ(again[1].a, 0u);
}

TEST(DialogReplies, RepliesKeepTheirBytesUntilTheNextReset) {
    struct Case {
        const char* what;
        int32_t button;
        uint16_t size;
        bool withPayload;
        int32_t stored;             // GetReply's result afterwards
        std::vector<uint8_t> bytes; // what the reply then holds
    };
    // The 1024 bytes of 0xAB serve as the payload source for every case and as the expected
    // content of the largest one.
    const std::vector<uint8_t> kAll(1024, 0xAB);
    const Case cases[] = {
        {"accept with a payload", 0, 3, true, 1, {0xAB, 0xAB, 0xAB}},
        {"decline with a payload", 1, 2, true, 1, {0xAB, 0xAB}},
        {"a size without payload sends zeros", 0, 4, false, 1, {0, 0, 0, 0}},
        {"the largest payload", 1, 1024, true, 1, kAll},
        {"a payload over 1024 bytes empties the reply", 0, 1025, true, 0, {}},
        {"button 2 changes nothing", 2, 3, true, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CMVL_DialogReplies replies;
        // An earlier reply with other bytes on both buttons: none of it may show through.
        const std::vector<uint8_t> earlier(1100, 0x11);
        replies.SetReply(0, 0x1111, 8, earlier.data());
        replies.SetReply(1, 0x1111, 8, earlier.data());
        replies.Reset(7);
        replies.SetReply(0, 0x2222, 8, earlier.data());
        replies.SetReply(1, 0x2222, 8, earlier.data());
        replies.Reset(7);
        replies.SetReply(c.button, 0x2031, c.size, c.withPayload ? kAll.data() : nullptr);
        NetMessage out;
        EXPECT_EQ(replies.GetReply(c.button, out), c.stored);
        if (c.stored) {
            EXPECT_EQ(out.id, 0x2031);
            EXPECT_EQ(Bytes(out), c.bytes);
        }
        // Maps button 0 to 1 and button 1 to 0. Button 2 gives 1 - 0 = 1, so its case also checks
        // that decline stayed empty.
        EXPECT_EQ(replies.GetReply(1 - (c.button & 1), out), 0);   // the other button stays empty
    }
}

TEST(DialogReplies, AnOversizedReplyReplacesAnEarlierOneWithNothing) {
    CMVL_EventQueue queue;
    CMVL_DialogReplies replies(&queue);
    const std::vector<uint8_t> payload(2000, 1);
    replies.SetReply(0, 0x2031, 4, payload.data());
    // A 2000-byte payload is over the 1024 limit, so this call empties the button. The 4-byte
    // reply stored just before is gone too, and Accept posts nothing.
    replies.SetReply(0, 0x2031, 2000, payload.data());
    replies.Accept();
    EXPECT_TRUE(Drain(queue).empty());
}

TEST(DialogReplies, ResetClearsRulesTopicAndAnchor) {
    CMVL_DialogReplies replies;
    // The fields are public, so the test plants values directly, then checks that Reset(0) zeroes
    // them along with the class.
    replies.m_answerRules = 0x1A;
    replies.m_topicKind = 1;
    replies.m_topicValue = 99;
    replies.m_anchor[1] = 4.0f;
    replies.Reset(0);
    EXPECT_EQ(replies.m_answerRules, 0u);
    EXPECT_EQ(replies.m_topicKind, 0u);
    EXPECT_EQ(replies.m_topicValue, 0u);
    EXPECT_EQ(replies.m_anchor[1], 0.0f);
    EXPECT_EQ(replies.DeliveryClass(), 0u);
}

TEST(GoldEntryReplies, EachSendPostsEventEightForItsOwnSlotOnly) {
    struct Case {
        const char* what;
        std::vector<int32_t> filled;   // slots holding a message
        int32_t chosen;
        // A pointer to a member function lets each row choose which send to call on the same
        // holder.
        void (CMVL_GoldEntryReplies::*send)();
        std::vector<uint32_t> posted;  // slot numbers of the events posted
    };
    const Case cases[] = {
        {"first", {1}, 0, &CMVL_GoldEntryReplies::SendFirst, {1}},
        {"second", {2}, 0, &CMVL_GoldEntryReplies::SendSecond, {2}},
        {"third", {3}, 0, &CMVL_GoldEntryReplies::SendThird, {3}},
        {"third while empty", {1, 2}, 0, &CMVL_GoldEntryReplies::SendThird, {}},
        {"selected slot 2 filled", {2}, 2, &CMVL_GoldEntryReplies::SendSelected, {2}},
        {"selected slot 2 empty, 1 and 3 filled", {1, 3}, 2, &CMVL_GoldEntryReplies::SendSelected, {}},
        {"none selected", {1, 2, 3}, 0, &CMVL_GoldEntryReplies::SendSelected, {}},
        {"selection past the slots", {1, 2, 3}, 4, &CMVL_GoldEntryReplies::SendSelected, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CMVL_EventQueue queue;
        CMVL_GoldEntryReplies replies(&queue);
        replies.Reset(5);
        // The same 4 bytes fill every slot. Message id 0x3000 + slot keeps each slot's message
        // distinct.
        const uint8_t gold[4] = {0x10, 0x27, 0, 0};
        for (int32_t slot : c.filled) replies.SetReply(slot, static_cast<uint16_t>(0x3000 + slot), 4, gold);
        // Choice 0 means no selection and 4 lies past slot 3. In both cases SendSelected posts
        // nothing, as it does for an empty chosen slot.
        replies.SelectSlot(c.chosen);
        (replies.*c.send)();
        std::vector<uint32_t> posted;
        for (const ClientEvent& e : Drain(queue)) {
            EXPECT_EQ(e.kind, 8u);
            EXPECT_EQ(e.b, 5u);
            posted.push_back(e.a);
        }
        EXPECT_EQ(posted, c.posted);
    }
}

TEST(GoldEntryReplies, ResetKeepsTheDialogTypeAndDropsSlotsAndChoice) {
    CMVL_GoldEntryReplies replies;
    EXPECT_EQ(replies.DeliveryClass(), 7u);
    replies.m_dialogType = 3;
    replies.SetReply(1, 0x3001, 0, nullptr);
    // Slots run from 1 to 3. Ids 0 and 4 store nothing, as the GetReply checks below confirm.
    replies.SetReply(0, 0x3000, 0, nullptr);   // no slot 0
    replies.SetReply(4, 0x3004, 0, nullptr);   // no slot 4
    replies.SelectSlot(1);
    NetMessage out;
    EXPECT_EQ(replies.GetReply(1, out), 1);
    EXPECT_EQ(replies.GetReply(0, out), 0);
    EXPECT_EQ(replies.GetReply(4, out), 0);
    replies.Reset(0);
    EXPECT_EQ(replies.GetReply(1, out), 0);
    EXPECT_EQ(replies.ChosenSlot(), 0);
    // Reset drops the slots and the choice but leaves m_dialogType as it was.
    EXPECT_EQ(replies.m_dialogType, 3u);
    EXPECT_EQ(replies.DeliveryClass(), 0u);
}

TEST(GoldEntryReplies, SlotsRefuseOversizedPayloadsAndZeroAMissingOne) {
    CMVL_GoldEntryReplies replies;
    const std::vector<uint8_t> big(1025, 0x77);
    replies.SetReply(2, 0x3002, 6, big.data());
    // The 6-byte message in slot 2 is replaced by 3 bytes with no source, which read back as
    // zeros. Slot 3's 1025 bytes are refused, leaving it empty.
    replies.SetReply(2, 0x3002, 3, nullptr);
    replies.SetReply(3, 0x3003, 1025, big.data());
    NetMessage out;
    ASSERT_EQ(replies.GetReply(2, out), 1);
    EXPECT_EQ(Bytes(out), std::vector<uint8_t>(3, 0));
    EXPECT_EQ(replies.GetReply(3, out), 0);
}
