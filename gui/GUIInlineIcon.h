#pragma once
#include "platform/gfx/D3D9.h"

#include <cstdint>

struct GUIIconCell;

// Copies an icon cell from its system-memory texture into a text texture as a square of (character size - 1)
// pixels with its top-left at (x, y): each target pixel takes the source texel at the cell's corner plus
// 31 / (character size - 1) per pixel, rounded up, and the cell's far edge for the last one; only texels
// with some alpha are written. A character size of 1 or less draws nothing, and the copy stays within both
// textures. Both are A4R4G4B4.
void DrawInlineIcon(const GUIIconCell& cell, plat::IDirect3DTexture9* target, int32_t x, int32_t y, int32_t charSize);
