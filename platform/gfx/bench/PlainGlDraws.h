#pragma once
#include "platform/gfx/D3D9.h"

// The same small draws as the benchmark's device loop, made with plain OpenGL calls on the device's own
// context: the yardstick for what the layer adds.
namespace plat::gfx {

class PlainGlDraws {
public:
    explicit PlainGlDraws(IDirect3DDevice9* device);
    ~PlainGlDraws();
    PlainGlDraws(const PlainGlDraws&) = delete;
    PlainGlDraws& operator=(const PlainGlDraws&) = delete;

    // `draws` quads with a texture, a blend and a world matrix changing between them, then a finish.
    void Frame(int draws);

private:
    IDirect3DDevice9* m_device;
    unsigned m_program = 0, m_buffer = 0, m_vao = 0, m_textures[2] = {};
    int m_worldLoc = -1;
};

} // namespace plat::gfx
