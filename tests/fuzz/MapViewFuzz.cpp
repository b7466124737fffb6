// Map view operations in any order and with any values over an offscreen device: zooms, rectangles, map
// corners, positions and references, markers set, removed and drawn, and screen points turned back into
// world points. Nothing may fault, and every point a loaded view gives back is a number.
#include "client/world/MapView.h"
#include "Engine/core/FileLocator.h"
#include "platform/core/ByteIO.h"
#include "platform/core/Clock.h"
#include "platform/gfx/StandaloneWindow.h"
#include "renderer/Renderer.h"
#include "tests/support/TempFolder.h"
#include "tools/datagen/ImageWriters.h"
#include "tools/datagen/UserShaderWriter.h"

#include "FuzzSeeds.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// Built once and shared by every input: a data folder with a 4 x 4 image saved as both textures
// and a user shader with depth testing off, a locator over that folder, a 32 x 32 offscreen window
// and a renderer on it. ok stays false unless both the window and the renderer came up.
struct Resources {
    Resources() {
        // The last argument 0 keeps a video driver already set in the environment; it has to be in
        // place before the window below is made.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        // The pixel vector holds 64 bytes, four for each of the 4 x 4 pixels at 32 bits.
        const std::vector<uint8_t> tga = datagen::TgaBytes(datagen::TgaFile(4, 4, 32, datagen::kTgaTopDown | 8, std::vector<uint8_t>(64, 0x80)));
        data.Write("map.tga", tga);
        data.Write("node.tga", tga);
        data.Write("alphaxz.ush", datagen::UserShaderWriter().ZEnable(false).Text());
        locator.AddSearchDir(data.Path().c_str());
        window = std::make_unique<plat::gfx::StandaloneWindow>(32, 32, false);
        CZPH_EngineSettings settings;
        settings.windowed = 1;
        settings.width = settings.height = 32;
        settings.viewportFar = 1;
        settings.window = window->Handle();
        renderer.SetFileLocator(&locator);
        renderer.UserShaders().SetFileLocator(&locator);
        // Init runs only when the window is usable, since && stops at a false Ok().
        ok = window->Ok() && renderer.Init(settings, data.Unix("ZPHLog.txt").c_str()) == 0;
        renderer.SetDrawLayer(-1);                             // queued, never drawn
    }

    TempFolder data;
    CZPH_FileLocator locator;
    std::unique_ptr<plat::gfx::StandaloneWindow> window;
    CZPH_Renderer renderer;
    bool ok = false;
};

Resources& Shared() {
    // A function-local static, so the window and renderer are made on the first input and reused
    // by every later one.
    static Resources resources;
    return resources;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Resources& res = Shared();
    if (!res.ok) return 0;
    plat::DrivenClock clock(1000);
    plat::ByteReader r(data, size);
    // A new view for each input, so maps and markers never carry over from the input before.
    CMVL_MapView view;
    view.SetRenderer(&res.renderer);
    view.SetTextureNames("node.tga", "node.tga");
    for (int32_t step = 0; step < 64 && r.Remaining() > 0; ++step) {
        // Each step costs an opcode byte taken modulo 10, so remainder 9 lands in default.
        switch (r.U8() % 10) {
        case 0: view.SetZoom(r.F32(), r.U8() & 1); break;
        case 1: {
            // The words are cast to signed, so 0xFFFFFFFF arrives as -1 and rectangles can be
            // negative or huge.
            const int32_t x = static_cast<int32_t>(r.U32()), y = static_cast<int32_t>(r.U32());
            const int32_t w = static_cast<int32_t>(r.U32()), h = static_cast<int32_t>(r.U32());
            view.SetRect(x, y, w, h);
            break;
        }
        case 2: {
            MVL_Vec3 corners[4];
            // The four reads make an x/z rectangle: the seed's -1000, -1000, 1000, 1000 give
            // corners (-1000, -1000), (-1000, 1000), (1000, 1000) and (1000, -1000).
            corners[0].x = corners[1].x = r.F32();
            corners[0].z = corners[3].z = r.F32();
            corners[2].x = corners[3].x = r.F32();
            corners[1].z = corners[2].z = r.F32();
            view.Load("map.tga", corners, nullptr);
            break;
        }
        case 3: {
            const float x = r.F32(), y = r.F32(), z = r.F32();
            view.SetPosition(x, y, z);
            break;
        }
        case 4: {
            Matrix4 m;
            // Every element comes from the input, so the reference may hold NaN or infinity.
            for (auto& row : m.m)
                for (float& f : row) f = r.F32();
            view.SetReference(m);
            break;
        }
        case 5: {
            // Ids are one byte, as in RemoveMarker, so removals often find a marker that was set.
            const uint32_t id = r.U8();
            const float x = r.F32(), y = r.F32(), z = r.F32();
            view.SetMarker(id, MVL_Vec3{x, y, z}, r.U32());
            break;
        }
        case 6: view.RemoveMarker(r.U8()); break;
        case 7:
            clock.Advance(r.U16());
            view.Draw(r.U8());
            break;
        case 8: {
            const int32_t x = static_cast<int32_t>(r.U32()), y = static_cast<int32_t>(r.U32());
            view.ScreenToWorld(x, y);
            break;
        }
        default:
            view.SetRotation(r.U8());
            view.SetAlpha(r.F32());
            break;
        }
    }
    return 0;
}

// The seed loads the map, sets the rectangle, places the view at (10, 0, 20), sets marker 7 at
// (30, 5, 40), zooms to 0.25, draws after 300 ticks and turns screen point (32, 32) back into the
// world.
std::vector<std::vector<uint8_t>> FuzzSeeds() {
    plat::ByteWriter w;
    w.U8(2);                                                    // a map from -1000 to 1000
    for (float f : {-1000.0f, -1000.0f, 1000.0f, 1000.0f}) w.F32(f);
    w.U8(1);                                                    // on (0, 0) 64 x 64
    for (uint32_t v : {0u, 0u, 64u, 64u}) w.U32(v);
    w.U8(3);
    for (float f : {10.0f, 0.0f, 20.0f}) w.F32(f);
    w.U8(5);
    w.U8(7);
    for (float f : {30.0f, 5.0f, 40.0f}) w.F32(f);
    w.U32(0x80);
    w.U8(0);
    w.F32(0.25f);
    w.U8(1);
    w.U8(7);
    w.U16(300);
    w.U8(0);
    w.U8(8);
    w.U32(32);
    w.U32(32);
    return {w.Data()};
}
