/*
 * Tests the object registry against a fake engine whose character side counts loads, live handles
 * and moves. Entries for player and non-player characters are created by id, found by id through
 * buckets that ids 8192 apart share, released singly, by id or all at once, and moved through the
 * character side. The pool grows by blocks of 200 entries, keeps every block and reuses released
 * entries before growing.
 */
#include "RegistryDoubles.h"
#include "platform/core/Result.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

namespace {

class ObjectRegistry : public ::testing::Test {
protected:
    FakeEngine m_engine;
    // Declared after the engine, so it is built after it and destroyed before it, while the
    // engine's characters can still take its releases.
    std::unique_ptr<CZPH_ObjectRegistry> m_registry = std::make_unique<CZPH_ObjectRegistry>(m_engine);
    Matrix4 m_world{true};

    // Entries in use: the pool's total less the free ones.
    uint32_t Live() const { return m_registry->TotalCount() - m_registry->FreeCount(); }
};

} // namespace

TEST_F(ObjectRegistry, CreatedCharactersKnowTheirEntryAndAreFoundById) {
    CZPH_RegistryEntry* pc = m_registry->CreatePC(5, 0x1234, m_world);
    CZPH_RegistryEntry* npc = m_registry->CreateNPC(8197, 425, m_world);   // 5 + 8192: the same bucket
    ASSERT_NE(pc, nullptr);
    ASSERT_NE(npc, nullptr);
    EXPECT_EQ(pc->kind, CZPH_RegistryEntry::kPlayerCharacter);
    EXPECT_EQ(npc->kind, CZPH_RegistryEntry::kNonPlayerCharacter);
    auto* handle = static_cast<FakeHandle*>(pc->object);
    EXPECT_EQ(handle->number, 0x1234u);
    EXPECT_EQ(handle->entry, pc);
    EXPECT_EQ(handle->id, 5u);
    EXPECT_EQ(static_cast<FakeHandle*>(npc->object)->number, 425u);

    EXPECT_EQ(m_registry->Find(5), pc);
    EXPECT_EQ(m_registry->Find(8197), npc);
    // 5 + 2 x 8192 lands in the bucket of 5 and 8197 yet matches neither, so Find compares ids and
    // not only buckets.
    EXPECT_EQ(m_registry->Find(5 + 2 * 8192), nullptr) << "same bucket, no such id";
    EXPECT_EQ(m_registry->Find(6), nullptr);

    m_registry->Release(pc);
    EXPECT_EQ(m_registry->Find(5), nullptr);
    EXPECT_EQ(m_registry->Find(8197), npc) << "the bucket's other entry stays";
    // The released PC's handle was removed through the character side, leaving only the NPC's.
    EXPECT_EQ(m_engine.characters.live.size(), 1u);
}

TEST_F(ObjectRegistry, OfTwoEntriesWithOneIdTheOlderIsFound) {
    CZPH_RegistryEntry* older = m_registry->CreatePC(7, 1, m_world);
    CZPH_RegistryEntry* newer = m_registry->CreatePC(7, 2, m_world);
    // Find returns the first created entry of an id, and the second only once the first is
    // released.
    EXPECT_EQ(m_registry->Find(7), older);
    m_registry->Release(older);
    EXPECT_EQ(m_registry->Find(7), newer);
}

TEST_F(ObjectRegistry, ThePoolGrowsByBlocksAndKeepsThem) {
    std::vector<CZPH_RegistryEntry*> entries;
    for (uint32_t id = 1; id <= 200; ++id) entries.push_back(m_registry->CreatePC(id, id, m_world));
    EXPECT_EQ(m_registry->TotalCount(), 200u);
    EXPECT_EQ(m_registry->FreeCount(), 0u);
    entries.push_back(m_registry->CreateNPC(201, 1, m_world));
    EXPECT_EQ(m_registry->TotalCount(), 400u) << "the 201st entry takes a second block";
    // 200 used in the first block plus 1 of the second leaves 199 free.
    EXPECT_EQ(m_registry->FreeCount(), 199u);

    for (CZPH_RegistryEntry* e : entries) m_registry->Release(e);
    EXPECT_EQ(m_registry->TotalCount(), 400u) << "both blocks are kept";
    EXPECT_EQ(m_registry->FreeCount(), 400u);
    EXPECT_TRUE(m_engine.characters.live.empty());

    const std::set<CZPH_RegistryEntry*> before(entries.begin(), entries.end());
    CZPH_RegistryEntry* again = m_registry->CreatePC(9, 9, m_world);
    // The new entry comes from the released ones, not from a third block.
    EXPECT_EQ(before.count(again), 1u) << "a released entry is reused";
    EXPECT_EQ(m_registry->TotalCount(), 400u);
}

TEST_F(ObjectRegistry, AFailedLoadKeepsNoEntry) {
    m_engine.characters.failing = {99};
    m_registry->CreatePC(1, 1, m_world);
    const uint32_t live = Live();
    EXPECT_EQ(m_registry->CreatePC(2, 99, m_world), nullptr);
    EXPECT_EQ(m_registry->CreateNPC(3, 99, m_world), nullptr);
    // A load that returns no handle leaves no entry in use and no id to find.
    EXPECT_EQ(Live(), live);
    EXPECT_EQ(m_registry->Find(2), nullptr);
    EXPECT_EQ(m_registry->Find(3), nullptr);
    // One successful load plus both failed attempts make 3, so the registry did try each load.
    EXPECT_EQ(m_engine.characters.loads, 3);
}

TEST_F(ObjectRegistry, ReleaseByIdOfAnUnknownIdFails) {
    m_registry->CreatePC(40, 1, m_world);
    // E_FAIL for an id with no entry, 0 on success, and E_FAIL again once the id is gone.
    EXPECT_EQ(m_registry->ReleaseById(41), plat::E_FAIL);
    EXPECT_EQ(m_engine.characters.live.size(), 1u) << "nothing changed";
    EXPECT_EQ(m_registry->ReleaseById(40), 0);
    EXPECT_TRUE(m_engine.characters.live.empty());
    EXPECT_EQ(m_registry->ReleaseById(40), plat::E_FAIL);
}

TEST_F(ObjectRegistry, ClearAndDestructionReleaseEveryCharacter) {
    for (uint32_t id = 0; id < 300; ++id) {
        // Odd ids give 150 PCs at ids 3 + k x 8192, all in the bucket of 3, and even ids 150 NPCs;
        // 300 entries need two blocks of 200.
        if (id % 2) m_registry->CreatePC(id * 8192 + 3, id, m_world);   // many in one bucket
        else m_registry->CreateNPC(id, id, m_world);
    }
    ASSERT_EQ(m_engine.characters.live.size(), 300u);
    ASSERT_NE(m_registry->Find(8192 + 3), nullptr);
    m_registry->Clear();
    EXPECT_TRUE(m_engine.characters.live.empty());
    EXPECT_EQ(m_registry->TotalCount(), 400u);
    EXPECT_EQ(m_registry->FreeCount(), 400u) << "every entry of every block is free";
    EXPECT_EQ(m_registry->Find(8192 + 3), nullptr);
    EXPECT_EQ(m_registry->Find(2), nullptr);

    for (uint32_t id = 0; id < 401; ++id) m_registry->CreatePC(id, id, m_world);
    // 401 entries use the 400 freed ones and then take a third block of 200.
    EXPECT_EQ(m_registry->TotalCount(), 600u) << "the rebuilt pool hands out all 400 before growing";
    // Destroying the registry releases the 401 characters it still holds.
    m_registry.reset();
    EXPECT_TRUE(m_engine.characters.live.empty());
}

TEST_F(ObjectRegistry, CharactersAreMovedByTheirManager) {
    CZPH_RegistryEntry* pc = m_registry->CreatePC(1, 1, m_world);
    CZPH_RegistryEntry* npc = m_registry->CreateNPC(2, 1, m_world);
    CZPH_RegistryEntry gameObject;                       // kind 0 without its object: nothing to move
    gameObject.id = 3;
    m_registry->SetMatrix(pc, m_world);
    m_registry->SetMatrix(npc, m_world);
    m_registry->SetMatrix(&gameObject, m_world);
    m_registry->SetMatrix(nullptr, m_world);
    // Only entries with a loaded character are moved; the object-less entry and the null pointer
    // pass through without a call.
    EXPECT_EQ(m_engine.characters.moved, (std::vector<CZPH_RegistryEntry*>{pc, npc}));
}
