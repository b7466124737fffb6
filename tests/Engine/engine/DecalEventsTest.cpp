/*
 * Checks PlaceDecal, which turns a placed or random decal event into a world matrix and a decal
 * type drawn from a RandomSource. Events carry the type range in arg1, an offset or a radius in
 * arg2 and the placement matrix in arg3. Placement gives a turned and moved frame, so the tests
 * can tell whether offsets are taken in that frame.
 */
#include "Engine/engine/DecalEvents.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// A quarter turn about the vertical axis (x goes to -z, z to x), then a move to (100, 5, 200).
Matrix4 Placement() {
    // Rows 0 and 2 hold the frame's x and z axes and row 3 its origin; the tests read placed
    // positions from row 3.
    Matrix4 m(false);
    m.m[0][2] = -1.0f;
    m.m[1][1] = 1.0f;
    m.m[2][0] = 1.0f;
    m.m[3][0] = 100.0f;
    m.m[3][1] = 5.0f;
    m.m[3][2] = 200.0f;
    m.m[3][3] = 1.0f;
    return m;
}

// Packs the arguments as the decal events read them; arg3 keeps only the pointer, so the matrix
// must outlive the event.
CZPH_EngineEvent Event(uint32_t type, uint32_t types, uint32_t second, const Matrix4* m) {
    CZPH_EngineEvent e;
    e.type = type;
    e.arg1 = CZPH_EventArg::FromU32(types);
    e.arg2 = CZPH_EventArg::FromU32(second);
    e.arg3 = CZPH_EventArg::FromPtr(m);
    return e;
}

} // namespace

TEST(DecalEvents, PlacedDecalTakesItsOffsetInTheMatrixFrame) {
    const Matrix4 m = Placement();
    RandomSource random(7);
    // 0x000C000A gives types 10 to 12; 0xFFF6000A holds 10 in its low half and -10 as a signed
    // high half, the offset (10, 0, -10).
    CZPH_EngineEvent e = Event(kEventPlacedDecal, 0x000C000A, 0xFFF6000A, &m);
    const auto placed = PlaceDecal(e, random);
    ASSERT_TRUE(placed);
    // (10, 0, -10) in M's frame: 10 x (0, 0, -1) - 10 x (1, 0, 0), then M's origin.
    EXPECT_FLOAT_EQ(placed->world.m[3][0], 90.0f);
    EXPECT_FLOAT_EQ(placed->world.m[3][1], 5.0f);
    EXPECT_FLOAT_EQ(placed->world.m[3][2], 190.0f);
    EXPECT_FLOAT_EQ(placed->world.m[0][2], -1.0f);             // the orientation is M's
    EXPECT_GE(placed->type, 10u);
    EXPECT_LE(placed->type, 12u);
    // A placed decal leaves arg2 as it came.
    EXPECT_EQ(e.arg2.U32(), 0xFFF6000Au);
}

TEST(DecalEvents, RandomDecalScattersWithinItsRadius) {
    // kept is the radius that PlaceDecal writes back into arg2.
    struct Case { const char* what; uint32_t types; int32_t radius; int32_t kept; std::set<uint32_t> typesSeen; };
    const Case cases[] = {
        {"radius 0 becomes 1", 0x000C000A, 0, 1, {10, 11, 12}},
        {"a negative radius becomes 1", 0x000C000A, -5, 1, {10, 11, 12}},
        {"radius 40", 0x00050005, 40, 40, {5}},
        {"a last type below the first is one type", 0x0003000A, 3, 3, {10}},
        {"the largest radius neither overflows nor divides by zero", 0x00010001, 0x7FFFFFFF, 0x7FFFFFFF, {1}},
    };
    const Matrix4 m = Placement();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RandomSource random(11);
        std::set<uint32_t> seen;
        for (int i = 0; i < 300; ++i) {
            CZPH_EngineEvent e = Event(kEventRandomDecal, c.types, static_cast<uint32_t>(c.radius), &m);
            const auto placed = PlaceDecal(e, random);
            ASSERT_TRUE(placed);
            // A radius of 0 or below is stored back as 1 before scattering.
            EXPECT_EQ(e.arg2.I32(), c.kept);
            seen.insert(placed->type);
            // Back into M's frame: dx along M's x axis (0, 0, -1), dz along its z axis (1, 0, 0).
            const float dz = placed->world.m[3][0] - 100.0f;
            const float dx = -(placed->world.m[3][2] - 200.0f);
            const float r = static_cast<float>(c.kept);
            // Each offset lies in [-r, r - 1]; with radius 1 only -1 and 0 occur.
            ASSERT_GE(dx, -r);
            ASSERT_LE(dx, r - 1.0f);
            ASSERT_GE(dz, -r);
            ASSERT_LE(dz, r - 1.0f);
            ASSERT_FLOAT_EQ(placed->world.m[3][1], 5.0f);
        }
        // 300 draws from seed 11 reach every type of the range.
        EXPECT_EQ(seen, c.typesSeen);
    }
}

TEST(DecalEvents, NothingWithoutAMatrix) {
    for (const uint32_t type : {kEventRandomDecal, kEventPlacedDecal}) {
        SCOPED_TRACE(type);
        RandomSource random(3);
        CZPH_EngineEvent e = Event(type, 0x000C000A, 0, nullptr);
        // Without a matrix neither kind of event places anything.
        EXPECT_FALSE(PlaceDecal(e, random));
        // arg2 stays 0 and is not clamped to 1.
        EXPECT_EQ(e.arg2.U32(), 0u);
        EXPECT_EQ(random.Next(), RandomSource(3).Next());         // no draw was taken
    }
}
