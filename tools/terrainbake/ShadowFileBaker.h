#pragma once
#include "platform/core/Result.h"

#include <cstdint>
#include <string>
#include <vector>

class CZPH_LandscapeScene;

// The terrain shadow file ("ZTSH", version 100) of a loaded landscape: every chunk baked from above at
// 512 x 512 and stored as A1R5G5B5 blocks in chunk-index order.
class ShadowFileBaker {
public:
    static constexpr uint32_t kMagic = 0x4853545A;            // "ZTSH"
    static constexpr uint32_t kVersion = 100;
    static constexpr uint32_t kSide = 512;

    // The whole file's bytes; empty when a chunk does not bake.
    static std::vector<uint8_t> Bake(CZPH_LandscapeScene& scene, bool proxies);
    // Bake and write to path. 0, or E_FAIL when a chunk does not bake or the file cannot be written.
    static plat::HRESULT BakeToFile(CZPH_LandscapeScene& scene, const std::string& path, bool proxies);
    // An R5G6B5 texel as the file's opaque A1R5G5B5 (green keeps its five high bits).
    static uint16_t ToA1R5G5B5(uint16_t r5g6b5);
};
