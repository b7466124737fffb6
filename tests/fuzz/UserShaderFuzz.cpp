// A ".ush" file as it may arrive: whatever the words, the parse stays inside the bytes and ends in a
// shader or a refusal.
#include "tests/renderer/MemoryFileLocator.h"
#include "renderer/UserShaderCache.h"
#include <cstdlib>
#include <string>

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
