/*
 * Runs the engine's frame. Update renders through RenderFrame, then advances the day clock and
 * timer, lets the owner update and reads the console keys. RenderFrame advances the animated
 * tracks, checks the device (resetting it when it can be reset), draws the world or a bare frame,
 * lets the owner draw, overlays wireframe and console, and presents. ApplyProjection rebuilds the
 * projection and per-pass render states and reruns after view distance, sub-viewport, reset and
 * reflection changes. Device loss releases shadow, water and scene targets, which come back only
 * after a successful reset, and RenderSceneToTarget draws the mirrored pass the water asks for.
 */
#include "Engine/engine/Engine.h"

#include "Engine/engine/Screenshot.h"
#include "Engine/engine/ViewDistance.h"
#include "Engine/scene/Scene.h"
#include "platform/core/Clock.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int32_t kVkUp = 0x26;
constexpr int32_t kVkDown = 0x28;
constexpr int32_t kVkPrior = 0x21;
constexpr int32_t kVkNext = 0x22;
constexpr uint32_t kClearTargetAndDepth = 3;
constexpr int32_t kReflectionPass = 3;
constexpr int32_t kShadowAndWeatherPass = 8;
constexpr int32_t kEffectPass = 9;

} // namespace

// RenderFrame runs before the clock and timer advance, so the frame draws with the previous step's
// time; the owner is told whether it rendered.
void CZPH_Engine::Update() {
    const bool rendered = RenderFrame(nullptr, nullptr) >= 0;
    UpdateDayClock();
    m_timer.Update();
    if (m_owner) {
        const uint32_t start = plat::GetTickCount();
        m_owner->Update(rendered ? 1 : 0);
        m_stats.FrameTimings().gameProcess = SecondsSince(start);
    }
    // The console's history and scroll keys are read only while the console is shown and the frame
    // rendered, testing bit 0 of each key's state.
    if (m_consoleMode == 0 || !rendered) return;
    if (m_input.GetKeyState(kVkUp) & 1) m_console.HistoryOlder();
    if (m_input.GetKeyState(kVkDown) & 1) m_console.HistoryNewer();
    if (m_input.GetKeyState(kVkPrior) & 1) m_console.ScrollUp();
    if (m_input.GetKeyState(kVkNext) & 1) m_console.ScrollDown();
}

void CZPH_Engine::UpdateDayClock() {
    m_dayClock.Update();
}

plat::HRESULT CZPH_Engine::RenderFrame(plat::HWND window, const plat::RECT* source) {
    const uint32_t frameStart = plat::GetTickCount();
    const float timeOfDay = static_cast<float>(m_dayClock.TimeOfDay());
    // Tracks, orbits and sway advance and the character and shadow lists are cleared before the
    // device check, so they move on even in a frame that returns E_FAIL.
    m_tracks.Evaluate(timeOfDay);
    for (CZPH_Orbit& orbit : m_orbits) orbit.Update(timeOfDay);
    m_sway.Update(m_timer.Time(), m_timer.Step());
    m_charLod.Clear();
    m_shadows.ResetCasters();

    plat::IDirect3DDevice9* device = m_renderer.Device();
    if (!device) {
        m_log.WriteLine("D3D device is NULL!\n");
        return plat::E_FAIL;
    }
    const plat::HRESULT level = device->TestCooperativeLevel();
    // A device that reports it can be reset is reset here and the frame dropped; any other
    // negative level drops the frame without a reset.
    if (level == plat::D3DERR_DEVICENOTRESET) {
        m_log.WriteLine("D3D device need to be reset!\n");
        ResetDevice(false, 0, 0);
        return plat::E_FAIL;
    }
    if (level < 0) return plat::E_FAIL;
    m_timed.Update();

    // While loading or with no active scene, only a cleared target is drawn, plus the no-scene
    // statistics line when statistics are on.
    if (m_activeScene && !m_loading) {
        RenderWorld();
    } else {
        m_renderer.BeginFrame(0, kClearTargetAndDepth);
        if (m_statisticsLevel != 0) {
            m_renderer.SetDrawLayer(kScreenPass);
            const CZPH_StatisticsLine line = m_stats.NoSceneLine();
            m_font.DrawText(line.x, line.y, line.text.c_str(), line.colour, kStatisticsStageShader);
        }
    }

    m_audio.Update(m_timer.Time(), m_renderer.ViewMatrix());
    m_stats.FrameTimings().engineProcess = SecondsSince(frameStart);
    if (m_owner) {
        const uint32_t start = plat::GetTickCount();
        m_owner->Render(kGameLayer);
        m_stats.FrameTimings().gameRendering = SecondsSince(start);
    }
    // Wireframe is forced on passes 2 to 6 after the owner has drawn; ApplyProjection sets them
    // back to solid whenever it runs.
    if (m_wireframe)
        for (uint32_t pass = 2; pass <= 6; ++pass) SetPassFill(pass, plat::D3DFILL_WIREFRAME);
    if (m_consoleMode != 0) {
        m_renderer.SetDrawLayer(kScreenPass);
        m_console.SetColours(0xFFFFFFFFu, 0xFF00C5FFu, m_consoleMode == 1 ? 0x3000006Eu : 0x9000006Eu);
        m_console.Draw();
    }
    const uint32_t presentStart = plat::GetTickCount();
    m_renderer.EndFrame(m_timer.Time());
    m_renderer.Present(source, nullptr, window);
    m_stats.FrameTimings().totalRendering = SecondsSince(presentStart);

    const FrameStatistics& counted = m_renderer.Statistics();
    m_stats.SetRendererCounters(counted.primitivesDrawn, counted.verticesDrawn, counted.meshItems, counted.screenItems);
    m_vfx.Update(m_timer.Time());
    m_stats.CountFrame(plat::timeGetTime());
    return 0;
}

void CZPH_Engine::RenderWorld() {
    CZPH_Scene& scene = m_activeScene->Scene();
    // Free camera mode views through the inverse of the free camera's world matrix; otherwise the
    // camera's shake is advanced and its own view matrix used.
    if (m_freeCameraMode != 0) {
        Matrix4 view;
        m_freeCamera.Inverse(view);
        m_renderer.SetViewMatrix(view);
    } else {
        m_camera.UpdateShake(m_timer.Time());
        m_renderer.SetViewMatrix(m_camera.ViewMatrix());
    }
    m_environment.Water().Update(WaterFrame());
    RebuildFrustum();
    if (m_container) m_audio.UpdateEnvironment();

    uint32_t clearColour = 0, clearFlags = 0;
    scene.GetPasses(clearColour, clearFlags);
    // Wireframe replaces the scene's clear flags with a clear of both target and depth.
    if (m_wireframe) clearFlags = kClearTargetAndDepth;
    const Vector3 cameraPosition = m_renderer.CameraPosition();
    m_environment.Weather().Update({cameraPosition, m_timer.Time(), m_timer.Step(), &m_environment.Sky(),
                                    &m_environment.Water(), m_container});
    // The character list and the drawn counts are zeroed before the scene is culled and drawn, so
    // SceneCounters reports this frame only.
    m_charLod.Clear();
    m_animatedDrawn = 0;
    m_groupsDrawn = 0;
    scene.Cull(&m_camera, &m_frustum, 0, nullptr);
    // Shadows render after culling and before the projection is reapplied and the frame begins, so
    // the main pass starts from the engine's projection and pass states.
    m_shadows.Render();
    ApplyProjection();
    m_renderer.BeginFrame(clearColour, clearFlags);
    scene.Render();
    m_renderer.SetDrawLayer(scene.GetPassCount());
    m_environment.Decals().Update(m_timer.Time(), m_timer.Step(), m_frustum);
    m_environment.Water().Render();
    m_charLod.Process(*this, 1);
    // At most MaxDrawn characters count as drawn: with 12 queued and MaxDrawn 8, the statistic
    // shows 8.
    m_stats.SetCharactersDrawn(static_cast<uint32_t>(std::min(m_charLod.Count(), m_charLod.MaxDrawn)));
    m_vfx.RenderSecondList();
    m_renderer.SetDrawLayer(kShadowAndWeatherPass);
    m_shadows.RenderCasterShadows();
    m_environment.Weather().Render(cameraPosition);
    m_renderer.SetDrawLayer(kEffectPass);
    m_vfx.RenderQueued();
    m_renderer.SetDrawLayer(kScreenPass);
    m_renderer.PushMatrix(Matrix4(true));
    if (m_statisticsLevel != 0) DrawStatistics();
    // The collision view is centred on the translation of the camera's target matrix.
    if (m_collisionDebug) m_activeScene->DrawCollision(TranslationOf(m_camera.TargetMatrix()), m_renderer);
}

void CZPH_Engine::RebuildFrustum() {
    CZPH_RenderStateCache& cache = m_renderer.StateCache();
    m_frustum.Update(m_renderer.ViewMatrix(), FromD3D(cache.Projection(cache.ProjectionLevel())));
}

CZPH_SceneCounters CZPH_Engine::SceneCounters() const {
    // With no active scene the scene's own counts are zero; the kind and the animated and group
    // counts always come from the engine.
    CZPH_SceneCounters counters = m_activeScene ? m_activeScene->Counters() : CZPH_SceneCounters{};
    counters.kind = m_activeKind;
    counters.animated = m_animatedDrawn;
    counters.billboardGroups = m_groupsDrawn;
    return counters;
}

void CZPH_Engine::DrawStatistics() {
    const std::vector<CZPH_StatisticsLine> lines = m_stats.SceneDisplay(
        static_cast<uint32_t>(m_statisticsLevel), m_freeCameraMode != 0 ? &m_freeCameraPosition : nullptr,
        static_cast<float>(m_dayClock.TimeOfDay()), SceneCounters());
    for (const CZPH_StatisticsLine& line : lines)
        m_font.DrawText(line.x, line.y, line.text.c_str(), line.colour, kStatisticsStageShader);
}

void CZPH_Engine::SetPassFill(uint32_t pass, uint32_t fill) {
    CZPH_PassTable& passes = m_renderer.PassTable();
    // A pass number at or past PassCount is ignored, so the fixed pass numbers used below do
    // nothing on a shorter table.
    if (pass >= passes.PassCount()) return;
    passes.Block(pass).fillMode = PassStateBlock::kSet;
    passes.Block(pass).fill = fill;
}

void CZPH_Engine::SetPassViewportFull(uint32_t pass) {
    CZPH_PassTable& passes = m_renderer.PassTable();
    if (pass >= passes.PassCount()) return;
    passes.Block(pass).viewportMode = PassStateBlock::kSet;
    passes.Block(pass).viewport = m_renderer.Viewport();
}

void CZPH_Engine::ApplyProjection() {
    const plat::D3DSURFACE_DESC& back = m_renderer.BackBufferDesc();
    // The aspect is height over width, so 640 by 480 gives 0.75; a zero width gives 1, and an
    // enabled sub-viewport with a width replaces it.
    float ratio = back.Width ? static_cast<float>(back.Height) / static_cast<float>(back.Width) : 1.0f;
    if (m_subViewportOn && m_subViewport.Width)
        ratio = static_cast<float>(m_subViewport.Height) / static_cast<float>(m_subViewport.Width);
    // Without a device nothing is set, neither the passes nor the scene update below.
    if (!m_renderer.Device()) return;
    m_renderer.SetPerspective(kFieldOfView, ratio, kNearPlane, m_viewDistance);

    CZPH_RenderStateCache& states = m_renderer.StateCache();
    states.SetRenderState(plat::D3DRS_LOCALVIEWER, 0);
    states.SetRenderState(plat::D3DRS_ZFUNC, plat::D3DCMP_LESSEQUAL);
    states.SetRenderState(plat::D3DRS_DIFFUSEMATERIALSOURCE, plat::D3DMCS_COLOR1);
    states.SetRenderState(plat::D3DRS_AMBIENTMATERIALSOURCE, plat::D3DMCS_MATERIAL);
    states.SetRenderState(plat::D3DRS_COLORVERTEX, 1);
    states.SetRenderState(plat::D3DRS_CLIPPING, 1);

    CZPH_PassTable& passes = m_renderer.PassTable();
    if (passes.PassCount() > 0) {
        // Pass 0 gets lighting set with every light off, ambient 0xFF000000, counter-clockwise
        // culling, no fog, solid fill and the full viewport.
        PassStateBlock& pass0 = passes.Block(0);
        pass0.lightingMode = PassStateBlock::kSet;
        for (int32_t& light : pass0.lightModes) light = PassStateBlock::kOff;
        pass0.ambientMode = PassStateBlock::kSet;
        pass0.ambient = 0xFF000000u;
        pass0.cullMode = PassStateBlock::kSet;
        pass0.cull = plat::D3DCULL_CCW;
        pass0.fogMode = PassStateBlock::kOff;
        SetPassFill(0, plat::D3DFILL_SOLID);
        SetPassViewportFull(0);
    }
    // Pass 2 takes the sub-viewport when it is on and the table has that pass, otherwise the full
    // viewport.
    if (m_subViewportOn && passes.PassCount() > 2) {
        passes.Block(2).viewportMode = PassStateBlock::kSet;
        passes.Block(2).viewport = m_subViewport;
    } else {
        SetPassViewportFull(2);
    }
    for (uint32_t pass : {2u, 3u, 4u, 5u, 6u, 12u}) SetPassFill(pass, plat::D3DFILL_SOLID);
    if (passes.PassCount() > 9) passes.Block(9).lightingMode = PassStateBlock::kOff;
    for (uint32_t pass : {10u, 11u, 12u}) SetPassViewportFull(pass);
    if (passes.PassCount() > 12) {
        passes.Block(12).lightingMode = PassStateBlock::kOff;
        passes.Block(12).fogMode = PassStateBlock::kOff;
    }
    if (m_activeScene) m_activeScene->Scene().Update();
}

void CZPH_Engine::SetViewDistance(float distance) {
    // The minimum comes from the active scene's environment; without a scene ClampViewDistance
    // gets no limits.
    CZPH_ViewDistanceScene limits{m_activeKind, 0.0f};
    if (m_activeScene) limits.minimum = m_activeScene->Scene().Environment().minViewDistance;
    m_viewDistance = ClampViewDistance(distance, m_activeScene ? &limits : nullptr);
    if (m_activeScene) m_activeScene->Scene().SetViewDistance(m_viewDistance);
    // The horizon rings sit 3000 units and the objects' far distance 2000 units inside the view
    // distance: at 10000 they are 7000 and 8000.
    m_environment.Sky().BuildHorizonRings(m_viewDistance - 3000.0f);
    m_library.SetFarDistance(m_viewDistance - 2000.0f);
    ApplyProjection();
}

void CZPH_Engine::SetSubViewport(int32_t on, int32_t x, int32_t y, int32_t width, int32_t height) {
    m_subViewportOn = on;
    m_subViewport = {static_cast<plat::DWORD>(x), static_cast<plat::DWORD>(y), static_cast<plat::DWORD>(width),
                     static_cast<plat::DWORD>(height), 0.0f, 1.0f};
    // The projection is reapplied at once so the aspect and the pass 2 viewport follow the new
    // sub-viewport.
    ApplyProjection();
}

void CZPH_Engine::OnDeviceLost() {
    // Targets are released shadows first, then water, then the scene; OnDeviceRestored restores
    // them in the opposite order.
    m_shadows.ReleaseTargets();
    m_environment.Water().ReleaseRenderTargets();
    if (m_activeScene) m_activeScene->Scene().OnDeviceLost();
}

void CZPH_Engine::OnDeviceRestored() {
    if (m_activeScene) m_activeScene->Scene().OnDeviceReset();
    m_shadows.RestoreTargets();
    m_environment.Water().RestoreRenderTargets();
}

void CZPH_Engine::ResetDevice(bool resize, int32_t width, int32_t height) {
    OnDeviceLost();
    // A reset that fails leaves the scene released: the next frame finds the device still not reset and
    // tries again, so the owner hears of a reset only once one succeeded.
    const plat::HRESULT result = resize ? m_renderer.Resize(width, height) : m_renderer.Reset();
    if (result < 0) return;
    ApplyProjection();
    OnDeviceRestored();
    if (m_owner) m_owner->OnDeviceReset();
}

void CZPH_Engine::Resize(int32_t width, int32_t height) { ResetDevice(true, width, height); }

plat::HRESULT CZPH_Engine::RenderSceneToTarget(const Matrix4& view) {
    // Without an active scene nothing is drawn and E_FAIL is returned.
    if (!m_activeScene) return plat::E_FAIL;
    CZPH_Scene& scene = m_activeScene->Scene();
    ApplyProjection();
    CZPH_PassTable& passes = m_renderer.PassTable();
    if (passes.PassCount() > 0) {
        SetPassViewportFull(0);
        // Culling turns clockwise for the mirrored view; the next ApplyProjection sets it back to
        // counter-clockwise.
        passes.Block(0).cullMode = PassStateBlock::kSet;
        passes.Block(0).cull = plat::D3DCULL_CW;
    }
    // The real camera position is taken before the reflection view replaces the view matrix, and
    // Cull receives it with the mirror flag 1.
    const Vector3 cameraPosition = TranslationOf(m_camera.WorldMatrix());
    m_renderer.SetViewMatrix(view);
    RebuildFrustum();
    uint32_t clearColour = 0, clearFlags = 0;
    scene.GetPasses(clearColour, clearFlags);
    // Imposters flip in the mirrored pass.
    m_library.SetMirror(true);
    scene.Cull(&m_camera, &m_frustum, 1, &cameraPosition);
    // Target and depth are always cleared for the reflection, whatever the scene's own flags.
    m_renderer.BeginFrame(clearColour, clearFlags | kClearTargetAndDepth);
    scene.Render();
    m_renderer.SetDrawLayer(kReflectionPass);
    m_renderer.EndFrame(m_timer.Time());
    m_library.SetMirror(false);
    return 0;
}

// Screenshots and gamma are handed to their helpers along with the renderer or its device and the
// console.
plat::HRESULT CZPH_Engine::TakeScreenshot(char* out, size_t size) { return ::TakeScreenshot(m_renderer, m_console, out, size); }

void CZPH_Engine::ResetGamma() { m_gamma.Reset(); }

int32_t CZPH_Engine::SetGamma(float gamma) { return m_gamma.Set(gamma, m_renderer.Device(), m_console); }
