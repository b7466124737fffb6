#include "tests/client/program/ClientRunFixture.h"

#include "tools/datagen/SampleGameTheme.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <system_error>
#include <vector>

namespace {

// The sample game project as the client loads it at a screen's width: where its objects stand.
class GameLayout {
public:
    explicit GameLayout(int32_t screenWidth) {
        m_folder.Write("game.prj", datagen::SampleGameProject(screenWidth));
        m_project.Load(m_folder.Unix("game.prj").c_str(), nullptr, nullptr, 2);
    }
    GUIRect Rect(uint32_t id) const {
        const CGUIObject* o = m_project.GetRoot() ? m_project.GetRoot()->FindById(id) : nullptr;
        return o ? o->GetRect() : GUIRect{};
    }

private:
    TempFolder m_folder;
    CGUIProject m_project;
};

// The screens a player passes, written beside the test program as "screens_<name>_<width>.bmp".
class ClientScreens : public ClientRun {
protected:
    int32_t ScreenHeight() const { return ScreenWidth() * 3 / 4; }

    // The client's picture of the screen, kept beside the test program.
    Picture Kept(const std::string& picture, const std::string& name) {
        Picture p;
        EXPECT_TRUE(p.Load(folder.Unix(picture))) << picture;
        std::error_code error;
        std::filesystem::copy_file(folder.Unix(picture), Beside(name), std::filesystem::copy_options::overwrite_existing, error);
        EXPECT_FALSE(error) << picture;
        EXPECT_EQ(p.width, ScreenWidth()) << picture;
        EXPECT_EQ(p.height, ScreenHeight()) << picture;
        return p;
    }
    std::string Beside(const std::string& name) const {
        return (std::filesystem::read_symlink("/proc/self/exe").parent_path() /
                ("screens_" + name + "_" + std::to_string(ScreenWidth()) + ".bmp"))
            .string();
    }
    // Waits for the client's picture of the state the report names.
    void WaitForPicture(const std::string& picture) {
        ASSERT_TRUE(client->WaitForLine("picture " + picture, kReportBoundMs, seen)) << Joined(seen) << Requests();
    }
};

// At each of the two screen sizes.
class ClientMenuScreens : public ClientScreens, public ::testing::WithParamInterface<int32_t> {
protected:
    int32_t ScreenWidth() const override { return GetParam(); }
};

// Title, login, the world list, the characters and the new character's line-up, each with its captions.
TEST_P(ClientMenuScreens, MenuScreens) {
    ToTheCharacterScreen();
    if (HasFatalFailure()) return;
    const Picture title = Kept("title_screen.bmp", "title");
    EXPECT_GT(title.Ink(layout.CaptionRect(datagen::ThemeText::kGameName)), 200) << "the game's name";
    for (uint32_t id : {5u, 6u, 7u}) EXPECT_GT(title.Ink(layout.Rect(id)), 20) << "the caption of button " << id;
    const Picture login = Kept("login_screen.bmp", "login");
    for (uint32_t text : {datagen::ThemeText::kLogIn, datagen::ThemeText::kAccount, datagen::ThemeText::kPassword})
        EXPECT_GT(login.Ink(layout.CaptionRect(text)), 20) << "the login window's title and labels: " << text;
    const Picture worlds = Kept("world_list_screen.bmp", "worlds");
    EXPECT_GT(worlds.Ink(layout.CaptionRect(datagen::ThemeText::kChooseWorld)), 20) << "the world list's title";
    for (uint32_t id : {42u, 43u}) EXPECT_GT(worlds.Ink(layout.Rect(id)), 20) << "the caption of button " << id;
    const Picture characters = Kept("character_screen.bmp", "characters");
    EXPECT_GT(characters.Ink(layout.CaptionRect(datagen::ThemeText::kCharacters)), 20) << "the character list's title";
    for (uint32_t id : {82u, 83u, 84u}) EXPECT_GT(characters.Ink(layout.Rect(id)), 20) << "the caption of button " << id;

    ASSERT_TRUE(ClickAt(Centre(layout.Rect(66))));   // the new-character row
    ASSERT_TRUE(ClickAt(Centre(layout.Rect(83))));
    WaitForPicture("lineup_screen.bmp");
    const Picture lineup = Kept("lineup_screen.bmp", "lineup");
    EXPECT_GT(lineup.Ink(layout.CaptionRect(datagen::ThemeText::kChooseFigure)), 20) << "the line-up's title";
    for (uint32_t id : {138u, 139u, 144u}) EXPECT_GT(lineup.Ink(layout.Rect(id)), 20) << "the caption of button " << id;
}

// Ann played into the sample world: the HUD with its captions over a textured ground.
TEST_F(ClientScreens, WorldScreen) {
    ToTheCharacterScreen();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(ClickAt(Centre(layout.Rect(62))));
    ASSERT_TRUE(ClickAt(Centre(layout.Rect(83))));
    WaitForPicture("world_screen.bmp");
    const Picture world = Kept("world_screen.bmp", "world");
    ASSERT_EQ(world.width, ScreenWidth());
    const GameLayout game(ScreenWidth());
    for (uint32_t id : {44u, 48u, 49u, 50u, 51u, 52u, 53u, 54u, 38u, 75u, 69u})
        EXPECT_GT(world.Ink(game.Rect(id)), 12) << "the caption of object " << id;
    // The ground between the chat and the mini map, below the horizon: drawn procedurally, never flat.
    std::set<uint32_t> ground;
    const int32_t left = game.Rect(71).x + game.Rect(71).width, right = game.Rect(34).x;
    const int32_t top = ScreenHeight() / 2, bottom = game.Rect(46).y;
    ASSERT_LT(left, right);
    ASSERT_LT(top, bottom);
    for (int32_t y = top; y < bottom; ++y)
        for (int32_t x = left; x < right; ++x) {
            const uint32_t p = world.At(x, y);
            const int r = p >> 16 & 0xFF, g = p >> 8 & 0xFF, b = p & 0xFF;
            if (!(b > r + 60 && b > g + 20)) ground.insert(p);   // not sky
        }
    EXPECT_GE(ground.size(), 32u) << "distinct ground colours";

}

INSTANTIATE_TEST_SUITE_P(Sizes, ClientMenuScreens, ::testing::Values(1024, 800),
                         [](const auto& info) { return std::to_string(info.param); });

} // namespace
