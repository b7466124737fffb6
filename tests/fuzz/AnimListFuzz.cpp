// Animation lists through a locator that serves files from memory: the list and two shaped animation files,
// each spoiled as the bytes say, and names that may be missing. Every buffer handed out comes back.
#include "AnimFuzzShapes.h"
#include "Engine/core/FileLocator.h"

#include <cstring>
#include <map>
#include <string>
#include "FuzzSeeds.h"

using namespace animfuzz;

namespace {

class MemoryLocator : public CZPH_FileLocator {
public:
    plat::HRESULT LoadFile(const char* name, uint8_t*& out, uint32_t& size, int32_t) override {
        const auto it = files.find(name);
        if (it == files.end() || it->second.empty())      // as on disk, an empty file counts as missing
            return plat::E_FAIL;
        out = new uint8_t[it->second.size() + 1];
        std::memcpy(out, it->second.data(), it->second.size());
        size = static_cast<uint32_t>(it->second.size());
        ++given;
        return plat::S_OK;
    }
    void ReleaseBuffer(uint8_t* buffer) override {
        if (!buffer)
            return;
        delete[] buffer;
        ++taken;
    }
    std::map<std::string, std::vector<uint8_t>> files;
    int given = 0, taken = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    plat::ByteReader in(data, size);
    static MemoryLocator locator;                          // a locator is costly to build: one for all runs
    locator.files.clear();
    const uint32_t bones = 1 + in.U8() % 3;
    for (const char* name : {"a.zpa", "b.zpa"}) {
        std::vector<uint8_t> bytes = datagen::WriteAnimFile(ShapeAnimFile(in, bones));
        if (in.U8() % 4 == 0)
            Spoil(in, bytes);
        locator.files[name] = bytes;
    }
    const char* names[] = {"a.zpa", "b.zpa", "missing.zpa", "list.zpl"};
    std::vector<std::string> listed;
    for (uint32_t n = in.U8() % 4; n > 0; --n)
        listed.push_back(names[in.U8() % 4]);
    std::vector<uint8_t> list = datagen::WriteAnimList(listed);
    Spoil(in, list);
    locator.files["list.zpl"] = list;
    locator.files["raw.zpl"] = std::vector<uint8_t>(data, data + size);

    for (const char* name : {"list.zpl", "raw.zpl", "a.zpa"}) {
        CZPH_AnimSet set;
        set.LoadList(name, in.U8() & 1, locator, in.U8() & 1);
        Check(locator.given == locator.taken);
        Drive(set, in);
    }
    return 0;
}

// A list naming both files and one missing, read raw; and choices that leave the shaped files whole.
std::vector<std::vector<uint8_t>> FuzzSeeds() {
    return {datagen::WriteAnimList({"a.zpa", "b.zpa", "missing.zpa"}), std::vector<uint8_t>(96, 0x84),
            datagen::WriteAnimList({"list.zpl"})};
}
