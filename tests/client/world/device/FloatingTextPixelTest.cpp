// A floating combat text over a character, drawn by the game's render hook with the font the start-up loads,
// on a 200 x 200 device: it rises 75 pixels over its lifetime and fades with it.
#include "client/app/MVL_Game.h"
#include "tests/client/app/device/ScreenFixture.h"
#include "tests/client/world/TargetingRig.h"
#include "tools/datagen/FontWriter.h"
#include "tools/datagen/ImageWriters.h"
#include "tools/datagen/UserShaderWriter.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int kSize = 200;
constexpr uint32_t kFoe = 0x10000100;
constexpr uint32_t kLifetime = 3000;

std::vector<uint8_t> SolidDds() {
    std::vector<uint8_t> pixels(8 * 8 * 4, 0xFF);
    return datagen::DdsBytes(datagen::DdsFile(datagen::DdsPixelFormatOf(plat::D3DFMT_A8R8G8B8), 8, 8, 1, pixels));
}

// The top row and the brightest red of the text's pixels on a captured screen; row -1 when nothing is lit.
struct Lit {
    int top = -1;
    uint8_t red = 0;
};

class FloatingTextPixels : public ScreenTest {
protected:
    FloatingTextPixels() { m_width = m_height = kSize; }

    void SetUp() override {
        ScreenTest::SetUp();
        // The texts draw through stage shader 6: the page's texels times the text's colour.
        m_data.Write("text.shs", datagen::StageShaderWriter().Name("text").Stage({{"colorop", "MODULATE"},
                         {"colorarg1", "TEXTURE"}, {"colorarg2", "DIFFUSE"}, {"alphaop", "MODULATE"},
                         {"alphaarg1", "TEXTURE"}, {"alphaarg2", "DIFFUSE"}, {"magfilter", "POINT"},
                         {"minfilter", "POINT"}, {"mipfilter", "NONE"}}).Text());
        std::vector<std::string> stages(6, "texture.shs");
        stages.push_back("text.shs");
        m_data.Write("shader.shd", datagen::StageShaderListText(stages));
        ASSERT_EQ(m_renderer->LoadStageShaders(m_data.Unix("shader.shd").c_str(), 0, nullptr), 0);
        m_data.Write("Text.ush", datagen::UserShaderWriter().ZEnable(false).Blend("SRCALPHA", "INVSRCALPHA").Text());
        const datagen::FontFile font = datagen::GridFont(10, 8);
        m_data.Write("iarial.fnt", datagen::FntBytes(font));
        m_data.Write("iarial.tga", datagen::GlyphBoxPage(font, 128, 256));
        m_data.Write("arrow.dds", SolidDds());
        m_data.Write("indicator.dds", SolidDds());

        CMVL_Game& game = *m_rig->game;
        ASSERT_EQ(game.InitTargetMarkers(m_renderer.get()), 1);
        ASSERT_NE(game.m_floatingTextFont.Texture(), nullptr);
        CMVL_Game::ScreenView view;
        view.backBufferWidth = view.screenWidth = kSize;
        view.backBufferHeight = view.screenHeight = kSize;
        game.SetScreenView(view);
        // In view at the middle of the screen; the text starts 60 pixels below the usual 50 above it.
        MVL_CharacterRecord& foe = m_rig->Character(kFoe, 1, 0.0f);
        Matrix4 world(true);
        world.m[3][2] = 0.5f;
        static_cast<CHandle*>(foe.engineHandle->object)->character->SetWorldMatrix(world);
        MVL_FloatingText* text = game.m_data.CreateFloatingText();
        ASSERT_NE(text, nullptr);
        text->entity = &foe;
        std::strcpy(text->text, "-25");
        text->startTick = m_rig->clock.Now();
        text->endTick = text->startTick + kLifetime;
        text->xOffset = -12;
        text->yOffset = 60;
    }
    void TearDown() override {
        m_rig.reset();   // the game's font page and marker textures before the renderer
        ScreenTest::TearDown();
    }

    Lit Frame() {
        m_renderer->BeginFrame(0xFF000000u, plat::D3DCLEAR_TARGET);
        m_rig->game->DrawFloatingTexts();
        m_renderer->EndFrame(0);
        EXPECT_EQ(m_renderer->Present(nullptr, nullptr, nullptr), plat::D3D_OK);
        uint32_t width = 0, height = 0;
        const std::vector<uint8_t> screen = m_renderer->CaptureScreen(&width, &height);
        Lit lit;
        for (uint32_t y = 0; y < height; ++y)
            for (uint32_t x = 0; x < width; ++x) {
                const uint8_t red = screen[(static_cast<size_t>(y) * width + x) * 4 + 2];
                if (red < 0x20) continue;
                if (lit.top < 0) lit.top = static_cast<int>(y);
                lit.red = std::max(lit.red, red);
            }
        return lit;
    }

    std::unique_ptr<TargetingRig> m_rig = std::make_unique<TargetingRig>();
};

} // namespace

TEST_F(FloatingTextPixels, RisesSeventyFivePixelsAndFades) {
    const Lit start = Frame();
    ASSERT_GE(start.top, 0) << "the text is drawn";
    EXPECT_NEAR(start.top, kSize / 2 - 50 + 60, 2) << "50 pixels over the character, moved by its offset";
    EXPECT_GE(start.red, 0xF0);

    m_rig->clock.Advance(kLifetime * 2 / 3);
    const Lit later = Frame();
    ASSERT_GE(later.top, 0);
    EXPECT_NEAR(start.top - later.top, 50, 2) << "two thirds of the 75-pixel rise";
    EXPECT_NEAR(later.red, 0x55, 0x10) << "a third of its alpha left";

    m_rig->clock.Advance(kLifetime / 3 + 1);
    EXPECT_EQ(Frame().top, -1) << "gone at its end";
    EXPECT_EQ(m_rig->game->m_data.CountFloatingTexts(0), 0);
}
