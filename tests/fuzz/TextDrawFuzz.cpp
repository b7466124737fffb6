#include "platform/text/Gdi.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>
#include "FuzzSeeds.h"

// Chat text reaches the drawing layer as it came from the network: any UTF-16 units, unpaired surrogates
// included, drawn anywhere, partly or wholly outside the bitmap.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 9) return 0;
    static plat::HDC dc = [] {
        plat::HDC d = plat::CreateCompatibleDC(nullptr);
        plat::BITMAPINFO info;
        info.bmiHeader.biWidth = 64;
        info.bmiHeader.biHeight = -64;
        info.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        plat::SelectObject(d, plat::CreateDIBSection(d, &info, plat::DIB_RGB_COLORS, &bits, nullptr, 0));
        return d;
    }();
    int32_t x, y;
    std::memcpy(&x, data, 4);
    std::memcpy(&y, data + 4, 4);
    if (data[8] & 1) { x %= 128; y %= 128; }       // mostly near the bitmap, sometimes anywhere
    std::vector<char16_t> text;
    for (size_t i = 9; i + 1 < size && text.size() < 24; i += 2) text.push_back(static_cast<char16_t>(data[i] | data[i + 1] << 8));
    plat::SIZE extent;
    plat::GetTextExtentPointW(dc, text.data(), static_cast<int>(text.size()), &extent);
    plat::ExtTextOutW(dc, x, y, data[8] & 2 ? plat::ETO_OPAQUE : 0, nullptr, text.data(), static_cast<plat::UINT>(text.size()));
    const plat::RECT rect{x, y, y, x};
    plat::ExtTextOutW(dc, x, y, plat::ETO_OPAQUE, &rect, text.data(), static_cast<plat::UINT>(text.size()));
    plat::PatBlt(dc, x, y, y, x, plat::BLACKNESS);
    return 0;
}

// Chat lines at a place inside the bitmap and across its edge: Latin, Cyrillic, CJK and a lone surrogate.
std::vector<std::vector<uint8_t>> FuzzSeeds() {
    struct Line { int32_t x, y; uint8_t flags; std::u16string text; };
    const Line lines[] = {{2, 10, 1, u"Hello, world"}, {-20, 60, 3, u"\u041F\u0440\u0438\u0432\u0435\u0442"},
                          {40, 0, 1, std::u16string(u"\u4E16\u754C") + char16_t(0xD800) + u"!"}};
    std::vector<std::vector<uint8_t>> seeds;
    for (const Line& l : lines) {
        std::vector<uint8_t> input(9);
        std::memcpy(input.data(), &l.x, 4);
        std::memcpy(input.data() + 4, &l.y, 4);
        input[8] = l.flags;
        for (char16_t u : l.text) input.insert(input.end(), {static_cast<uint8_t>(u), static_cast<uint8_t>(u >> 8)});
        seeds.push_back(std::move(input));
    }
    return seeds;
}
