#include "Engine/engine/DecalEvents.h"

namespace {

// rand() modulo twice the radius, minus the radius, in 64 bits: a radius from a data file may be as large
// as the word allows without overflowing the span or dividing by zero.
float Scatter(RandomSource& random, int32_t radius) {
    const int64_t span = 2 * static_cast<int64_t>(radius);
    return static_cast<float>(random.Next() % span - radius);
}

} // namespace

std::optional<CZPH_DecalPlacement> PlaceDecal(CZPH_EngineEvent& event, RandomSource& random) {
    const auto* m = event.arg3.Ptr<const Matrix4>();
    if (!m) return std::nullopt;
    const int32_t first = static_cast<int32_t>(event.arg1.U32() & 0xFFFF);
    const int32_t last = static_cast<int32_t>(event.arg1.U32() >> 16);
    const int32_t count = last - first + 1 < 1 ? 1 : last - first + 1;
    const auto type = static_cast<uint32_t>(first + random.Next() % count);

    float dx;
    float dz;
    if (event.type == kEventRandomDecal) {
        int32_t radius = event.arg2.I32();
        if (radius < 1) {
            radius = 1;
            event.arg2 = CZPH_EventArg::FromI32(1);
        }
        dx = Scatter(random, radius);
        dz = Scatter(random, radius);
    } else {
        dx = static_cast<float>(static_cast<int16_t>(event.arg2.U32() & 0xFFFF));
        dz = static_cast<float>(static_cast<int16_t>(event.arg2.U32() >> 16));
    }
    Matrix4 offset;
    offset.MakeTranslationXYZ(dx, 0.0f, dz);
    CZPH_DecalPlacement placement;
    placement.type = type;
    MatrixMultiply(placement.world, offset, *m);
    return placement;
}
