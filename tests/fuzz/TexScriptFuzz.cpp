// A ".tex" script as it may arrive, through a material slot: the parse stays inside the bytes, and a
// refused script leaves the slot empty and no texture held. No device exists, so every frame texture
// fails to load after its name is read.
#include "FuzzSeeds.h"
#include "tests/renderer/MemoryFileLocator.h"
#include "renderer/AnimatedTexture.h"
#include "renderer/Renderer.h"
#include "tools/datagen/TexScriptWriter.h"
#include <cstdlib>
#include <string>
#include <vector>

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

namespace {

std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

} // namespace

// Whole scripts behind a space (its byte chooses no keywords), and frames alone behind the animation
// keywords ("a" chooses them).
std::vector<std::vector<uint8_t>> FuzzSeeds() {
    return {
        Bytes(" " + datagen::AnimationTexText({{"fire1.tga", "0.1"}, {"fire2.tga", "0.25"}, {"fire3.dds", "1"}})),
        Bytes(" " + datagen::DetailTexText("rock_detail.tga", 4)),
        Bytes(" " + datagen::DetailTexText("rock_detail.tga", std::nullopt)),
        Bytes("a.tga 0.5\r\nb.tga 0.5\r\n"),
    };
}
