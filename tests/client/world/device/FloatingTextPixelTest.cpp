// A floating combat text over a character, drawn by the game's render hook with the font the start-up loads,
// on a 200 x 200 device: it rises 75 pixels over its lifetime and fades with it; a blow's text, on the sample
// set's font, reads.
#include "client/app/MVL_Game.h"
#include "tests/client/app/device/ScreenFixture.h"
#include "tests/client/world/TargetingRig.h"
#include "tests/renderer/device/GlyphInk.h"
#include "tools/datagen/FontWriter.h"
#include "tools/datagen/ImageWriters.h"
#include "tools/datagen/SampleData.h"
#include "tools/datagen/UserShaderWriter.h"
#include "tools/peer/PeerEntities.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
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
        WriteFont();
        m_data.Write("arrow.dds", SolidDds());
        m_data.Write("indicator.dds", SolidDds());

        CMVL_Game& game = *m_rig->game;
        ASSERT_EQ(game.InitTargetMarkers(m_renderer.get()), 1);
        ASSERT_NE(game.m_floatingTextFont.Texture(), nullptr);
        CMVL_Game::ScreenView view;
        view.backBufferWidth = view.screenWidth = kSize;
        view.backBufferHeight = view.screenHeight = kSize;
        game.SetScreenView(view);
        // In view: its texts are anchored at the middle of the screen.
        MVL_CharacterRecord& foe = m_rig->Character(kFoe, 1, 0.0f);
        Matrix4 world(true);
        world.m[3][2] = 0.5f;
        static_cast<CHandle*>(foe.engineHandle->object)->character->SetWorldMatrix(world);
    }
    virtual void WriteFont() {
        const datagen::FontFile font = datagen::GridFont(10, 8);
        m_data.Write("iarial.fnt", datagen::FntBytes(font));
        m_data.Write("iarial.tga", datagen::GlyphBoxPage(font, 128, 256));
    }
    void TearDown() override {
        m_rig.reset();   // the game's font page and marker textures before the renderer
        ScreenTest::TearDown();
    }

    // The render hook's floating texts on a cleared screen, read back: 4 bytes a pixel (blue, green, red, alpha).
    std::vector<uint8_t> Capture() {
        m_renderer->BeginFrame(0xFF000000u, plat::D3DCLEAR_TARGET);
        m_rig->game->DrawFloatingTexts();
        m_renderer->EndFrame(0);
        EXPECT_EQ(m_renderer->Present(nullptr, nullptr, nullptr), plat::D3D_OK);
        uint32_t width = 0, height = 0;
        std::vector<uint8_t> screen = m_renderer->CaptureScreen(&width, &height);
        EXPECT_EQ(width, static_cast<uint32_t>(kSize));
        EXPECT_EQ(height, static_cast<uint32_t>(kSize));
        return screen;
    }
    Lit Frame() {
        const std::vector<uint8_t> screen = Capture();
        Lit lit;
        for (uint32_t y = 0; y < kSize; ++y)
            for (uint32_t x = 0; x < kSize; ++x) {
                const uint8_t red = screen[(static_cast<size_t>(y) * kSize + x) * 4 + 2];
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
    // The text starts 60 pixels below the usual 50 above the character.
    MVL_FloatingText* text = m_rig->game->m_data.CreateFloatingText();
    ASSERT_NE(text, nullptr);
    text->entity = m_rig->game->m_data.FindCharacter(kFoe);
    std::strcpy(text->text, "-25");
    text->startTick = m_rig->clock.Now();
    text->endTick = text->startTick + kLifetime;
    text->xOffset = -12;
    text->yOffset = 60;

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

namespace {

// The sample set's font as the data generator writes it.
class SampleFontFloatingText : public FloatingTextPixels {
protected:
    void WriteFont() override { ASSERT_TRUE(datagen::WriteSampleFont(m_data.Path())); }

    // The blow as the zone server sends it, through the game's dispatcher.
    void Blow(uint32_t attacker, uint32_t target, int32_t feedback) {
        peer::MessageValues v;
        v.values = {{"ATT", attacker}, {"TAR", target}, {"FEEDBACK", static_cast<uint32_t>(feedback)}, {"KIND", 1},
                    {"HEALTH", 60}};
        const std::vector<uint8_t> payload = peer::EncodeEntityMessage("COMBAT_FEEDBACK", v);
        m_rig->game->SetReceived(peer::EntityMessageId("COMBAT_FEEDBACK"), payload.data(),
                                 static_cast<uint16_t>(payload.size()));
        m_rig->game->ProcessGameMessage();
    }

    // The ink of each character of the one floating text, which starts 50 pixels over the middle of the screen,
    // moved by its offset; the text in `text`.
    std::vector<GlyphInk> Characters(std::string& text) {
        CMVL_Game& game = *m_rig->game;
        game.m_data.RewindFloatingTexts();
        const MVL_FloatingText* entry = game.m_data.NextFloatingText();
        if (!entry) return {};
        text = entry->text;
        const std::vector<uint8_t> screen = Capture();
        return InkOfText(screen, kSize, game.m_floatingTextFont, kSize / 2 + entry->xOffset, kSize / 2 - 50 + entry->yOffset,
                         text, [this](const uint8_t* p) {
                             m_otherColours += p[0] > 0x20 || p[1] > 0x20;
                             return p[2] >= 0x80;
                         });
    }

    int m_otherColours = 0;   // pixels of the texts lit in a colour other than the foe's red
};

constexpr uint32_t kOwnAttacker = TargetingRig::kOwnId;

} // namespace

TEST_F(SampleFontFloatingText, ABlowsNumberAndTheMissAndAvoidWordsReadInTheirOwnShapes) {
    CMVL_Game& game = *m_rig->game;
    game.m_data.LoadSettings();   // the start-up's words of a miss and an avoided blow
    struct Case {
        const char* what;
        int32_t feedback;
        const char* text;
    };
    const Case cases[] = {{"a blow of 40", 40, "-40"}, {"a miss", -1, "MISS"}, {"an avoided blow", -2, "AVOID"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Blow(kOwnAttacker, kFoe, c.feedback);
        std::string text;
        const std::vector<GlyphInk> characters = Characters(text);
        ASSERT_EQ(text, c.text);
        ExpectReads(characters, text, static_cast<int>(game.m_floatingTextFont.LineHeight()));
        EXPECT_EQ(m_otherColours, 0) << "the foe's texts are red";
        m_rig->clock.Advance(10000);
        EXPECT_EQ(Frame().top, -1) << "gone before the next blow";
    }
}
