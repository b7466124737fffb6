// Any words as the arguments of the decal events, as a character's key event or the console sends them:
// the decal lands within its radius of the matrix with a type of its range, a radius below 1 comes back as
// 1, and a placed decal's offsets are the two signed halves of its second word.
#include "Engine/engine/DecalEvents.h"
#include "platform/core/ByteIO.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>
#include "FuzzSeeds.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    plat::ByteReader r(data, size);
    while (r.Remaining() >= 13) {
        const bool placed = r.U8() & 1;
        const uint32_t types = r.U32();
        const uint32_t second = r.U32();
        const uint32_t seed = r.U32();
        Matrix4 m(true);
        m.MakeTranslationXYZ(100.0f, 5.0f, 200.0f);             // an identity frame: offsets show as they are
        CZPH_EngineEvent e;
        e.type = placed ? kEventPlacedDecal : kEventRandomDecal;
        e.arg1 = CZPH_EventArg::FromU32(types);
        e.arg2 = CZPH_EventArg::FromU32(second);
        e.arg3 = CZPH_EventArg::FromPtr(&m);
        RandomSource random(seed);
        const auto decal = PlaceDecal(e, random);
        Check(decal.has_value());
        const uint32_t first = types & 0xFFFF, last = types >> 16;
        Check(decal->type >= first && decal->type <= (last > first ? last : first));
        const double dx = static_cast<double>(decal->world.m[3][0]) - 100.0;
        const double dz = static_cast<double>(decal->world.m[3][2]) - 200.0;
        Check(decal->world.m[3][1] == 5.0f);
        if (placed) {
            Check(e.arg2.U32() == second);
            Check(dx == static_cast<int16_t>(second & 0xFFFF) && dz == static_cast<int16_t>(second >> 16));
        } else {
            const int32_t radius = static_cast<int32_t>(second) < 1 ? 1 : static_cast<int32_t>(second);
            Check(e.arg2.I32() == radius);
            // Float positions far from the origin round: allow a relative error.
            const double slack = 1.0 + std::abs(static_cast<double>(radius)) * 1e-6;
            Check(dx >= -radius - slack && dx <= radius - 1 + slack && dz >= -radius - slack && dz <= radius - 1 + slack);
        }
    }
    return 0;
}

std::vector<std::vector<uint8_t>> FuzzSeeds() {
    plat::ByteWriter w;
    w.U8(0); w.U32(0x000C000A); w.U32(0); w.U32(1);
    w.U8(1); w.U32(0x000C000A); w.U32(0xFFF6000A); w.U32(2);
    w.U8(0); w.U32(0x00010001); w.U32(0x7FFFFFFF); w.U32(3);
    w.U8(0); w.U32(0x0003000A); w.U32(0x80000000); w.U32(4);
    return {w.Data()};
}
