/*
 * Draws a character in one render pass. The model is drawn first, faded or tinted when needed,
 * followed by its attachments. On the first pass the motion-blur trail is drawn and sampled at
 * intervals, and the effects are queued with thinning by detail level. BeginTint and EndTint
 * bracket the tinted draws by setting and restoring the renderer context's texture factor and
 * shader.
 */
#include "Engine/character/CharBase.h"

#include "Engine/model/AnimInstance.h"
#include "renderer/Renderer.h"

#include <cmath>

namespace {

constexpr int32_t kEffectsEveryOtherFrame = 3;             // from this level effects draw every second frame
// The texture factor restored once tinted drawing ends.
constexpr uint32_t kNoTextureFactor = 0xFFFFFFFF;

} // namespace

void CZPH_CharBase::Render(int32_t pass) {
    CZPH_Renderer* renderer = m_engine ? m_engine->Renderer() : nullptr;
    const float opacity = Alpha * FadeInAlpha;
    // Below kMinOpacity the body is skipped, but the effects below are still considered.
    if (renderer && Model && !DontRenderChar && opacity > kMinOpacity) {
        const bool faded = BeginTint(*renderer, pass, opacity);
        // The sort centre is set only for tinted draws.
        if (faded) Model->SetSortCentre(Position);
        // The instance is skinned in world space.
        renderer->PushMatrix(Matrix4(true));
        Model->QueueMeshes();
        RenderAttachments(*renderer);
        if (faded) EndTint(*renderer);
        if (pass == 0 && MotionBlurOn) {
            renderer->PushMatrix(Matrix4(true));
            RenderMotionBlur();
            const float now = m_engine->EngineTime();
            // At most one trail sample per kTrailInterval. EnableMotionBlur sets the last sample
            // time to -1 so that the first frame samples at once.
            if (now - LastMotionBlur > kTrailInterval) {
                LastMotionBlur = now;
                UpdateMotionBlur();
            }
        }
    }
    if (pass != 0 || Lod > kEffectsEveryOtherFrame || !VFXManager || VFXList.GetCount() == 0) return;
    // At detail level 3 the effects are skipped on frames whose counter parity equals RandTemp:
    // with RandTemp 1 they draw on even frames only.
    if (Lod >= kEffectsEveryOtherFrame && m_engine && static_cast<int32_t>(m_engine->FrameCounter() & 1) == RandTemp) return;
    for (VFXList.MoveFirst(); CZPH_CharEffect* effect = VFXList.GetCursorItem(); VFXList.MoveNext())
        VFXManager->QueueRender(effect, Lod);
}

void CZPH_CharBase::SetupTrail(std::unique_ptr<CZPH_AttachTrail>& trail, const CZPH_AnimInstance& part) const {
    // The trail is created on first use and set up again on every call.
    if (!trail) trail = std::make_unique<CZPH_AttachTrail>();
    trail->Setup(part, m_engine ? m_engine->Renderer() : nullptr, TrailShader);
}

void CZPH_CharBase::EnableMotionBlur(int32_t on) {
    if (m_engine && Model && on && !MotionBlurOn) SetupTrail(MotionBlur, *Model);
    MotionBlurOn = on;
    LastMotionBlur = -1.0f;
}

void CZPH_CharBase::UpdateMotionBlur() {
    if (MotionBlur && Model) MotionBlur->AddSample(*Model, Position);
}

void CZPH_CharBase::RenderMotionBlur() {
    if (MotionBlur) MotionBlur->Render();
}

bool CZPH_CharBase::BeginTint(CZPH_Renderer& renderer, int32_t pass, float opacity) const {
    // Tinting happens only in pass 0, and only when the character is faded or carries a tint.
    if (pass != 0 || (opacity >= 1.0f && TintColor == kNoTint)) return false;
    // The tint's alpha is scaled by the opacity while its colour is kept: alpha 255 at opacity 0.5
    // gives lround(127.5) = 128.
    const auto alpha = static_cast<uint32_t>(std::lround(opacity * static_cast<float>(TintColor >> 24)));
    renderer.Context().textureFactor = (TintColor & 0x00FFFFFF) | (alpha << 24);
    renderer.Context().userShader = AlphaShader;
    return true;
}

void CZPH_CharBase::EndTint(CZPH_Renderer& renderer) {
    renderer.Context().textureFactor = kNoTextureFactor;
    renderer.Context().userShader = nullptr;
}

// Characters draw themselves in pass 0, instances are already skinned in world space, and plain
// models use the world matrix from PlaceAttachments.
void CZPH_CharBase::RenderAttachments(CZPH_Renderer& renderer) {
    for (AttachmentList.MoveFirst(); CZPH_Attachment* record = AttachmentList.GetCursorItem(); AttachmentList.MoveNext()) {
        if (record->character) {
            record->character->Render(0);
        } else if (record->instance) {
            renderer.PushMatrix(Matrix4(true));
            record->instance->QueueMeshes();
        } else {
            renderer.PushMatrix(record->world);
            record->model->QueueMeshes();
        }
    }
}
