// The menu scene's pictures and figures under the GUI, read back from the device: the character list's
// background with the listed preview over it, and the line-up with only the selected figure opaque.
#include "CharacterScreensFixture.h"

#include "tests/support/FigureHues.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using U = CMVL_UIEvent;

constexpr uint32_t kListBackground = 0x283848;   // the sample set's list picture
constexpr const char* kListPicture = "Eexui07.dds";

class MenuSceneLayers : public CharacterScreensTest {
protected:
    // A character listed and its preview drawn, then none: the pixels where the two frames differ are the
    // preview's body, and most of them show the limbs' texture lit.
    void ExpectTheListedPreviewLit() {
        constexpr uint32_t kLimb = 0xD8B888;   // the limbs' texture
        const auto sum = [](uint32_t c) { return static_cast<int>((c >> 16 & 0xFF) + (c >> 8 & 0xFF) + (c & 0xFF)); };
        peer::LobbyCharacter ann;
        ann.name = u"Ann";
        Ui().OpenCharacterListScreen();
        Reply(0x203A, peer::EncodeCharacterList({ann}, 1, 3));
        ASSERT_NE(game->m_listPreview, nullptr);
        const std::vector<uint32_t> shown = DrawMenuFrame();
        Reply(0x203A, peer::EncodeCharacterList({}, 0, 3));
        const std::vector<uint32_t> none = DrawMenuFrame();
        int32_t x = 0, y = 0;
        ToScreen(Vector3{0.0f, 1.0f, 0.0f}, x, y);
        const auto body = Unlike(shown, none, x, y);
        ASSERT_GT(body.size(), 10u) << "the preview's body";
        int lit = 0;
        for (const auto& [px, py] : body) {
            const uint32_t p = At(shown, px, py);
            lit += ShowsHue(p, kLimb) && 3 * sum(p) >= sum(kLimb);
        }
        EXPECT_GE(2 * lit, static_cast<int>(body.size())) << lit << " of " << body.size() << " body pixels lit";
    }

    // The pixels of a small window around a screen point where two frames differ.
    std::vector<std::pair<int32_t, int32_t>> Unlike(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b,
                                                    int32_t cx, int32_t cy) const {
        std::vector<std::pair<int32_t, int32_t>> found;
        for (int32_t y = cy - 40; y <= cy + 40; ++y)
            for (int32_t x = cx - 8; x <= cx + 8; ++x)
                if (x >= 0 && y >= 0 && x < width && y < height && At(a, x, y) != At(b, x, y)) found.push_back({x, y});
        return found;
    }
};

// The background picture, 512 pixels square in the middle of the screen, on layer 0; the selected row's
// character, in front of the camera table's camera, on the next layer. An empty list has no preview.
TEST_F(MenuSceneLayers, TheCharacterListShowsItsBackgroundAndThePreviewOverIt) {
    peer::LobbyCharacter ann;
    ann.name = u"Ann";
    Ui().OpenCharacterListScreen();
    Reply(0x203A, peer::EncodeCharacterList({ann}, 1, 3));
    ASSERT_EQ(Ui().State().uiState, U::kStateCharacterList);
    ASSERT_NE(game->m_listPreview, nullptr);
    const std::vector<uint32_t> shown = DrawMenuFrame();
    EXPECT_EQ(At(shown, width / 2 - 200, height / 2 - 200), kListBackground);
    EXPECT_EQ(At(shown, width / 2 + 250, height / 2 + 250), kListBackground);
    EXPECT_EQ(At(shown, width / 2 - 260, height / 2), 0u) << "outside the picture";

    Reply(0x203A, peer::EncodeCharacterList({}, 0, 3));
    ASSERT_EQ(game->m_listPreview, nullptr);
    const std::vector<uint32_t> none = DrawMenuFrame();
    int32_t x = 0, y = 0;
    ToScreen(Vector3{0.0f, 1.0f, 0.0f}, x, y);
    EXPECT_EQ(At(none, x, y), kListBackground);
    EXPECT_GT(Unlike(shown, none, x, y).size(), 10u) << "the preview's body";
}

// The listed preview is lit by the menu scene's light as the world lights its figures: its body, turned
// towards the camera and the light, shows the limbs' shaded texture in its own hue at a third of its
// brightness at least, never a dark silhouette; over the list's picture and, when the picture did not load,
// over the black the frame was cleared to.
TEST_F(MenuSceneLayers, TheListedPreviewIsLitByTheMenuLight) {
    ExpectTheListedPreviewLit();
}

TEST_F(MenuSceneLayers, TheListedPreviewIsLitWithoutTheListsPicture) {
    std::filesystem::remove(folder.Unix(kListPicture));
    ExpectTheListedPreviewLit();
    EXPECT_FALSE(game->m_menuBackground.IsLoaded());
    // By the light of the preview's own pass, the one after the picture's, not by what the pass before it
    // left on the device.
    const PassStateBlock& preview = renderer->PassTable().Block(1);
    EXPECT_EQ(preview.lightingMode, PassStateBlock::kSet);
    EXPECT_EQ(preview.lightModes[0], PassStateBlock::kSet);
}

// Two frames, figure 0 selected and then figure 1: where a figure's body was drawn opaque, it is drawn at half
// opacity over the same picture once another figure is selected.
TEST_F(MenuSceneLayers, TheLineUpDrawsTheSelectedFigureOpaqueAndTheOthersAtHalf) {
    OpenLineUp();
    Click(142);
    ASSERT_EQ(game->m_creation->selectedFigure, 0);
    const std::vector<uint32_t> first = DrawMenuFrame();
    Click(142);
    ASSERT_EQ(game->m_creation->selectedFigure, 1);
    const std::vector<uint32_t> second = DrawMenuFrame();
    const std::vector<uint32_t> empty = [&] {
        for (auto& figure : game->m_creation->figures) figure.reset();
        return DrawMenuFrame();
    }();

    struct Case { const char* what; int32_t place; const std::vector<uint32_t>* opaque; const std::vector<uint32_t>* faded; };
    const Case cases[] = {
        {"figure 0", 0, &first, &second},
        {"figure 1", 1, &second, &first},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int32_t x = 0, y = 0;
        ToScreen(Vector3{-5.0f + 2.0f * static_cast<float>(c.place), 1.0f, 0.0f}, x, y);
        // How far each channel of the faded figure went from the picture behind it towards the opaque body.
        double share = 0.0;
        int compared = 0;
        for (const auto& [px, py] : Unlike(*c.opaque, empty, x, y)) {
            const uint32_t body = At(*c.opaque, px, py), under = At(empty, px, py), shown = At(*c.faded, px, py);
            for (int shift : {0, 8, 16}) {
                const int b = static_cast<int>((body >> shift) & 0xFF), u = static_cast<int>((under >> shift) & 0xFF);
                if (std::abs(b - u) < 24) continue;
                share += static_cast<double>(static_cast<int>((shown >> shift) & 0xFF) - u) / (b - u);
                ++compared;
            }
        }
        ASSERT_GT(compared, 10) << "the figure's body was drawn";
        EXPECT_NEAR(share / compared, 0.5, 0.15);
    }
}

} // namespace
