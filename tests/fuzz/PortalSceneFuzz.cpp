// A portal scene file as it may be found: the load reads its header and every chunk, the portal chunks and the
// collision grid included, within the image, answers 0 or E_FAIL, is loaded only when it answers 0, and its
// unload leaves nothing. No device exists, so textures, shaders and buffers fail and are left out.
#include "renderer/Renderer.h"
#include "Engine/scene/PortalScene.h"
#include "tests/Engine/scene/SceneDoubles.h"
#include "tools/datagen/PortalSceneWriter.h"

#include "FuzzSeeds.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static CZPH_Renderer renderer;
    static RecordingWorld world;
    static RecordingEngine engine{world};
    engine.renderer = &renderer;
    engine.lines.clear();
    engine.progress.clear();
    engine.sunDirections.clear();
    world.calls.clear();
    world.weatherVolumes.clear();
    CZPH_PortalScene scene;
    scene.SetEngine(&engine);
    const plat::HRESULT result = scene.Load("fuzz.zsc", data, size);
    if (result != plat::S_OK && result != plat::E_FAIL) std::abort();
    if (scene.Loaded() != (result == plat::S_OK ? 1 : 0)) std::abort();
    scene.Unload();
    if (scene.Loaded() || scene.Brushes().Count() || scene.Cells().Count() || scene.HasGrid()) std::abort();
    return 0;
}

// The sample scene enclosed and under an open sky, and the sample cut inside its collision grid.
std::vector<std::vector<uint8_t>> FuzzSeeds() {
    const datagen::PortalSample sample = datagen::MakePortalSample();
    std::vector<uint8_t> cut = sample.scene;
    cut.resize(cut.size() - 40);
    return {sample.scene, datagen::SceneFileBytes(15, 1, sample.chunks, {0, 0, 0, 1200, 200, 400}), cut};
}
