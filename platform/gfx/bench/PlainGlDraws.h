#pragma once
#include "platform/gfx/D3D9.h"
#include <cstdint>
#include <vector>

// The benchmark scene drawn with plain OpenGL calls on the device's own context, written the way a careful
// engineer writes it for this scene: the frame's fixed state once, then per draw the world matrix and the
// texture choice, a blend switch only when blending flips, and the draw. The yardstick for what the layer adds.
namespace plat::gfx {

class PlainGlDraws {
public:
    // How a draw chooses its texture: a layer of one array texture, sent with the matrix in one uniform upload
    // (the cheapest way for this scene), or a bind of the texture itself, as the layer must do for any texture.
    enum class TextureChoice { ArrayLayer, Bind };

    PlainGlDraws(IDirect3DDevice9* device, TextureChoice choice);
    ~PlainGlDraws();
    PlainGlDraws(const PlainGlDraws&) = delete;
    PlainGlDraws& operator=(const PlainGlDraws&) = delete;

    // Clears the back buffer, draws the scene's draws and, when asked, reads the image back (the device
    // side reads its frame the same way).
    void Frame(bool readBack);
    // The last image read back, 0xAARRGGBB, rows top first.
    const std::vector<uint32_t>& Image() const { return m_image; }

private:
    IDirect3DDevice9* m_device;
    TextureChoice m_choice;
    unsigned m_program = 0, m_buffer = 0, m_vao = 0, m_fbo = 0;
    unsigned m_textures[2] = {};   // the array texture, or the two textures
    int m_drawLoc = -1;
    std::vector<uint32_t> m_image;
};

} // namespace plat::gfx
