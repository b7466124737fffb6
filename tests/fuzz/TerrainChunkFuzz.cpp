// A landscape scene file's terrain chunk as it may be found, through the kind's chunk-reader slot: any body
// is read or refused, a tile-set list of any text is taken or refused, nothing outside them is read, and a
// refused chunk leaves no terrain open.
#include "Engine/core/FileLocator.h"
#include "renderer/Renderer.h"
#include "tests/Engine/scene/LandscapeDoubles.h"
#include "tests/Engine/scene/SceneDoubles.h"
#include "tests/support/TempFolder.h"
#include "tools/datagen/TerrainFileWriter.h"
#include "tools/datagen/TerrainTextureWriters.h"

#include "FuzzSeeds.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// One folder for every input: a one-chunk terrain file, the input's tile-set list beside it.
struct Data {
    TempFolder folder;
    CZPH_FileLocator locator;
    CZPH_Renderer renderer;

    Data() {
        datagen::TerrainFileDesc desc;
        desc.detailName = "detail.tga";
        desc.tiles.assign(144, datagen::TerrainTile{1, 7, {0xFF, 0xFF, 0xFF, 0xFF}, 0, {1200.0f, 7680.0f, 1200.0f}});
        folder.Write("land.trn", datagen::TerrainFileBytes(desc));
        locator.AddSearchDir(folder.Path().c_str());
        renderer.SetFileLocator(&locator);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Data files;
    // The first 512 bytes (or fewer) are the body; what follows is the text of "fuzz.tls".
    const size_t bodySize = size < CZPH_LandscapeScene::kTerrainChunkSize ? size : CZPH_LandscapeScene::kTerrainChunkSize;
    files.folder.Write("fuzz.tls", std::string(data + bodySize, data + size));
    RecordingWorld world;
    RecordingEngine engine{world};
    engine.renderer = &files.renderer;
    TestLandscape scene;
    scene.SetEngine(&engine);
    const CZPH_Scene::KindChunk read = scene.ReadKindChunk(CZPH_LandscapeScene::kTerrainChunk, data, bodySize, 15);
    if (read == CZPH_Scene::KindChunk::kRead) {
        if (scene.Grid().TilesPerSide() != 12 || scene.TileTextures().size() != scene.TileSet().Count()) std::abort();
    } else if (read != CZPH_Scene::KindChunk::kFailed) {
        std::abort();
    }
    scene.Unload();
    if (scene.TerrainFile().IsOpen() || scene.Grid().TilesPerSide() != 0) std::abort();
    return 0;
}

// Bodies naming the terrain file with a good list, a broken one and none.
std::vector<std::vector<uint8_t>> FuzzSeeds() {
    const std::string list = datagen::TileSetListText({{"a.tga", {0, 1, 2, 3}}, {"b.tga", {255, 0, 0, 0}}});
    std::vector<uint8_t> good = datagen::TerrainChunkBody("LAND.TRN", "fuzz.tls");
    good.insert(good.end(), list.begin(), list.end());
    std::vector<uint8_t> broken = datagen::TerrainChunkBody("land.trn", "fuzz.tls");
    const std::string bad = "a.tga 1 2 3";
    broken.insert(broken.end(), bad.begin(), bad.end());
    return {good, broken, datagen::TerrainChunkBody("land.trn", ""), datagen::TerrainChunkBody("none.trn", "fuzz.tls")};
}
