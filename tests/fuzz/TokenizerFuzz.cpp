// Text data files are cut into words by NextToken and into lines by ReadLine: whatever the bytes, both stay
// inside the input and inside the caller's buffer, and a reader's loop always ends.
#include "Engine/core/Tokenizer.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>
#include "FuzzSeeds.h"
#include "tools/datagen/DefinitionListWriters.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    // The first byte picks a buffer size, so short buffers (cut words and lines) are reached too.
    const size_t bufferSize = 1 + data[0] % 40 + (data[0] & 0x80 ? kTokenBufferSize : 0);
    const std::vector<char> input(data + 1, data + size);   // exactly sized: nothing behind it to lean on
    const size_t length = input.size();

    std::vector<char> out(bufferSize);
    size_t offset = 0;
    size_t tokens = 0;
    while (offset < length) {
        bool cut = false;
        const size_t step = NextToken(input.data() + offset, out.data(), bufferSize, length - offset, &cut);
        if (step == 0) break;
        Check(step <= length - offset);
        Check(std::memchr(out.data(), '\0', bufferSize) != nullptr);
        offset += step;
        ++tokens;
    }
    // CountTokens uses the readers' buffer size; cutting never changes how many words there are.
    Check(CountTokens(input.data(), length) == tokens);

    offset = 0;
    while (offset < length) {
        const size_t step = ReadLine(input.data() + offset, out.data(), bufferSize, length - offset);
        Check(step > 0 && step <= length - offset);
        Check(std::memchr(out.data(), '\0', bufferSize) != nullptr);
        offset += step;
    }
    if (length > 0) Check(SkipComment(input.data(), length) <= length);
    return 0;
}

// Data file text with comments and quoted words, read with a roomy buffer and with a short one.
std::vector<std::vector<uint8_t>> FuzzSeeds() {
    const std::string list = datagen::IdNameListText({{1, "hit.wav"}, {2, "a much longer sound file name.wav"}});
    const std::string text = "// comment\r\nOBJ ( MESH \"quoted name\" )\r\n\tNEXT\tword\n" + list;
    const std::vector<uint8_t> bytes(text.begin(), text.end());
    return {SeedAfter({0x80 | 39}, bytes), SeedAfter({5}, bytes)};
}
