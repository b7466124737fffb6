// An effect file as it may be found: the reader takes any bytes, reads nothing outside them and answers 0 or
// E_FAIL; what it accepts holds the header's element count, at least one event track, pools within their
// limit and attachments that can be followed.
#include "Engine/world/VFXFile.h"
#include "tools/datagen/VFXFileWriter.h"

#include "FuzzSeeds.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> bytes(data, data + size);
    CZPH_VFXFile file;
    const plat::HRESULT result = file.Read(bytes.data(), bytes.size());
    if (result == plat::E_FAIL) return 0;
    if (result != plat::S_OK || file.elements.empty() || file.events.Count() < 1) std::abort();
    for (const CZPH_VFXElementRecord& e : file.elements) {
        if (e.kind > 6 || (e.parent < 0 && e.attachMode != 0)) std::abort();
        if (e.attachMode == 1 && static_cast<size_t>(e.parent) >= file.elements.size()) std::abort();
        if (e.emitter[CZPH_VFXFile::kParticleCount] > CZPH_VFXFile::kMaxPoolSize) std::abort();
        if (e.segments > CZPH_VFXFile::kMaxPoolSize) std::abort();
        if (e.kind == 4 && e.emitter[CZPH_VFXFile::kStartFrameRange] == 0) std::abort();
    }
    return 0;
}

std::vector<std::vector<uint8_t>> FuzzSeeds() {
    using namespace datagen;
    std::vector<std::vector<uint8_t>> seeds;
    for (const uint32_t version : {100u, 101u, 103u, 104u, 106u, 107u, 108u}) {
        VfxFile file;
        file.version = version;
        for (uint32_t kind = 1; kind <= 7; ++kind) {
            VfxElement e;
            e.kind = kind;
            e.name = "e";
            e.attachMode = kind % 3;
            e.parent = static_cast<int32_t>(kind) - 2;
            e.texture = "t.dds";
            e.segments = 8;
            e.emitter[0] = 16;
            e.raw = {1, 2, 3};
            if (kind <= 5) e.keys = {VfxKey{0.0f, {1, 2, 3, 4, 5, 6, 7}}, VfxKey{0.5f, {0, 1, 0, 1, 0, 1, 0}}};
            file.elements.push_back(e);
        }
        file.count = 6;
        file.tracks = {{{256, 1, 2, 3, 0.25f}}, {}};
        seeds.push_back(WriteVfxFile(file));
    }
    return seeds;
}
