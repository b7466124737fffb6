// Shader files reach the device as they come from disk: whatever the tokens, the decoder stays inside them
// and either refuses them or gives a program the translator takes or refuses cleanly. Our own shaders with
// a few words changed reach much deeper than random words do, and the assembler's text gets the same care.
#include "platform/gfx/ShaderBytecode.h"
#include "platform/gfx/ShaderTranslator.h"
#include "tools/shaderasm/OwnShaders.h"
#include "tools/shaderasm/ShaderAssembler.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>
#include "FuzzSeeds.h"
#include "tools/datagen/ShaderFileWriter.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

void DecodeAndTranslate(const std::vector<uint32_t>& tokens) {
    plat::gfx::ShaderProgram program;
    std::string why;
    if (!plat::gfx::DecodeShader(tokens.data(), tokens.size(), &program, &why)) {
        Check(!why.empty());
        return;
    }
    Check(program.tokenCount <= tokens.size());
    plat::gfx::TranslatedShader translated;
    if (plat::gfx::TranslateShader(program, &translated, &why)) Check(!translated.glsl.empty());
}

const std::vector<std::vector<uint32_t>>& OwnTokens() {
    static const std::vector<std::vector<uint32_t>> tokens = [] {
        std::vector<std::vector<uint32_t>> out;
        for (const shaderasm::ShaderSource& s : shaderasm::OwnShaderSources()) {
            std::vector<uint32_t> t;
            std::string why;
            Check(shaderasm::Assemble(s.text, &t, &why));
            out.push_back(std::move(t));
        }
        return out;
    }();
    return tokens;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const uint8_t mode = data[0] % 3;
    data += 1;
    size -= 1;
    if (mode == 0) {
        plat::gfx::ShaderProgram program;
        std::string why;
        if (plat::gfx::DecodeShaderFile(data, size, &program, &why)) Check(program.tokenCount * 4 <= size);
        return 0;
    }
    if (mode == 1) {
        // One of our shaders, then groups of five bytes: a token index and a word to exclusive-or into it; a
        // last short group cuts the stream there.
        std::vector<uint32_t> tokens = OwnTokens()[data[0] % OwnTokens().size()];
        size_t i = 1;
        for (; i + 5 <= size; i += 5) {
            const uint32_t word = data[i + 1] | data[i + 2] << 8 | data[i + 3] << 16 | static_cast<uint32_t>(data[i + 4]) << 24;
            tokens[data[i] % tokens.size()] ^= word;
        }
        if (i < size) tokens.resize(data[i] % (tokens.size() + 1));
        DecodeAndTranslate(tokens);
        return 0;
    }
    std::vector<uint32_t> tokens;
    std::string why;
    if (shaderasm::Assemble(std::string(reinterpret_cast<const char*>(data), size), &tokens, &why)) DecodeAndTranslate(tokens);
    return 0;
}

// Our shaders as files, as changed token streams and as assembler text.
std::vector<std::vector<uint8_t>> FuzzSeeds() {
    std::vector<std::vector<uint8_t>> seeds;
    const std::vector<shaderasm::ShaderSource> sources = shaderasm::OwnShaderSources();
    for (size_t i = 0; i < OwnTokens().size() && i < 3; ++i) {
        seeds.push_back(SeedAfter({0}, datagen::ShaderFileBytes(OwnTokens()[i])));
        seeds.push_back({1, static_cast<uint8_t>(i), 3, 0, 0, 0x10, 0});
        seeds.push_back(SeedAfter({2}, std::vector<uint8_t>(sources[i].text.begin(), sources[i].text.end())));
    }
    return seeds;
}
