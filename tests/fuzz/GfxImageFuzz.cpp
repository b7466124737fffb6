#include "platform/gfx/ImageDecode.h"
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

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
