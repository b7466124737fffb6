#pragma once
#include "platform/core/Result.h"

#include <cstdint>

// A batch of textured quads drawn in one call, as the scene's batch cache sees it; the world objects make
// them. The cache finds shared batches by texture and shader and counts their users.
class CZPH_QuadBatch {
public:
    virtual ~CZPH_QuadBatch() = default;

    // 0, or a negative code when the texture, the shader or room for the quads cannot be had.
    virtual plat::HRESULT Create(const char* texture, const char* shader, uint32_t flags, uint32_t quads) = 0;
    // Frees the quads and gives back the texture and the shader.
    virtual void Release() = 0;
    virtual const char* TextureName() const = 0;              // "" without a texture
    virtual const char* ShaderName() const = 0;               // "" without a shader
    // Queues this frame's quads; forgets them for the next frame.
    virtual void Draw() = 0;
    virtual void Clear() = 0;

    int32_t refCount = 1;
    bool unshared = false;                                     // a billboard group's own batch
};
