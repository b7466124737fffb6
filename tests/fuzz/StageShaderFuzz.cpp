// A stage-shader list and file as they may arrive: the same bytes serve as the list and as every file it
// names. Whatever the words, loading stays inside the bytes and ends in shaders or a refusal.
#include "FuzzSeeds.h"
#include "tests/renderer/MemoryFileLocator.h"
#include "renderer/Renderer.h"
#include "tools/datagen/StageShaderWriter.h"
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static MemoryFileLocator locator;
    static CZPH_Renderer renderer;   // no device: loading and parsing only
    static bool started = false;
    if (!started) {
        renderer.SetFileLocator(&locator);
        started = true;
    }
    // Most inputs get a stage block opened first, so its keywords and operands come from the fuzzer's bytes.
    static const char* const kHeads[] = {"", "stage ( ", "stage ( colorop ", "stage ( texcoordindex ", "name "};
    const std::string bytes = std::string(kHeads[size > 0 ? data[0] % 5 : 0]) + std::string(reinterpret_cast<const char*>(data), size);
    locator.Use(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    if (renderer.LoadStageShaders("./Shaders/shader.shd", 0, nullptr) == 0) {
        // A slot from 0 to 7, or a stage's own number past 7 (bound to nothing: no item has a ninth slot).
        for (const CZPH_StageShader& shader : renderer.StageShaders())
            for (size_t i = 0; i < shader.Stages().size(); ++i) {
                const StageRecord& stage = shader.Stages()[i];
                const bool slot = stage.textureIndex >= 0 &&
                                  (stage.textureIndex < 8 || static_cast<size_t>(stage.textureIndex) == i);
                if (!slot || stage.samplerMask >= (1u << 13)) std::abort();
            }
    } else if (!renderer.StageShaders().empty()) {
        std::abort();
    }
    return 0;
}

namespace {

std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

} // namespace

// Whole files ("n" chooses no head; every word of one is also a file name that loads it again), and
// operands behind the heads a space ("stage ( colorop ") and a carriage return ("stage ( texcoordindex ")
// choose.
std::vector<std::vector<uint8_t>> FuzzSeeds() {
    const datagen::StageEntries textured = {
        {"colorop", "MODULATE"}, {"colorarg1", "TEXTURE"}, {"colorarg2", "DIFFUSE"}, {"alphaop", "MODULATE"},
        {"alphaarg1", "TEXTURE"}, {"magfilter", "LINEAR"}, {"minfilter", "LINEAR"}, {"mipfilter", "LINEAR"},
        {"addressu", "WRAP"}, {"addressv", "CLAMP"}, {"texcoordindex", "0"}, {"texturetransformflags", "DISABLE"},
    };
    const std::string lightmap = datagen::StageShaderWriter()
                                     .Name("lightmap")
                                     .Stage(textured)
                                     .Stage({{"textureindex", "1"}, {"colorop", "MODULATE2X"}, {"colorarg1", "TEXTURE"},
                                             {"colorarg2", "CURRENT"}, {"texcoordindex", "CAMERASPACEREFLECTIONVECTOR"},
                                             {"texturetransformflags", "COUNT3"}})
                                     .Text();
    const std::string single = datagen::StageShaderWriter().Name("single").Stage({{"colorop", "DISABLE"}}).Text();
    return {Bytes(lightmap), Bytes(single), Bytes(" SELECTARG1 )\r\n"), Bytes("\r1 )\r\n")};
}
