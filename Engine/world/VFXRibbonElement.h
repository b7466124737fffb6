#pragma once
#include "Engine/world/VFXElement.h"
#include "renderer/AnimatedTexture.h"
#include "renderer/DrawItems.h"
#include "renderer/RenderMesh.h"

class CZPH_Renderer;
class CZPH_UserShader;

// Kind 5: a ribbon trailing the element, sampled at an interval into a fixed number of points (two edge
// vertices each, smoothed along a Bezier curve), drawn as one strip; it shrinks away when it stops moving.
class CZPH_VFXRibbonElement : public CZPH_VFXElement {
public:
    CZPH_VFXRibbonElement() : CZPH_VFXElement(5) {}
    ~CZPH_VFXRibbonElement() override;

    // Also the texture (plain or animated), the shader and the point array; false when either cannot be had.
    bool Setup(const CZPH_VFXElementRecord& record, const CZPH_VFXSources& sources) override;
    void Reset() override;
    // A copy starts with no points, white and shown.
    void CopyState(const CZPH_VFXElement& other) override;
    void Update(const CZPH_VFXState& fx, float tl, float tf) override;
    // Queues the strip, already in world space, when it has more than two vertices.
    void Render(CZPH_VFXRenderer& renderer, int32_t lod) override;

    int32_t Live() const { return m_live; }
    const PlainVertex* Points() const { return m_points.data(); }
    const DrawDesc& Desc() const { return m_desc; }

private:
    void SetEdges(size_t point, const Vector3& p1, const Vector3& p2);
    Vector3 Edge(size_t point, size_t side) const;

    std::vector<PlainVertex> m_points;                         // two per segment: the p1 side, the p2 side
    float m_smoothed = 0.0f;
    float m_interval = 0.03f;
    float m_halfWidth = 0.0f;
    int32_t m_segments = 0;
    int32_t m_live = 0;
    uint32_t m_colour = 0xFFFFFFFFu;
    DrawDesc m_desc;
    MaterialTextures m_textures;
    CZPH_UserShader* m_shader = nullptr;
    CZPH_Renderer* m_renderer = nullptr;
};
