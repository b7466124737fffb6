#pragma once
#include "Engine/world/VFXElement.h"

class CZPH_Model;

// Kind 1: a static model tinted by the colour of its keys, drawn with the effect shader "TFactorZ.ush".
class CZPH_VFXModelElement : public CZPH_VFXElement {
public:
    CZPH_VFXModelElement() : CZPH_VFXElement(1) {}
    ~CZPH_VFXModelElement() override;

    // Also the model, shared through the model manager; false when it cannot be had.
    bool Setup(const CZPH_VFXElementRecord& record, const CZPH_VFXSources& sources) override;
    void CopyState(const CZPH_VFXElement& other) override;
    void Update(const CZPH_VFXState& fx, float tl, float tf) override;
    void Render(CZPH_VFXRenderer& renderer, int32_t lod) override;

    uint32_t Colour() const { return m_colour; }

private:
    CZPH_Model* m_model = nullptr;
    uint32_t m_colour = 0xFFFFFFFFu;
};
