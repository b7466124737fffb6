#pragma once
#include "Engine/scene/Billboard.h"
#include "Engine/world/TexturedBatch.h"

// The vertex of a world-space quad (format 0x152) is the scene's billboard vertex: position, normal, colour
// (A8R8G8B8), one coordinate set.

// World-space quads sharing one texture and shader, drawn as one item: scene billboards and billboard
// groups, water ripples. The scene's batch cache holds them by their shared part.
class CZPH_WorldQuadBatch : public CZPH_TexturedBatch<CZPH_QuadVertex> {
public:
    static constexpr uint32_t kFormat = 0x152;

    // A copy of the quad with its four alpha bytes set from alpha (0 to 1); nothing when full.
    void AddQuad(const CZPH_QuadVertex (&quad)[4], float alpha);
    // A copy of the quad as it is; nothing when full.
    void AddQuad(const CZPH_QuadVertex (&quad)[4]);
    // A group's quads stay written: later frames only give the count back, or rewrite a quad in place.
    void SetCount(uint32_t count) { m_count = count < Capacity() ? count : Capacity(); }
    CZPH_QuadVertex* QuadAt(uint32_t k) { return QuadData(k); }
    // Nothing without quads; the quads are in world space under the renderer's current world matrix.
    void Draw() override;

private:
    void InitQuad(CZPH_QuadVertex* quad) override;
    void InitDesc(DrawDesc& desc) override;
};
