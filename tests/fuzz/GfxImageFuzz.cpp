#include "platform/gfx/ImageDecode.h"
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>
#include "FuzzSeeds.h"
#include "tools/datagen/ImageWriters.h"
#include "tools/datagen/JpegWriter.h"

// Every image kind the layer reads from memory. The first byte picks the signature put in front of the rest,
// so random input reaches past the signature check of DDS, BMP and JPEG as often as the header-less TGA.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    static const std::vector<uint8_t> kSignatures[] = {
        {'D', 'D', 'S', ' ', 124, 0, 0, 0}, {'B', 'M'}, {0xFF, 0xD8}, {}};
    const auto& sig = kSignatures[data[0] % 4];
    std::vector<uint8_t> file(sig);
    file.insert(file.end(), data + 1, data + size);
    plat::gfx::DecodedImage image;
    plat::gfx::DecodeImageFile(file.data(), file.size(), &image);
    return 0;
}

// One file of each kind, its signature left for the first byte to put back.
std::vector<std::vector<uint8_t>> FuzzSeeds() {
    using namespace datagen;
    auto after = [](uint8_t kind, const std::vector<uint8_t>& file, size_t signature) {
        return SeedAfter({kind}, std::vector<uint8_t>(file.begin() + static_cast<std::ptrdiff_t>(signature), file.end()));
    };
    std::vector<uint8_t> ramp(4 * 4 * 4);
    for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<uint8_t>(i * 13);
    const std::vector<uint8_t> rgb(ramp.begin(), ramp.begin() + 4 * 4 * 3);
    return {
        after(0, DdsBytes({DdsPixelFormatOf(plat::D3DFMT_DXT1), 8, 8, 2, std::vector<uint8_t>(32 + 8, 0x5A)}), 8),
        after(0, DdsBytes({DdsPixelFormatOf(plat::D3DFMT_A8R8G8B8), 4, 4, 1, ramp}), 8),
        after(1, BmpBytes({4, 4, 24, BmpPaddedRows(rgb, 4, 4, 3)}), 2),
        after(1, BmpBytes({4, -2, 8, BmpPaddedRows(std::vector<uint8_t>(8, 1), 4, 2, 1), std::vector<uint8_t>(8, 0x40)}), 2),
        after(2, JpegBytes(4, 4, rgb, 90), 2),
        SeedAfter({3}, TgaBytes({4, 4, 32, 8, ramp})),
        SeedAfter({3}, TgaBytes({4, 2, 24, kTgaTopDown, TgaRunLengthPackets(std::vector<uint8_t>(rgb.begin(), rgb.begin() + 24), 3),
                                 "", {}, kTgaRunLengthTrueColour})),
        SeedAfter({3}, TgaBytes({2, 2, 8, 0, {1, 2, 3, 4}, "", {}, kTgaGrey})),
    };
}
