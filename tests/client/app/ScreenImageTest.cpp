/*
 * Checks CMVL_ScreenImage's screen-space textured quad: its draw description as constructed, the
 * corners its rectangle setters give, and how SetFill moves one edge. Corners copies the position
 * and texture coordinates of the four vertices. ExpectCorners compares them in vertex order:
 * top-left, bottom-left, bottom-right, top-right, as the rectangle cases show.
 */
#include "client/app/ScreenImage.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Corner {
    float x, y, u, v;
};

std::vector<Corner> Corners(const CMVL_ScreenImage& image) {
    std::vector<Corner> corners;
    for (int i = 0; i < 4; ++i) {
        const CMVL_ScreenImage::Vertex& v = image.Vertices()[i];
        corners.push_back({v.x, v.y, v.u, v.v});
    }
    return corners;
}

void ExpectCorners(const CMVL_ScreenImage& image, const std::vector<Corner>& expected) {
    const std::vector<Corner> got = Corners(image);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(got[i].x, expected[i].x);
        EXPECT_FLOAT_EQ(got[i].y, expected[i].y);
        EXPECT_FLOAT_EQ(got[i].u, expected[i].u);
        EXPECT_FLOAT_EQ(got[i].v, expected[i].v);
    }
}

} // namespace

TEST(ScreenImage, ConstructedAsAnUnloadedIndexedQuadOfPretransformedVertices) {
    CMVL_ScreenImage image;
    const DrawDesc& d = image.Description();
    EXPECT_FALSE(image.IsLoaded());
    EXPECT_EQ(d.fvf, 0x144u);
    // 28 bytes matches seven four-byte fields per vertex: x, y, z, rhw, colour, u and v.
    EXPECT_EQ(d.stride, 28u);
    EXPECT_EQ(d.vertexCount, 4u);
    EXPECT_EQ(d.indexCount, 6u);
    EXPECT_EQ(d.primitiveCount, 2u);
    // The six indices draw two triangles, 0-3-2 and 0-2-1, which share the diagonal from vertex 0
    // to vertex 2 and so cover the quad.
    EXPECT_EQ(std::vector<uint16_t>(d.indices, d.indices + 6), (std::vector<uint16_t>{0, 3, 2, 0, 2, 1}));
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(image.Vertices()[i].z, 0.0f);
        EXPECT_EQ(image.Vertices()[i].rhw, 1.0f);
        EXPECT_EQ(image.Vertices()[i].colour, 0xFFFFFFFFu);
    }
    image.Draw(0);   // nothing loaded: nothing to queue, and no renderer to queue it to
}

TEST(ScreenImage, RectanglesSpanTheWholeTexture) {
    CMVL_ScreenImage image;
    // Width 30 from x 10 gives the right edge 40, and height 40 from y 20 gives the bottom 60; the
    // texture runs 0 to 1 both ways.
    image.SetRectXYWH(10, 20, 30, 40);
    ExpectCorners(image, {{10, 20, 0, 0}, {10, 60, 0, 1}, {40, 60, 1, 1}, {40, 20, 1, 0}});
    // The array is left, top, right, bottom, taken as the corners themselves rather than as a
    // size.
    const int32_t rect[4] = {-5, 0, 5, 8};
    image.SetRect(rect);
    ExpectCorners(image, {{-5, 0, 0, 0}, {-5, 8, 0, 1}, {5, 8, 1, 1}, {5, 0, 1, 0}});
    // A null rectangle leaves the corners of the previous one in place.
    image.SetRect(nullptr);
    ExpectCorners(image, {{-5, 0, 0, 0}, {-5, 8, 0, 1}, {5, 8, 1, 1}, {5, 0, 1, 0}});
}

TEST(ScreenImage, FillMovesTheFarEdgeAndCutsOrSqueezesTheTexture) {
    struct Case {
        const char* what;
        float fraction;
        int32_t stretch, vertical;
        std::vector<Corner> corners;
    };
    // Each case fills the rectangle from x 100 to 300 and y 50 to 70, with the fraction held to
    // 0..1. A quarter across moves the right edge to 100 + 0.25 × 200 = 150 and cuts u to 0.25, or
    // keeps u at 1 when stretched. A quarter upward moves the top to 70 − 0.25 × 20 = 65, with v
    // starting at 0.75, or at 0 when stretched.
    const Case cases[] = {
        {"over 1 fills the whole rectangle", 1.5f, 0, 0, {{100, 50, 0, 0}, {100, 70, 0, 1}, {300, 70, 1, 1}, {300, 50, 1, 0}}},
        {"below 0 is zero wide", -0.2f, 0, 0, {{100, 50, 0, 0}, {100, 70, 0, 1}, {100, 70, 0, 1}, {100, 50, 0, 0}}},
        {"a quarter cuts the texture", 0.25f, 0, 0, {{100, 50, 0, 0}, {100, 70, 0, 1}, {150, 70, 0.25f, 1}, {150, 50, 0.25f, 0}}},
        {"a quarter stretched", 0.25f, 1, 0, {{100, 50, 0, 0}, {100, 70, 0, 1}, {150, 70, 1, 1}, {150, 50, 1, 0}}},
        {"a quarter upward", 0.25f, 0, 1, {{100, 65, 0, 0.75f}, {100, 70, 0, 1}, {300, 70, 1, 1}, {300, 65, 1, 0.75f}}},
        {"a quarter upward stretched", 0.25f, 1, 1, {{100, 65, 0, 0}, {100, 70, 0, 1}, {300, 70, 1, 1}, {300, 65, 1, 0}}},
        {"upward below 0 is zero high", -1.0f, 0, 1, {{100, 70, 0, 1}, {100, 70, 0, 1}, {300, 70, 1, 1}, {300, 70, 1, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CMVL_ScreenImage image;
        image.SetRectXYWH(100, 50, 200, 20);
        image.SetFill(c.fraction, c.stretch, c.vertical);
        ExpectCorners(image, c.corners);
    }
}
