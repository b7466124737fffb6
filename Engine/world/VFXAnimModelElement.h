#pragma once
#include "Engine/world/VFXElement.h"

class CZPH_AnimInstance;
class CZPH_AnimSet;

// Kind 2: an animated model instance playing an animation of its set, tinted like kind 1. The instance is
// posed in its own space; the element's world matrix is applied when it is drawn.
class CZPH_VFXAnimModelElement : public CZPH_VFXElement {
public:
    CZPH_VFXAnimModelElement() : CZPH_VFXElement(2) {}
    ~CZPH_VFXAnimModelElement() override;

    // Also a new instance of the model and, when one is named, the animation set; false when either
    // cannot be had.
    bool Setup(const CZPH_VFXElementRecord& record, const CZPH_VFXSources& sources) override;
    void CopyState(const CZPH_VFXElement& other) override;
    void Update(const CZPH_VFXState& fx, float tl, float tf) override;
    void Render(CZPH_VFXRenderer& renderer, int32_t lod) override;

    uint32_t Colour() const { return m_colour; }
    float AnimationOffset() const { return m_animationOffset; }
    const CZPH_AnimInstance* Instance() const { return m_instance; }

private:
    CZPH_AnimInstance* m_instance = nullptr;
    CZPH_AnimSet* m_set = nullptr;
    uint32_t m_colour = 0xFFFFFFFFu;
    float m_animationOffset = 0.0f;
};
