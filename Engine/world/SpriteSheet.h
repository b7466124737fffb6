#pragma once
#include "platform/core/Result.h"
#include "renderer/TextureManager.h"
#include "renderer/UserShader.h"

#include <cstdint>
#include <string>
#include <vector>

class CZPH_Renderer;

// A texture cut into square animation frames, left to right and then row by row, with an optional user
// shader: the sprites and particles of effects, the sky's moon.
class CZPH_SpriteSheet {
public:
    static constexpr int32_t kMaxFrames = 65536;               // more is a damaged file, not a sheet

    CZPH_SpriteSheet() = default;
    ~CZPH_SpriteSheet() { Free(); }
    CZPH_SpriteSheet(const CZPH_SpriteSheet&) = delete;
    CZPH_SpriteSheet& operator=(const CZPH_SpriteSheet&) = delete;

    // frameCount 0 is one frame; frameSize 0 (or below) is one frame the width of the texture. E_FAIL when the
    // texture, or a shader that is named, cannot be had, or for more than kMaxFrames frames.
    plat::HRESULT Load(CZPH_Renderer* renderer, const char* texture, const char* shader, int32_t frameSize,
                       int32_t frameCount);
    // Gives back texture and shader and forgets the frames.
    void Free();

    // The texture coordinates (u, v) of frame i's corners: bottom-left, top-left, top-right, bottom-right.
    const float* Frame(int32_t i) const { return &m_frames[8 * static_cast<size_t>(i)]; }
    int32_t FrameCount() const { return m_frameCount; }
    int32_t FrameSize() const { return m_frameSize; }
    CZPH_Texture* Texture() const { return m_texture; }
    CZPH_UserShader* Shader() const { return m_shader; }
    const std::string& Name() const { return m_name; }

private:
    std::vector<float> m_frames;
    CZPH_Renderer* m_renderer = nullptr;
    CZPH_UserShader* m_shader = nullptr;
    CZPH_Texture* m_texture = nullptr;
    int32_t m_frameCount = 0;
    int32_t m_frameSize = 0;
    std::string m_name;                                        // 255 characters kept
};
