/*
 * Tests a list that allocates its records in blocks and links them under a cursor. PushBack,
 * PushFront and InsertBeforeCursor return a record for the caller to fill in; removed records are
 * handed out again as they were left. Clear takes every record back but keeps the blocks, which
 * FreeBlocks releases. Removing the record under the cursor moves the cursor on, and SaveCursor
 * and RestoreCursor let a nested walk run without losing an outer position.
 */
#include "Engine/core/PooledList.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

struct Row {
    int32_t id;
    float value;
};

using Rows = CPooledList<Row>;

// Sets only the id; value keeps whatever the reused or fresh record held.
Row* Add(Rows& list, int32_t id) {
    Row* row = list.PushBack();
    row->id = id;
    return row;
}

// Saves and restores the cursor around its own walk, so checking the order does not move the
// cursor that a test relies on; the 2000 cap stops a walk over broken links.
std::vector<int32_t> Ids(Rows& list) {
    std::vector<int32_t> ids;
    list.SaveCursor();
    for (list.Rewind(); list.Current() && ids.size() < 2000; list.Next()) ids.push_back(list.Current()->id);
    list.RestoreCursor();
    return ids;
}

} // namespace

TEST(PooledList, RemovingTheCurrentRecordKeepsTheWalkGoing) {
    Rows list;
    for (int32_t id = 1; id <= 6; ++id) Add(list, id);
    std::vector<int32_t> visited;
    list.Rewind();
    while (Row* row = list.Current()) {
        visited.push_back(row->id);
        // Remove on the current record moves the cursor to the next one, so Next is called only
        // when nothing was removed; ids 2 and 5, where id % 3 == 2, stay.
        if (row->id % 3 != 2) list.Remove(row);
        else list.Next();
    }
    EXPECT_EQ(visited, (std::vector<int32_t>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(Ids(list), (std::vector<int32_t>{2, 5}));
    EXPECT_EQ(list.Count(), 2);

    list.RewindFromTail();
    EXPECT_EQ(list.Current()->id, 5);
    // 5 is the tail, so removing it leaves no current record.
    list.RemoveCurrent();
    EXPECT_EQ(list.Current(), nullptr);
    list.RemoveCurrent();                  // no cursor: nothing
    list.Remove(nullptr);
    EXPECT_EQ(Ids(list), (std::vector<int32_t>{2}));
}

TEST(PooledList, RemoveItemTakesOnlyARecordOfTheList) {
    Rows list, other;
    for (int32_t id = 1; id <= 3; ++id) Add(list, id);
    Row* stranger = Add(other, 9);
    list.Rewind();                         // cursor on the first record
    list.RemoveItem(list.Current());       // the first itself
    EXPECT_EQ(Ids(list), (std::vector<int32_t>{2, 3}));
    EXPECT_EQ(list.Current()->id, 2);

    list.RewindFromTail();
    Row* last = list.Current();
    list.Rewind();
    // Removing a record that is not under the cursor leaves the cursor where it was.
    list.RemoveItem(last);
    EXPECT_EQ(Ids(list), (std::vector<int32_t>{2}));
    EXPECT_EQ(list.Current()->id, 2);      // the cursor on the first stays

    // A record from another list is ignored, and neither list changes.
    list.RemoveItem(stranger);
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(other.Count(), 1);
}

TEST(PooledList, InsertBeforeCursorByWhereTheCursorIs) {
    struct Case { const char* what; int cursorSteps; std::vector<int32_t> expected; };
    const Case cases[] = {
        {"no cursor: at the back", -1, {1, 2, 3, 0}},
        {"cursor on the first: at the front", 0, {0, 1, 2, 3}},
        {"cursor in the middle", 1, {1, 0, 2, 3}},
        {"cursor on the last", 2, {1, 2, 0, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Rows list;
        for (int32_t id = 1; id <= 3; ++id) Add(list, id);
        list.Rewind();
        // A null cursor sends the new record to the back; otherwise it goes just before the
        // cursor's record. An empty list takes it as its only record.
        if (c.cursorSteps < 0) list.SetCursorTo(nullptr);
        for (int i = 0; i < c.cursorSteps; ++i) list.Next();
        list.InsertBeforeCursor()->id = 0;
        EXPECT_EQ(Ids(list), c.expected);
        EXPECT_EQ(list.Count(), 4);
    }
    Rows empty;
    empty.InsertBeforeCursor()->id = 7;
    EXPECT_EQ(Ids(empty), (std::vector<int32_t>{7}));
}

TEST(PooledList, RemovedRecordsAreTakenAgainUncleared) {
    Rows list;
    Row* first = Add(list, 1);
    first->value = 2.5f;
    Add(list, 2);
    list.Remove(first);
    // The removed record comes back first, still holding id 1 and value 2.5, so callers must set
    // every field themselves.
    Row* again = list.PushFront();
    EXPECT_EQ(again, first);
    EXPECT_EQ(again->id, 1);
    EXPECT_EQ(again->value, 2.5f);
    Row* fresh = list.PushBack();          // from the block, never used: zero
    EXPECT_EQ(fresh->id, 0);
    EXPECT_EQ(Ids(list), (std::vector<int32_t>{1, 2, 0}));
}

TEST(PooledList, ClearKeepsTheBlocksForReuse) {
    Rows list;
    std::set<Row*> seen;
    for (int32_t id = 0; id < 501; ++id) seen.insert(Add(list, id));
    EXPECT_EQ(seen.size(), 501u);
    EXPECT_EQ(list.Count(), 501);
    list.Rewind();
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Current(), nullptr);
    EXPECT_TRUE(Ids(list).empty());
    // After Clear, 501 new records come back at exactly the addresses used before, so no block was
    // released.
    for (int32_t id = 0; id < 501; ++id) EXPECT_EQ(seen.count(Add(list, id)), 1u) << id;
    EXPECT_EQ(list.Count(), 501);

    list.Clear();
    // FreeBlocks after Clear releases the blocks, and the next add allocates a new one.
    list.FreeBlocks();
    EXPECT_NE(Add(list, 5), nullptr);      // a new block
    EXPECT_EQ(Ids(list), (std::vector<int32_t>{5}));
}

TEST(PooledList, SavedCursorSurvivesANestedWalkThatRemoves) {
    Rows list;
    for (int32_t id = 1; id <= 4; ++id) Add(list, id);
    list.Rewind();
    list.Next();                           // outer walk on 2
    list.SaveCursor();
    for (list.Rewind(); Row* row = list.Current();) {
        if (row->id == 2) list.RemoveCurrent();
        else list.Next();
    }
    // The saved record 2 was removed during the nested walk; restoring lands on 3, the record that
    // followed it.
    list.RestoreCursor();
    EXPECT_EQ(list.Current()->id, 3);

    list.SetCursorTo(list.Current());
    EXPECT_EQ(list.Current()->id, 3);
    Row outside{};
    // A record that does not belong to the list leaves no cursor.
    list.SetCursorTo(&outside);
    EXPECT_EQ(list.Current(), nullptr);
}

TEST(PooledList, RecordsWithADestructorAreDestroyedWithTheirBlock) {
    struct Line { std::string text; };
    CPooledList<Line> lines;
    // 600 records that own heap strings; their memory is released only if the list runs their
    // destructors when it goes.
    for (int i = 0; i < 600; ++i) lines.PushBack()->text = std::string(64, static_cast<char>('a' + i % 26));
    lines.Rewind();
    EXPECT_EQ(lines.Current()->text, std::string(64, 'a'));
}   // the leak checker sees every string freed
