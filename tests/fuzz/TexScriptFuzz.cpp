// A ".tex" script as it may arrive, through a material slot: the parse stays inside the bytes, and a
// refused script leaves the slot empty and no texture held. No device exists, so every frame texture
// fails to load after its name is read.
#include "tests/renderer/MemoryFileLocator.h"
#include "renderer/AnimatedTexture.h"
#include "renderer/Renderer.h"
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static CZPH_Renderer renderer;
    static MemoryFileLocator locator;   // the locator keeps two large pool buffers: make them once
    // Most inputs get the keywords first, so the script's own words are reached.
    static const char* const kHeads[] = {"", "zph_texture animation ", "zph_texture detail ", "ZPH_TEXTURE animation a.tga "};
    std::string bytes = std::string(kHeads[size > 0 ? data[0] % 4 : 0]) + std::string(reinterpret_cast<const char*>(data), size);
    locator.Use(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    renderer.SetFileLocator(&locator);
    MaterialTextures set;
    const plat::HRESULT hr = SetMaterialTexture(&renderer, &set, "maps\\fuzz.tex", 0, 1, 0);
    if (hr != plat::E_FAIL || set.textures[0] || set.animated[0] || renderer.TextureManager().HashedCount() != 0) std::abort();

    CZPH_AnimatedTexture animated;
    if (animated.Load(&renderer, "fuzz.tex", reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()) == 0) std::abort();
    renderer.SetFileLocator(nullptr);
    return 0;
}
