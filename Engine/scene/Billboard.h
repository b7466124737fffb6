#pragma once
#include "Engine/scene/SceneEntity.h"
#include "platform/gfx/D3D9Types.h"

#include <cstdint>
#include <string>
#include <vector>

class CZPH_QuadBatch;

inline constexpr uint32_t kBillboardTwoSided = 0x1;
inline constexpr uint32_t kBillboardSways = 0x2;

// A vertex in the quad batch's layout.
struct CZPH_QuadVertex {
    plat::D3DVECTOR position;
    plat::D3DVECTOR normal;
    uint32_t colour = 0;
    float u = 0.0f, v = 0.0f;
};

struct CZPH_BillboardQuad {
    plat::D3DVECTOR top;                                   // position of vertex 0
    plat::D3DVECTOR bottom;                                // position of vertex 3
    CZPH_QuadVertex vertices[4];
    float heightFactor = 0.0f;                             // stretches the draw distance of tall quads, at most 1.3
};

// What a billboard or a group is drawn with; names are kept as the file's texts.
struct CZPH_BillboardLook {
    std::string name;
    std::string texture;
    std::string shader;
    CZPH_QuadBatch* batch = nullptr;                       // null when no batch could be had
};

// One placed billboard. The scene draws single billboards itself (DrawVisible), a quad at a time into their
// shared batch, so the entity's own Render draws nothing.
class CZPH_Billboard : public CZPH_SceneEntity {
public:
    void Render(CZPH_SceneEngineServices* engine, float distance) override;

    CZPH_BillboardLook look;
    CZPH_BillboardQuad quad;
};

// Billboards drawn as one batch of their own.
class CZPH_BillboardGroup : public CZPH_SceneEntity {
public:
    // Hands the group to the world objects, which fill and queue its batch.
    void Render(CZPH_SceneEngineServices* engine, float distance) override;

    CZPH_BillboardLook look;
    std::vector<CZPH_BillboardQuad> quads;
    bool filled = false;                                   // its quads are in its batch
    uint32_t appended = 0;                                 // how many: the batch's count on later frames
};
