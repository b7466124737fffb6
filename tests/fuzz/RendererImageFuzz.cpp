#include "renderer/ImageFiles.h"
#include <cstddef>
#include <cstdint>
#include <vector>
#include "FuzzSeeds.h"
#include "tools/datagen/ImageWriters.h"

// The renderer's TGA reader and DDS probe on any bytes: nothing past the data may be read.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> copy(data, data + size);   // 32-bit files are flipped in place
    ReadTGA(copy.data(), copy.size());
    DdsInfo info;
    ProbeDDS(data, size, &info);
    return 0;
}

// TGA files of each depth the renderer takes, and a DDS file its probe takes.
std::vector<std::vector<uint8_t>> FuzzSeeds() {
    using namespace datagen;
    std::vector<uint8_t> ramp(3 * 2 * 4);
    for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<uint8_t>(i * 11);
    return {
        TgaBytes({3, 2, 32, 8, ramp}),
        TgaBytes({3, 2, 24, kTgaTopDown, std::vector<uint8_t>(ramp.begin(), ramp.begin() + 18), "id", std::vector<uint8_t>(6, 0)}),
        TgaBytes({3, 2, 16, 1, std::vector<uint8_t>(ramp.begin(), ramp.begin() + 12)}),
        DdsBytes({DdsPixelFormatOf(plat::D3DFMT_DXT5), 4, 4, 1, std::vector<uint8_t>(16, 0x33)}),
    };
}
