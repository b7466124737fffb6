/*
 * Caches textures by file name with reference counts and rebuilds their device objects around a
 * device reset. Every record is held twice: in hash buckets keyed on the file-name part of its
 * path, which Lookup and Find search, and in the m_textures list, which Release checks for
 * membership and the reset, memory and teardown loops walk with the list's shared cursor.
 * GetTexture finds the file through the locator and hands the bytes to LoadFromMemory, which takes
 * either the TGA path or the DDS/other path; each success yields a registered record with a count
 * of 1, and each hit on an existing record adds one. SetRenderer must supply a device before
 * anything can load.
 */
#include "renderer/TextureManager.h"
#include "Engine/core/FileLocator.h"
#include "Engine/core/PathNames.h"
#include "Engine/core/TextUtils.h"
#include "renderer/ImageFiles.h"
#include "renderer/Renderer.h"
#include "platform/gfx/D3DX.h"
#include <algorithm>
#include <cstring>
#include <string>

using namespace plat;

namespace {

// Longest file name a record accepts; NewRecord copies the name into the record's name buffer.
constexpr size_t kMaxNameLength = 255;

// The file-name part of a path, read in place (the characters after the last '\\', '/' or ':' that is not
// the first character); null when it is longer than a record holds, so a cut name never hands out another
// texture.
const char* FileNameKey(const char* path) {
    const char* name = path;
    // Starting at the second character ignores a separator at index 0. Examples: "C:\tex\rock.dds"
    // gives "rock.dds", while "/rock.dds" stays whole.
    for (const char* p = path + (path[0] ? 1 : 0); *p; ++p)
        if (*p == '\\' || *p == '/' || *p == ':') name = p + 1;
    // strnlen stops at 256, so any longer name reads as 256 and is refused without scanning the
    // rest.
    return strnlen(name, kMaxNameLength + 1) <= kMaxNameLength ? name : nullptr;
}

bool IsDxt(uint32_t format) {
    return format == D3DFMT_DXT1 || format == D3DFMT_DXT2 || format == D3DFMT_DXT3 || format == D3DFMT_DXT4 ||
           format == D3DFMT_DXT5;
}

// Only the managed flag picks the managed pool; every other record goes to the default pool, which
// ReleaseForReset drops.
D3DPOOL PoolOf(uint32_t flags) { return (flags & kTextureManaged) ? D3DPOOL_MANAGED : D3DPOOL_DEFAULT; }

CZPH_Texture* NewRecord(const char* fileName, uint32_t flags) {
    auto* record = new CZPH_Texture;
    std::strcpy(record->name, fileName);   // FileNameKey has checked the length
    record->flags = flags;
    // The count of 1 stands for the caller that triggered the load.
    record->refCount = 1;
    return record;
}

// floor(log2(n)) for n >= 1, -1 for 0.
int32_t FloorLog2(uint32_t n) {
    int32_t l = -1;
    // Counts shifts until n reaches 0: n = 8 takes four shifts and gives 3, and n = 1 gives 0.
    for (; n; n >>= 1) ++l;
    return l;
}

} // namespace

IDirect3DTexture9* CZPH_Texture::Texture2D() const {
    // texture may hold either kind of device texture; only a record with the 2D flag is handed out
    // as a 2D one.
    return (flags & kTexture2D) ? static_cast<IDirect3DTexture9*>(texture) : nullptr;
}

CZPH_TextureManager::CZPH_TextureManager(CZPH_FileLocator* locator)
    : m_buckets(kBuckets, nullptr), m_hash(HashName), m_locator(locator) {}

CZPH_TextureManager::~CZPH_TextureManager() {
    // ReleaseAll calls Release until the list is empty, so every outstanding reference is dropped
    // and every device texture freed.
    ReleaseAll();
    ListNodePool& pool = ListNodePool::Shared();
    // Any bucket nodes still present go back to the shared pool.
    for (ListNode*& head : m_buckets) {
        while (head) {
            ListNode* next = head->next;
            pool.Give(head);
            head = next;
        }
    }
    m_textures.Clear();
}

void CZPH_TextureManager::SetRenderer(CZPH_Renderer* renderer) {
    m_renderer = renderer;
    // With no renderer the device is cleared too, after which LoadFromMemory returns null and 2D
    // or cube creation fails.
    m_device = renderer ? renderer->Device() : nullptr;
}

CZPH_Texture* CZPH_TextureManager::Lookup(const char* fileName, uint32_t hash) const {
    // The mask picks a bucket correctly only while kBuckets is a power of two.
    for (const ListNode* node = m_buckets[hash & (kBuckets - 1)]; node; node = node->next) {
        auto* record = static_cast<CZPH_Texture*>(node->item);
        // The stored full hash is compared before the case-insensitive name, so most non-matching
        // nodes cost no string compare.
        if (record->hash == hash && CompareNoCase(record->name, fileName) == 0) return record;
    }
    return nullptr;
}

void CZPH_TextureManager::Register(CZPH_Texture* record) {
    // Hashing the stored file name gives the same value that Find and GetTexture compute from
    // FileNameKey, so their lookups reach this bucket.
    record->hash = static_cast<uint32_t>(m_hash(record->name));
    ListNode* node = ListNodePool::Shared().Take();
    node->item = record;
    node->next = nullptr;
    // Appending at the tail keeps earlier registrations first, so with duplicate names Lookup
    // returns the oldest record.
    ListNode** link = &m_buckets[record->hash & (kBuckets - 1)];
    while (*link) link = &(*link)->next;
    *link = node;
    ++m_hashedCount;
    // Register does not check for an existing entry; a duplicate name simply adds another record.
    m_textures.PushBack(record);
}

void CZPH_TextureManager::Unhash(CZPH_Texture* record) {
    // Only the bucket node is removed, leaving the m_textures entry to the caller; a record not
    // found is a no-op.
    for (ListNode** link = &m_buckets[record->hash & (kBuckets - 1)]; *link; link = &(*link)->next) {
        if ((*link)->item != record) continue;
        ListNode* node = *link;
        *link = node->next;
        ListNodePool::Shared().Give(node);
        --m_hashedCount;
        return;
    }
}

CZPH_Texture* CZPH_TextureManager::Find(const char* name) const {
    const char* fileName = name ? FileNameKey(name) : nullptr;
    // Find leaves the count unchanged, so the caller takes no reference.
    return fileName ? Lookup(fileName, static_cast<uint32_t>(m_hash(fileName))) : nullptr;
}

CZPH_Texture* CZPH_TextureManager::GetTexture(const char* name, uint32_t flags, uint32_t mipLevels, int32_t downsample,
                                              int32_t noDownsample) {
    // A null or empty name fails without a log entry.
    if (!name || !name[0]) return nullptr;
    const char* fileName = FileNameKey(name);
    if (!fileName) {
        CZPH_LogWriter::Printf(&g_RendererLog, "ERROR:: Cannot find texture '%s' \n", name);
        return nullptr;
    }
    if (CZPH_Texture* hit = Lookup(fileName, static_cast<uint32_t>(m_hash(fileName)))) {
        // Each hit is a new reference that the caller must pair with Release.
        ++hit->refCount;
        return hit;
    }
    std::string path;
    uint8_t* buffer = nullptr;
    uint32_t size = 0;
    // The locator fills path, buffer and size; without a locator nothing can be loaded.
    if (!m_locator || FAILED(m_locator->LoadFileWithPath(name, path, buffer, size, 0))) {
        CZPH_LogWriter::Printf(&g_RendererLog, "ERROR:: Cannot find texture '%s' \n", name);
        return nullptr;
    }
    // The located path is passed, so the extension test and the record name come from it;
    // skipLookup is 1 because the lookup above already missed.
    CZPH_Texture* record = LoadFromMemory(path.c_str(), buffer, size, flags, mipLevels, downsample, 1, noDownsample);
    if (!record) CZPH_LogWriter::Printf(&g_RendererLog, "ERROR:: Failed to load texture '%s' \n", name);
    // The buffer is given back whether or not the load succeeded; the loaders read it only during
    // the call.
    m_locator->ReleaseBuffer(buffer);
    return record;
}

CZPH_Texture* CZPH_TextureManager::LoadFromMemory(const char* name, uint8_t* bytes, size_t count, uint32_t flags,
                                                  uint32_t mipLevels, int32_t downsample, int32_t skipLookup,
                                                  int32_t noDownsample) {
    const char* fileName = name ? FileNameKey(name) : nullptr;
    if (!fileName) return nullptr;
    if (!skipLookup) {
        if (CZPH_Texture* hit = Lookup(fileName, static_cast<uint32_t>(m_hash(fileName)))) {
            ++hit->refCount;
            return hit;
        }
    }
    if (!m_device || !bytes) return nullptr;
    // Example: downsample 0 takes the manager's default, noDownsample then forces 0 even over an
    // explicit value, and mipLevels 0 means one level.
    if (downsample == 0) downsample = m_defaultDownsample;
    if (noDownsample) downsample = 0;
    if (mipLevels == 0) mipLevels = 1;
    char ext[kMaxNameLength + 2] = {};
    GetFileExt(name, ext, sizeof ext);
    // Only the TGA path uses mipLevels, and only the other path uses downsample and noDownsample.
    if (CompareNoCase(ext, "tga") == 0) return LoadTGA(name, fileName, bytes, count, flags, mipLevels);
    return LoadDDSOrOther(fileName, bytes, count, flags, downsample, noDownsample);
}

CZPH_Texture* CZPH_TextureManager::LoadTGA(const char* name, const char* fileName, uint8_t* bytes, size_t count,
                                           uint32_t flags, uint32_t mipLevels) {
    TgaImage image = ReadTGA(bytes, count);
    if (!image.pixels || image.formatIndex >= kPixelFormatCount) {
        CZPH_LogWriter::Printf(&g_RendererLog, "ERROR::Failed to load texture %s (Format=%u)", name, 0u);
        return nullptr;
    }
    auto width = static_cast<uint32_t>(image.width), height = static_cast<uint32_t>(image.height);
    uint32_t formatIndex = image.formatIndex;
    const uint8_t* pixels = image.pixels;
    // Moving the vector keeps its buffer, so pixels, which may point into it, stays valid while
    // level owns it.
    std::vector<uint8_t> level = std::move(image.owned);   // the pixels of the level being uploaded, when ours
    if (m_sixteenBit && kPixelFormats[formatIndex].bytesPerPixel == 4) {
        // In 16-bit mode a 4-byte format is converted first, and bytesPerPixel below is read from
        // the new format.
        level = ConvertToA1R5G5B5(pixels, width, height);
        pixels = level.data();
        formatIndex = FindPixelFormatIndex(2, 1);
    }
    const uint32_t bytesPerPixel = kPixelFormats[formatIndex].bytesPerPixel;

    CZPH_Texture* record = NewRecord(fileName, flags);
    record->mipLevels = static_cast<uint16_t>(std::min<uint32_t>(mipLevels, 0xFFFF));
    record->width = static_cast<uint16_t>(width);
    record->height = static_cast<uint16_t>(height);
    record->format = kPixelFormats[formatIndex].format;
    // A strip six faces wide is a cube; its levels are capped by the face, as a 2D image's by its larger side.
    const bool cube = height > 0 && width == 6 * height;
    const int32_t cap = FloorLog2(cube ? height : std::max(width, height));
    // A larger request is cut to the cap; the max with 1 keeps one level for a 1x1 image, whose
    // cap is 0.
    if (cap < static_cast<int32_t>(mipLevels)) record->mipLevels = static_cast<uint16_t>(std::max(cap, 1));
    if (cube) {
        record->flags = (flags & ~kTexture2D) | kTextureCube;
        // The record's width becomes the face size, which height already is; the local width stays
        // the strip width for uploading.
        record->width = static_cast<uint16_t>(height);
    }
    // CreateTexture registers the record first and releases it on failure, so nothing is left to
    // clean up here.
    if (FAILED(CreateTexture(record, 1))) return nullptr;

    auto upload = [&](uint32_t w, uint32_t h, uint32_t lvl) {
        if (IDirect3DTexture9* t = record->Texture2D()) return UploadTextureLevel(t, pixels, w, h, lvl, bytesPerPixel);
        return UploadCubeLevel(static_cast<IDirect3DCubeTexture9*>(record->texture), pixels, w, h, lvl, bytesPerPixel);
    };
    bool ok = upload(width, height, 0) == 0;
    // Each level is halved from the previous one, not from level 0, and level then owns the new
    // pixels.
    for (uint32_t j = 1; ok && j < record->mipLevels; ++j) {
        level = HalveImage(pixels, width, height, bytesPerPixel);
        pixels = level.data();
        // Clamping at 1 lets a non-square chain continue after its shorter side reaches one pixel.
        width = std::max(width / 2, 1u);
        height = std::max(height / 2, 1u);
        ok = upload(width, height, j) == 0;
    }
    if (!ok) {
        // The record is registered with a count of 1, so Release removes it and frees the device
        // texture.
        Release(record);
        return nullptr;
    }
    return record;
}

CZPH_Texture* CZPH_TextureManager::LoadDDSOrOther(const char* fileName, const uint8_t* bytes, size_t count, uint32_t flags,
                                                  int32_t downsample, int32_t noDownsample) {
    CZPH_Texture* record = NewRecord(fileName, flags);
    const D3DPOOL pool = PoolOf(flags);
    // Without DXT support no texture is created from a DDS here; its header sizes are still
    // recorded for DecompressDXT.
    const bool compressedOk = m_renderer && m_renderer->DxtSupport() != 0;
    // The record is not registered yet, so failure deletes it directly instead of going through
    // Release.
    auto refuse = [&]() -> CZPH_Texture* {
        if (record->texture) record->texture->Release();
        delete record;
        return nullptr;
    };
    DdsInfo info;
    // ProbeDDS returns 0 for DDS data and fills info.
    if (ProbeDDS(bytes, count, &info) == 0) {
        if (compressedOk) {
            IDirect3DTexture9* texture = nullptr;
            if (LoadDDS(m_device, bytes, count, &texture, pool, &info, downsample) != 0) return refuse();
            record->texture = texture;
        }
        record->width = static_cast<uint16_t>(info.width);
        record->height = static_cast<uint16_t>(info.height);
        record->mipLevels = static_cast<uint16_t>(std::min<uint32_t>(info.levels, 0xFFFF));
        record->format = info.format;
    } else {
        D3DXIMAGE_INFO image;
        IDirect3DTexture9* texture = nullptr;
        // A size above 32 bits is refused because the D3DX call takes a UINT.
        if (count > 0xFFFFFFFFu ||
            FAILED(D3DXCreateTextureFromFileInMemoryEx(m_device, bytes, static_cast<UINT>(count), D3DX_DEFAULT, D3DX_DEFAULT,
                                                       D3DX_DEFAULT, 0, D3DFMT_UNKNOWN, pool, D3DX_DEFAULT, D3DX_DEFAULT, 0,
                                                       &image, nullptr, &texture)))
            return refuse();
        record->texture = texture;
        record->width = static_cast<uint16_t>(image.Width);
        record->height = static_cast<uint16_t>(image.Height);
        record->mipLevels = static_cast<uint16_t>(std::min<uint32_t>(image.MipLevels, 0xFFFF));
        record->format = image.Format;
    }
    // Only DXT formats are decoded, and the decoded texture replaces any texture made above.
    if (!compressedOk && IsDxt(record->format) && !DecompressDXT(record, bytes, count, downsample, noDownsample))
        return refuse();
    // Registration happens only after every step has succeeded.
    Register(record);
    return record;
}

// The device takes no compressed pixels: decode the file into A8R8G8B8 and build the chain from level 0. A
// chain of more than one level is made smaller (at least once), which keeps 32-bit textures in budget.
bool CZPH_TextureManager::DecompressDXT(CZPH_Texture* record, const uint8_t* bytes, size_t count, int32_t downsample,
                                        int32_t noDownsample) {
    uint32_t width = record->width, height = record->height;
    int32_t levels = record->mipLevels;
    // Downsample −1, a single level or noDownsample keep the file's size.
    if (downsample != -1 && levels > 1 && !noDownsample) {
        // downsample 0 shifts by 1, 1 by 2, and 2 or more by 3; any value below 0 other than −1
        // also gives 1. Example: 512x512 with 10 levels and downsample 1 becomes 128x128 with 8
        // levels.
        const int32_t shift = std::clamp(downsample + 1, 1, 3);
        if (width > 64 && height > 64) {
            width >>= shift;
            height >>= shift;
            levels -= shift;
        } else if (width > 32 && height > 32) {
            width /= 2;
            height /= 2;
            levels -= 1;
        }
        // Keeps at least one level when the shift is larger than the chain, as with 3 levels
        // shifted by 3.
        levels = std::max(levels, 1);
    }
    IDirect3DTexture9* texture = nullptr;
    if (FAILED(D3DXCreateTexture(m_device, width, height, static_cast<UINT>(levels), 0, D3DFMT_A8R8G8B8,
                                 PoolOf(record->flags), &texture)))
        return false;
    IDirect3DSurface9* top = nullptr;
    bool ok = SUCCEEDED(texture->GetSurfaceLevel(0, &top));
    if (ok) {
        // Decodes the whole file into level 0, scaling it to the surface when the size was
        // reduced.
        ok = SUCCEEDED(D3DXLoadSurfaceFromFileInMemory(top, nullptr, nullptr, bytes, static_cast<UINT>(count), nullptr,
                                                       D3DX_DEFAULT, 0, nullptr));
        top->Release();
    }
    // Lower levels are filtered from level 0, so only the top level reads the file.
    if (ok && levels > 1) ok = SUCCEEDED(D3DXFilterTexture(texture, nullptr, 0, D3DX_DEFAULT));
    if (!ok) {
        texture->Release();
        return false;
    }
    // Replaces any texture the D3DX branch already created for this record.
    if (record->texture) record->texture->Release();
    record->texture = texture;
    record->format = D3DFMT_A8R8G8B8;
    record->width = static_cast<uint16_t>(width);
    record->height = static_cast<uint16_t>(height);
    record->mipLevels = static_cast<uint16_t>(levels);
    return true;
}

HRESULT CZPH_TextureManager::CreateDeviceTexture(CZPH_Texture* record) {
    // Without a device only a record that needs a 2D or cube texture fails; a record with neither
    // flag succeeds with no texture.
    if (!m_device && (record->flags & (kTexture2D | kTextureCube))) return E_FAIL;
    const auto format = static_cast<D3DFORMAT>(record->format);
    if (record->flags & kTexture2D) {
        IDirect3DTexture9* texture = nullptr;
        const HRESULT hr = m_device->CreateTexture(record->width, record->height, record->mipLevels, record->usage, format,
                                                   PoolOf(record->flags), &texture, nullptr);
        // The pointer is stored whatever the result.
        record->texture = texture;
        return hr;
    }
    if (record->flags & kTextureCube) {
        IDirect3DCubeTexture9* texture = nullptr;
        const HRESULT hr = m_device->CreateCubeTexture(record->width, record->mipLevels, record->usage, format,
                                                       PoolOf(record->flags), &texture, nullptr);
        record->texture = texture;
        return hr;
    }
    return 0;
}

HRESULT CZPH_TextureManager::CreateTexture(CZPH_Texture* record, int32_t registerIt) {
    if (!record) return E_FAIL;
    // Registering before creation lets the failure path call Release, which needs the record in
    // m_textures.
    if (registerIt) Register(record);
    if (FAILED(CreateDeviceTexture(record))) {
        CZPH_LogWriter::Printf(&g_RendererLog, "ERROR:: Failed to create texture '%s' width=%d, height=%d, depth=%d\n",
                               record->name, record->width, record->height, record->depth);
        // With its count of 1, the record is unhashed and dropped from the list.
        Release(record);
        return E_FAIL;
    }
    // Sets the count to 1 even for a record that already had references.
    record->refCount = 1;
    return 0;
}

void CZPH_TextureManager::Release(CZPH_Texture* record) {
    // FindNode searches the list, so releasing a record the manager does not hold is only logged.
    ListNode* node = record ? m_textures.FindNode(record) : nullptr;
    if (!node) {
        CZPH_LogWriter::Printf(&g_RendererLog, "ERROR::Trying to deallocate unreference texture!\n");
        return;
    }
    // A record leaves both structures only on its last reference.
    if (record->refCount > 1) {
        --record->refCount;
    } else {
        if (record->texture) record->texture->Release();
        Unhash(record);
        m_textures.RemoveNode(node);
    }
    // Resets the shared list cursor, so Release must not be called from inside a loop over
    // m_textures.
    m_textures.MoveFirst();
}

void CZPH_TextureManager::ReleaseForReset() {
    for (m_textures.MoveFirst(); CZPH_Texture* record = m_textures.GetCursorItem(); m_textures.MoveNext()) {
        // Managed-pool textures survive a device reset, so only default-pool ones are released;
        // the record stays registered with a null texture.
        if ((record->flags & kTextureManaged) || !record->texture) continue;
        record->texture->Release();
        record->texture = nullptr;
    }
}

// A texture that cannot be made again keeps its record and count without a device texture (it draws
// untextured); the next reset tries again.
HRESULT CZPH_TextureManager::RestoreAfterReset() {
    for (m_textures.MoveFirst(); CZPH_Texture* record = m_textures.GetCursorItem(); m_textures.MoveNext()) {
        // Only records whose texture was dropped are rebuilt, and the new texture is created
        // empty, with no pixels uploaded here.
        if ((record->flags & kTextureManaged) || record->texture) continue;
        if (FAILED(CreateDeviceTexture(record)))
            CZPH_LogWriter::Printf(&g_RendererLog, "ERROR:: Failed to create texture '%s' width=%d, height=%d, depth=%d\n",
                                   record->name, record->width, record->height, record->depth);
    }
    m_textures.MoveFirst();
    // Always reports success; failures are only logged.
    return 0;
}

uint32_t CZPH_TextureManager::GetMemoryUsage() {
    uint32_t total = 0;
    for (m_textures.MoveFirst(); const CZPH_Texture* record = m_textures.GetCursorItem(); m_textures.MoveNext()) {
        const PixelFormatEntry* entry = FindPixelFormat(static_cast<D3DFORMAT>(record->format));
        // A format missing from the table counts as 0 bytes.
        uint32_t bytes = static_cast<uint32_t>(record->width) * record->height * (entry ? entry->bytesPerPixel : 0);
        if (record->mipLevels > 1) {
            double chain = 0, term = 1;
            // term is divided before it is added: three levels give 0.25 + 0.0625 = 0.3125, so a
            // 256x256 level of 4-byte pixels grows from 262144 to 344064 bytes.
            for (uint32_t i = 1; i < record->mipLevels; ++i) chain += term /= 4;
            bytes += static_cast<uint32_t>(bytes * chain);
        }
        // DXT sizes are scaled by a fixed 1/8 for DXT1 and 1/4 for the other DXT formats.
        if (record->format == D3DFMT_DXT1) bytes >>= 3;
        else if (IsDxt(record->format)) bytes >>= 2;
        // A cube's width and height are the face size, so six faces are counted.
        if (!(record->flags & kTexture2D) && (record->flags & kTextureCube)) bytes *= 6;
        // The total is 32-bit and wraps past 4 GiB.
        total += bytes;
    }
    m_textures.MoveFirst();
    return total;
}

void CZPH_TextureManager::ReleaseAll() {
    while (m_textures.GetCount() > 0) {
        m_textures.MoveFirst();
        // A record with a count of n takes n passes before it leaves the list.
        Release(m_textures.GetCursorItem());
    }
}
