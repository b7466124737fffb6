// The game objects a landscape scene file places, loaded through the engine over the real scene kinds: the
// scene's objects stand in the scene and its collision, a water-flagged one becomes a water surface and is
// never put into the scene, and the scene's removal frees both.
#include "Engine/scene/Scene.h"
#include "Engine/scene/SceneCollision.h"
#include "tests/Engine/engine/device/SampleScenesEngine.h"
#include "tools/datagen/SampleGrove.h"

namespace {

constexpr uint32_t kWaterFlag = 0x10;

class WorldObjectScenes : public SampleScenesEngine {
protected:
    void SetUp() override {
        WriteSampleScenes();
        for (const auto& [name, bytes] : datagen::SampleGroveFiles()) m_folder.Write("Scenes/" + name, bytes);
        datagen::SceneModelRecord rock;
        rock.name = "rock";
        rock.model = "halo.zms";
        rock.matrix = datagen::SceneIdentity(0.0f, 2000.0f, 300.0f);
        datagen::SceneModelRecord pond = rock;
        pond.name = "pond";
        pond.matrix = datagen::SceneIdentity(100.0f, 2000.0f, 300.0f);
        pond.flags = kWaterFlag;
        m_folder.Write("Scenes/props.zsc",
                       datagen::SceneFileBytes(15, 0, {{CZPH_LandscapeScene::kTerrainChunk,
                                                        datagen::TerrainChunkBody("hills.trn", "hills.tls")},
                                                       {CZPH_Scene::kModels, datagen::SceneModelBody({rock, pond}, 15)}}));
        StartEngine();
    }
    int32_t SceneObjects() {
        int32_t untagged = 0, tagged = 0;
        m_engine->GameObjects().GetCounts(untagged, tagged);
        EXPECT_EQ(tagged, 0);
        return untagged;
    }
    // What the scene's own ray along +z from the point meets.
    CZPH_SceneEntity* EntityAhead(const Vector3& from) {
        CZPH_SceneEntity* hit = nullptr;
        m_engine->SceneContainer()->PickObject(&hit, from, Vector3(0.0f, 0.0f, 1.0f), 10000.0f, 0);
        return hit;
    }
    CZPH_SceneEntity* EntityBefore(float x) { return EntityAhead(Vector3(x, 2001.0f, 0.0f)); }
    const char* NameOf(CZPH_SceneEntity* entity) {
        const CZPH_GameObjectRecord* record = m_engine->GameObjects().RecordOf(entity);
        return record ? record->object->name : "";
    }
};

} // namespace

TEST_F(WorldObjectScenes, PlacedObjectsStandInTheSceneAndWaterBecomesASurface) {
    ASSERT_EQ(m_engine->LoadScene("props.zsc", nullptr, 0), 0);
    EXPECT_EQ(SceneObjects(), 2);
    CZPH_WaterManager& water = m_engine->Environment().Water();
    ASSERT_EQ(water.SurfaceCount(), 1u);
    EXPECT_NEAR(water.SurfaceAt(0).entity.centre.x, 100.0f, 1.0f) << "made from the pond's placed model";

    CZPH_SceneEntity* rock = EntityBefore(0.0f);
    ASSERT_NE(rock, nullptr);
    const CZPH_GameObjectRecord* record = m_engine->GameObjects().RecordOf(rock);
    ASSERT_NE(record, nullptr);
    EXPECT_STREQ(record->object->name, "rock");
    EXPECT_EQ(record->index, 0);
    EXPECT_EQ(EntityBefore(100.0f), nullptr) << "the pond's object is never put into the scene";

    m_engine->RemoveScene();
    EXPECT_EQ(SceneObjects(), 0);
    EXPECT_EQ(water.SurfaceCount(), 0u);
    EXPECT_EQ(m_engine->ModelLibrary().Count(), 0);
}

// The sample grove: two trees share one library entry, the house's frames become collision boxes that stop a
// ray over its walls at its roof, and each object stands on the hills where the grove puts it.
TEST_F(WorldObjectScenes, TheSampleGroveStandsOnTheHills) {
    ASSERT_EQ(m_engine->LoadScene("grove.zsc", nullptr, 0), 0);
    EXPECT_EQ(SceneObjects(), 3);
    EXPECT_EQ(m_engine->ModelLibrary().Count(), 2) << "tree.zlm once for both trees, house.zms";
    for (const datagen::SampleGroveObject& o : datagen::kSampleGrove) {
        SCOPED_TRACE(o.name);
        const float ground = datagen::SampleHillHeight(o.x, o.z);
        EXPECT_STREQ(NameOf(EntityAhead({o.x, ground + 100.0f, o.z - 700.0f})), o.name);
    }
    const datagen::SampleGroveObject& house = datagen::kSampleGrove[2];
    const float ground = datagen::SampleHillHeight(house.x, house.z);
    EXPECT_STREQ(NameOf(EntityAhead({house.x, ground + 350.0f, house.z - 700.0f})), "house") << "the roof's box";
    EXPECT_STREQ(NameOf(EntityAhead({house.x, ground + 450.0f, house.z - 700.0f})), "") << "above the roof";
}
