// The held-message list: copies, the bound of 500 records and the replay walk.
#include "client/app/HeldMessageList.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<uint16_t> HeldIds(HeldMessageList& list)
{
    std::vector<uint16_t> ids;
    for (list.Rewind(); list.Current(); list.Next())
        ids.push_back(list.Current()->id);
    return ids;
}

} // namespace

TEST(HeldMessageList, AppendCopiesOnlyTheMessagesBytes)
{
    struct Case { const char* what; uint16_t size; bool withPayload; uint16_t kept; };
    const Case cases[] = {
        {"empty message", 0, true, 0},
        {"short message", 3, true, 3},
        {"whole buffer", kMaxMessagePayload, true, kMaxMessagePayload},
        {"a size past the buffer is cut to it", kMaxMessagePayload + 10, true, kMaxMessagePayload},
        {"no payload", 12, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The source is exactly as long as the copy may read, so ASan sees any read past it.
        std::vector<uint8_t> source(c.kept, 0x5A);
        HeldMessageList list;
        HeldMessage* record = list.Append(7, 1, 0x6010, c.size, c.withPayload ? source.data() : nullptr);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->key, 7u);
        EXPECT_EQ(record->kind, 1u);
        EXPECT_EQ(record->id, 0x6010);
        EXPECT_EQ(record->size, c.kept);
        for (uint16_t i = 0; i < c.kept; ++i)
            ASSERT_EQ(record->payload[i], 0x5A);
    }
}

TEST(HeldMessageList, AFullListGivesUpItsOldestRecord)
{
    HeldMessageList list;
    bool dropped = true;
    for (int32_t i = 0; i < HeldMessageList::kMaxHeld; ++i) {
        ASSERT_NE(list.Append(1, 1, static_cast<uint16_t>(i), 0, nullptr, &dropped), nullptr);
        ASSERT_FALSE(dropped);
    }
    EXPECT_EQ(list.Count(), 500);
    list.Append(1, 1, 500, 0, nullptr, &dropped);
    EXPECT_TRUE(dropped);
    EXPECT_EQ(list.Count(), 500);
    const auto ids = HeldIds(list);
    EXPECT_EQ(ids.front(), 1);
    EXPECT_EQ(ids.back(), 500);
}

TEST(HeldMessageList, TakeWaitingVisitsMatchesInOrderAndNotTheOnesHeldAgain)
{
    HeldMessageList list;
    list.Append(5, 1, 0x8005, 0, nullptr);   // waits for character 5
    list.Append(5, 0, 0x8006, 0, nullptr);   // guild 5: another kind
    list.Append(9, 1, 0x6010, 0, nullptr);
    list.Append(5, 1, 0x8023, 0, nullptr);
    std::vector<uint16_t> visited;
    list.TakeWaiting(5, 1, [&](const HeldMessage& copy) {
        visited.push_back(copy.id);
        // Held again under the same name: it waits at the end and this walk does not meet it.
        list.Append(5, 1, static_cast<uint16_t>(copy.id + 1), 0, nullptr);
    });
    EXPECT_EQ(visited, (std::vector<uint16_t>{0x8005, 0x8023}));
    EXPECT_EQ(HeldIds(list), (std::vector<uint16_t>{0x8006, 0x6010, 0x8006, 0x8024}));
}

TEST(HeldMessageList, TakeWaitingOverAFullListStaysBounded)
{
    HeldMessageList list;
    for (int32_t i = 0; i < HeldMessageList::kMaxHeld; ++i)
        list.Append(3, 1, static_cast<uint16_t>(i), 0, nullptr);
    int32_t visits = 0;
    // Every record is held again, into a list that is full, so each hold gives up the oldest record.
    list.TakeWaiting(3, 1, [&](const HeldMessage& copy) {
        ++visits;
        list.Append(3, 1, copy.id, 0, nullptr);
    });
    EXPECT_EQ(visits, 500);
    EXPECT_EQ(list.Count(), 500);
}
