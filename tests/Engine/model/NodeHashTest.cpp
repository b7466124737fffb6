/*
 * Tests a bucket list of pooled ListNodes and a hash table built on it. The table uses a traits
 * type for each item's numeric key and name, matches names without regard to case, and frees items
 * at clear or rebuild only when it owns them. A global counter of Entry destructor calls shows
 * which items the table deleted, and the shared node pool's free count shows that nodes were
 * returned.
 */
#include "Engine/model/NodeHash.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Counts Entry destructions; reset before each phase that checks it.
int g_destroyed = 0;

struct Entry {
    Entry(const char* n, uint32_t k) : name(n), key(k) {}
    ~Entry() { ++g_destroyed; }
    std::string name;
    uint32_t key;
};

// Traits the table calls for an item's key and name.
struct EntryKeys {
    static uint32_t Key(const Entry& e) { return e.key; }
    static const char* Name(const Entry& e) { return e.name.c_str(); }
};

// Walks the bucket from Head along next and casts each stored item back to Entry.
std::vector<std::string> Names(const CZPH_NodeBucket<Entry>& bucket) {
    std::vector<std::string> names;
    for (ListNode* node = bucket.Head(); node; node = node->next)
        names.push_back(static_cast<Entry*>(node->item)->name);
    return names;
}

} // namespace

// PushFront makes the newest item the head, with a null prev link. RemoveItem reports whether the
// item was present. RemoveNode ignores null.
TEST(NodeBucket, NewestFirstAndRemovalAnywhere) {
    Entry a("a", 0), b("b", 0), c("c", 0);
    CZPH_NodeBucket<Entry> bucket(false);
    bucket.PushFront(&a);
    bucket.PushFront(&b);
    ListNode* nodeC = bucket.PushFront(&c);
    EXPECT_EQ(Names(bucket), (std::vector<std::string>{"c", "b", "a"}));
    EXPECT_EQ(bucket.Head()->prev, nullptr);
    EXPECT_TRUE(bucket.RemoveItem(&b));
    EXPECT_FALSE(bucket.RemoveItem(&b));
    EXPECT_EQ(Names(bucket), (std::vector<std::string>{"c", "a"}));
    bucket.RemoveNode(nodeC);
    bucket.RemoveNode(nullptr);
    EXPECT_EQ(Names(bucket), (std::vector<std::string>{"a"}));
    EXPECT_EQ(bucket.Head()->prev, nullptr);
}

TEST(NodeHash, FindsByKeyAndNameWithoutCaseAcrossCollisions) {
    CZPH_NodeHash<Entry, EntryKeys> hash;
    // With 4 buckets, keys 5 and 9 collide while 2 has a bucket of its own.
    hash.Init(4);
    // The entries live in the vector, so the table must not delete them.
    hash.SetOwnsItems(false);
    std::vector<Entry> entries = {{"Knight.mdl", 5}, {"orc.mdl", 9}, {"Tree.mdl", 5}, {"rock.mdl", 2}};
    for (Entry& e : entries)
        hash.Insert(&e);                                  // 5 and 9 share bucket 1
    EXPECT_EQ(hash.EntryCount(), 4);
    struct Case { const char* what; const char* name; uint32_t key; const Entry* found; };
    const Case cases[] = {
        {"exact name", "Knight.mdl", 5, &entries[0]},
        {"name in another case", "KNIGHT.MDL", 5, &entries[0]},
        {"same key, other name", "Tree.mdl", 5, &entries[2]},
        {"same bucket, other key", "orc.mdl", 9, &entries[1]},
        {"right name, wrong key", "orc.mdl", 5, nullptr},
        {"absent", "wall.mdl", 7, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A hit needs the key and the name to match together; the name alone, under the wrong key,
        // finds nothing.
        EXPECT_EQ(hash.Find(c.name, c.key), c.found);
    }
    // FindById matches by key alone; no entry has key 13.
    EXPECT_EQ(hash.FindById(2), &entries[3]);
    EXPECT_EQ(hash.FindById(13), nullptr);

    // Remove returns the number of entries left, and an absent item leaves it unchanged.
    EXPECT_EQ(hash.Remove(&entries[1]), 3);
    EXPECT_EQ(hash.Remove(&entries[1]), 3) << "removing an absent item must not change the count";
    EXPECT_EQ(hash.Find("orc.mdl", 9), nullptr);
    EXPECT_EQ(hash.Find("Knight.mdl", 5), &entries[0]);
}

TEST(NodeHash, OwningTablesDeleteEachItemOnceAndNodesGoBackToThePool) {
    // The pool is shared across tables, so the check is against its free count before the test,
    // not against zero.
    const int32_t freeBefore = ListNodePool::Shared().FreeCount();
    struct Case { const char* what; bool owns; int destroyed; };
    const Case cases[] = {{"owning", true, 3}, {"not owning", false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Entry*> kept;
        g_destroyed = 0;
        {
            CZPH_NodeHash<Entry, EntryKeys> hash;
            hash.Init(8);
            hash.SetOwnsItems(c.owns);
            for (uint32_t k = 0; k < 3; ++k) {
                kept.push_back(new Entry("e", k * 8));    // all in bucket 0
                hash.Insert(kept.back());
            }
            hash.ClearAll();
            EXPECT_EQ(hash.EntryCount(), 0);
            EXPECT_EQ(g_destroyed, c.destroyed);
            EXPECT_EQ(ListNodePool::Shared().FreeCount(), freeBefore);
        }
        // A table that does not own its items leaves them to the caller; these deletions come
        // after g_destroyed was checked.
        if (!c.owns)
            for (Entry* e : kept)
                delete e;
    }

    g_destroyed = 0;
    CZPH_NodeHash<Entry, EntryKeys> hash;
    hash.Init(2);
    hash.Insert(new Entry("x", 1));
    hash.Init(16);                                        // rebuilding drops what the old buckets owned
    EXPECT_EQ(g_destroyed, 1);
    EXPECT_EQ(hash.BucketCount(), 16u);
    // The item was dropped with the old buckets, so the new table is empty.
    EXPECT_EQ(hash.FindById(1), nullptr);
}

// Without Init the table has no buckets: Insert stores nothing, and lookups and Remove report
// nothing.
TEST(NodeHash, TableWithoutBucketsHoldsNothing) {
    CZPH_NodeHash<Entry, EntryKeys> hash;
    Entry e("e", 1);
    hash.Insert(&e);
    EXPECT_EQ(hash.EntryCount(), 0);
    EXPECT_EQ(hash.Find("e", 1), nullptr);
    EXPECT_EQ(hash.FindById(1), nullptr);
    EXPECT_EQ(hash.Remove(&e), 0);
}
