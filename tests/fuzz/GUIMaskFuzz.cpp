/*
 * Loads any bytes as a mask and, only when loading succeeds, asks for the last cell and for one
 * column past the width, so out-of-range reads are caught.
 */
#include "gui/GUIMask.h"

#include <cstddef>
#include <cstdint>
#include "FuzzSeeds.h"
#include "tools/datagen/MaskWriter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CGUIMask mask;
    if (mask.LoadFromMemory(data, size)) {
        mask.IsSet(mask.Width() - 1, mask.Height() - 1);
        mask.IsClear(mask.Width(), 0);
    }
    return 0;
}

// Seeds are written masks: one set where x plus y divides by three, one set everywhere.
std::vector<std::vector<uint8_t>> FuzzSeeds() {
    return {datagen::WriteMask(13, 5, [](uint32_t x, uint32_t y) { return (x + y) % 3 == 0; }),
            datagen::WriteMask(8, 1, [](uint32_t, uint32_t) { return true; })};
}
