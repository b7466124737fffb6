#pragma once
#include "Engine/world/TexturedBatch.h"

// A vertex of a camera-facing quad (format 0x40242): position, colour, coordinates, and a second set of
// three: the corner (-1 or 1 each way) and the half edge that the billboard vertex shader expands by.
struct CZPH_BillboardVertex {
    float x, y, z;
    uint32_t colour;
    float u, v;
    float cornerX, cornerY, size;
};

// Texture coordinates of a quad's corners in the order right-top, right-bottom, left-bottom, left-top.
struct CZPH_FrameCorners {
    float uv[4][2];
};

// Camera-facing quads sharing one texture and shader, drawn as one item: rain, snow and splashes, model
// imposters. The billboard vertex shader turns them to the camera, or the processor when the renderer has
// no vertex shaders.
class CZPH_BillboardBatch : public CZPH_TexturedBatch<CZPH_BillboardVertex> {
public:
    static constexpr uint32_t kFormat = 0x40242;

    // A quad standing upright at c that turns with the camera about the vertical axis, half size h.
    void AddWorldQuad(const Vector3& c, const CZPH_FrameCorners& corners, float h, float alpha);
    // A square facing the camera at c, half edge s.
    void AddBillboard(const Vector3& c, const CZPH_FrameCorners& corners, float s, float alpha);
    void Draw() override;

    // Set: the quads are already in camera space and are drawn under the identity.
    void SetCameraSpace(bool on) { m_cameraSpace = on; }

private:
    void InitQuad(CZPH_BillboardVertex* quad) override;
    void InitDesc(DrawDesc& desc) override;
    void Put(CZPH_BillboardVertex& v, float x, float y, float z, const float (&uv)[2], uint32_t alpha);

    bool m_cameraSpace = false;
};
