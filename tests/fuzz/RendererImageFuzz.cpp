#include "renderer/ImageFiles.h"
#include <cstddef>
#include <cstdint>
#include <vector>

// The renderer's TGA reader and DDS probe on any bytes: nothing past the data may be read.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> copy(data, data + size);   // 32-bit files are flipped in place
    ReadTGA(copy.data(), copy.size());
    DdsInfo info;
    ProbeDDS(data, size, &info);
    return 0;
}
