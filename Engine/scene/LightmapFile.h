#pragma once
#include "platform/core/Result.h"
#include <cstdint>
#include <vector>

class CZPH_Renderer;
struct CZPH_Texture;

// The portal scene's lightmaps: square textures read from the "LMP" file beside the scene file. Each is
// stored block-compressed and again as 16-bit A1R5G5B5, so a device without DXT3 still gets them.
class CZPH_LightmapFile {
public:
    static constexpr uint32_t kHeaderSize = 28;
    static constexpr uint32_t kVersionRawTexels = 100;   // a DDS blob, then the 16-bit texels raw
    static constexpr uint32_t kVersionTwoBlobs = 101;    // a DXT3 DDS blob, then an A1R5G5B5 one

    CZPH_LightmapFile() = default;
    ~CZPH_LightmapFile() { Release(); }
    CZPH_LightmapFile(const CZPH_LightmapFile&) = delete;
    CZPH_LightmapFile& operator=(const CZPH_LightmapFile&) = delete;

    void SetRenderer(CZPH_Renderer* renderer) { m_renderer = renderer; }
    // 0, or E_FAIL when the file is missing, not a lightmap file of version 100 or 101, or counts more
    // lightmaps than it could hold. A lightmap that does not load is a null entry; one cut off by the end
    // of the file ends the read with the earlier ones kept.
    plat::HRESULT Read(const char* path);
    // Lightmap i, or null when i is not below the count or the lightmap did not load.
    CZPH_Texture* GetLightmap(uint32_t i) const { return i < m_textures.size() ? m_textures[i] : nullptr; }
    // Gives every texture back to the renderer's texture manager, the last first.
    void Release();

    uint32_t Count() const { return static_cast<uint32_t>(m_textures.size()); }
    uint32_t HeaderValue() const { return m_headerValue; }

private:
    CZPH_Texture* CreateRaw(const char* name, uint32_t size, const uint8_t* texels);

    CZPH_Renderer* m_renderer = nullptr;
    std::vector<CZPH_Texture*> m_textures;   // lightmap i at index i; null for one that failed
    uint32_t m_headerValue = 0;
};
