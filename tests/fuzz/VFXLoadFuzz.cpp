// An effect file as it may be found, loaded into an element set over the real resources of an offscreen
// device (sheets, a ribbon texture, a model): Load answers 0 or E_FAIL, an accepted set updates, draws and
// fires its events, and freeing it gives every batch back.
#include "Engine/core/RandomSource.h"
#include "Engine/model/ModelManager.h"
#include "Engine/world/VFX.h"
#include "Engine/world/VFXRenderer.h"
#include "platform/gfx/StandaloneWindow.h"
#include "renderer/Renderer.h"
#include "tests/renderer/MemoryFileLocator.h"
#include "tests/support/TempFolder.h"
#include "tools/datagen/AnimWriters.h"
#include "tools/datagen/ImageWriters.h"
#include "tools/datagen/ModelWriters.h"
#include "tools/datagen/VFXFileWriter.h"

#include "FuzzSeeds.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// An 8 by 8, 32-bit, top-down image with every byte 0x80; both the sheet and the ribbon texture
// are this same image.
std::vector<uint8_t> SmallTga() {
    return datagen::TgaBytes(datagen::TgaFile(8, 8, 32, datagen::kTgaTopDown | 8, std::vector<uint8_t>(8 * 8 * 4, 0x80)));
}

// The device, the data folder and the effect renderer, made once for every input.
struct Resources {
    // Writes every data file before the locator searches the folder and the renderer starts. The 0
    // passed to setenv keeps any video driver already set in the environment.
    Resources() {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        data.Write("sheet.tga", SmallTga());
        data.Write("trail.tga", SmallTga());
        datagen::ModelFileDesc limb = datagen::MakeLimbModel();
        // Strips each skin of the limb's first material of its textures and user shader, so the
        // model names no file beyond those written here.
        for (auto& skin : limb.materials[0]) {
            skin.textures.clear();
            skin.userShader = "";
        }
        data.Write("limb.zms", datagen::WriteModelFile(limb));
        data.Write("limb.zpa", datagen::WriteAnimFile(datagen::MakeBendingLimb()));
        data.Write("limb.zpl", datagen::WriteAnimList({"limb.zpa"}));
        locator.AddSearchDir(data.Path().c_str());
        window = std::make_unique<plat::gfx::StandaloneWindow>(32, 32, false);
        CZPH_EngineSettings settings;
        settings.windowed = 1;
        settings.width = settings.height = 32;
        settings.viewportFar = 1;
        settings.window = window->Handle();
        renderer.SetFileLocator(&locator);
        // ok is true only if the window opened and Init returned 0. If it is false, every input
        // returns at once.
        ok = window->Ok() && renderer.Init(settings, data.Unix("ZPHLog.txt").c_str()) == 0;
        renderer.SetDrawLayer(-1);                             // queued, never drawn
    }

    TempFolder data;
    CZPH_FileLocator locator;
    std::unique_ptr<plat::gfx::StandaloneWindow> window;
    CZPH_Renderer renderer;
    // Members are built in declaration order, so the renderer and locator already exist when vfx
    // and models take their addresses. They are destroyed in the reverse order.
    CZPH_VFXRenderer vfx{&renderer};
    CZPH_ModelManager models{&locator, &renderer};
    RandomSource random{1};
    bool ok = false;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Static, so the device and data files are made on the first input and shared by every later
    // one.
    static Resources resources;
    if (!resources.ok) return 0;
    // The input bytes are the effect file itself. Everything the effect refers to is looked up
    // through the disk locator held in resources.
    MemoryFileLocator file;
    file.Use(data, size);
    CZPH_VFX fx;
    const plat::HRESULT result = fx.Load("fx", file, {&resources.vfx, &resources.models, &resources.random});
    if (result != plat::S_OK && result != plat::E_FAIL) std::abort();
    if (result == plat::S_OK) {
        // Eight steps at t = 0, 0.3, …, 2.1. Render takes 0 to 3 twice over, and particles are
        // flushed and their counts reset each step, as at the end of a frame.
        resources.renderer.BeginFrame(0, 0);
        fx.SetStartTime(0.0f);
        for (int step = 0; step < 8; ++step) {
            const float t = 0.3f * static_cast<float>(step);
            fx.Update(t);
            fx.FireKeyEvents(t);
            fx.Render(step % 4);
            resources.vfx.FlushParticles();
            resources.vfx.ResetParticleCounts();
        }
    }
    // Free runs after a refused load too, so a partly built set must also give every batch back.
    fx.Free();
    if (resources.vfx.BatchCount() != 0) std::abort();
    return 0;
}

// Three versions, each with kinds 1 to 6. Only kind 5 uses trail.tga, kind 6 has no keys, odd
// kinds get 8 in emitter[16] and even kinds 5, and attachMode runs 1, 2, 0, 1, 2, 0, all with
// parent 0.
std::vector<std::vector<uint8_t>> FuzzSeeds() {
    using namespace datagen;
    std::vector<std::vector<uint8_t>> seeds;
    for (const uint32_t version : {100u, 104u, 108u}) {
        VfxFile file;
        file.version = version;
        for (uint32_t kind : {1u, 2u, 3u, 4u, 5u, 6u}) {
            VfxElement e;
            e.kind = kind;
            e.texture = kind == 5 ? "trail.tga" : "sheet.tga";
            e.model = "limb.zms";
            e.animationSet = "limb.zpl";
            e.frameSize = 4;
            e.frameCount = 4;
            e.frameRate = 5.0f;
            e.segments = 6;
            e.emitter[0] = 12;
            e.emitter[3] = VfxFloatWord(2.0f);
            e.emitter[7] = VfxFloatWord(1.0f);
            e.emitter[16] = kind % 2 ? 8 : 5;
            e.attachMode = kind % 3;
            e.parent = 0;
            if (kind != 6) e.keys = {VfxKey{0.0f, {0, VfxFloatWord(1), VfxFloatWord(1), 0, 0, 0, 0}}, VfxKey{0.5f, {2, 0, 0, 0, 0, 0, 0}}};
            if (kind == 2) e.keys[0].words[2] = 1;             // "bend"
            file.elements.push_back(e);
        }
        file.tracks = {{{256, 1, 0, 0, 0.25f}, {7, 0, 0, 0, 0.5f}}};
        seeds.push_back(WriteVfxFile(file));
    }
    return seeds;
}
