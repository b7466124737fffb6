// The game objects a landscape scene file places, loaded through the engine over the real scene kinds: the
// scene's objects stand in the scene and its collision, a water-flagged one becomes a water surface and is
// never put into the scene, and the scene's removal frees both.
#include "Engine/scene/Scene.h"
#include "Engine/scene/SceneCollision.h"
#include "Engine/world/ModelLibrary.h"
#include "Engine/world/WaterManager.h"
#include "platform/gfx/D3D9.h"
#include "platform/gfx/ImageDecode.h"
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

// A device reset takes the water's reflection targets: the pond goes back to its own material at once, for a
// reset that fails leaves it without targets until some later one succeeds; that one gives it a reflection
// again.
TEST_F(WorldObjectScenes, TheWaterDropsItsReflectionWithTheLostDevice) {
    m_engine->RendererObject().SetRetryWait([](plat::DWORD) {});   // the failed reset's tries, on no clock
    ASSERT_EQ(m_engine->LoadScene("props.zsc", nullptr, 0), 0);
    CZPH_WaterManager& water = m_engine->Environment().Water();
    ASSERT_EQ(water.SurfaceCount(), 1u);
    ASSERT_EQ(water.ReflectionMode(), 1);
    const CZPH_WaterManager::Surface& pond = water.SurfaceAt(0);
    const DrawDesc& drawn = pond.mesh.desc;
    ASSERT_NE(drawn.textures.textures[1], nullptr);
    ASSERT_EQ(drawn.stageShader, CZPH_WaterManager::kReflectionStage);

    plat::IDirect3DDevice9* device = m_engine->RendererObject().Device();
    // A default-pool buffer left alive makes every device reset fail, as Direct3D's rule has it.
    plat::IDirect3DVertexBuffer9* forgotten = nullptr;
    ASSERT_EQ(device->CreateVertexBuffer(64, 0, 0, plat::D3DPOOL_DEFAULT, &forgotten, nullptr), plat::D3D_OK);
    plat::gfx::LoseDevice(device);
    plat::gfx::RestoreDevice(device);
    EXPECT_EQ(m_engine->RenderFrame(nullptr, nullptr), plat::E_FAIL);
    ASSERT_EQ(device->TestCooperativeLevel(), plat::D3DERR_DEVICENOTRESET) << "the reset failed";
    EXPECT_FALSE(water.HasRenderTargets());
    EXPECT_EQ(drawn.textures.textures[1], nullptr) << "no texture of the lost device";
    EXPECT_EQ(drawn.textures.count, 1u);
    EXPECT_EQ(drawn.textures.textures[0], pond.source->desc.textures.textures[0]);
    EXPECT_EQ(drawn.userShader, pond.source->desc.userShader);
    EXPECT_EQ(drawn.stageShader, pond.source->desc.stageShader);
    EXPECT_EQ(water.ReflectionMode(), 1) << "kept for the restore";

    forgotten->Release();
    EXPECT_EQ(m_engine->RenderFrame(nullptr, nullptr), plat::E_FAIL);   // the frame that resets
    EXPECT_EQ(device->TestCooperativeLevel(), plat::D3D_OK);
    EXPECT_TRUE(water.HasRenderTargets());
    EXPECT_NE(drawn.textures.textures[1], nullptr);
    EXPECT_EQ(drawn.stageShader, CZPH_WaterManager::kReflectionStage);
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

// The trees' imposter, the quad that stands in for them far off, shows the tree's picture upright: a quarter
// of the way down from its top corners, on its middle, the crown's green; three quarters down, the trunk's
// brown.
TEST_F(WorldObjectScenes, TheTreesImposterShowsItsPictureUpright) {
    ASSERT_EQ(m_engine->LoadScene("grove.zsc", nullptr, 0), 0);
    const CZPH_ModelLibraryEntry* tree = m_engine->ModelLibrary().Find("tree.zlm");
    ASSERT_NE(tree, nullptr);
    ASSERT_NE(tree->imposter, nullptr);
    const std::vector<uint8_t> file = datagen::SampleGroveFiles().at("treeimp.tga");
    plat::gfx::DecodedImage picture;
    ASSERT_TRUE(plat::gfx::DecodeImageFile(file.data(), file.size(), &picture));
    // The corners run right-top, right-bottom, left-bottom, left-top.
    const auto& uv = tree->corners.uv;
    const float u = (uv[0][0] + uv[3][0]) / 2.0f, top = uv[0][1], bottom = uv[1][1];
    EXPECT_EQ(uv[3][1], top);
    EXPECT_EQ(uv[2][1], bottom);
    // The texel at a share of the way down the quad, as 0xRRGGBB with its alpha above.
    const auto texel = [&](float down) {
        const float v = top + (bottom - top) * down;
        const uint32_t x = static_cast<uint32_t>(u * static_cast<float>(picture.width));
        const uint32_t y = static_cast<uint32_t>(v * static_cast<float>(picture.height));
        const uint8_t* p = &picture.levels[0][(static_cast<size_t>(y) * picture.width + x) * 4];
        return uint32_t{p[3]} << 24 | uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
    };
    const auto channel = [](uint32_t c, int shift) { return c >> shift & 0xFF; };
    const uint32_t crown = texel(0.25f), trunk = texel(0.75f);
    EXPECT_EQ(channel(crown, 24), 0xFFu);
    EXPECT_GT(channel(crown, 8), channel(crown, 16)) << std::hex << crown << ": green, the crown";
    EXPECT_GT(channel(crown, 8), channel(crown, 0)) << std::hex << crown;
    EXPECT_EQ(channel(trunk, 24), 0xFFu);
    EXPECT_GT(channel(trunk, 16), channel(trunk, 8)) << std::hex << trunk << ": brown, the trunk";
    EXPECT_GT(channel(trunk, 16), channel(trunk, 0)) << std::hex << trunk;
}
