// The game's side of the chat window: sender prefixes, the tab display from the chat lines, system lines,
// the announcement history and the log file commands.
#include "CommandRig.h"

#include "gui/GUIProject.h"
#include "gui/GUIScrollTextBox.h"
#include "gui/GUITextBox.h"
#include "tools/datagen/ProjectWriter.h"
#include "tools/datagen/UIProjectWriters.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

using Lines = std::vector<std::string>;

// A character id whose name the rig caches as Ann.
constexpr uint32_t kAnn = 0x10000100;

// A command rig holding the rank, channel, chat-log and system texts these tests print, with Ann's
// name cached.
struct DisplayRig : CommandRig {
    DisplayRig() {
        AddTexts({{1502, u"Master"}, {1505, u"Member"}, {616, u"General"}, {152, u"Friends"}, {25, u"Clan"},
                   {143, u"Chat log on"}, {144, u"Chat log already on"}, {145, u"Chat log failed"},
                   {146, u"Chat log off"}, {500, u"Saved"}});
        game->m_data.SetGuildName(kAnn, kCharacterName, u"Ann", 3);
    }
    // FormatChatSender writes the prefix into the buffer and returns its length. A negative
    // length, as for an id not cached, becomes the marker text.
    std::u16string Prefix(uint32_t id, uint32_t type, uint32_t rank, uint32_t level) {
        char16_t buffer[256];
        const int32_t n = game->FormatChatSender(id, buffer, type, rank, level);
        return n < 0 ? u"(unknown)" : std::u16string(buffer, static_cast<size_t>(n));
    }
};

} // namespace

TEST(ChatDisplay, SenderPrefixes) {
    struct Case { const char* what; uint32_t id, type, rank, level, language; std::u16string prefix; };
    // Only types 16 and 512 get the star, and say lines drop the rank. The rank word shows in the
    // rank-2 rows at levels 1501 and 1600, cut to two characters in languages 0 and 3. It does not
    // show at level 1500, nor for ranks 0 and 5 at level 10.
    const Case cases[] = {
        {"clan, level 1600, rank 2, language 1", kAnn, 16, 2, 1600, 1, u"*Ann(Master): "},
        {"the same in language 0 keeps two characters", kAnn, 16, 2, 1600, 0, u"*Ann(Ma): "},
        {"language 3 as 0", kAnn, 512, 2, 1501, 3, u"*Ann(Ma): "},
        {"rank 5 has no text", kAnn, 16, 5, 10, 1, u"Ann: "},
        {"rank 0 has no text", kAnn, 256, 0, 10, 1, u"Ann: "},
        {"guild lines have no star", kAnn, 256, 2, 1600, 1, u"Ann(Master): "},
        {"say lines have no rank", kAnn, 1, 2, 1600, 1, u"Ann: "},
        {"level 1500", kAnn, 16, 5, 1500, 1, u"Ann: "},
        {"a name not cached", kAnn + 1, 16, 2, 1600, 1, u"(unknown)"},
    };
    DisplayRig rig;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The language is set on every row, because all rows share one rig.
        rig.game->m_data.m_settings.Language = c.language;
        EXPECT_EQ(rig.Prefix(c.id, c.type, c.rank, c.level), c.prefix);
    }
}

// Tab 2 with mask 32 shows friend chat and game-master broadcasts: each line's prefix in the prefix colour
// without ending the line, then its text in its own colour.
TEST(ChatDisplay, TabsShowTheirMasksAndBroadcasts) {
    DisplayRig rig;
    // Six lines of types 1, 32, 128, 16, 64 and 32, each text ending in the type's last digit (32
    // gives "type 2"), all with the 5-character prefix "Ann: ".
    const uint32_t types[] = {1, 32, 128, 16, 64, 32};
    for (uint32_t type : types) {
        const std::u16string text = u"type " + std::u16string(1, static_cast<char16_t>(u'0' + type % 10));
        rig.game->m_chatLines.AddLine(text.data(), static_cast<int32_t>(text.size()), type, u"Ann: ", 5, 0xFF00FF00);
    }
    struct Case { int32_t tab; uint32_t mask; size_t lines; };
    // Type 128 shows on every tab. Mask 32 takes the two type-32 lines and it; mask 80, that is 16
    // and 64, takes two lines and it; mask 0 takes it alone; the full mask takes all six.
    const Case cases[] = {{2, 32, 3}, {0, 0xFFFFFFFF, 6}, {1, 80, 3}, {3, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tab);
        rig.game->m_data.m_chatTabMasks[c.tab] = c.mask;
        rig.game->ShowChatTab(c.tab);
        const Lines calls = rig.Results();
        ASSERT_GE(calls.size(), 2u);
        EXPECT_EQ(calls.front(), "ui: ClearChatBox");
        EXPECT_EQ(calls.back(), "ui: SetChatTabLabel 4294967295");
        // Each shown line makes two calls, prefix then text, between the clear and the label.
        EXPECT_EQ(calls.size(), 2 + 2 * c.lines);
        if (c.lines > 0) {
            // The first line's prefix: length 5, not ending the line, then its 6-character text,
            // which ends it.
            EXPECT_EQ(calls[1], "ui: AddChatLine 5,0,0");
            EXPECT_EQ(calls[2], "ui: AddChatLine 6,1,0");
        }
    }
    EXPECT_EQ(rig.ports.chatTabLabel, u"General") << "the label names the selected channel, 0";
}

TEST(ChatDisplay, SystemStringsInAndOutsideAWorld) {
    DisplayRig rig;
    // In a world the text goes to the chat as a line; the message-window option adds the window's
    // show call before it.
    rig.game->ShowSystemString(500, 0xFFFF00FF);
    EXPECT_EQ(rig.Results(), (Lines{"line: Saved"}));
    rig.frame.messageWindowOption = true;
    rig.game->ShowSystemString(500, 0xFFFF00FF);
    EXPECT_EQ(rig.Results(), (Lines{"ui: ShowMessageWindow 1,1,1", "line: Saved"}));
    rig.game->ShowSystemString(9999, 0xFFFF00FF);
    EXPECT_EQ(rig.Results(), Lines{}) << "an empty text shows nothing";

    // Outside a world the menus' message box dialog shows it, with its OK button.
    rig.folder.Write("FontList.dat", datagen::FontListText({{0, "DejaVu Sans"}}));
    rig.folder.Write("menu.prj", datagen::MenuUIProject(800));
    CMVL_UIEvent& ui = rig.game->m_uiEvent;
    CGUIProject menus;
    ASSERT_EQ(menus.Load("menu.prj", nullptr, nullptr, 1), 1);
    ui.SetOwner(rig.game.get());
    ui.AttachProject(&menus);
    ui.ResetMenuUI();
    // Outside a world the string is routed to the menu's message box.
    rig.game->m_inWorld = false;
    rig.game->ShowSystemString(500, 0xFFFF00FF);
    EXPECT_EQ(rig.Results(), Lines{}) << "no line of the message window";
    EXPECT_EQ(ui.State().windows[kWinMenuMessageBox], 1);
    CGUIObject* box = ui.FindObject(152);
    std::u16string shown = u"(no text box)";
    // Object 152 may be either kind of text box, so both kinds are tried.
    if (auto* list = dynamic_cast<CGUIScrollTextBox*>(box)) shown = list->GetTextBox().GetText();
    else if (auto* text = dynamic_cast<CGUITextBox*>(box)) shown = text->GetText();
    EXPECT_EQ(shown, u"Saved");
    const CGUIObject* ok = ui.FindObject(153);
    EXPECT_TRUE(ok && ok->IsShown());
    // menus is local to the test, so the UI side is detached from it before the test ends.
    ui.AttachProject(nullptr);
}

TEST(ChatDisplay, TheSeventeenthAnnouncementDropsTheOldest) {
    DisplayRig rig;
    // 5:07:09 in seconds, 18429; it advances one second per announcement.
    int64_t now = 3600 * 5 + 60 * 7 + 9;
    rig.game->m_wallClock = [&] { return now; };
    rig.game->ShowAnnouncementHistory();
    EXPECT_EQ(rig.Results(), (Lines{"ui: AddInfoLine 0,0,1,1", "ui: ShowInfoWindow 1,1,1"})) << "empty: one cleared line";
    for (int i = 0; i < 17; ++i) {
        const std::u16string text = u"news " + std::u16string(1, static_cast<char16_t>(u'a' + i));
        // Seventeen records go into a history that keeps 16.
        rig.game->RecordAnnouncement(text.data(), static_cast<int32_t>(text.size()), 0xFF00FF00);
        now += 1;
    }
    EXPECT_EQ(rig.game->m_announcements.Count(), 16);
    rig.game->m_announcements.Rewind();
    // Index 5 is the letter after "news ".
    EXPECT_EQ(rig.game->m_announcements.Current()->text[5], u'b') << "news a went";
    rig.game->ShowAnnouncementHistory();
    const Lines calls = rig.Results();
    // Three calls per entry, plus the window shown once.
    ASSERT_EQ(calls.size(), 16u * 3 + 1);
    EXPECT_EQ(calls[0], "ui: AddInfoLine 11,0,1,0") << "the time stamp clears the box";
    // The oldest kept text, 6 characters for "news b", ends its line.
    EXPECT_EQ(calls[1], "ui: AddInfoLine 6,0,0,1");
    // The next entry's stamp does not clear the box.
    EXPECT_EQ(calls[3], "ui: AddInfoLine 11,0,0,0");
}

// The chat log file by command: 143 then 144, 146 when closing even with nothing open, the file in
// UTF-16 for languages 1 and 2.
TEST(ChatDisplay, ChatLogCommands) {
    DisplayRig rig;
    rig.game->m_data.m_settings.Language = 1;
    rig.game->m_data.m_settings.ChatLogName = "chat";
    // Closing with nothing open still prints 146.
    EXPECT_EQ(rig.Type("/chatlog 0"), (Lines{"ShowSystemString 146,4294902015"}));
    EXPECT_EQ(rig.Type("/chatlog 1"), (Lines{"ShowSystemString 143,4294902015"}));
    EXPECT_EQ(rig.Type("/chatlog 1"), (Lines{"ShowSystemString 144,4294902015"}));
    rig.game->WriteChatLogLine(u"h\u00E9llo", 5);
    EXPECT_EQ(rig.Type("/chatlog 0"), (Lines{"ShowSystemString 146,4294902015"}));
    EXPECT_EQ(rig.Type("/chatlog"), (Lines{"line: Missing argument 1"}));
    EXPECT_EQ(rig.Type("/messagelog 1"), Lines{}) << "the message log shows no text";
    EXPECT_EQ(rig.Type("/messagelog 0"), Lines{});

    // Files whose names start with "chat"; exactly one is expected, since one log was opened.
    std::vector<std::filesystem::path> logs;
    for (const auto& e : std::filesystem::directory_iterator(rig.folder.Path()))
        if (e.path().filename().string().rfind("chat", 0) == 0) logs.push_back(e.path());
    ASSERT_EQ(logs.size(), 1u);
    std::ifstream in(logs[0], std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(bytes.substr(0, 2), std::string("\xFF\xFE", 2)) << "UTF-16 with its byte-order mark";
    // é is U+00E9, so it is written as E9 00 between h and llo.
    EXPECT_NE(bytes.find(std::string("h\0\xE9\0l\0l\0o\0", 10)), std::string::npos);
}
