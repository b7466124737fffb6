/*
 * Drives an animated model element: Setup gets a model instance and, when one is named, an
 * animation set from the model manager. Each Update reads the key track to pick the animation,
 * tint, time offset and visibility, then poses the instance at loop time plus that offset. Render
 * queues the instance tinted at the element's world matrix.
 */
#include "Engine/world/VFXAnimModelElement.h"

#include "Engine/model/ModelManager.h"
#include "Engine/world/VFXModelElement.h"

namespace {

// Key data words: flags, alpha, animation index, red, green, blue, animation time offset.
constexpr size_t kFlags = 0, kAlpha = 1, kAnimation = 2, kRed = 3, kOffset = 6;

} // namespace

CZPH_VFXAnimModelElement::~CZPH_VFXAnimModelElement() {
    // Without a model manager nothing was created. A Setup that failed after creating the instance
    // still gives that instance back here.
    if (!m_models) return;
    if (m_instance) m_models->ReleaseInstance(m_instance);
    if (m_set) m_models->ReleaseAnimSet(m_set);
}

bool CZPH_VFXAnimModelElement::Setup(const CZPH_VFXElementRecord& record, const CZPH_VFXSources& sources) {
    if (!CZPH_VFXElement::Setup(record, sources) || !m_models) return false;
    m_animationOffset = record.animationOffset;
    m_instance = m_models->CreateInstance(record.model.c_str());
    if (!m_instance) return false;
    if (record.animationSet.empty()) return true;
    m_set = m_models->LoadAnimSet(record.animationSet.c_str());
    if (!m_set) return false;
    m_instance->SetAnimSet(m_set);
    return true;
}

void CZPH_VFXAnimModelElement::CopyState(const CZPH_VFXElement& other) {
    CZPH_VFXElement::CopyState(other);
    const auto& o = static_cast<const CZPH_VFXAnimModelElement&>(other);
    m_colour = o.m_colour;
    m_animationOffset = o.m_animationOffset;
}

void CZPH_VFXAnimModelElement::Update(const CZPH_VFXState& fx, float tl, float) {
    CZPH_KeyBlend k;
    if (m_track.Evaluate(tl, k)) {
        // The offset comes from the earlier key of the pair and is not blended, so it changes in
        // steps at key times.
        m_animationOffset = k.k0->F(kOffset);
        m_colour = k.Colour(kAlpha, kRed);
        // Play starts the animation again only when a set exists and the channel is off, holds
        // another animation, or tl is 0. So each loop start replays it from the beginning, and
        // without a set nothing is ever played.
        const auto animation = static_cast<int32_t>(k.U(kAnimation));
        const CZPH_AnimChannel& playing = m_instance->PlayState().channel0;
        // A channel that is off plays nothing, whatever its index says.
        if (m_set && (!playing.animations || playing.animation != animation || tl == 0.0f))
            m_instance->Play(animation, tl, 1);
        m_hidden = k.U(kFlags) & 1;
    }
    if (m_restart) m_hidden = true;
    UpdateWorldMatrix(fx, tl);
    if (!m_hidden) m_instance->Update(tl + m_animationOffset, Matrix4(true), 1, 0);
}

void CZPH_VFXAnimModelElement::Render(CZPH_VFXRenderer& renderer, int32_t) {
    if (m_instance) QueueTintedModel(renderer, m_world, m_colour, *m_instance);
}
