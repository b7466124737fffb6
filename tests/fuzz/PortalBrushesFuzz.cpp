// A portal scene's brush chunk as it may arrive: the read stays inside the body, every brush it keeps
// indexes only its own vertices, the pools hold exactly what the brushes point at, and a refused chunk
// keeps nothing. No device exists, so textures, shaders and buffers fail and are left out.
#include "FuzzSeeds.h"
#include "Engine/scene/LightmapFile.h"
#include "Engine/scene/PortalBrushes.h"
#include "renderer/Renderer.h"
#include "tests/Engine/scene/SceneDoubles.h"
#include "tools/datagen/PortalSceneWriter.h"
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    static CZPH_Renderer renderer;
    static RecordingWorld world;
    static RecordingEngine engine{world};
    static CZPH_LightmapFile lightmaps;
    engine.lines.clear();
    engine.progress.clear();
    engine.downsampleLevels.clear();
    CZPH_PortalBrushes brushes;
    const CZPH_PortalBrushes::Looks looks{&lightmaps, nullptr, nullptr};
    const plat::HRESULT result = brushes.Read({&engine, 1, 14}, &renderer, looks, data + 1, size - 1, data[0] % 16);
    if (result != 0 && brushes.Count() != 0) std::abort();
    size_t vertices = 0, indices = 0;
    for (uint32_t b = 0; b < brushes.Count(); ++b) {
        const PortalBrush& brush = brushes[b];
        for (uint32_t k = 0; k < brush.indexCount; ++k)
            if (brush.desc.indices[k] >= brush.vertexCount) std::abort();
        vertices += brush.vertexCount;
        indices += brush.indexCount;
    }
    if (vertices != brushes.VertexTotal() || indices != brushes.IndexTotal()) std::abort();
    brushes.BuildBatches(&renderer, false, looks);
    brushes.Release(&renderer);
    return 0;
}

// Two objects of box brushes in version 9, one object of a cut brush in version 8, and a brush without
// vertices.
std::vector<std::vector<uint8_t>> FuzzSeeds() {
    const datagen::SceneBrushRecord room = datagen::SceneBoxBrush({0, 0, 0}, {100, 50, 100}, true, "stone.dds");
    const datagen::SceneBrushRecord crate = datagen::SceneBoxBrush({20, 10, 20}, {10, 10, 10}, false, "wood.dds");
    std::vector<uint8_t> cut = datagen::SceneBrushBody({-1, {{"hall", {crate}}}});
    cut.resize(cut.size() - 30);
    return {SeedAfter({9}, datagen::SceneBrushBody({-1, {{"hall", {room, crate}}, {"yard", {crate}}}})),
            SeedAfter({8}, cut), SeedAfter({9}, datagen::SceneBrushBody({-1, {{"void", {datagen::SceneBrushRecord{}}}}}))};
}
