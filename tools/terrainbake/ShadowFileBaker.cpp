/*
 * Builds the shadow file in memory. The header has four 32-bit words: magic, version, chunks per
 * side and a zero. After it come the chunks, row by row and column by column, and each chunk is
 * kSide by kSide 16-bit texels read back from the surface the scene renders. A chunk that fails to
 * bake or lock ends Bake with an empty result, which BakeToFile reports as E_FAIL.
 */
#include "tools/terrainbake/ShadowFileBaker.h"

#include "Engine/scene/LandscapeScene.h"
#include "platform/core/ByteIO.h"
#include "platform/core/Files.h"

#include <cstring>

uint16_t ShadowFileBaker::ToA1R5G5B5(uint16_t p) {
    // Red moves from bits 15-11 to bits 14-10, the top five green bits (10-6) move to bits 9-5,
    // blue stays, and the alpha bit is set. For example, 0xF800 gives 0xFC00 and 0x07E0 gives
    // 0x83E0.
    return static_cast<uint16_t>(0x8000 | (p >> 11 & 0x1F) << 10 | (p >> 6 & 0x1F) << 5 | (p & 0x1F));
}

std::vector<uint8_t> ShadowFileBaker::Bake(CZPH_LandscapeScene& scene, bool proxies) {
    const uint32_t chunks = scene.Grid().ChunksPerSide();
    plat::ByteWriter w;
    w.U32(kMagic);
    w.U32(kVersion);
    w.U32(chunks);
    // The fourth header word is always written as zero.
    w.U32(0);
    for (uint32_t row = 0; row < chunks; ++row)
        for (uint32_t column = 0; column < chunks; ++column) {
            plat::IDirect3DSurface9* surface = nullptr;
            if (scene.BakeChunkShadow(static_cast<int32_t>(column), static_cast<int32_t>(row), &surface, kSide, proxies) != plat::S_OK)
                return {};
            plat::D3DLOCKED_RECT locked;
            const bool read = plat::SUCCEEDED(surface->LockRect(&locked, nullptr, plat::D3DLOCK_READONLY));
            for (uint32_t y = 0; read && y < kSide; ++y)
                for (uint32_t x = 0; x < kSide; ++x) {
                    uint16_t texel;
                    // Each row starts at y times Pitch, which may be more than kSide*2 bytes.
                    // memcpy reads the texel without an aligned 16-bit load.
                    std::memcpy(&texel, static_cast<const uint8_t*>(locked.pBits) + y * static_cast<uint32_t>(locked.Pitch) + x * 2, 2);
                    w.U16(ToA1R5G5B5(texel));
                }
            if (read) surface->UnlockRect();
            surface->Release();
            // The surface is released before a failed lock abandons the file.
            if (!read) return {};
        }
    return std::move(w.Data());
}

plat::HRESULT ShadowFileBaker::BakeToFile(CZPH_LandscapeScene& scene, const std::string& path, bool proxies) {
    const std::vector<uint8_t> bytes = Bake(scene, proxies);
    // An empty bake counts as failure, and in that case no file is written.
    if (bytes.empty() || !plat::WriteFileReplacing(path.c_str(), bytes)) return plat::E_FAIL;
    return plat::S_OK;
}
