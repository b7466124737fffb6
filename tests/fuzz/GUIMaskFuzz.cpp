#include "gui/GUIMask.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CGUIMask mask;
    if (mask.LoadFromMemory(data, size)) {
        mask.IsSet(mask.Width() - 1, mask.Height() - 1);
        mask.IsClear(mask.Width(), 0);
    }
    return 0;
}
