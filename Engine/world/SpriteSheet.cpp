/*
 * Loads one texture, optionally with a user shader, and cuts it into a row-major grid of square
 * frames, storing four texture corners for each frame; Free returns both to the renderer's
 * managers and empties the sheet.
 */
#include "Engine/world/SpriteSheet.h"

#include "renderer/Renderer.h"

#include <algorithm>
#include <cstring>

plat::HRESULT CZPH_SpriteSheet::Load(CZPH_Renderer* renderer, const char* texture, const char* shader,
                                     int32_t frameSize, int32_t frameCount) {
    // Any failure below calls Free, which leaves an empty sheet.
    Free();
    m_renderer = renderer;
    if (!renderer || !texture) return plat::E_FAIL;
    m_texture = renderer->TextureManager().GetTexture(texture, 5, 255, 0, 1);
    if (shader && *shader) {
        m_shader = renderer->UserShaders().Get(shader);
        if (!m_shader) {
            Free();
            return plat::E_FAIL;
        }
    }
    if (!m_texture || m_texture->width == 0 || m_texture->height == 0) {
        Free();
        return plat::E_FAIL;
    }
    m_name.assign(texture, std::min<size_t>(std::strlen(texture), 255));
    m_frameSize = frameSize;
    m_frameCount = frameCount > 0 ? frameCount : 1;
    if (m_frameCount > kMaxFrames) {
        Free();
        return plat::E_FAIL;
    }
    // A non-positive frame size means a single frame as wide as the texture.
    if (frameSize <= 0) {
        m_frameSize = m_texture->width;
        m_frameCount = 1;
    }
    const float width = m_texture->width, height = m_texture->height, size = static_cast<float>(m_frameSize);
    m_frames.resize(8 * static_cast<size_t>(m_frameCount));
    float x = 0.0f, y = 0.0f;
    for (int32_t i = 0; i < m_frameCount; ++i) {
        // Eight floats per frame: left-bottom, left-top, right-top, right-bottom. A new row starts
        // when the next frame would pass the right edge: with width 256 and size 64, frames 0 to 3
        // fill row 0 and frame 4 starts at y = 64.
        const float left = x / width, right = (x + size) / width, top = y / height, bottom = (y + size) / height;
        const float corners[8] = {left, bottom, left, top, right, top, right, bottom};
        std::copy(corners, corners + 8, &m_frames[8 * static_cast<size_t>(i)]);
        x += size;
        if (x + size > width) {
            x = 0.0f;
            y += size;
        }
    }
    return plat::S_OK;
}

void CZPH_SpriteSheet::Free() {
    if (m_renderer) {
        if (m_texture) m_renderer->TextureManager().Release(m_texture);
        if (m_shader) m_renderer->UserShaders().Release(m_shader);
    }
    m_texture = nullptr;
    m_shader = nullptr;
    m_frames.clear();
    m_frameCount = 0;
    m_frameSize = 0;
    m_name.clear();
}
