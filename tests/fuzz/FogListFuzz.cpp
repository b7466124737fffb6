// "FogList.txt" as it may be found: the reader stays inside the file's bytes, stores only finite densities
// and whole colour bytes, and never more than its 100 presets.
#include "Engine/world/FogList.h"

#include "tools/datagen/EnvironmentWriters.h"

#include "FuzzSeeds.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Exactly sized, as the file locator hands a file over: a read past the end is caught.
    const std::vector<uint8_t> file(data, data + size);
    CZPH_FogList fog;
    const plat::HRESULT result = fog.Parse(file.data(), static_cast<uint32_t>(file.size()));
    if (result != 0 && result != plat::E_FAIL) std::abort();
    for (uint32_t i = 0; i < CZPH_FogList::kEntries; ++i) {
        if (!std::isfinite(fog.Entry(i).density) || (fog.Entry(i).colour.value >> 24) != 0) std::abort();
        fog.SetTargetByIndex(i);
        if ((fog.BlendTowards(1.0f).colour.value >> 24) != 0xFFu) std::abort();
    }
    return 0;
}

std::vector<std::vector<uint8_t>> FuzzSeeds() {
    const auto bytes = [](const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); };
    return {bytes(datagen::FogListText({{10, 20, 300, 1.5f, 0}, {255, 255, 255, 800.0f, 1}})),
            bytes(datagen::FogListText({{1, 2, 3, 4.0f, 5}}, {"", "7 7 7 nan 7"})),
            bytes("1 2 3 4 5\r\n6 7 8")};
}
