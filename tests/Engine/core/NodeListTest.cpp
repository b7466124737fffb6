/*
 * Tests the node pool that hands out list links and the cursor-based list built on it. The pool
 * grows in blocks of 5000, returns nodes given back with their fields reset, and is shared by
 * lists through ListNodePool::Shared(). A list pushes at either end and keeps one cursor that
 * GetAt, MoveFirst, MoveNext and MovePrev place; it removes by node, by item or at the cursor. A
 * list built with true, or with no argument, deletes the items it drops and whatever is left when
 * it is destroyed; one built with false only unlinks them. The Walk helper moves the list's own
 * cursor.
 */
#include "Engine/core/ListNodePool.h"
#include "Engine/core/NodeList.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <set>
#include <vector>

namespace {

// Counts its own destruction through the given counter, so a test can see how many items an owning
// list deleted; a null counter counts nothing.
struct Item {
    explicit Item(int* deaths = nullptr) : deaths(deaths) {}
    virtual ~Item() { if (deaths) ++*deaths; }
    int* deaths;
};

// Deleted through the base's virtual destructor.
struct BigItem : Item {
    using Item::Item;
    // Gives the derived object a heap allocation of its own, so a delete that skipped the virtual
    // destructor would leave memory for the leak checker to find.
    std::vector<int> payload = std::vector<int>(100, 7);
};

// A plain record with no destructor, used to check that an owning list also frees such items.
struct ServerName { char text[24]; };

// Collects the items from head to tail by moving the list's cursor, which it leaves null at the
// end; the guard of 100 steps ends the walk if the links ever form a cycle.
std::vector<Item*> Walk(CZPH_NodeList<Item>& list) {
    std::vector<Item*> seen;
    list.MoveFirst();
    for (int guard = 0; list.GetCursorItem() && guard < 100; ++guard) {
        seen.push_back(list.GetCursorItem());
        list.MoveNext();
    }
    return seen;
}

} // namespace

TEST(ListNodePool, GrowsByBlocksOf5000) {
    ListNodePool pool;
    EXPECT_EQ(pool.TotalCount(), 0);
    std::set<ListNode*> taken;
    // 5000 takes use up exactly the first block; the set proves that every node handed out is
    // distinct and non-null.
    for (int i = 0; i < 5000; ++i) taken.insert(pool.Take());
    EXPECT_EQ(pool.TotalCount(), 5000);
    EXPECT_EQ(pool.FreeCount(), 0);
    // The 5001st take adds a second block of 5000, so the total becomes 10000 and 4999 stay free.
    taken.insert(pool.Take());
    EXPECT_EQ(pool.TotalCount(), 10000);
    EXPECT_EQ(pool.FreeCount(), 4999);
    EXPECT_EQ(taken.size(), 5001u);
    EXPECT_EQ(taken.count(nullptr), 0u);
}

TEST(ListNodePool, GivenNodesAreTakenAgainZeroed) {
    ListNodePool pool;
    ListNode* a = pool.Take();
    ListNode* b = pool.Take();
    int value = 0;
    *b = ListNode{&value, a, a};
    // Two of the 5000 nodes are out, so 4998 are free; giving b back makes 4999, and the next take
    // returns that same node with item, prev and next reset to null.
    pool.Give(b);
    EXPECT_EQ(pool.FreeCount(), 4999);
    ListNode* again = pool.Take();
    EXPECT_EQ(again, b);
    EXPECT_EQ(again->item, nullptr);
    EXPECT_EQ(again->prev, nullptr);
    EXPECT_EQ(again->next, nullptr);
}

TEST(NodeList, PushKeepsOrderAndSetsTheCursorOnlyForTheFirstAppend) {
    Item a, b, c, d;
    CZPH_NodeList<Item> list(false);
    // PushBack onto an empty list also puts the cursor on the new item; later pushes at either end
    // leave the cursor where it is.
    list.PushBack(&b);
    EXPECT_EQ(list.GetCursorItem(), &b);
    list.PushBack(&c);
    EXPECT_EQ(list.GetCursorItem(), &b);
    list.PushFront(&a);
    EXPECT_EQ(list.GetCursorItem(), &b);
    list.PushBack(&d);
    EXPECT_EQ(list.GetCount(), 4);
    EXPECT_EQ(Walk(list), (std::vector<Item*>{&a, &b, &c, &d}));

    CZPH_NodeList<Item> front(false);
    // PushFront onto an empty list does not set the cursor, yet the item is the head, as GetAt(0)
    // shows.
    front.PushFront(&a);
    EXPECT_EQ(front.GetCursorItem(), nullptr);
    EXPECT_EQ(front.GetAt(0), &a);
    front.PushBack(&b);
    EXPECT_EQ(Walk(front), (std::vector<Item*>{&a, &b}));
}

TEST(NodeList, GetAtPlacesTheCursor) {
    Item items[3];
    CZPH_NodeList<Item> list(false);
    for (Item& item : items) list.PushBack(&item);
    struct Case { const char* what; int32_t index; Item* expected; };
    // Any index below zero is treated as the head; an index at or past the count gives null. In
    // each case the cursor is left on what GetAt returned.
    const Case cases[] = {
        {"negative index gives the head", -5, &items[0]},
        {"zero gives the head", 0, &items[0]},
        {"last", 2, &items[2]},
        {"at the count", 3, nullptr},
        {"far past the count", 1000, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(list.GetAt(c.index), c.expected);
        EXPECT_EQ(list.GetCursorItem(), c.expected);
    }
    CZPH_NodeList<Item> empty(false);
    EXPECT_EQ(empty.GetAt(0), nullptr);
    EXPECT_EQ(empty.GetAt(-1), nullptr);
}

TEST(NodeList, ANullCursorStaysNullUntilRewound) {
    Item items[2];
    CZPH_NodeList<Item> list(false);
    for (Item& item : items) list.PushBack(&item);

    // With two items, GetAt(1) puts the cursor on the tail, so one MoveNext leaves it null; from
    // null neither direction finds a node again, only MoveFirst or GetAt does.
    list.GetAt(1);
    list.MoveNext();                       // off the tail
    EXPECT_EQ(list.GetCursorItem(), nullptr);
    list.MovePrev();
    EXPECT_EQ(list.GetCursorItem(), nullptr);
    list.MoveNext();
    EXPECT_EQ(list.GetCursorItem(), nullptr);
    list.MoveFirst();
    EXPECT_EQ(list.GetCursorItem(), &items[0]);
    list.MovePrev();                       // off the head
    EXPECT_EQ(list.GetCursorItem(), nullptr);
    // GetAt works from a null cursor and, unlike the moves, puts it back on a node.
    EXPECT_EQ(list.GetAt(1), &items[1]);
    list.MovePrev();
    EXPECT_EQ(list.GetCursorItem(), &items[0]);
}

TEST(NodeList, FindNodeComparesPointersAndTakesTheFirst) {
    Item a, b;
    CZPH_NodeList<Item> list(false);
    list.PushBack(&b);
    // The list holds b, a, a; FindNode compares addresses, so it returns the node of the first a
    // and gives null for any other object.
    ListNode* first = list.PushBack(&a);
    list.PushBack(&a);
    EXPECT_EQ(list.FindNode(&a), first);
    Item lookalike;
    EXPECT_EQ(list.FindNode(&lookalike), nullptr);
    // RemoveItem drops only the first matching node, leaving b, a; an item not in the list changes
    // nothing.
    list.RemoveItem(&a);
    EXPECT_EQ(list.GetCount(), 2);
    EXPECT_EQ(Walk(list), (std::vector<Item*>{&b, &a}));
    list.RemoveItem(&lookalike);
    EXPECT_EQ(list.GetCount(), 2);
}

TEST(NodeList, RemovingDuringAWalkVisitsEveryItemOnce) {
    Item items[5];
    CZPH_NodeList<Item> list(false);
    for (Item& item : items) list.PushBack(&item);
    std::vector<Item*> visited;
    list.MoveFirst();
    while (Item* item = list.GetCursorItem()) {
        visited.push_back(item);
        // RemoveCursor moves the cursor on to the next node, so the loop must not also call
        // MoveNext after it or an item would be skipped. Items 0, 2 and 4 are removed, 1 and 3
        // kept, and all five are visited once.
        if ((item - items) % 2 == 0) list.RemoveCursor();
        else list.MoveNext();
    }
    EXPECT_EQ(visited.size(), 5u);
    EXPECT_EQ(Walk(list), (std::vector<Item*>{&items[1], &items[3]}));
    EXPECT_EQ(list.GetCount(), 2);

    list.RemoveNode(list.FindNode(&items[1]));
    list.RemoveNode(list.FindNode(&items[3]));
    // RemoveNode with null does nothing.
    list.RemoveNode(nullptr);
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.GetAt(0), nullptr);
    list.RemoveCursor();                   // nothing under the cursor: nothing happens
    EXPECT_EQ(list.GetCount(), 0);
    // Once the list has been emptied, PushBack works as on a new list.
    list.PushBack(&items[4]);
    EXPECT_EQ(Walk(list), (std::vector<Item*>{&items[4]}));
}

TEST(NodeList, AnOwningListDeletesWhatItDrops) {
    struct Case { const char* what; std::function<void(CZPH_NodeList<Item>&, Item**)> action; int deaths; int left; };
    const Case cases[] = {
        {"RemoveNode", [](auto& l, Item** it) { l.RemoveNode(l.FindNode(it[1])); }, 1, 2},
        {"RemoveItem", [](auto& l, Item** it) { l.RemoveItem(it[2]); }, 1, 2},
        {"RemoveCursor", [](auto& l, Item**) { l.GetAt(0); l.RemoveCursor(); }, 1, 2},
        {"Clear", [](auto& l, Item**) { l.Clear(); }, 3, 0},
    };
    // Each removal runs once on an owning and once on a non-owning list. The owning list must
    // delete exactly what it dropped, one item for each single removal and all three for Clear;
    // the other deletes none, and the test frees them itself.
    for (bool owns : {true, false}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            SCOPED_TRACE(owns ? "owning" : "not owning");
            int deaths = 0;
            // The middle item is a BigItem held through an Item pointer.
            Item* items[3] = {new Item(&deaths), new BigItem(&deaths), new Item(&deaths)};
            {
                CZPH_NodeList<Item> list(owns);
                for (Item* item : items) list.PushBack(item);
                c.action(list, items);
                EXPECT_EQ(deaths, owns ? c.deaths : 0);
                EXPECT_EQ(list.GetCount(), c.left);
            }
            EXPECT_EQ(deaths, owns ? 3 : 0);   // the destructor clears what is left
            if (!owns)
                for (Item* item : items) delete item;
        }
    }
}

TEST(NodeList, OwnedPlainRecordsAreFreed) {
    // The default-constructed list owns its names, so the two records left at the end are freed
    // only by its destructor.
    CZPH_NodeList<ServerName> names;
    for (const char* text : {"login1.example", "login2.example", "login3.example"}) {
        auto* name = new ServerName{};
        std::strncpy(name->text, text, sizeof name->text - 1);
        names.PushBack(name);
    }
    EXPECT_STREQ(names.GetAt(1)->text, "login2.example");
    // GetAt(1) left the cursor on the second name; removing it moves the cursor on to the third.
    names.RemoveCursor();
    EXPECT_STREQ(names.GetCursorItem()->text, "login3.example");
    EXPECT_EQ(names.GetCount(), 2);
}   // the leak checker sees the rest freed by the destructor

TEST(NodeList, GrowsTheSharedPoolPastABlock) {
    ListNodePool& pool = ListNodePool::Shared();
    const int32_t freeBefore = pool.FreeCount();
    const int32_t totalBefore = pool.TotalCount();
    // 6000 items need more nodes than one block of 5000 holds.
    std::vector<Item> items(6000);
    CZPH_NodeList<Item> list(false);
    for (Item& item : items) ASSERT_NE(list.PushBack(&item), nullptr);
    EXPECT_EQ(list.GetCount(), 6000);
    // The shared pool may already have free nodes, so it must grow by at least 6000 minus what was
    // free before, and always in whole blocks; with none free of none before, it grows by two
    // blocks to 10000.
    EXPECT_GE(pool.TotalCount(), totalBefore + 6000 - freeBefore);
    EXPECT_EQ(pool.TotalCount() % ListNodePool::kNodesPerBlock, 0);
    EXPECT_EQ(list.GetAt(5999), &items[5999]);
    EXPECT_EQ(list.GetAt(4999), &items[4999]);
    const int32_t grown = pool.TotalCount() - totalBefore;
    // Clear gives all 6000 nodes back, so the free count becomes what was free before plus
    // everything the pool grew by.
    list.Clear();
    EXPECT_EQ(pool.FreeCount(), freeBefore + grown);
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.GetAt(0), nullptr);
}

TEST(NodeList, EngineIdiomRewindGetCurrentMoveNext) {
    Item items[4];
    CZPH_NodeList<Item> list(false);
    list.PushBack(&items[0]);
    EXPECT_EQ(list.GetCurrent(), &items[0]);             // the first append is also the cursor
    for (int i = 1; i < 4; ++i) list.PushBack(&items[i]);
    EXPECT_EQ(list.GetCurrent(), &items[0]);

    // Drop the odd items during one walk, then the last item with the cursor on it.
    std::vector<Item*> visited;
    // Rewind puts the cursor on the head and GetCurrent reads it; RemoveCursor advances the
    // cursor, so items 1 and 3 go while every item is still visited once.
    list.Rewind();
    while (Item* item = list.GetCurrent()) {
        visited.push_back(item);
        if ((item - items) % 2) list.RemoveCursor();
        else list.MoveNext();
    }
    EXPECT_EQ(visited, (std::vector<Item*>{&items[0], &items[1], &items[2], &items[3]}));
    EXPECT_EQ(list.GetCount(), 2);
    list.GetAt(1);
    list.RemoveCursor();                                   // the tail: nothing follows
    EXPECT_EQ(list.GetCurrent(), nullptr);
    list.Rewind();
    EXPECT_EQ(list.GetCurrent(), &items[0]);
    list.RemoveCursor();                                   // the only node
    EXPECT_EQ(list.GetCount(), 0);
    list.Rewind();
    EXPECT_EQ(list.GetCurrent(), nullptr);
    list.PushBack(&items[3]);                              // head and tail were both cleared
    EXPECT_EQ(Walk(list), (std::vector<Item*>{&items[3]}));
}
