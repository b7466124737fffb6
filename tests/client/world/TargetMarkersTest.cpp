// The target health bar and arrow laid out without a renderer: the view is the identity, so the box is laid
// out in its world space.
#include "client/world/TargetMarkers.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct UV {
    float u, v;
};

// Compares the first texture coordinate of four consecutive vertices with the expected table in
// order, labelling each failure with its vertex index; v must point at four or more vertices.
void ExpectUVs(const PlainVertex* v, const UV (&expected)[4]) {
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(v[i].uv0[0], expected[i].u) << "vertex " << i;
        EXPECT_FLOAT_EQ(v[i].uv0[1], expected[i].v) << "vertex " << i;
    }
}

// A world matrix that only translates; the translation lands in row 3, which the arrow test reads
// back as m[3][2] for the expected depth.
Matrix4 At(float x, float y, float z) {
    Matrix4 m(true);
    m.MakeTranslationXYZ(x, y, z);
    return m;
}

} // namespace

// Init without a renderer returns 0 yet still builds the quad, with the health window at v 0 to
// 0.5. The window starts at 0.5 times percent over 100 and is 0.5 high: 100 gives 0.5 to 1, 0
// gives 0 to 0.5, 60 gives 0.3 to 0.8. Steps run on one bar, so 101 and -1 are checked against the
// layout the step before left.
TEST(TargetHealthBar, PercentSlidesTheHealthWindowAndIgnoresValuesOutsideTheRange) {
    CMVL_TargetHealthBar bar;
    EXPECT_EQ(bar.Init(nullptr, "indicator.dds"), 0) << "no renderer: no texture";
    ExpectUVs(bar.Vertices(), {{0, 0.5f}, {0, 0}, {1, 0}, {1, 0.5f}});
    const struct {
        const char* what;
        int32_t percent;
        UV uvs[4];
    } steps[] = {
        {"100: v 0.5 .. 1", 100, {{0, 1}, {0, 0.5f}, {1, 0.5f}, {1, 1}}},
        {"101 changes nothing", 101, {{0, 1}, {0, 0.5f}, {1, 0.5f}, {1, 1}}},
        {"0: v 0 .. 0.5", 0, {{0, 0.5f}, {0, 0}, {1, 0}, {1, 0.5f}}},
        {"-1 changes nothing", -1, {{0, 0.5f}, {0, 0}, {1, 0}, {1, 0.5f}}},
        {"60: slid by 0.2", 60, {{0, 0.8f}, {0, 0.3f}, {1, 0.3f}, {1, 0.8f}}},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        bar.SetPercent(s.percent);
        ExpectUVs(bar.Vertices(), s.uvs);
    }
    // One quad as two triangles, 0-2-3 and 0-1-2, sharing the diagonal from vertex 0 to vertex 2.
    const DrawDesc& d = bar.Desc();
    EXPECT_EQ(d.vertexCount, 4u);
    EXPECT_EQ(d.indexCount, 6u);
    EXPECT_EQ(d.primitiveCount, 2u);
    EXPECT_EQ(std::vector<uint16_t>(d.indices, d.indices + 6), (std::vector<uint16_t>{0, 2, 3, 0, 1, 2}));
    EXPECT_EQ(bar.Vertices()[3].diffuse, 0xFFFFFFFFu);
}

// With half extents (20, 20, 5) around (0, 30, 10), a horizontal bar sits 3 to 6 above the top (y
// 53 to 56) and a vertical one 3 to 6 right of it (x 23 to 26). Alignment 0 centres the length on
// x 0 and may overhang (50 gives -25 to 25), 1 starts at the left edge, 2 ends at the right edge,
// and 3 spans the whole side whatever the length. Depth is the box centre's 10, not its front
// face.
TEST(TargetHealthBar, PlacedByOrientationAndAlignment) {
    // A box from x -20 to 20, y 10 to 50 and z 5 to 15.
    const Vector3 half(20, 20, 5);
    const Matrix4 world = At(0, 30, 10);
    const struct {
        const char* what;
        int32_t orientation, alignment;
        float length;
        float xy[4][2];
    } cases[] = {
        {"horizontal, centred, 50 long over -20..20: -25..25", 0, 0, 50,
         {{-25, 56}, {25, 56}, {25, 53}, {-25, 53}}},
        {"horizontal from the left edge", 0, 1, 10, {{-20, 56}, {-10, 56}, {-10, 53}, {-20, 53}}},
        {"horizontal to the right edge", 0, 2, 10, {{10, 56}, {20, 56}, {20, 53}, {10, 53}}},
        {"horizontal over the whole width", 0, 3, 10, {{-20, 56}, {20, 56}, {20, 53}, {-20, 53}}},
        {"vertical with alignment 3: the whole height, 3 to 6 right of the box", 1, 3, 50,
         {{23, 10}, {23, 50}, {26, 50}, {26, 10}}},
        {"vertical, centred", 1, 7, 20, {{23, 20}, {23, 40}, {26, 40}, {26, 20}}},
        {"orientation 2 is horizontal", 2, 1, 5, {{-20, 56}, {-15, 56}, {-15, 53}, {-20, 53}}},
    };
    // A fresh bar per case, so no setting carries over from the case before.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CMVL_TargetHealthBar bar;
        bar.SetOrientation(c.orientation);
        bar.SetAlignment(c.alignment);
        bar.SetLength(c.length);
        bar.Place(half, world);
        for (int i = 0; i < 4; ++i) {
            EXPECT_FLOAT_EQ(bar.Vertices()[i].position[0], c.xy[i][0]) << i;
            EXPECT_FLOAT_EQ(bar.Vertices()[i].position[1], c.xy[i][1]) << i;
            EXPECT_FLOAT_EQ(bar.Vertices()[i].position[2], 10.0f) << i;
        }
    }
    // Without any setter the bar is 50 long, as the first vertex pair shows.
    CMVL_TargetHealthBar fresh;
    fresh.Place(half, world);
    EXPECT_FLOAT_EQ(fresh.Vertices()[1].position[0] - fresh.Vertices()[0].position[0], 50.0f)
        << "50 units long from construction";
}

// Each of the four brackets is a square of side s just outside one box corner. Unscaled, s is the
// size; scaled, the two cases fit size times depth over 250: 12 at 500 gives 24, at 250 gives 12.
TEST(TargetArrow, BracketsAroundTheBoxScaledWithDistance) {
    const Vector3 half(10, 20, 5);
    const struct {
        const char* what;
        int32_t scaled;
        float size;
        Matrix4 world;
        float side;
    } cases[] = {
        {"size 12 unscaled", 0, 12, At(0, 0, 500), 12},
        {"scaled, 500 units away: side 24", 1, 12, At(0, 0, 500), 24},
        {"scaled, 250 units away: the size itself", 1, 12, At(0, 0, 250), 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh arrow per case; it reports itself loaded though no texture could be made.
        CMVL_TargetArrow arrow;
        arrow.Init(nullptr, "arrow.dds");
        EXPECT_EQ(arrow.IsLoaded(), 1) << "loaded even without its texture";
        arrow.SetScaled(c.scaled);
        arrow.SetSize(c.size);
        arrow.Place(half, c.world);
        const float s = c.side;
        // Quad: low x, high x, low y, high y.
        const float spans[4][4] = {
            {-10 - s, -10, 20, 20 + s}, {10, 10 + s, 20, 20 + s}, {-10 - s, -10, -20 - s, -20}, {10, 10 + s, -20 - s, -20}};
        // Quads run top-left, top-right, bottom-left, bottom-right, with y up.
        for (int q = 0; q < 4; ++q) {
            const PlainVertex* v = arrow.Vertices(q);
            // Each quad winds (low x, low y), (low x, high y), (high x, high y), (high x, low y).
            const float expected[4][2] = {{spans[q][0], spans[q][2]},
                                          {spans[q][0], spans[q][3]},
                                          {spans[q][1], spans[q][3]},
                                          {spans[q][1], spans[q][2]}};
            for (int i = 0; i < 4; ++i) {
                EXPECT_NEAR(v[i].position[0], expected[i][0], 1e-3f) << q << "," << i;
                EXPECT_NEAR(v[i].position[1], expected[i][1], 1e-3f) << q << "," << i;
                EXPECT_NEAR(v[i].position[2], c.world.m[3][2], 1e-3f) << q << "," << i;
            }
        }
    }
}

// A sixth of a second moves the phase 90 degrees, and the bob is 2 times its sine, so here 2.
// Placing shifts each bracket toward the box by the bob, from the default size 12: quad 0's corner
// goes from (-22, 20) to (-20, 18).
TEST(TargetArrow, TheBobMovesTheBracketsInAndOut) {
    CMVL_TargetArrow arrow;
    arrow.Init(nullptr, "arrow.dds");
    arrow.Animate(1.0f / 6.0f);   // 90 degrees: the bob is at its top, 2
    EXPECT_NEAR(arrow.Bob(), 2.0f, 1e-4f);
    arrow.Place(Vector3(10, 20, 5), At(0, 0, 0));
    // Quad 0 moves right and down by 2, quad 3 left and up by 2.
    EXPECT_NEAR(arrow.Vertices(0)[0].position[0], -10 - 12 + 2, 1e-4f);
    EXPECT_NEAR(arrow.Vertices(0)[0].position[1], 20 - 2, 1e-4f);
    EXPECT_NEAR(arrow.Vertices(3)[2].position[0], 10 + 12 - 2, 1e-4f);
    EXPECT_NEAR(arrow.Vertices(3)[2].position[1], -20 + 2, 1e-4f);
    // The same texture is mirrored per quad so each bracket faces its corner: quad 1 flips u, quad
    // 2 flips v, quad 3 flips both.
    const float uvs[4][4][2] = {{{0, 0}, {0, 1}, {1, 1}, {1, 0}},
                                {{1, 0}, {1, 1}, {0, 1}, {0, 0}},
                                {{0, 1}, {0, 0}, {1, 0}, {1, 1}},
                                {{1, 1}, {1, 0}, {0, 0}, {0, 1}}};
    for (int q = 0; q < 4; ++q)
        for (int i = 0; i < 4; ++i) {
            EXPECT_FLOAT_EQ(arrow.Vertices(q)[i].uv0[0], uvs[q][i][0]) << q << "," << i;
            EXPECT_FLOAT_EQ(arrow.Vertices(q)[i].uv0[1], uvs[q][i][1]) << q << "," << i;
        }
}

// 200 frames of 18 degrees make ten full cycles. A bob of 2 times sine can change by at most 2
// times 18 degrees in radians, about 0.63, per frame; a phase wrapped with a jump would break that
// bound.
TEST(TargetArrow, ThePhaseWrapsSoTheBobStaysContinuous) {
    CMVL_TargetArrow arrow;
    arrow.Init(nullptr, "arrow.dds");
    // Frames of 1/30 s: 18 degrees each. Over many cycles the phase stays within 0..360 and each step's bob
    // follows the sine of the phase continued without a jump.
    float previous = arrow.Bob();
    // Kept in double so ten cycles of additions do not drift from the float phase under test.
    double unwrapped = 0;
    for (int frame = 0; frame < 200; ++frame) {
        arrow.Animate(1.0f / 30.0f);
        unwrapped += 18.0;
        EXPECT_GE(arrow.Phase(), 0.0f);
        EXPECT_LE(arrow.Phase(), 360.0f);
        const double expected = 2.0 * std::sin(unwrapped * 3.14159265358979 / 180.0);
        EXPECT_NEAR(arrow.Bob(), expected, 2e-3) << frame;
        EXPECT_LE(std::fabs(arrow.Bob() - previous), 2.0f * 18.0f * 3.1416f / 180.0f + 1e-3f) << frame;
        previous = arrow.Bob();
    }
}
