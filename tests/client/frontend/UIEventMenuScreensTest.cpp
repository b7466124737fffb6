/*
 * Exercises the menu side of CMVL_UIEvent on the datagen menu project. It covers text-box length
 * limits, screen bounds at two widths, ResetMenuUI returning to the title, the ordered walk
 * through the menu screens with their state codes and hints, the hint and info texts, and the
 * creation-screen setters and name getter. The fixture loads a string table with two hint entries
 * and records host calls, so each step can check shown and hidden objects, texts and exact calls.
 * A last test checks that the sample writer's menu and game projects load only under their own
 * kind.
 */
#include "client/frontend/UIEvent.h"

#include "gui/GUIButton.h"
#include "gui/GUIIconSlot.h"
#include "gui/GUIListFiles.h"
#include "gui/GUIProject.h"
#include "gui/GUIScrollTextBox.h"
#include "gui/GUITextBox.h"
#include "RecordingUIHost.h"
#include "TextTableFixture.h"
#include "platform/core/Files.h"
#include "tools/datagen/LocalizedTableWriter.h"
#include "tools/datagen/SampleData.h"
#include "UIEventFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// The controller on the datagen menu project, with hint texts 1362 and 1364 in the string table (1363 and
// 1365 are missing: their hints hide the hint box).
class UIEventMenuTest : public UIEventTest {
protected:
    void SetUp() override {
        // Set before the base SetUp, so that setup already runs with the menu flag.
        m_menu = true;
        UIEventTest::SetUp();
        m_host.AttachTo(m_ui);
        ASSERT_TRUE(m_tables.Load(datagen::TextTableFileBytes({datagen::kStringTableFormat, {0},
                                                                {{1362, {u"Choose a world"}}, {1364, {u"Pick one"}}}}),
                                  datagen::TextTableFileBytes({datagen::kTipTableFormat, {0}, {}})));
        m_game.m_textTable.SetStringTable(&m_tables);
    }
    CGUIObject& Obj(uint32_t id) { return Object<CGUIObject>(id); }
    bool Shown(uint32_t id) { return Obj(id).IsShown() != 0; }
    std::u16string Text(uint32_t id) {
        // Scroll text boxes wrap an inner text box, so the cast reads the inner box's text; any
        // other id must be a plain text box.
        if (auto* list = dynamic_cast<CGUIScrollTextBox*>(m_project.GetRoot()->FindById(id)))
            return list->GetTextBox().GetText();
        return Object<CGUITextBox>(id).GetText();
    }

    RecordingUIHost m_host;
    FixtureTables m_tables;
};

} // namespace

TEST_F(UIEventMenuTest, MenuProjectBoxLimitsAndScreensWithinTheScreen) {
    // The login boxes take 20 characters, the name box 19.
    const struct {
        uint32_t box;
        size_t limit;
    } limits[] = {{15, 20}, {17, 20}, {114, 19}};
    for (const auto& l : limits) {
        for (int i = 0; i < 25; ++i) m_ui.TypeCharacter(l.box, 0, u'i', 0);   // narrow: the limit ends it, not the width
        EXPECT_EQ(Text(l.box).size(), l.limit) << l.box;
    }
    // Every screen lies inside the screen it is made for.
    for (int32_t width : {800, 1024}) {
        // The project is rewritten for each width and reattached, so the checks see that layout;
        // height is three quarters of width, 600 or 768.
        m_folder.Write("menu.prj", datagen::MenuUIProject(width));
        Attach();
        const int32_t height = width * 3 / 4;
        EXPECT_EQ(Obj(3).GetRect().width, width);
        for (uint32_t id : {3u, 8u, 20u, 48u, 0u, 136u, 164u, 195u, 150u}) {
            const GUIRect r = Obj(id).GetRect();
            EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.x + r.width <= width && r.y + r.height <= height) << width << " " << id;
        }
    }
}

TEST_F(UIEventMenuTest, ResetMenuUIShowsTheTitleOverANewProject) {
    // Screens and boxes are shown, flags set, boxes opened and a highlight added, so the reset has
    // something to undo in each.
    for (uint32_t id : {8u, 20u, 48u, 136u, 0u, 164u, 154u, 195u}) Obj(id).Show(1);
    m_ui.State().interfaceHidden = 1;
    m_ui.State().wheelScroll = 1;
    m_ui.State().uiState = 0x2000;
    m_ui.ShowMessageBox(1, 1, 0, nullptr, 1);   // not under the hidden interface
    m_ui.State().interfaceHidden = 0;
    m_ui.ShowMessageBox(1, 1, 0, nullptr, 1);
    m_ui.HighlightObject(5, 1, 0, 0);

    // A new project without a reset between: the old objects are gone from the cache.
    Attach();
    // Runs against the new project's objects; the highlight from before the load must be gone
    // afterwards.
    m_ui.ResetMenuUI();
    EXPECT_EQ(m_ui.State().uiState, CMVL_UIEvent::kStateTitle);
    EXPECT_EQ(m_ui.State().interfaceHidden, 0);
    EXPECT_EQ(m_ui.State().wheelScroll, 0);
    EXPECT_EQ(m_ui.GetHighlightCount(), 0);
    EXPECT_TRUE(Shown(3) && Obj(3).IsEnabled() && Shown(5));
    for (uint32_t id : {8u, 20u, 48u, 136u, 0u, 164u, 154u, 195u, 150u, 145u, 160u})
        EXPECT_FALSE(Shown(id) || Obj(id).IsEnabled()) << id;
    for (MVL_UIWindow w : {kWinMenuMessageBox, kWinQuestionBox, kWinMenuWaitBox}) EXPECT_EQ(m_ui.State().windows[w], 0);
    EXPECT_EQ(m_ui.GetDraggedIcon()->IsShown(), 0);
    EXPECT_TRUE(m_host.Take().empty());
}

TEST_F(UIEventMenuTest, TheRoadThroughTheMenuScreens) {
    using U = CMVL_UIEvent;
    // Steps run in order on one controller, so each row's hidden list checks what the previous
    // screen left behind.
    const struct {
        const char* what;
        std::function<void(U&)> op;
        uint32_t state;
        std::vector<uint32_t> shown, hidden;
        std::u16string hint;   // the hint box's text while the hint frame shows; empty: frame and box hidden
        std::vector<std::string> calls;
    } steps[] = {
        {"login", [](U& u) { u.OpenLoginScreen(); }, 0x1001, {3, 8}, {5, 6, 7, 12, 11, 195}, u"", {}},
        {"world list", [](U& u) { u.OpenWorldListScreen(); }, 0x1002, {20}, {3, 8, 23, 25, 44}, u"Choose a world", {}},
        {"character list: no hint text", [](U& u) { u.OpenCharacterListScreen(); }, 0x1003, {48}, {20, 195, 196}, u"",
         {"PlaceMenuCamera 0,0"}},
        {"creation", [](U& u) { u.OpenCreationScreen(); }, 0x1006, {48}, {3}, u"", {}},
        {"line-up", [](U& u) { u.OpenLineupScreen(); }, 0x1008, {136}, {48, 3, 140}, u"Pick one", {}},
        {"looks", [](U& u) { u.OpenLooksScreen(); }, 0x1009, {164}, {136, 195}, u"", {}},
        {"back to the title", [](U& u) { u.ReturnToTitle(); }, 0x1000, {3, 5, 6, 7}, {164, 8, 160}, u"", {}},
        {"notice", [](U& u) { u.OpenNoticeScreen(); }, 0x1005, {0}, {3, 5, 6, 7}, u"", {}},
        {"title from the notice", [](U& u) { u.ReturnToTitle(); }, 0x1000, {3, 5}, {0}, u"", {}},
    };
    // A wait box opened after the reset must be closed by the end of the walk, as the last check
    // asserts.
    m_ui.ResetMenuUI();
    m_ui.ShowWaitBox(1, 1, 0, nullptr, 1);
    ASSERT_EQ(m_ui.State().windows[kWinMenuWaitBox], 1);
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        // Before the world list opens, a password character and a message box are set up, so the
        // 0x1002 checks can see that leaving the login screen clears both.
        if (s.state == 0x1002) {
            m_ui.TypeCharacter(17, 0, u'p', 1);   // the password is cleared on leaving the login screen
            m_ui.ShowMessageBox(1, 1, 0, nullptr, 1);
        }
        s.op(m_ui);
        EXPECT_EQ(m_ui.State().uiState, s.state);
        for (uint32_t id : s.shown) EXPECT_TRUE(Shown(id) && Obj(id).IsEnabled()) << id;
        for (uint32_t id : s.hidden) EXPECT_FALSE(Shown(id)) << id;
        // The title's frame leaves with its screen: hidden, it would still take the clicks over its place.
        if (!Shown(3)) {
            EXPECT_FALSE(Obj(3).IsEnabled());
        }
        if (!s.hint.empty()) {
            EXPECT_TRUE(Shown(195) && Shown(196));
            EXPECT_EQ(Text(196), s.hint);
        }
        EXPECT_EQ(m_host.Take(), s.calls);
        // On the login screen focus must land on box 15, the first of the two 20-character login
        // boxes.
        if (s.state == 0x1001) {
            EXPECT_EQ(m_ui.GetFocus(), &Obj(15));
        }
        if (s.state == 0x1002) {
            EXPECT_EQ(Text(17), u"");
            EXPECT_EQ(m_ui.State().windows[kWinMenuMessageBox], 0);
        }
    }
    EXPECT_EQ(m_ui.State().windows[kWinMenuWaitBox], 0);
}

TEST_F(UIEventMenuTest, HintAndInformationTexts) {
    // The second argument is the text length; hint frame 195 and its box 196 show together.
    m_ui.SetScreenHint(u"A hint", 6);
    EXPECT_TRUE(Shown(195) && Obj(195).IsEnabled());
    EXPECT_EQ(Text(196), u"A hint");
    m_ui.SetScreenHint(u"Next", 4);   // replaces the last one
    EXPECT_EQ(Text(196), u"Next");
    // A null hint clears box 196 and hides and disables frame 195.
    m_ui.SetScreenHint(nullptr, 0);
    EXPECT_FALSE(Shown(195) || Obj(195).IsEnabled());
    EXPECT_EQ(Text(196), u"");

    m_ui.SetMenuInfoText(u"About the class", 15);
    EXPECT_EQ(Text(81), u"About the class");
    // A length of 0 clears the info box whatever the pointer holds.
    m_ui.SetMenuInfoText(u"ignored", 0);
    EXPECT_EQ(Text(81), u"");
}

TEST_F(UIEventMenuTest, CreationTexts) {
    const struct {
        int32_t value;
        std::u16string text;
    } points[] = {{0, u"0"}, {7, u"7"}, {255, u"255"}, {300, u"44"}, {-1, u"255"}};
    // Points show as the low byte of the value: 300 is 256 + 44, and -1 becomes 255.
    for (const auto& p : points) {
        m_ui.SetCreationPointsText(p.value);
        EXPECT_EQ(Text(111), p.text) << p.value;
    }
    const uint32_t stats[] = {92, 96, 100, 104, 108};
    // Stats 0 to 4 go to boxes 92 to 108 in steps of 4; -1 and 5 must leave every box at "-".
    for (int32_t stat = -1; stat <= 5; ++stat) {
        SCOPED_TRACE(stat);
        // Every box is reset to "-" before each set, so only the new write can change one.
        for (uint32_t box : stats) m_ui.SetObjectText(box, 0, u"-", 1, CMVL_UIEvent::kKeepColour, 1, 0, 1);
        m_ui.SetCreationStatText(stat, 12);
        for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(Text(stats[i]), i == stat ? u"12" : u"-") << i;
    }

    m_ui.SetObjectText(114, 0, u"Rowena", 6, CMVL_UIEvent::kKeepColour, 1, 0, 1);
    const struct {
        int32_t size;
        std::u16string name;
    } names[] = {{0, u"untouched"}, {1, u""}, {4, u"Row"}, {7, u"Rowena"}, {40, u"Rowena"}};
    // The size counts the terminator. A size of 1 writes only the terminator, 4 gives three
    // characters, and 0 writes nothing, so the buffer keeps "untouched".
    for (const auto& n : names) {
        char16_t buffer[41] = u"untouched";
        m_ui.GetCreationName(buffer, n.size);
        EXPECT_EQ(std::u16string(buffer), n.name) << n.size;
    }

    const struct {
        const char* what;
        std::function<void(int32_t row, const char16_t*, int32_t, int32_t)> set;
        int32_t row;
        uint32_t box;   // 0: no box
    } rows[] = {
        {"option row 1", [&](int32_t r, const char16_t* t, int32_t n, int32_t h) { m_ui.SetCreationOptionText(r, t, n, h); }, 1, 62},
        {"option row 2", [&](int32_t r, const char16_t* t, int32_t n, int32_t h) { m_ui.SetCreationOptionText(r, t, n, h); }, 2, 66},
        {"option row 14", [&](int32_t r, const char16_t* t, int32_t n, int32_t h) { m_ui.SetCreationOptionText(r, t, n, h); }, 14, 78},
        {"option row 0", [&](int32_t r, const char16_t* t, int32_t n, int32_t h) { m_ui.SetCreationOptionText(r, t, n, h); }, 0, 0},
        {"option row 15", [&](int32_t r, const char16_t* t, int32_t n, int32_t h) { m_ui.SetCreationOptionText(r, t, n, h); }, 15, 0},
        {"list row 1", [&](int32_t r, const char16_t* t, int32_t n, int32_t h) { m_ui.SetCreationListText(r, t, n, h); }, 1, 118},
        {"list row 7", [&](int32_t r, const char16_t* t, int32_t n, int32_t h) { m_ui.SetCreationListText(r, t, n, h); }, 7, 124},
        {"list row 8", [&](int32_t r, const char16_t* t, int32_t n, int32_t h) { m_ui.SetCreationListText(r, t, n, h); }, 8, 0},
    };
    std::vector<uint32_t> boxes = {62, 66, 78, 118, 124};
    // Rows 0, 15 and 8 name no box, so every box keeps "-". For the others, a last argument of 1
    // colours the first layout run kCreationHighlight, 0 drops that colour, and a length of 0
    // clears the text.
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        for (uint32_t box : boxes) m_ui.SetObjectText(box, 0, u"-", 1, CMVL_UIEvent::kKeepColour, 1, 0, 1);
        r.set(r.row, u"Warrior", 7, 1);
        for (uint32_t box : boxes) EXPECT_EQ(Text(box), box == r.box ? u"Warrior" : u"-") << box;
        if (r.box == 0) continue;
        const CGUITextBox& box = Object<CGUITextBox>(r.box);
        EXPECT_EQ(box.Layout().At(0).colour, CMVL_UIEvent::kCreationHighlight);
        r.set(r.row, u"Mage", 4, 0);
        EXPECT_EQ(Text(r.box), u"Mage");
        EXPECT_NE(box.Layout().At(0).colour, CMVL_UIEvent::kCreationHighlight);
        r.set(r.row, u"Mage", 0, 0);   // no text: only cleared
        EXPECT_EQ(Text(r.box), u"");
    }

    // Tab 140 lies outside 129 to 134, so it hides all six, just as step 0 below hides steps 57 to
    // 61.
    for (uint32_t tab : {129u, 134u, 140u}) {
        m_ui.SelectCreationTab(tab);
        for (uint32_t id = 129; id <= 134; ++id) EXPECT_EQ(Shown(id), id == tab) << tab << " " << id;
    }
    for (uint32_t step : {57u, 61u, 0u}) {
        m_ui.SelectCreationStep(step);
        for (uint32_t id = 57; id <= 61; ++id) EXPECT_EQ(Shown(id), id == step) << step << " " << id;
    }
}

TEST(UIProjectSample, ProjectsLoadUnderTheClientsNamesWithTheirKinds) {
    WorkFolder folder;
    ASSERT_TRUE(datagen::WriteSampleUIProjects(folder.Path()));
    const struct {
        const char* project;
        const char* textures;
        uint32_t kind;
        int32_t width;
    } files[] = {{"uimenu800.prj", "uimenutex_EN800.dat", 1, 800}, {"uimenu1024.prj", "uimenutex_EN1024.dat", 1, 1024},
                 {"uigame800.prj", "uigametex_EN800.dat", 2, 800}, {"uigame1024.prj", "uigametex_EN1024.dat", 2, 1024}};
    CGUIProject project;
    for (const auto& f : files) {
        SCOPED_TRACE(f.project);
        // Kind 1 is a menu project and 2 a game project; 3 - kind is the other one, which Load
        // must refuse with 0.
        EXPECT_EQ(project.Load(f.project, nullptr, nullptr, f.kind), 1);
        EXPECT_EQ(project.Load(f.project, nullptr, nullptr, 3 - f.kind), 0);   // not the other kind
        std::vector<uint8_t> list;
        ASSERT_TRUE(plat::ReadWholeFile(folder.Unix(f.textures).c_str(), list));
        EXPECT_TRUE(ParseTextureList(list.data(), list.size(), 10, nullptr).empty());
    }
    // The same CGUIProject still loads after the refused loads, and the 1024 menu's frame 3 is
    // 1024 wide.
    ASSERT_EQ(project.Load("uimenu1024.prj", nullptr, nullptr, 1), 1);
    EXPECT_EQ(project.GetRoot()->FindById(3)->GetRect().width, 1024);
}
