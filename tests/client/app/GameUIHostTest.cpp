#include "client/app/MVL_Game.h"
#include "gui/GUIProject.h"
#include "gui/GUITextBox.h"
#include "tests/support/TempFolder.h"
#include "tools/datagen/ProjectWriter.h"
#include "tools/datagen/UIProjectWriters.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <memory>
#include <string>

namespace {

using U = CMVL_UIEvent;

// The application object with its own UI controller on the datagen game project, loaded without a renderer
// from a working folder that holds the project and its "FontList.dat". The controller's host, UI ports and
// the setters' engine are the ones the game attached at construction.
class GameUIHostTest : public testing::Test {
protected:
    void SetUp() override {
        m_folder.Write("FontList.dat", datagen::FontListText({{0, "DejaVu Sans"}}));
        m_folder.Write("game.prj", datagen::GameUIProject(800));
        m_game = std::make_unique<CMVL_Game>();
        Ui().SetOwner(m_game.get());
        ASSERT_EQ(m_project.Load("game.prj", nullptr, nullptr, 2), 1);
        Ui().AttachProject(&m_project);
        Ui().ResetGameUI();
    }
    void TearDown() override { Ui().AttachProject(nullptr); }

    U& Ui() { return m_game->m_uiEvent; }
    const MVL_SystemSettings& Settings() const { return m_game->m_data.m_settings; }
    CZPH_Engine& Engine() { return m_game->m_engineObject; }
    void Event(uint32_t id, int32_t kind, int32_t word) {
        int32_t data[2] = {word, 0};
        Ui().OnEvent(id, kind, data, nullptr);
    }
    void Slide(uint32_t id, int32_t position) { Event(id, U::kEvSliderMoved, position); }
    void Click(uint32_t id) { Event(id, U::kEvClick, 0); }

    WorkFolder m_folder;                     // the game reads and writes its settings here
    std::unique_ptr<CMVL_Game> m_game;
    CGUIProject m_project;                   // its objects point at the controller's tooltip box
};

// The options window's sliders and buttons, page by page through its tabs, reach the stored settings and the
// engine.
TEST_F(GameUIHostTest, OptionsControlsChangeTheStoredSettings) {
    Ui().ShowOptionsWindow(1, 0, 0);
    Slide(198, 0x14B);                       // gamma: the low byte, 75
    EXPECT_EQ(Settings().Gamma, 75);
    EXPECT_FLOAT_EQ(Engine().Gamma().Value(), 0.75f);
    Slide(202, 1);                           // character detail
    EXPECT_EQ(Settings().PCDetailValue, 1);
    EXPECT_EQ(Settings().MaxChar, 50);
    EXPECT_EQ(Engine().LodList().MaxDrawn, 50);
    Slide(203, 3);                           // shadow detail
    EXPECT_EQ(Settings().ShadowDetail, 0);
    EXPECT_EQ(Settings().ShadowDetailValue, 2);
    Slide(204, 0);                           // environment detail
    EXPECT_EQ(Settings().SkyDetail, 2);
    EXPECT_EQ(Settings().BillboardDetail, 0);
    EXPECT_EQ(Engine().SceneDetail(), 0u);
    Slide(205, 4);                           // view range
    EXPECT_EQ(Settings().MaxViewDistance, 50000);
    EXPECT_FLOAT_EQ(Engine().ViewDistance(), 50000.0f);
    Click(209);                              // preset 3
    EXPECT_EQ(Settings().PCDetailValue, 3);
    EXPECT_EQ(Settings().EnvironmentDetailValue, 3);
    EXPECT_EQ(Settings().MaxViewDistance, 40000);
    EXPECT_EQ(Settings().Gamma, 50);
    Click(201);                              // defaults: preset 2
    EXPECT_EQ(Settings().PCDetailValue, 2);
    EXPECT_EQ(Settings().MaxViewDistance, 30000);

    Click(194);                              // the sound page
    ASSERT_EQ(Ui().State().optionsPage, 1);
    Slide(243, 75);
    EXPECT_EQ(Settings().MusicVolume, -700);
    Slide(244, 1);
    EXPECT_EQ(Settings().SoundVolume, -8500);
    Click(246);
    EXPECT_EQ(Settings().RepeatMusic, 1);

    Click(240);                              // the interface page
    ASSERT_EQ(Ui().State().optionsPage, 2);
    Slide(230, 25);
    EXPECT_EQ(Settings().MouseSpeed, 25);
    Slide(232, 4);
    EXPECT_EQ(Settings().CameraTurnSpeed, 4);
    EXPECT_FLOAT_EQ(Engine().Camera().TurnSpeedFactor(), 4.0f);
    Click(226);
    EXPECT_EQ(Settings().EnableToolTip, 0);
    EXPECT_EQ(Ui().AreTooltipsEnabled(), 0);
    Click(224);
    EXPECT_EQ(Settings().FeedbackMode, 0);
    Click(216);                              // defaults
    EXPECT_EQ(Settings().MouseSpeed, 10);
    EXPECT_EQ(Settings().EnableToolTip, 1);
    EXPECT_EQ(Ui().AreTooltipsEnabled(), 1);
    EXPECT_EQ(Settings().FeedbackMode, 2);

    Click(227);                              // the chat and effects page
    ASSERT_EQ(Ui().State().optionsPage, 3);
    m_game->m_data.m_own.characterFlags = 0x100;
    Click(1137);                             // filter bit 4 unticked: set
    EXPECT_EQ(m_game->m_data.m_own.characterFlags, 0x104u);
    Click(1145);
    EXPECT_EQ(Settings().ShowMotionBlur, 0);
    Click(1129);
    EXPECT_EQ(Settings().ShowVFX, 0);
    Click(1125);                             // defaults
    EXPECT_EQ(m_game->m_data.m_own.characterFlags, 0x100u);
    EXPECT_EQ(Settings().ShowMotionBlur, 1);
    EXPECT_EQ(Settings().ShowVFX, 1);
}

// The guild name box takes 19 characters; the dialog's buttons block the world click through the game.
TEST_F(GameUIHostTest, GuildNameBoxTakesNineteenCharacters) {
    Ui().ShowGuildCreateDialog(1);
    auto& box = *dynamic_cast<CGUITextBox*>(m_project.GetRoot()->FindById(912));
    for (int32_t i = 1; i <= 20; ++i) {
        SCOPED_TRACE(i);
        Event(912, U::kEvChar, u'i');
        EXPECT_EQ(box.GetText().size(), static_cast<size_t>(i < 20 ? i : 19));
    }
    EXPECT_EQ(box.GetText(), std::u16string(19, u'i'));
    EXPECT_EQ(m_game->m_input.worldClickBlock, 0);
    Click(914);                              // cancel
    EXPECT_EQ(m_game->m_input.worldClickBlock, 1);
    EXPECT_EQ(Ui().State().windows[kWinGuildName911], 0);
}

// What the controller keeps in the game: the quest page in the client data, the question's hidden rule bit,
// the message lines in the message log once it is open.
TEST_F(GameUIHostTest, TheControllerKeepsItsStateInTheGame) {
    Ui().OpenQuestScreen();
    Click(624);
    EXPECT_EQ(m_game->m_data.m_windowLayout.questPage, 1);

    m_game->m_dialogReplies.m_answerRules = 0x81;
    Ui().ShowQuestion(1, 0, 0, nullptr);
    Ui().ShowQuestion(0, 0, 0, nullptr);
    EXPECT_EQ(m_game->m_dialogReplies.m_answerRules, 0x01u);

    Ui().AddMessageLine(u"before", 6, 0xFFFFFFFFu, 1);
    m_game->m_messageLog.SetTimeSource([] { return std::tm{}; });
    ASSERT_EQ(m_game->m_messageLog.Open(0, ".\\"), 1);
    Ui().AddMessageLine(u"after", 5, 0xFFFFFFFFu, 1);
    m_game->m_messageLog.Close();
    std::string written;
    for (const auto& entry : std::filesystem::directory_iterator(m_folder.Path())) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("MessageLog", 0) == 0) written = m_folder.Read(name);
    }
    EXPECT_NE(written.find("after"), std::string::npos);
    EXPECT_EQ(written.find("before"), std::string::npos) << "written only while the log is open";
}

// What the game's login and auction code shows reaches the real controller.
TEST_F(GameUIHostTest, TheGameShowsItsDialogsThroughTheController) {
    Ui().ShowQuantityDialog(1);
    ASSERT_EQ(Ui().State().windows[kWinQuantity768], 1);
    m_game->CloseDialogWindow();
    EXPECT_EQ(Ui().State().windows[kWinQuantity768], 0);
    m_game->m_mouseSlot = {7, 1, 1};
    m_game->OnAuctionSell();
    EXPECT_EQ(Ui().State().windows[kWinQuantity768], 1) << "the price entry opened for the held item";
}

}  // namespace
