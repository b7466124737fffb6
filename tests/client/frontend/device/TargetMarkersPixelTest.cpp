// The target arrow and health bar drawn around a box by a renderer on a hidden window: the brackets at the
// box's four corners, the bar above it, nothing inside the box or far from it.
#include "client/world/TargetMarkers.h"

#include "Engine/core/MathLib.h"
#include "tests/gui/device/HiddenRenderer.h"
#include "tools/datagen/ImageWriters.h"
#include "tools/datagen/UserShaderWriter.h"

#include <gtest/gtest.h>

#include <vector>

using namespace plat;

namespace {

// The screen in pixels; SetUp's projection maps view space of the same size onto it, one unit to a
// pixel.
constexpr int kWidth = 256, kHeight = 128;

// An 8 by 8 DDS in A8R8G8B8 filled with one colour. Each texel is stored low byte first as blue,
// green, red, alpha, so 0xFFFF0000 is opaque red.
std::vector<uint8_t> SolidTexture(uint32_t argb) {
    std::vector<uint8_t> pixels;
    for (int i = 0; i < 8 * 8; ++i)
        pixels.insert(pixels.end(), {static_cast<uint8_t>(argb), static_cast<uint8_t>(argb >> 8),
                                     static_cast<uint8_t>(argb >> 16), static_cast<uint8_t>(argb >> 24)});
    return datagen::DdsBytes(datagen::DdsFile(datagen::DdsPixelFormatOf(D3DFMT_A8R8G8B8), 8, 8, 1, pixels));
}

// View space (0..256, 0..128) on the screen with y up; the markers' texels as they are.
class TargetMarkersPixels : public HiddenRendererTest {
protected:
    void SetUp() override {
        StartRenderer(kWidth, kHeight, 1, 100);
        UseTexelShaders();
        // Both user shaders turn off the z test and blending, so the markers' texels land on the
        // black clear unchanged.
        m_folder.Write("Alpha.USH", datagen::UserShaderWriter().ZEnable(false).NoBlend().Text());
        m_folder.Write("AlphaXZ.USH", datagen::UserShaderWriter().ZEnable(false).NoBlend().Text());
        m_folder.Write("arrow.dds", SolidTexture(0xFFFF0000u));
        m_folder.Write("indicator.dds", SolidTexture(0xFF00FF00u));
        // x' = 2x/256 - 1 and y' = 2y/128 - 1: view (0, 0) goes to the bottom-left corner and
        // (128, 64) goes to the centre.
        Matrix4 projection(true);
        projection.m[0][0] = 2.0f / kWidth;
        projection.m[1][1] = 2.0f / kHeight;
        projection.m[3][0] = -1;
        projection.m[3][1] = -1;
        ASSERT_EQ(m_renderer->SetProjection(projection, true), D3D_OK);
        ASSERT_EQ(m_renderer->SetViewMatrix(Matrix4(true)), D3D_OK);
    }

    // Inside the rectangle of view space (x0..x1, y0..y1).
    static bool In(int x, int viewY, const int (&r)[4]) { return x >= r[0] && x < r[1] && viewY >= r[2] && viewY < r[3]; }

    std::vector<uint8_t> Frame(CMVL_TargetArrow& arrow, CMVL_TargetHealthBar& bar) {
        // Cleared to opaque black, so any red or green read back belongs to a marker.
        m_renderer->BeginFrame(0xFF000000u, D3DCLEAR_TARGET);
        arrow.Draw(Matrix4(true));
        bar.Draw(Matrix4(true));
        m_renderer->EndFrame(0);
        EXPECT_EQ(m_renderer->Present(nullptr, nullptr, nullptr), D3D_OK);
        uint32_t width = 0, height = 0;
        return m_renderer->CaptureScreen(&width, &height);
    }
};

} // namespace

TEST_F(TargetMarkersPixels, BracketsAtTheCornersAndTheBarAboveTheBox) {
    CMVL_TargetArrow arrow;
    arrow.Init(m_renderer.get(), "arrow.dds");
    CMVL_TargetHealthBar bar;
    ASSERT_EQ(bar.Init(m_renderer.get(), "indicator.dds"), 1);
    ASSERT_EQ(bar.Desc().textures.count, 1);
    // A full bar, so its green runs over the box's whole width.
    bar.SetPercent(100);
    bar.SetAlignment(3);
    // The box: x 88 to 168, y 24 to 84.
    Matrix4 world(true);
    world.MakeTranslationXYZ(128, 54, 0.5f);
    const Vector3 half(40, 30, 0.1f);
    arrow.Place(half, world);
    bar.Place(half, world);
    const std::vector<uint8_t> screen = Frame(arrow, bar);
    ASSERT_EQ(screen.size(), static_cast<size_t>(kWidth * kHeight * 4));

    // Brackets of side 12 outside each corner; the bar over the whole width from y 87 to 90.
    const int corners[4][4] = {{76, 88, 84, 96}, {168, 180, 84, 96}, {76, 88, 12, 24}, {168, 180, 12, 24}};
    const int barRect[4] = {88, 168, 87, 90};
    int redIn[4] = {}, redOut = 0, greenIn = 0, greenOut = 0, insideBox = 0;
    for (int row = 0; row < kHeight; ++row)
        for (int x = 0; x < kWidth; ++x) {
            // Captured pixels are row-major, four bytes each in blue, green, red, alpha order.
            const uint8_t* p = &screen[(static_cast<size_t>(row) * kWidth + static_cast<size_t>(x)) * 4];
            // Captured rows run top down while view y runs up: row 0 is view y 127.
            const int viewY = kHeight - 1 - row;
            // Thresholds rather than exact colours, so pixels softened at the markers' edges fall
            // one way or neither.
            const bool red = p[2] > 0xC0 && p[1] < 0x40;
            const bool green = p[1] > 0xC0 && p[2] < 0x40;
            bool anyCorner = false;
            for (int q = 0; q < 4; ++q)
                if (In(x, viewY, corners[q])) {
                    anyCorner = true;
                    redIn[q] += red;
                }
            if (red && !anyCorner) ++redOut;
            if (In(x, viewY, barRect)) greenIn += green;
            else greenOut += green;
            // The box shrunk by 2 pixels on each side, so a bracket's edge pixel touching the box
            // does not count as inside.
            const int box[4] = {90, 166, 26, 82};
            if (In(x, viewY, box) && (red || green)) ++insideBox;
        }
    // Each bracket covers 12 by 12, 144 pixels, and the bar covers 80 by 3, 240; most of each must
    // show its colour.
    for (int q = 0; q < 4; ++q) EXPECT_GT(redIn[q], 100) << "corner " << q;
    EXPECT_LT(redOut, 60) << "only the brackets' edges may spill a pixel";
    EXPECT_GT(greenIn, 150);
    EXPECT_LT(greenOut, 60);
    EXPECT_EQ(insideBox, 0);
}
