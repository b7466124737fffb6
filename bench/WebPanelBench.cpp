// A web panel's capture: the newest 512 x 512 frame of the page copied into the panel's texture beside a
// memcpy of the same bytes. Goal: within 1.5 times the memcpy.
// Release build, loaded shared machine: speed_vs_baseline 0.93 to 1.01, one copy of the frame: the page's rows
// go straight into OpenGL. Copied into the texture's memory under a lock and from there into OpenGL on unlock,
// it was 0.49 (0.10 while OpenGL converted every texel on upload).
#include "gui/GUIWebPanel.h"
#include "platform/core/Clock.h"
#include "platform/gfx/StandaloneWindow.h"
#include "platform/web/WebView.h"
#include "renderer/Renderer.h"

#include "Beside.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int32_t kEdge = CGUIWebPanel::kTextureEdge;

struct Stage {
    std::unique_ptr<plat::gfx::StandaloneWindow> window;
    std::unique_ptr<CZPH_Renderer> renderer;
    CGUIWebPanel* panel = nullptr;

    // The panel showing a page that fills it, or false when the page never drew.
    bool Start() {
        char folder[] = "/tmp/mvl-webbench-XXXXXX";
        if (!mkdtemp(folder)) return false;
        window = std::make_unique<plat::gfx::StandaloneWindow>(64, 64, false);
        renderer = std::make_unique<CZPH_Renderer>();
        CZPH_EngineSettings settings;
        settings.windowed = 1;
        settings.width = settings.height = 64;
        settings.viewportFar = 1;
        settings.passCount = 1;
        settings.window = window->Handle();
        if (!window->Ok() || renderer->Init(settings, (std::string(folder) + "/ZPHLog.txt").c_str()) != 0) return false;
        panel = CreateWebPanel(window->Handle(), 1005, renderer.get());
        if (!panel) return false;
        panel->SetRect(0, 0, kEdge, kEdge);
        panel->Go("data:text/html,<body style='margin:0;background:%23204080'></body>");
        for (int i = 0; i < 20000000 && !Drawn(); ++i) {
            plat::web::WebView::Pump();
            if (panel->IsReady()) panel->Render(nullptr);
        }
        return Drawn();
    }
    bool Drawn() const {
        plat::D3DLOCKED_RECT lr;
        if (panel->GetTexture()->Texture2D()->LockRect(0, &lr, nullptr, plat::D3DLOCK_READONLY) != plat::D3D_OK) return false;
        const uint32_t texel = *static_cast<const uint32_t*>(lr.pBits) & 0xFFFFFFu;
        panel->GetTexture()->Texture2D()->UnlockRect(0);
        return texel == 0x204080u;
    }
    ~Stage() {
        DestroyWebPanel(panel);
        renderer.reset();
    }
};

void BM_CaptureBesideMemcpy(benchmark::State& state) {
    Stage stage;
    if (!stage.Start()) {
        state.SkipWithError("the page did not draw");
        return;
    }
    plat::DrivenClock clock(1000);
    uint32_t now = 1000;
    std::vector<uint8_t> from(static_cast<size_t>(kEdge) * kEdge * 4, 0x5A), to(from.size());
    TimeBeside(
        state,
        [&] {
            now += CGUIWebPanel::kCaptureInterval;   // a capture is due at every frame
            clock.Set(now);
            stage.panel->Render(nullptr);
        },
        [&] {
            std::memcpy(to.data(), from.data(), from.size());
            benchmark::DoNotOptimize(to.data());
        });
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(from.size()));
}
BENCHMARK(BM_CaptureBesideMemcpy)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
