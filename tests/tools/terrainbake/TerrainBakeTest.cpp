/*
 * Checks the terrain shadow bake. It covers the 16-bit texel conversion and a whole folder bake
 * written beside its scene file and read back through the engine's block reader. It also covers
 * the errors for a folder missing its shaders or scene, and the bake host placing the scene's
 * models into the landscape's tiles. WriteFolder builds the data each test needs in a temporary
 * folder.
 */
#include "Engine/core/FileLocator.h"
#include "Engine/scene/LandscapeScene.h"
#include "Engine/scene/TerrainBlockFile.h"
#include "platform/gfx/StandaloneWindow.h"
#include "renderer/Renderer.h"
#include "tests/support/TempFolder.h"
#include "tools/datagen/ModelWriters.h"
#include "tools/datagen/SceneFileWriter.h"
#include "tools/datagen/StageShaderWriter.h"
#include "tools/datagen/TerrainFileWriter.h"
#include "tools/terrainbake/BakeHost.h"
#include "tools/terrainbake/FolderBake.h"
#include "tools/terrainbake/ShadowFileBaker.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// A data folder: a flat 24 x 24 terrain in "Scenes" with its scene file, one stage shader drawing the
// vertex colour in "Shaders", and the limb model.
void WriteFolder(const TempFolder& data, const std::vector<datagen::SceneModelRecord>& models = {}) {
    data.MakeFolder("Scenes");
    data.MakeFolder("Shaders");
    datagen::TerrainFileDesc desc;
    desc.tilesPerSide = 24;
    data.Write("Scenes/flat.trn", datagen::TerrainFileBytes(desc));
    std::vector<datagen::SceneChunk> chunks = {{CZPH_LandscapeScene::kTerrainChunk, datagen::TerrainChunkBody("flat.trn", "")}};
    // The models chunk is added only when records are given, so the default folder has a terrain
    // with nothing standing on it.
    if (!models.empty()) chunks.push_back({CZPH_Scene::kModels, datagen::SceneModelBody(models, 15)});
    data.Write("Scenes/flat.zsc", datagen::SceneFileBytes(15, 0, chunks));
    data.Write("Shaders/s0.shs", datagen::StageShaderWriter().Name("s0").Stage({{"colorop", "SELECTARG1"}, {"colorarg1", "DIFFUSE"}}).Text());
    data.Write("Shaders/shader.shd", datagen::StageShaderListText({"s0.shs"}));
    data.Write("limb.zpm", datagen::WriteModelFile(datagen::MakeLimbModel()));
}

} // namespace

// Input texels have 5, 6 and 5 bits of red, green and blue. Red and green shift down by one,
// losing green's lowest bit, blue stays, and the top bit is set for opaque alpha. Red 0xF800
// becomes 0x7C00 | 0x8000 = 0xFC00, and green's lowest bit 0x0020 alone becomes just 0x8000.
TEST(TerrainBake, TexelsKeepTheirColourAsOpaqueA1R5G5B5) {
    struct Case { const char* what; uint16_t in, out; };
    const Case cases[] = {
        {"white", 0xFFFF, 0xFFFF}, {"black", 0x0000, 0x8000}, {"red", 0xF800, 0xFC00},
        {"green, its lowest bit dropped", 0x07E0, 0x83E0}, {"green's lowest bit alone", 0x0020, 0x8000},
        {"blue", 0x001F, 0x801F},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ShadowFileBaker::ToA1R5G5B5(c.in), c.out);
    }
}

TEST(TerrainBake, AFolderBakeWritesEveryChunkBesideTheSceneFile) {
    TempFolder data;
    WriteFolder(data);
    std::string written, error;
    ASSERT_EQ(BakeSceneShadows(data.Path(), "flat.zsc", false, written, error), plat::S_OK) << error;
    // The written path comes back as data.Unix spells it, beside flat.zsc with the .SHA extension.
    EXPECT_EQ(written, data.Unix("Scenes/flat.SHA"));
    const std::string bytes = data.Read("Scenes/flat.SHA");
    // The size the bake writes for this terrain, 16 bytes plus four times 524288, and the file
    // must open with the ZTSH tag.
    ASSERT_EQ(bytes.size(), 16u + 4u * 524288u);
    EXPECT_EQ(bytes.substr(0, 4), "ZTSH");

    CZPH_TerrainBlockFile file;
    // Opening it with the engine's own block reader shows the layout is the one the engine reads.
    ASSERT_EQ(file.Open(written.c_str(), CZPH_TerrainBlockFile::kShadows, 2), plat::S_OK) << "the reader takes it";
    std::vector<uint8_t> block(CZPH_TerrainBlockFile::kShadows.blockSize);
    for (uint32_t chunk = 0; chunk < 4; ++chunk) {
        SCOPED_TRACE(chunk);
        ASSERT_EQ(file.ReadBlock(chunk, block.data()), plat::S_OK);
        // First, middle and last texel of each block; with nothing on the terrain every one must
        // be white.
        for (size_t at : {size_t{0}, block.size() / 2, block.size() - 2}) {
            uint16_t texel;
            std::memcpy(&texel, &block[at], 2);
            EXPECT_EQ(texel, 0xFFFF) << "bare ground is white";
        }
    }
}

TEST(TerrainBake, AFolderWithoutTheSceneOrItsShadersSaysSo) {
    TempFolder data;
    std::string written, error;
    EXPECT_EQ(BakeSceneShadows(data.Path(), "flat.zsc", false, written, error), plat::E_FAIL);
    // An empty folder must fail with an error that names shader.shd.
    EXPECT_NE(error.find("shader.shd"), std::string::npos) << error;
    WriteFolder(data);
    // With the folder complete only the scene name is wrong, and the message must be exactly this.
    EXPECT_EQ(BakeSceneShadows(data.Path(), "none.zsc", false, written, error), plat::E_FAIL);
    EXPECT_EQ(error, "cannot find none.zsc");
}

// The scene's game objects are their models, filed in the tiles they stand on; a model that does not load
// places nothing.
TEST(TerrainBake, TheHostPlacesTheScenesModelsIntoTheLandscape) {
    TempFolder data;
    datagen::SceneModelRecord post;
    post.name = "post";
    post.model = "limb.zpm";
    post.matrix = datagen::SceneIdentity(-5000.0f, 0.0f, 5000.0f);
    // A copy of the post pointing at a model file that was never written; it must place nothing,
    // leaving one object.
    datagen::SceneModelRecord missing = post;
    missing.model = "none.zpm";
    WriteFolder(data, {post, missing});

    // The renderer is initialised on a real 64 by 64 window before the scene loads.
    plat::gfx::StandaloneWindow window(64, 64, false);
    ASSERT_TRUE(window.Ok());
    CZPH_FileLocator locator;
    // The empty name adds the data folder itself, where limb.zpm is written.
    for (const char* sub : {"", "Scenes", "Shaders"}) locator.AddSearchDir(data.Unix(sub).c_str());
    CZPH_Renderer renderer;
    renderer.SetFileLocator(&locator);
    CZPH_EngineSettings settings;
    settings.windowed = 1;
    settings.width = settings.height = 64;
    settings.viewportFar = 1.0f;
    settings.window = window.Handle();
    ASSERT_EQ(renderer.Init(settings, data.Unix("ZPHLog.txt").c_str()), 0);
    {
        BakeHost host(renderer);
        CZPH_LandscapeScene scene;
        host.SetScene(&scene);
        scene.SetEngine(&host);
        const std::string image = data.Read("Scenes/flat.zsc");
        ASSERT_EQ(scene.Load(data.Unix("Scenes/flat.zsc").c_str(), reinterpret_cast<const uint8_t*>(image.data()), image.size()),
                  plat::S_OK) << [&] { std::string all; for (const std::string& l : host.Lines()) all += l; return all; }();
        EXPECT_EQ(host.ObjectCount(), 1u);
        // The post's position picks its tile, and that tile must list exactly one object.
        const uint32_t tile = scene.Grid().TileIndexAt(Vector3(-5000.0f, 0.0f, 5000.0f));
        EXPECT_EQ(scene.Objects().Tile(tile).objects.GetCount(), 1);
        scene.Unload();
    }
    renderer.Release();
}
