#include "platform/core/Allocator.h"
#include <malloc.h>

namespace plat {

bool KeepFreedMemory() {
    constexpr int kMmapThreshold = 32 << 20;   // the largest the C library accepts on 64-bit systems
    constexpr int kTrimThreshold = 128 << 20;
    constexpr int kTopPad = 16 << 20;
    const bool mmapOk = mallopt(M_MMAP_THRESHOLD, kMmapThreshold) == 1;
    const bool trimOk = mallopt(M_TRIM_THRESHOLD, kTrimThreshold) == 1;
    const bool padOk = mallopt(M_TOP_PAD, kTopPad) == 1;
    return mmapOk && trimOk && padOk;
}

} // namespace plat
