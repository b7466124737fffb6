// The object registry over the real character manager on the generated character data set.
#include "Engine/engine/InputListener.h"
#include "Engine/engine/ObjectRegistry.h"
#include "Engine/world/GameObjectManager.h"
#include "platform/core/Result.h"
#include "renderer/Renderer.h"
#include "tests/Engine/character/ManagerFixtures.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace charfix;

namespace {

// Hands the registry the real character manager; renderer, listener and game-object manager are
// its own members, and no scene container or sub viewport is given.
class ManagerRegistryEngine : public CZPH_RegistryEngine {
public:
    explicit ManagerRegistryEngine(CZPH_CharacterManager& manager) : m_manager(manager) {}
    CZPH_Renderer& Renderer() override { return m_renderer; }
    CZPH_InputListener& InputListener() override { return m_listener; }
    CZPH_RegistryCharacters& Characters() override { return m_manager; }
    CZPH_GameObjectManager& GameObjects() override { return m_objects; }
    CZPH_SceneCollision* SceneContainer() override { return nullptr; }
    const plat::D3DVIEWPORT9* SubViewport() override { return nullptr; }
    int32_t StatisticsLevel() override { return 0; }
    void Log(const char*) override {}
    CZPH_PickedEntity DescribeEntity(CZPH_SceneEntity*) override { return {}; }

private:
    CZPH_CharacterManager& m_manager;
    CZPH_Renderer m_renderer;
    CZPH_InputListener m_listener;
    CZPH_GameObjectManager m_objects;
};

class RegistryWithCharacters : public ::testing::Test {
protected:
    // Counts the manager's live and cached PCs and NPCs.
    CharacterCounts Count() const { return CountOf(world.manager); }
    static CHandle* HandleOf(const CZPH_RegistryEntry* entry) { return static_cast<CHandle*>(entry->object); }

    // Member order matters: the world and its manager are built first and destroyed last, after
    // the registry that releases characters into them.
    ManagerWorld world;
    ManagerRegistryEngine engine{world.manager};
    std::unique_ptr<CZPH_ObjectRegistry> registry = std::make_unique<CZPH_ObjectRegistry>(engine);
    Matrix4 at{true};
};

} // namespace

TEST_F(RegistryWithCharacters, IdsOfOneBucketAreToldApartAndTheirHandlesKnowTheirEntry) {
    CZPH_RegistryEntry* pc = registry->CreatePC(5, Appearance(0, 1, 0), at);
    CZPH_RegistryEntry* npc = registry->CreateNPC(8197, 3, at);
    ASSERT_NE(pc, nullptr);
    ASSERT_NE(npc, nullptr);
    EXPECT_EQ(registry->Find(5), pc);
    EXPECT_EQ(registry->Find(8197), npc);
    EXPECT_EQ(HandleOf(pc)->kind, CHandle::kPC);
    EXPECT_EQ(HandleOf(pc)->id, Appearance(0, 1, 0));
    EXPECT_EQ(HandleOf(pc)->registryEntry, pc);
    EXPECT_EQ(HandleOf(pc)->registryId, 5u);
    EXPECT_EQ(HandleOf(npc)->registryId, 8197u);
    // Each created character was added to the scene, the NPC's entity second.
    ASSERT_EQ(world.scene.calls.size(), 2u) << "both went into the scene";
    EXPECT_EQ(world.scene.calls[1].entity, &HandleOf(npc)->entity);

    Matrix4 away(true);
    // Sets the translation's z, which reaches the NPC's position and the scene as a move.
    away.m[3][2] = 50.0f;
    registry->SetMatrix(npc, away);
    EXPECT_FLOAT_EQ(HandleOf(npc)->character->Position.z, 50.0f);
    EXPECT_EQ(world.scene.calls.back().what, "move");

    // Releasing the PC removes it from the scene and from the manager's live PCs, but the manager
    // keeps it in its PC cache.
    registry->Release(pc);
    EXPECT_EQ(registry->Find(5), nullptr);
    EXPECT_EQ(registry->Find(8197), npc);
    EXPECT_EQ(Count().pcs, 0);
    EXPECT_EQ(Count().pcCache, 1) << "the manager keeps the released PC";
    EXPECT_EQ(world.scene.calls.back().what, "remove");
}

TEST_F(RegistryWithCharacters, TheTwoHundredAndFirstEntryTakesASecondBlockAndBothStay) {
    std::vector<CZPH_RegistryEntry*> entries;
    // id % 3 cycles the NPC types 0, 1 and 2.
    for (uint32_t id = 1; id <= 201; ++id) entries.push_back(registry->CreateNPC(id, id % 3, at));
    ASSERT_NE(entries.back(), nullptr);
    EXPECT_EQ(registry->TotalCount(), 400u);
    EXPECT_EQ(Count().npcs, 201);
    for (CZPH_RegistryEntry* e : entries) registry->Release(e);
    EXPECT_EQ(registry->TotalCount(), 400u);
    EXPECT_EQ(registry->FreeCount(), 400u);
    EXPECT_EQ(Count().npcs, 0);
    // Releasing 201 NPCs fills the NPC cache only up to kCacheSize.
    EXPECT_EQ(Count().npcCache, CZPH_CharacterManager::kCacheSize);
}

TEST_F(RegistryWithCharacters, AFailedLoadTakesNoEntry) {
    registry->CreatePC(1, Appearance(0, 0, 0), at);
    const uint32_t free = registry->FreeCount();
    // Neither a missing model nor a body without setup gives an entry, and the free count stays as
    // it was.
    EXPECT_EQ(registry->CreateNPC(2, datagen::CharacterDataSet::kMissingModelNpc, at), nullptr);
    EXPECT_EQ(registry->CreatePC(3, Appearance(1, 0, 1), at), nullptr) << "a body without setup";
    EXPECT_EQ(registry->FreeCount(), free);
    EXPECT_EQ(registry->Find(2), nullptr);
    EXPECT_EQ(registry->Find(3), nullptr);
    // An id that was never created fails.
    EXPECT_EQ(registry->ReleaseById(77), plat::E_FAIL);
    EXPECT_EQ(Count().pcs, 1) << "nothing changed";
}

TEST_F(RegistryWithCharacters, ClearReleasesEveryCharacter) {
    for (uint32_t id = 0; id < 12; ++id) {
        // Odd ids give 6 PCs at ids 3 + k x 8192, all in one bucket, and even ids 6 NPCs of types
        // 0 to 10.
        if (id % 2) registry->CreatePC(id * 8192 + 3, Appearance(0, id % 2, (id / 2) % 2), at);
        else registry->CreateNPC(id, id, at);
    }
    ASSERT_EQ(Count().pcs + Count().npcs, 12);
    registry->Clear();
    EXPECT_EQ(Count().pcs + Count().npcs, 0);
    // Clear moves all 12 characters into the manager's caches.
    EXPECT_EQ(Count().pcCache + Count().npcCache, 12);
    EXPECT_EQ(registry->FreeCount(), registry->TotalCount());
    // One more NPC is still held when the registry is destroyed.
    registry->CreateNPC(40, 1, at);
    registry.reset();
    EXPECT_EQ(Count().npcs, 0) << "destroying the registry releases its characters";
}
