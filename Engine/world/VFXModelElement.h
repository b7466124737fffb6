#pragma once
#include "Engine/world/VFXElement.h"

class CZPH_Model;

// Queues a model's meshes under the world matrix, tinted by the colour through the effect shader
// "TFactorZ.ush"; the renderer's shader and texture factor are cleared afterwards.
void QueueTintedModel(CZPH_VFXRenderer& renderer, const Matrix4& world, uint32_t colour, CZPH_Model& model);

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
