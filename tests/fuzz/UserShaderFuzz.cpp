// A ".ush" file as it may arrive: whatever the words, the parse stays inside the bytes and ends in a
// shader or a refusal.
#include "FuzzSeeds.h"
#include "tests/renderer/MemoryFileLocator.h"
#include "renderer/UserShaderCache.h"
#include "tools/datagen/UserShaderWriter.h"
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static MemoryFileLocator locator;   // the locator keeps two large pool buffers: make them once
    // Most inputs get a keyword first, so its operands come from the fuzzer's bytes.
    static const char* const kHeads[] = {"", "uvmod 0 ( ", "uvmod 1 ( linear 1 ", "EMBM ", "blend ONE ", "alphafunc GREATER ",
                                         "deform ", "colourop 1 ", "vfx refract ", "zbias "};
    std::string bytes = std::string(kHeads[size > 0 ? data[0] % 10 : 0]) + std::string(reinterpret_cast<const char*>(data), size);
    locator.Use(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    CZPH_UserShaderCache cache(&locator);
    CZPH_UserShader* shader = cache.Get("Shaders\\fuzz.ush");
    if (shader && (shader->refCount != 1 || shader->zBias > 16)) std::abort();
    if (shader && cache.Release(shader) != 0) std::abort();
    return 0;
}

namespace {

std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

} // namespace

// Whole files behind a line end (its byte chooses no keyword), and operands behind the keywords a space
// ("uvmod 1 ( linear 1 ") and a tab ("zbias ") choose.
std::vector<std::vector<uint8_t>> FuzzSeeds() {
    datagen::UserShaderWriter surface;
    surface.Comment("water")
        .ZEnable(true)
        .ZWriteEnable(false)
        .ZBias(2)
        .Cull("none")
        .AlphaFunc("GREATER", 128)
        .Sort(true)
        .Blend("SRCALPHA", "INVSRCALPHA")
        .Stage("colourop", 0, "MODULATE")
        .Stage("colourarg1", 0, "TEXTURE")
        .UvMod(0, {{"linear", {"0.5", "0.25"}}, {"rotate", {"1"}}})
        .Embm(1, 1, 0.5f, 2.0f);
    datagen::UserShaderWriter effect;
    effect.NoBlend()
        .Vfx("refract", 0.25f)
        .Deform({1.0f, 0.5f, 0.0f, 2.0f, 0.0f, 1.0f, 0.25f, 0.0f, 0.0f, 0.0f, 1.0f, 0.5f})
        .UvMod(1, {{"waveform", {"0", "1", "0", "0.5"}}, {"scale", {"2", "2"}}});
    return {Bytes("\n" + surface.Text()), Bytes("\n" + effect.Text()), Bytes(" 0.5 )\r\n"), Bytes("\t4\r\n")};
}
