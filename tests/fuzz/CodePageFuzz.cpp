#include "platform/text/CodePage.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>
#include "FuzzSeeds.h"

// Any bytes decode without reading past them, and what decodes encodes back without overflowing.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    static const plat::UINT pages[] = {936, 950, 1252};
    const plat::UINT page = pages[data[0] % 3];
    const std::vector<char> bytes(data + 1, data + size);   // exactly the input, so a read past it is caught
    if (bytes.empty()) return 0;
    const int n = static_cast<int>(bytes.size());
    const plat::DWORD flags = data[0] & 4 ? plat::MB_ERR_INVALID_CHARS : 0;
    const int needed = plat::MultiByteToWideChar(page, flags, bytes.data(), n, nullptr, 0);
    if (needed <= 0) return 0;
    std::vector<char16_t> wide(static_cast<size_t>(needed));
    if (plat::MultiByteToWideChar(page, flags, bytes.data(), n, wide.data(), needed) != needed) __builtin_trap();
    const int back = plat::WideCharToMultiByte(page, 0, wide.data(), needed, nullptr, 0, nullptr, nullptr);
    std::vector<char> narrow(static_cast<size_t>(back > 0 ? back : 1));
    plat::WideCharToMultiByte(page, 0, wide.data(), needed, narrow.data(), back, nullptr, nullptr);
    return 0;
}

// Text of each code page, made by encoding known text with the layer itself.
std::vector<std::vector<uint8_t>> FuzzSeeds() {
    struct Text { uint8_t page; const char16_t* text; };
    const Text texts[] = {{0, u"\u4E2D\u6587 text"}, {1, u"\u7E41\u9AD4 text"}, {2, u"caf\u00E9 \u20AC5"}, {4, u"\u4E2D\u6587"}};
    std::vector<std::vector<uint8_t>> seeds;
    for (const Text& t : texts) {
        static const plat::UINT pages[] = {936, 950, 1252};
        const int units = static_cast<int>(std::char_traits<char16_t>::length(t.text));
        char bytes[64];
        const int n = plat::WideCharToMultiByte(pages[t.page % 3], 0, t.text, units, bytes, sizeof bytes, nullptr, nullptr);
        seeds.push_back(SeedAfter({t.page}, std::vector<uint8_t>(bytes, bytes + (n > 0 ? n : 0))));
    }
    return seeds;
}
