#pragma once
#include "renderer/Renderer.h"

// Pass 0 draws both faces unlit and without depth, through a projection where x -2..2 and y -0.5..2.5 fill
// the screen (at 160 x 120 a unit is 40 pixels, the origin at pixel (80, 100)), seen from the origin.
inline void UseFlatView(CZPH_Renderer& renderer) {
    PassStateBlock& block = renderer.PassTable().Block(0);
    block.cullMode = PassStateBlock::kSet;
    block.cull = plat::D3DCULL_NONE;
    block.lightingMode = PassStateBlock::kOff;
    block.zMode = PassStateBlock::kOff;
    plat::D3DMATRIX projection{};
    projection.m[0][0] = 0.5f;
    projection.m[1][1] = 2.0f / 3.0f;
    projection.m[2][2] = 1.0f;
    projection.m[3][1] = -2.0f / 3.0f;
    projection.m[3][2] = 0.5f;
    projection.m[3][3] = 1.0f;
    renderer.StateCache().Projection(0) = projection;
    renderer.SetViewMatrix(Matrix4(true));
}
