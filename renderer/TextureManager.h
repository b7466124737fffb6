#pragma once
#include "Engine/core/NodeList.h"
#include "platform/gfx/D3D9.h"
#include <cstddef>
#include <cstdint>
#include <vector>

class CZPH_FileLocator;
class CZPH_Renderer;

inline constexpr uint32_t kTexture2D = 1;
inline constexpr uint32_t kTextureCube = 2;       // only when kTexture2D is clear
inline constexpr uint32_t kTextureManaged = 4;    // managed pool; else the default pool

// One texture: loaded by name and shared through the manager, or filled by a caller and created there.
struct CZPH_Texture {
    uint32_t hash = 0;                     // HashName of name, set when registered
    char name[256] = {};                   // file-name part of the path, compared without case
    plat::IDirect3DBaseTexture9* texture = nullptr;   // an IDirect3DTexture9 or IDirect3DCubeTexture9
    uint16_t refCount = 0;
    uint16_t mipLevels = 0;
    uint16_t height = 0;
    uint16_t width = 0;                    // the edge of a cube
    uint16_t depth = 0;                    // only printed in creation errors
    uint32_t flags = 0;
    uint32_t format = 0;
    uint32_t usage = 0;

    plat::IDirect3DTexture9* Texture2D() const;   // null unless a 2D texture exists
};

// The renderer's cache of device textures, shared by the file-name part of their path and counted by
// reference. Registered records belong to the manager; an unregistered record stays its creator's.
class CZPH_TextureManager {
public:
    static constexpr uint32_t kBuckets = 0x4000;
    static constexpr uint32_t kAllLevels = 3000;   // callers' "as many levels as the image allows"

    explicit CZPH_TextureManager(CZPH_FileLocator* locator = nullptr);
    ~CZPH_TextureManager();
    CZPH_TextureManager(const CZPH_TextureManager&) = delete;
    CZPH_TextureManager& operator=(const CZPH_TextureManager&) = delete;

    void SetFileLocator(CZPH_FileLocator* locator) { m_locator = locator; }
    CZPH_FileLocator* FileLocator() const { return m_locator; }
    void SetRenderer(CZPH_Renderer* renderer);

    CZPH_Texture* GetTexture(const char* name, uint32_t flags, uint32_t mipLevels, int32_t downsample, int32_t noDownsample);
    CZPH_Texture* LoadFromMemory(const char* name, uint8_t* bytes, size_t count, uint32_t flags, uint32_t mipLevels,
                                 int32_t downsample, int32_t skipLookup, int32_t noDownsample);
    plat::HRESULT CreateTexture(CZPH_Texture* record, int32_t registerIt);
    void Release(CZPH_Texture* record);
    CZPH_Texture* Find(const char* name) const;

    void ReleaseForReset();
    plat::HRESULT RestoreAfterReset();
    uint32_t GetMemoryUsage();
    void ReleaseAll();

    // The level count skipped in DXT files when a caller passes 0 (the character loads set it).
    void SetDefaultDownsample(int32_t levels) { m_defaultDownsample = levels; }
    // Stores 32-bit TGA pixels as A1R5G5B5.
    void SetSixteenBit(bool on) { m_sixteenBit = on; }
    int32_t HashedCount() const { return m_hashedCount; }

private:
    CZPH_Texture* Lookup(const char* fileName, uint32_t hash) const;
    void Register(CZPH_Texture* record);
    void Unhash(CZPH_Texture* record);
    plat::HRESULT CreateDeviceTexture(CZPH_Texture* record);
    CZPH_Texture* LoadTGA(const char* name, const char* fileName, uint8_t* bytes, size_t count, uint32_t flags,
                          uint32_t mipLevels);
    CZPH_Texture* LoadDDSOrOther(const char* fileName, const uint8_t* bytes, size_t count, uint32_t flags,
                                 int32_t downsample, int32_t noDownsample);
    bool DecompressDXT(CZPH_Texture* record, const uint8_t* bytes, size_t count, int32_t downsample, int32_t noDownsample);

    std::vector<ListNode*> m_buckets;   // heads of singly walked chains; nodes from the shared pool
    int32_t m_hashedCount = 0;
    int32_t (*m_hash)(const char*);
    CZPH_NodeList<CZPH_Texture> m_textures{true};
    CZPH_FileLocator* m_locator;
    plat::IDirect3DDevice9* m_device = nullptr;
    CZPH_Renderer* m_renderer = nullptr;
    bool m_sixteenBit = false;
    int32_t m_defaultDownsample = 0;
};
