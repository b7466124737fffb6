/*
 * Tests CIntrusiveList<Entry>, a doubly linked list threaded through the m_prev and m_next fields
 * of each item's Linked base. A cursor, moved by MoveFirst and MoveNext, is where
 * InsertBeforeCursor and RemoveCurrent act. Ids and IdsBackwards read the list in each direction,
 * so a test can check that both link chains agree. Lists built with false leave their items alone,
 * while default-built lists are expected to delete the items they drop; Entry counts its own
 * destructions through deaths.
 */
#include "Engine/core/IntrusiveList.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Links in a base, as the engine's handle objects carry them.
struct Linked {
    // Virtual, so Entry's destructor still runs when an item is deleted through a Linked pointer.
    virtual ~Linked() = default;
    Linked* m_prev = nullptr;
    Linked* m_next = nullptr;
};

struct Entry : Linked {
    explicit Entry(int id, int* deaths = nullptr) : id(id), deaths(deaths) {}
    ~Entry() override { if (deaths) ++*deaths; }
    int id;
    int* deaths;
};

std::vector<int> Ids(const CIntrusiveList<Entry>& list) {
    std::vector<int> ids;
    // The 100-item cap ends a walk whose links loop back.
    for (Entry* e = list.Head(); e && ids.size() < 100; e = CIntrusiveList<Entry>::Next(e)) ids.push_back(e->id);
    return ids;
}

std::vector<int> IdsBackwards(const CIntrusiveList<Entry>& list) {
    std::vector<int> ids;
    for (Entry* e = list.Tail(); e && ids.size() < 100; e = CIntrusiveList<Entry>::Prev(e)) ids.push_back(e->id);
    return ids;
}

} // namespace

TEST(IntrusiveList, InsertionsKeepBothDirectionsConsistent) {
    Entry e1(1), e2(2), e3(3), e4(4), e5(5), e6(6);
    CIntrusiveList<Entry> list(false);
    list.InsertBeforeCursor(&e3);          // empty list: at the front
    EXPECT_EQ(list.GetCursor(), nullptr);
    list.PushBack(&e5);
    list.PushFront(&e1);
    list.MoveFirst();
    list.MoveNext();                       // cursor on 3
    // Inserting before the cursor leaves the cursor on 3, so the next MoveNext lands on 5, not on
    // the new 2.
    list.InsertBeforeCursor(&e2);
    list.MoveNext();                       // cursor on 5
    list.InsertBeforeCursor(&e4);
    list.MoveFirst();
    list.InsertBeforeCursor(&e6);          // cursor on the head: at the front
    // Trace: 3, then 5 appended and 1 prepended, gives 1 3 5; 2 goes before 3, 4 before 5, and 6
    // before the head.
    EXPECT_EQ(Ids(list), (std::vector<int>{6, 1, 2, 3, 4, 5}));
    EXPECT_EQ(IdsBackwards(list), (std::vector<int>{5, 4, 3, 2, 1, 6}));
    EXPECT_EQ(list.Count(), 6);
}

TEST(IntrusiveList, FirstAppendBecomesTheCursor) {
    Entry a(1), b(2);
    CIntrusiveList<Entry> list(false);
    list.PushBack(&a);
    EXPECT_EQ(list.GetCursor(), &a);
    list.PushBack(&b);
    EXPECT_EQ(list.GetCursor(), &a);
    list.MoveNext();
    EXPECT_EQ(list.GetCursor(), &b);
    // Stepping off the tail gives a null cursor, and MoveNext from null stays null instead of
    // wrapping to the head.
    list.MoveNext();
    EXPECT_EQ(list.GetCursor(), nullptr);
    list.MoveNext();
    EXPECT_EQ(list.GetCursor(), nullptr);
}

TEST(IntrusiveList, RemoveFixesEndsAndNeighbours) {
    struct Case { const char* what; int removed; std::vector<int> left; };
    const Case cases[] = {
        {"head", 1, {2, 3}},
        {"middle", 2, {1, 3}},
        {"tail", 3, {1, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Fresh entries for each case, because the list writes into their links.
        Entry entries[3] = {Entry(1), Entry(2), Entry(3)};
        CIntrusiveList<Entry> list(false);
        for (Entry& e : entries) list.PushBack(&e);
        list.Remove(&entries[c.removed - 1]);
        EXPECT_EQ(Ids(list), c.left);
        // Reading backwards catches a removal that repaired the next links but not the prev links.
        EXPECT_EQ(IdsBackwards(list), (std::vector<int>{c.left[1], c.left[0]}));
        EXPECT_EQ(list.Count(), 2);
    }
    Entry only(9);
    CIntrusiveList<Entry> list(false);
    list.PushBack(&only);
    list.Remove(&only);
    EXPECT_EQ(list.Head(), nullptr);
    EXPECT_EQ(list.Tail(), nullptr);
    EXPECT_EQ(list.Count(), 0);
}

TEST(IntrusiveList, RemoveCurrentAdvancesSoAWalkVisitsEachOnce) {
    int deaths = 0;
    CIntrusiveList<Entry> list;
    for (int id = 1; id <= 5; ++id) list.PushBack(new Entry(id, &deaths));
    std::vector<int> visited;
    list.MoveFirst();
    while (Entry* e = list.GetCursor()) {
        visited.push_back(e->id);
        // RemoveCurrent moves the cursor on by itself, so only kept items call MoveNext; doing
        // both would skip an item.
        if (e->id % 2) list.RemoveCurrent();
        else list.MoveNext();
    }
    EXPECT_EQ(visited, (std::vector<int>{1, 2, 3, 4, 5}));
    // The three odd ids were deleted by the owning list as they were removed.
    EXPECT_EQ(deaths, 3);
    EXPECT_EQ(Ids(list), (std::vector<int>{2, 4}));
    list.RemoveCurrent();                  // no cursor: nothing
    EXPECT_EQ(list.Count(), 2);
}

TEST(IntrusiveList, OnlyAnOwningListDeletesItsItems) {
    int deaths = 0;
    {
        CIntrusiveList<Entry> owning;
        for (int id = 1; id <= 3; ++id) owning.PushBack(new Entry(id, &deaths));
        // Clear on an owning list deletes every item and resets the head and the cursor, and the
        // list stays usable afterwards.
        owning.Clear();
        EXPECT_EQ(deaths, 3);
        EXPECT_EQ(owning.Count(), 0);
        EXPECT_EQ(owning.Head(), nullptr);
        EXPECT_EQ(owning.GetCursor(), nullptr);
        owning.PushBack(new Entry(4, &deaths));
    }
    EXPECT_EQ(deaths, 4);                  // the destructor clears

    deaths = 0;
    Entry kept[2] = {Entry(1, &deaths), Entry(2, &deaths)};
    {
        CIntrusiveList<Entry> borrowing(false);
        for (Entry& e : kept) borrowing.PushBack(&e);
        // Remove and Clear on a list built with false must not delete these stack-held entries.
        borrowing.Remove(&kept[0]);
        borrowing.Clear();
        EXPECT_EQ(borrowing.Count(), 0);
        borrowing.PushBack(&kept[0]);
        // The list already does not own its items, so the end of the scope must still delete
        // nothing.
        borrowing.SetOwnsItems(false);
    }
    EXPECT_EQ(deaths, 0);
}
