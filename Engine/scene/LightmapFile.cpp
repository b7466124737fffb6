#include "Engine/scene/LightmapFile.h"

#include "Engine/core/FileLocator.h"
#include "platform/core/ByteIO.h"
#include "renderer/ImageFiles.h"
#include "renderer/Renderer.h"

#include <cstdio>
#include <cstring>

using namespace plat;

namespace {

constexpr uint8_t kMagic[4] = {'Z', 'P', 'L', 'M'};
constexpr uint32_t kFlags = kTexture2D | kTextureManaged;
constexpr uint32_t kDxt3Supported = 4;   // of the renderer's compressed-format flags
constexpr uint32_t kTexelBytes = 2;

// Whether the bytes left can hold count records of their smallest size: two blob lengths, or a length and
// the raw texels (an edge of 2^16 or more never fits a file).
bool CountFits(uint32_t version, uint32_t count, uint32_t edge, size_t remaining) {
    if (count == 0) return true;
    if (version == CZPH_LightmapFile::kVersionRawTexels && edge > 0xFFFF) return false;
    const uint64_t smallest = version == CZPH_LightmapFile::kVersionTwoBlobs ? 8 : 4 + uint64_t{edge} * edge * kTexelBytes;
    return count <= remaining / smallest;
}

// A length-prefixed blob: its bytes, or null when the length runs past the data.
const uint8_t* Blob(ByteReader& r, uint32_t& length) {
    length = r.U32();
    const uint8_t* bytes = r.Here();
    return r.Skip(length) ? bytes : nullptr;
}

} // namespace

HRESULT CZPH_LightmapFile::Read(const char* path) {
    Release();
    CZPH_FileLocator* locator = m_renderer ? m_renderer->TextureManager().FileLocator() : nullptr;
    uint8_t* buffer = nullptr;
    uint32_t size = 0;
    if (!locator || FAILED(locator->LoadFile(path, buffer, size, 0))) return E_FAIL;

    ByteReader r(buffer, size);
    uint8_t magic[4];
    r.Bytes(magic, sizeof magic);
    const uint32_t version = r.U32();
    const uint32_t count = r.U32();
    const uint32_t edge = r.U32();
    r.Skip(8);
    const uint32_t value = r.U32();
    const bool known = version == kVersionRawTexels || version == kVersionTwoBlobs;
    // A count the file cannot hold is refused before anything is allocated for it.
    if (!r.Ok() || std::memcmp(magic, kMagic, sizeof kMagic) != 0 || !known ||
        !CountFits(version, count, edge, r.Remaining())) {
        locator->ReleaseBuffer(buffer);
        return E_FAIL;
    }
    m_headerValue = value;
    m_textures.assign(count, nullptr);

    CZPH_TextureManager& manager = m_renderer->TextureManager();
    const bool dxt3 = (m_renderer->DxtSupport() & kDxt3Supported) != 0;
    for (uint32_t i = 0; i < count; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "$$$Lightmap$$$%u.dds", static_cast<unsigned>(i));
        uint32_t firstLength = 0, secondLength = 0;
        uint8_t* first = const_cast<uint8_t*>(Blob(r, firstLength));
        uint8_t* second = nullptr;
        const uint8_t* texels = nullptr;
        if (version == kVersionTwoBlobs) {
            second = first ? const_cast<uint8_t*>(Blob(r, secondLength)) : nullptr;
        } else {
            texels = r.Here();
            if (!r.Skip(uint64_t{edge} * edge * kTexelBytes)) texels = nullptr;
        }
        if (!second && !texels) {
            CZPH_LogWriter::Printf(&g_RendererLog, "ERROR::Lightmap %u runs past the end of '%s'\n",
                                   static_cast<unsigned>(i), path);
            break;
        }
        if (dxt3) m_textures[i] = manager.LoadFromMemory(name, first, firstLength, kFlags, 1, 0, 0, 0);
        else if (second) m_textures[i] = manager.LoadFromMemory(name, second, secondLength, kFlags, 1, 0, 0, 0);
        else m_textures[i] = CreateRaw(name, edge, texels);
    }
    locator->ReleaseBuffer(buffer);
    return 0;
}

// A 16-bit texture of the raw texels; a record the manager cannot create is freed by its release.
CZPH_Texture* CZPH_LightmapFile::CreateRaw(const char* name, uint32_t size, const uint8_t* texels) {
    CZPH_TextureManager& manager = m_renderer->TextureManager();
    auto* record = new CZPH_Texture;
    std::snprintf(record->name, sizeof record->name, "%s", name);
    record->format = D3DFMT_A1R5G5B5;
    record->flags = kFlags;
    record->mipLevels = 1;
    record->width = record->height = static_cast<uint16_t>(size);
    if (FAILED(manager.CreateTexture(record, 1))) return nullptr;
    IDirect3DTexture9* texture = record->Texture2D();
    if (!texture || UploadTextureLevel(texture, texels, size, size, 0, kTexelBytes) != 0) {
        manager.Release(record);
        return nullptr;
    }
    return record;
}

void CZPH_LightmapFile::Release() {
    for (auto it = m_textures.rbegin(); it != m_textures.rend(); ++it)
        if (*it) m_renderer->TextureManager().Release(*it);
    m_textures.clear();
}
