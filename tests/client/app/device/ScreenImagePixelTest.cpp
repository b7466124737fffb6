#include "client/app/ScreenImage.h"
#include "tests/client/app/device/ScreenFixture.h"
#include "tools/datagen/UserShaderWriter.h"

#include <string>

using namespace plat;

namespace {

constexpr uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kWhite = 0xFFFFFF;

// A 4 x 4 TGA, top down: the left half red and green, the right half blue and white by rows, so a pixel
// tells which part of the texture landed there.
std::vector<uint8_t> Quarters() {
    std::vector<uint8_t> pixels;
    for (uint32_t y = 0; y < 4; ++y)
        for (uint32_t x = 0; x < 4; ++x) {
            const uint32_t c = x < 2 ? (y < 2 ? kRed : kGreen) : (y < 2 ? kBlue : kWhite);
            pixels.insert(pixels.end(), {static_cast<uint8_t>(c), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c >> 16), 0xFF});
        }
    return datagen::TgaBytes(datagen::TgaFile(4, 4, 32, datagen::kTgaTopDown | 8, pixels));
}

} // namespace

// Images drawn through the texture stage shader.
class ScreenImagePixelTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        m_data.Write("quarters.tga", Quarters());
        m_data.Write("alphaxz.ush", datagen::UserShaderWriter().ZEnable(false).ZWriteEnable(false).Text());
    }

    // One frame on black with the image drawn; the colour of each pixel asked for.
    std::vector<uint32_t> Frame(CMVL_ScreenImage& image, const std::vector<std::pair<UINT, UINT>>& at) {
        m_renderer->BeginFrame(0xFF000000, D3DCLEAR_TARGET);
        image.Draw(0);
        m_renderer->EndFrame(0);
        std::vector<uint32_t> colours;
        for (const auto& [x, y] : at) colours.push_back(BackBufferPixel(x, y) & 0xFFFFFF);
        return colours;
    }
};

TEST_F(ScreenImagePixelTest, FillBarsShowTheirPartOfTheTexture) {
    // The rectangle (8, 8)-(56, 40): 48 x 32 pixels. Probes: left quarter, just inside and outside the
    // quarter line, right quarter; the same upward for the vertical bars.
    const std::vector<std::pair<UINT, UINT>> across = {{10, 12}, {10, 36}, {18, 12}, {21, 12}, {50, 12}};
    const std::vector<std::pair<UINT, UINT>> upward = {{12, 38}, {52, 38}, {12, 33}, {12, 30}, {12, 10}};
    struct Case {
        const char* what;
        float fraction;
        int32_t stretch, vertical;
        const std::vector<std::pair<UINT, UINT>>* probes;
        std::vector<uint32_t> colours;
    };
    const Case cases[] = {
        {"whole", 1.0f, 0, 0, &across, {kRed, kGreen, kRed, kRed, kBlue}},
        {"a quarter across, cut: the red column's left half", 0.25f, 0, 0, &across, {kRed, kGreen, kRed, 0, 0}},
        {"a quarter across, squeezed: all four parts", 0.25f, 1, 0, &across, {kRed, kGreen, kBlue, 0, 0}},
        {"a quarter upward, cut: the bottom rows", 0.25f, 0, 1, &upward, {kGreen, kWhite, kGreen, 0, 0}},
        {"a quarter upward, squeezed: the top rows too", 0.25f, 1, 1, &upward, {kGreen, kWhite, kRed, 0, 0}},
        {"nothing", -0.5f, 0, 0, &across, {0, 0, 0, 0, 0}},
    };
    CMVL_ScreenImage image;
    ASSERT_EQ(image.Load(m_renderer.get(), "quarters.tga", nullptr, 0, 0), 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        image.SetRectXYWH(8, 8, 48, 32);
        image.SetFill(c.fraction, c.stretch, c.vertical);
        EXPECT_EQ(Frame(image, *c.probes), c.colours);
    }
}

TEST_F(ScreenImagePixelTest, ASqueezedQuarterBarShowsTheWholeTextureInItsWidth) {
    CMVL_ScreenImage image;
    ASSERT_EQ(image.Load(m_renderer.get(), "quarters.tga", nullptr, 0, 0), 1);
    image.SetRectXYWH(0, 0, 64, 48);
    image.SetFill(0.25f, 1, 0);   // 16 pixels wide: red columns 0-7, blue 8-15
    EXPECT_EQ(Frame(image, {{4, 4}, {12, 4}, {12, 40}, {20, 4}}), (std::vector<uint32_t>{kRed, kBlue, kWhite, 0}));
    image.SetFill(0.25f, 0, 0);   // cut: only the red column's first half
    EXPECT_EQ(Frame(image, {{4, 4}, {12, 4}, {12, 40}, {20, 4}}), (std::vector<uint32_t>{kRed, kRed, kGreen, 0}));
}

TEST_F(ScreenImagePixelTest, LoadTakesTextureAndShaderAndReleaseGivesThemBack) {
    CMVL_ScreenImage image;
    image.SetRectXYWH(0, 0, 64, 48);
    ASSERT_EQ(image.Load(m_renderer.get(), "quarters.tga", "AlphaXZ.USH", 7, 0), 1);
    EXPECT_TRUE(image.IsLoaded());
    EXPECT_NE(image.Description().userShader, nullptr);
    EXPECT_EQ(image.Description().textures.count, 1);
    EXPECT_EQ(m_renderer->UserShaders().Count(), 1);
    EXPECT_NE(Manager().Find("quarters.tga"), nullptr);
    // Loading again releases the first texture and shader before taking them anew.
    ASSERT_EQ(image.Load(m_renderer.get(), "quarters.tga", "", 0, 0), 1);
    EXPECT_EQ(image.Description().userShader, nullptr);
    EXPECT_EQ(m_renderer->UserShaders().Count(), 0);   // its only reference given back
    image.Release();
    EXPECT_FALSE(image.IsLoaded());
    EXPECT_EQ(Manager().Find("quarters.tga"), nullptr);
    EXPECT_EQ(Frame(image, {{32, 24}}), (std::vector<uint32_t>{0}));   // released: not drawn
    // The rectangle survives: loading again draws it where it was.
    ASSERT_EQ(image.Load(m_renderer.get(), "quarters.tga", nullptr, 0, 0), 1);
    EXPECT_EQ(Frame(image, {{4, 4}}), (std::vector<uint32_t>{kRed}));
}

TEST_F(ScreenImagePixelTest, ImagesThatCannotLoadQueueNothing) {
    struct Case {
        const char* what;
        bool withRenderer;
        const char* texture;
        const char* shader;
        int32_t loaded;
    };
    const Case cases[] = {
        {"no renderer", false, "quarters.tga", nullptr, 0},
        {"missing texture", true, "missing.tga", nullptr, 0},
        {"missing user shader: drawn without one", true, "quarters.tga", "missing.ush", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CMVL_ScreenImage image;
        image.SetRectXYWH(0, 0, 64, 48);
        EXPECT_EQ(image.Load(c.withRenderer ? m_renderer.get() : nullptr, c.texture, c.shader, 0, 0), c.loaded);
        m_renderer->BeginFrame(0xFF000000, D3DCLEAR_TARGET);
        image.Draw(0);
        EXPECT_EQ(m_renderer->ScreenItemCount(), static_cast<uint32_t>(c.loaded));
        m_renderer->EndFrame(0);
        EXPECT_EQ(image.Description().userShader, nullptr);
    }
}
