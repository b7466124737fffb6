#pragma once
#include "platform/core/Result.h"
#include <cstddef>
#include <cstdint>
#include <vector>

class CZPH_Renderer;
class CZPH_TextWords;
struct CZPH_Texture;

// The frames of a "zph_texture" file: an animation (textures, each shown for its own seconds) or a detail
// texture (one texture whose levels fade to white). Holds one texture reference per frame.
class CZPH_AnimatedTexture {
public:
    static constexpr int32_t kFrozen = 1;

    CZPH_AnimatedTexture() = default;
    ~CZPH_AnimatedTexture() { Release(); }
    CZPH_AnimatedTexture(const CZPH_AnimatedTexture&) = delete;
    CZPH_AnimatedTexture& operator=(const CZPH_AnimatedTexture&) = delete;

    // 0, or E_FAIL with every reference taken so far given back.
    plat::HRESULT Load(CZPH_Renderer* renderer, const char* path, const uint8_t* bytes, size_t count);
    // The frame to draw at this time in seconds: at most one step per call; a clock that went back restarts
    // the current frame's time.
    CZPH_Texture* GetFrame(float time);
    // Shows the first frame from this time on (a material placed anew plays its animation from the start).
    void Restart(float time);
    void CopyFrom(const CZPH_AnimatedTexture& other);
    void Release();

    const char* Name() const { return m_name; }
    int32_t FrameCount() const { return m_frameCount; }
    int32_t CurrentFrame() const { return m_currentFrame; }
    float LastSwitch() const { return m_lastSwitch; }
    CZPH_Texture* Frame(int32_t i) const { return i >= 0 && i < m_frameCount ? m_frames[static_cast<size_t>(i)] : nullptr; }
    float FrameTime(int32_t i) const { return i >= 0 && i < m_frameCount ? m_frameTimes[static_cast<size_t>(i)] : 0; }

private:
    plat::HRESULT LoadAnimation(CZPH_TextWords& words);
    plat::HRESULT LoadDetail(CZPH_TextWords& words);

    char m_name[256] = {};
    std::vector<CZPH_Texture*> m_frames;
    std::vector<float> m_frameTimes;
    int32_t m_currentFrame = 0;
    int32_t m_frameCount = 0;
    float m_lastSwitch = 0;
    int32_t m_flags = 0;
    CZPH_Renderer* m_renderer = nullptr;
};

// The eight texture slots of a material. A slot is empty, holds a counted texture of the texture manager,
// or owns an animated texture whose current frame stands in its texture pointer.
struct MaterialTextures {
    static constexpr int32_t kSlots = 8;
    CZPH_Texture* textures[kSlots] = {};
    CZPH_AnimatedTexture* animated[kSlots] = {};
    uint16_t count = 0;          // slots in use, set by the material's owner
    uint16_t animatedFlag = 0;   // 1 while a slot holds an animated or detail texture
};

// Fills one slot from a texture file or a "zph_texture" script, emptying it first. 0 when the slot holds a
// texture afterwards, else E_FAIL (also for a slot outside 0 to 7).
plat::HRESULT SetMaterialTexture(CZPH_Renderer* renderer, MaterialTextures* set, const char* path, int32_t slot,
                                 uint32_t mipLevels, int32_t downsample);
void ClearMaterialTextures(CZPH_Renderer* renderer, MaterialTextures* set);
