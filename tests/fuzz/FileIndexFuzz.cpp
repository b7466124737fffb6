// "FileLoc.dir" as it may arrive: whatever the bytes, the index load stays inside them, trusts no count
// beyond them, and every lookup afterwards only meets names that lie inside their records.
#include "Engine/core/FileLocator.h"

#include "platform/core/DebugOutput.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include "FuzzSeeds.h"
#include "tools/datagen/FileIndexWriter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static CZPH_FileLocator locator;
    const plat::DebugOutputCapture quiet;
    // Half the inputs get a valid header, so the records themselves are reached.
    std::string bytes(reinterpret_cast<const char*>(data), size);
    if (size > 0 && (data[0] & 1)) bytes = std::string("ZDIR\x64\0\0\0", 8) + bytes;
    const plat::HRESULT hr = locator.ReadFileIndexData(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    if (hr != 0 && hr != plat::E_FAIL) std::abort();
    std::string path;
    uint32_t found = 0;
    for (const char* name : {"a", "stone.tga", "", "x\\y.txt"}) locator.FindFile(name, path, found);
    return 0;
}

// Indexes as written, which start with an even byte and so are taken as they are.
std::vector<std::vector<uint8_t>> FuzzSeeds() {
    using namespace datagen;
    return {FileIndexBytes({FileIndexRecordFor("data\\stone.tga"), FileIndexRecordFor("x\\y.txt")}),
            FileIndexBytes({FileIndexRecordFor("a")}), FileIndexBytes({})};
}
