#pragma once
#include "Engine/world/VFXElement.h"

class CZPH_ParticleBatch;

// Kind 3: one camera-facing square of a sprite sheet with frame animation, size and colour from its keys.
class CZPH_VFXSpriteElement : public CZPH_VFXElement {
public:
    CZPH_VFXSpriteElement() : CZPH_VFXElement(3) {}
    ~CZPH_VFXSpriteElement() override;

    // Also the sheet's particle batch; false when it cannot be had.
    bool Setup(const CZPH_VFXElementRecord& record, const CZPH_VFXSources& sources) override;
    void CopyState(const CZPH_VFXElement& other) override;
    void Update(const CZPH_VFXState& fx, float tl, float tf) override;
    void Render(CZPH_VFXRenderer& renderer, int32_t lod) override;

    int32_t Frame() const { return m_frame; }
    float Size() const { return m_size; }
    uint32_t Colour() const { return m_colour; }

protected:
    explicit CZPH_VFXSpriteElement(uint32_t kind) : CZPH_VFXElement(kind) {}
    bool GetBatch(const CZPH_VFXSheetName& sheet, const CZPH_VFXSources& sources);
    void AddToBatch() const;

    int32_t m_startFrame = 0;
    int32_t m_frameCount = 1;
    int32_t m_frame = 0;
    float m_size = 10.0f;
    float m_frameRate = 1.0f;
    uint32_t m_colour = 0xFFFFFFFFu;
    CZPH_ParticleBatch* m_batch = nullptr;
    CZPH_VFXRenderer* m_renderer = nullptr;
};

// Kind 6: a fixed frame shown only while its z axis faces the viewer at least as much as its threshold.
class CZPH_VFXFacingSpriteElement : public CZPH_VFXSpriteElement {
public:
    CZPH_VFXFacingSpriteElement() : CZPH_VFXSpriteElement(6) {}

    bool Setup(const CZPH_VFXElementRecord& record, const CZPH_VFXSources& sources) override;
    // world = effect x local: the effect's transform first, the reverse of the other kinds.
    void Update(const CZPH_VFXState& fx, float tl, float tf) override;
    void Render(CZPH_VFXRenderer& renderer, int32_t lod) override;

private:
    float m_threshold = 0.05f;
};
