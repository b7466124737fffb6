/*
 * Draws what the last Cull walk listed. Render refreshes pass state through Update and draws the
 * sky when the walk reached outdoors. SelectLights then fills the lit pass's dynamic light slots.
 * Render queues opaque brushes, then blended ones, then the visible objects, quad batches and
 * billboard batches, switching draw layers with SetPass. QueueBrushes also clears the visible mark
 * that CullBrushes set on each brush, so the next walk can list it again.
 */
#include "Engine/scene/PortalScene.h"
#include "renderer/Renderer.h"

using namespace plat;

namespace {

constexpr float kFarMargin = 1000.0f;                      // the far distance lies this far inside the view
constexpr float kFadeLength = 2000.0f;                     // the fade ramp ends at the far distance
constexpr float kFadeScale = 0.0005f;                      // 1 / kFadeLength
constexpr float kFadeReach = 4000.0f;
constexpr float kTallHalfHeight = 500.0f;
constexpr float kDropDistance = 5000.0f;
constexpr float kOpaqueDrop = 0.013f;                      // radius / distance below which far brushes go
constexpr float kBlendedDrop = 0.015f;
constexpr uint32_t kOldSkyColour = 0xFFE0E0E0;
// Scenes with m_version below this use kOldSkyColour as the sixth sky colour instead of the
// engine's.
constexpr uint32_t kOwnSkyColourVersion = 14;
constexpr uint32_t kBrushPairLit = 0x4;
constexpr uint32_t kBrushLightmapped = 0x8;
constexpr uint32_t kBrushTopPass = 0x20;
constexpr uint32_t kBrushLitPass = 0x40;
constexpr int32_t kOpenSkyLights = 6;
constexpr int32_t kEnclosedLights = 8;
constexpr Vector3 kOverheadSun(0.0f, -1.0f, 0.1f);

} // namespace

// Pass offsets count from m_passBase. In this code, 0 takes the sky, 1 and 2 take brushes and
// objects, and 4 takes the sun flare and outlines.
void CZPH_PortalScene::SetPass(int32_t offset) { m_renderer->SetDrawLayer(m_passBase + offset); }

void CZPH_PortalScene::Render() {
    if (!m_engine || !m_renderer) return;
    Update();
    SetPass(0);
    CZPH_SceneWorldServices& world = m_engine->World();
    if (m_outdoorReached && world.SkyCreated()) DrawSky();
    SelectLights();

    SetPass(2);
    m_renderer->PushMatrix(Matrix4(true));
    const float far = m_engine->ViewDistance() - kFarMargin;
    // The fade coordinate runs from 0 at far - 2000 to 1 at far along the view depth.
    Matrix4 fade(false);
    // Example: a view distance of 10000 gives far = 9000; depth 7000 maps to 7000 * 0.0005 - 3.5 =
    // 0, and depth 9000 maps to 1.
    fade.m[2][0] = kFadeScale;
    fade.m[3][0] = (far - kFadeLength) * -kFadeScale;
    m_drawnBrushes = 0;
    QueueBrushes(m_opaqueBrushes, kOpaqueDrop, far, fade);
    QueueBrushes(m_blendedBrushes, kBlendedDrop, far, fade);
    // QueueBrushes can leave a user shader set on the context, so it is cleared before the
    // remaining items are queued.
    m_renderer->Context().userShader = nullptr;

    // If the walk did not reach outdoors, the sun is forced overhead, overriding Update. The sky
    // model is drawn only in a primary pass.
    if (!m_outdoorReached) {
        m_engine->SetSunDirection(kOverheadSun);
    } else if (!m_secondaryPass) {
        SetPass(0);
        world.RenderSkyModel(m_cameraPosition);
    }
    SetPass(2);
    DrawVisible();
    SetPass(2);
    m_renderer->PushMatrix(Matrix4(true));
    DrawQuadBatches();
    m_renderer->PushMatrix(m_renderer->ViewInverse());
    world.DrawBillboardBatches();
}

void CZPH_PortalScene::DrawSky() {
    CZPH_SceneWorldServices& world = m_engine->World();
    const float time = m_engine->EngineTime();
    // Sky state is refreshed only in a primary pass; a secondary pass draws the sky as last
    // updated, from its own reference position.
    if (!m_secondaryPass) {
        CZPH_SkyFrame frame;
        frame.sunVisible = IsSunVisible(m_cameraMatrix, m_cameraPosition);
        frame.moonVisible = IsMoonVisible(m_cameraMatrix, m_cameraPosition);
        frame.sun = m_engine->Orbit(0);
        frame.moon = m_engine->Orbit(1);
        frame.timeOfDay = m_engine->TimeOfDay();
        frame.colourCount = 6;
        for (uint32_t i = 0; i < 6; ++i) frame.colours[i] = m_engine->EnvironmentColour(i);
        if (m_version < kOwnSkyColourVersion) frame.colours[5] = kOldSkyColour;
        frame.time = time;
        world.UpdateSky(frame);
    }
    world.RenderSky(m_referencePosition, m_secondaryPass);
    SetPass(4);
    world.RenderSunFlare(m_cameraPosition, time);
}

void CZPH_PortalScene::SelectLights() {
    PassStateBlock* lit = PassBlock(2);
    if (!lit) return;
    // The chosen lights reach the device through the lit pass's block, which the renderer applies as it
    // draws that pass; slots no longer chosen go off there too. Under an open sky slots 0 and 1 hold the
    // sun and the second light.
    const int32_t first = m_enclosed ? 0 : 2;
    const int32_t most = m_enclosed ? kEnclosedLights : kOpenSkyLights;
    for (int32_t slot = first; slot < PassStateBlock::kLights; ++slot) lit->lightModes[slot] = PassStateBlock::kOff;
    // Sized for the larger of the two limits, and Select is passed the limit for the current mode.
    // Example: under an open sky with four lights chosen, they fill slots 2 to 5.
    CZPH_SceneLight* chosen[kEnclosedLights];
    m_dynamicLightCount = m_lightList.Select(chosen, most, m_engine->EngineTime(), m_engine->FrameStep());
    for (int32_t i = 0; i < m_dynamicLightCount; ++i) {
        lit->lights[first + i] = chosen[i]->light;
        lit->lightModes[first + i] = PassStateBlock::kSet;
    }
}

void CZPH_PortalScene::QueueBrushes(CZPH_PtrList<PortalBrush>& list, float dropRatio, float far, const Matrix4& fade) {
    const Matrix4 identity(true);
    MatrixStack& textures = m_renderer->TextureStack(1);
    for (uint32_t i = 0; i < list.Count(); ++i) {
        PortalBrush& brush = **list.SlotAt(i);
        brush.visible = 0;
        const Vector3 offset(brush.centre.x - m_cameraPosition.x, brush.centre.y - m_cameraPosition.y,
                             brush.centre.z - m_cameraPosition.z);
        const float d = Sqrt(offset.LengthSq());
        // Far, small brushes are skipped: beyond kDropDistance, a brush is dropped when its radius
        // is under d times the ratio. For example, at d = 10000 an opaque brush needs a radius
        // above 130 to be drawn. The visible mark is cleared first, so skipped brushes can be
        // listed again.
        if (d > kDropDistance && d * dropRatio > brush.radius) continue;
        ++m_drawnBrushes;
        // Brushes with two or more textures, or with a pair-lit or lightmapped flag, count as
        // paired and never take the fade path.
        const bool paired = brush.desc.textures.count >= 2 || (brush.flags & (kBrushPairLit | kBrushLightmapped));
        // A tall unpaired brush whose far edge reaches within kFadeReach of the far distance is
        // drawn through fadeDesc with the fade texture matrix.
        if (!paired && far - kFadeReach <= d + brush.radius && brush.half.y >= kTallHalfHeight) {
            SetPass(2);
            textures.Push(fade);
            m_renderer->QueueScreenItem(&brush.fadeDesc);
            continue;
        }
        // Lightmapped paired brushes use the lightmap shader on the lit pass or pass 1. All others
        // go to the top pass or pass 2, and paired ones among them have the shader cleared.
        if (paired && (brush.flags & kBrushLightmapped)) {
            SetPass(brush.flags & kBrushLitPass ? 2 : 1);
            m_renderer->Context().userShader = m_lightmapShader;
        } else {
            SetPass(brush.flags & kBrushTopPass ? 4 : 2);
            if (paired) m_renderer->Context().userShader = nullptr;
        }
        textures.Push(identity);
        m_renderer->QueueMesh(&brush);
    }
}
