#include "tests/Engine/scene/device/LandscapeFrameFixture.h"

#include <cctype>
#include <ostream>
#include <set>
#include <string>

namespace {

// How many textures a made-up Direct3D object says its device takes at once, the terrain drawn, and the
// items only that path queues for the tiles near the camera: "pass stage slots" (pass counted from the
// terrain's first).
struct CapabilityCase {
    const char* what;
    uint32_t textures;
    const char* terrain;
    std::set<std::string> only;
    std::set<std::string> never;
};

void PrintTo(const CapabilityCase& c, std::ostream* out) { *out << c.what; }

class LandscapeCapability : public LandscapeFrame, public ::testing::WithParamInterface<CapabilityCase> {
protected:
    LandscapeCapability() { m_simultaneousTextures = GetParam().textures; }
};

std::string Key(const CZPH_TerrainTileItem& item) {
    return std::to_string(item.pass) + " " + std::to_string(item.stageShader) + " " + std::to_string(item.slotCount);
}

} // namespace

// The device's count reaches the landscape through the renderer, and the tiles are queued by its path: with
// 12 or more textures a near single-texture tile takes its shadow in one three-texture item, with fewer a
// second item adds it; a layered tile takes its layers in one pass, or with fewer than 3 textures its shadow
// in a pass of its own.
TEST_P(LandscapeCapability, TheDevicesTextureCountPicksTheTerrainsDrawing) {
    const CapabilityCase& c = GetParam();
    for (const auto& [name, bytes] : datagen::SampleLandscapeFiles()) m_data.Write(name, bytes);
    const std::vector<uint8_t> image =
        datagen::SceneFileBytes(15, 0, {{CZPH_LandscapeScene::kTerrainChunk, datagen::TerrainChunkBody(c.terrain, "hills.tls")}});
    ASSERT_EQ(scene.Load("hills.zsc", image.data(), image.size()), plat::S_OK);
    ASSERT_FALSE(scene.ShadowsOff());
    LookFrom(Vector3(0.0f, 2000.0f, 0.0f));
    DrawFrame();
    ASSERT_EQ(m_renderer->Caps().MaxSimultaneousTextures, c.textures);
    ASSERT_EQ(scene.Look().simultaneousTextures, c.textures);

    std::set<std::string> queued;
    uint32_t items = 0;
    for (const CZPH_VisibleTile& tile : scene.VisibleTiles()) {
        CZPH_TerrainTileItem out[CZPH_TerrainTileItems::kMaxItems];
        const uint32_t n = CZPH_TerrainTileItems::Items(scene.Look(), scene.TileLook(tile), out);
        for (uint32_t k = 0; k < n; ++k) queued.insert(Key(out[k]));
        items += n;
    }
    EXPECT_EQ(m_renderer->ScreenItemCount(), items) << "every tile queued as its items say";
    for (const std::string& key : c.only) EXPECT_EQ(queued.count(key), 1u) << key;
    for (const std::string& key : c.never) EXPECT_EQ(queued.count(key), 0u) << key;
}

INSTANTIATE_TEST_SUITE_P(
    MadeUpDevices, LandscapeCapability,
    ::testing::Values(
        CapabilityCase{"single, 16 textures: one item", 16, "hills.trn", {"1 10 3"}, {"1 10 2", "1 17 3"}},
        CapabilityCase{"single, 12 textures: one item", 12, "hills.trn", {"1 10 3"}, {"1 10 2", "1 17 3"}},
        CapabilityCase{"single, 11 textures: the shadow in a second item", 11, "hills.trn", {"1 10 2", "1 17 3"}, {"1 10 3"}},
        CapabilityCase{"layered, 3 textures: one pass", 3, "hills_layered.trn", {"1 16 3"}, {"2 17 3"}},
        CapabilityCase{"layered, 2 textures: the shadow in pass 2", 2, "hills_layered.trn", {"1 16 2", "2 17 3"}, {"1 16 3"}}),
    [](const ::testing::TestParamInfo<CapabilityCase>& info) {
        std::string name;
        for (const char* p = info.param.what; *p; ++p)
            if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
        return name;
    });
