// A lightmap file as it may arrive: the walk stays inside the bytes, a count the file cannot hold is
// refused, and every texture made goes back on release. No device exists, so each lightmap fails to load
// and the walk of both versions' records is what runs.
#include "FuzzSeeds.h"
#include "Engine/scene/LightmapFile.h"
#include "platform/core/ByteIO.h"
#include "renderer/Renderer.h"
#include "tests/renderer/MemoryFileLocator.h"
#include "tools/datagen/LightmapWriter.h"
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static CZPH_Renderer renderer;
    static MemoryFileLocator locator;
    locator.Use(data, size);
    renderer.SetFileLocator(&locator);
    CZPH_LightmapFile lightmaps;
    lightmaps.SetRenderer(&renderer);
    const plat::HRESULT result = lightmaps.Read("room.lmp");
    // A read that succeeds holds one entry per record its header counts, each at least 4 bytes (a length
    // and no texels, in a file of raw texels of edge 0).
    plat::ByteReader r(data, size);
    r.Skip(8);
    const uint32_t count = r.U32();
    if (result == 0 && (lightmaps.Count() != count || uint64_t{count} * 4 > size))
        std::abort();
    if (result != 0 && lightmaps.Count() != 0) std::abort();
    lightmaps.Release();
    if (lightmaps.Count() != 0 || renderer.TextureManager().HashedCount() != 0) std::abort();
    renderer.SetFileLocator(nullptr);
    return 0;
}

// Both versions of two small lightmaps, a version 101 file cut inside its second record, and a file of
// raw texels of edge 0 whose records are their 4-byte lengths alone.
std::vector<std::vector<uint8_t>> FuzzSeeds() {
    const std::vector<datagen::LightmapImage> images = {datagen::SolidLightmap(4, 0xFF808080u),
                                                        datagen::SolidLightmap(4, 0x80FF0000u)};
    std::vector<uint8_t> cut = datagen::LightmapFile(images, 3);
    cut.resize(cut.size() - 40);
    plat::ByteWriter edgeless;
    edgeless.Bytes(reinterpret_cast<const uint8_t*>("ZPLM"), 4);
    for (uint32_t word : {uint32_t{CZPH_LightmapFile::kVersionRawTexels}, 6u, 0u, 0u, 0u, 0u})
        edgeless.U32(word);
    for (int i = 0; i < 6; ++i) edgeless.U32(0);
    return {datagen::LightmapFile(images, 1, 100), datagen::LightmapFile(images, 2, 101), cut, edgeless.Data()};
}
