// The lobby replies through the game's per-frame update on the menu screens, with the game's own UI controller
// on the datagen menu project and a scripted network link: each reply's screen, box and network client.
#include "FrontEndFixture.h"

#include "platform/core/ByteIO.h"
#include "platform/core/DebugOutput.h"

#include <array>
#include <string>
#include <vector>

namespace {

using U = CMVL_UIEvent;

std::vector<uint8_t> Bytes(const plat::ByteWriter& w) { return w.Data(); }

struct Character {
    std::u16string name;
    uint16_t info[3];
};

// CHARACTER_LIST of its 296 bytes: the three slots after COUNT and MAXCHAR.
std::vector<uint8_t> CharacterList(uint8_t count, uint8_t allowed, const std::vector<Character>& characters) {
    std::array<Character, 3> slots{};
    for (size_t i = 0; i < characters.size() && i < 3; ++i) slots[i] = characters[i];
    plat::ByteWriter w;
    w.U8(count);
    w.U8(allowed);
    for (const Character& c : slots)
        for (size_t i = 0; i < 20; ++i) w.U16(i < c.name.size() ? c.name[i] : 0);
    for (int info = 0; info < 3; ++info)
        for (const Character& c : slots) w.U16(c.info[info]);
    for (int i = 0; i < 3 * (1 + 10 + 1 + 1); ++i) w.U32(0);
    return Bytes(w);
}

class LobbyReplies : public FrontEndTest {
protected:
    void Screen(uint32_t state) {
        switch (state) {
        case U::kStateLogin: Ui().OpenLoginScreen(); break;
        case U::kStateWorldList: Ui().OpenWorldListScreen(); break;
        case U::kStateCharacterList: Ui().OpenCharacterListScreen(); break;
        default: Ui().ReturnToTitle(); break;
        }
    }
    // The six world rows as shown: "name|status" per row, "-" for an empty row.
    std::vector<std::string> WorldRows() {
        static constexpr uint32_t kBoxes[6][2] = {{30, 31}, {32, 33}, {34, 35}, {36, 37}, {40, 41}, {38, 39}};
        std::vector<std::string> rows;
        for (const auto& b : kBoxes) {
            const std::string name = Narrow(BoxText(b[0])), status = Narrow(BoxText(b[1]));
            rows.push_back(name.empty() && status.empty() ? "-" : name + "|" + status);
        }
        return rows;
    }
    std::vector<std::string> CharacterRows() {
        std::vector<std::string> rows;
        for (uint32_t box : {62u, 66u, 67u, 68u}) rows.push_back(Narrow(BoxText(box)));
        return rows;
    }
};

struct FailureCase {
    const char* what;
    uint32_t screen;
    int commsState;
    uint16_t id;
    uint32_t screenAfter;
    std::string box;
    bool loggedOut;
    const char* debugLine;
};

// Every refusal and network failure: its box, the screen it leaves, whether it logs out (the logout waits
// on the clock) and its line to the debugger. The network client is running again after each.
TEST_F(LobbyReplies, EachFailureShowsItsTextOnItsScreen) {
    const FailureCase cases[] = {
        {"world refused, authorised", U::kStateCharacterList, STAT_AUTHORIZED, 0x800B, U::kStateWorldList, "t154 [OK]", false, "General failure error\n"},
        {"world refused in the lobby", U::kStateCharacterList, STAT_LOBBY, 0x800B, U::kStateWorldList, "t154 [OK]", false, "General failure error\n"},
        {"world refused, running", U::kStateWorldList, STAT_RUNNING, 0x800B, U::kStateTitle, "t153 [OK]", false, "General failure error\n"},
        {"world refused in another state", U::kStateCharacterList, STAT_PLAYING, 0x800B, U::kStateCharacterList, "none", false, "General failure error\n"},
        {"zone fail", U::kStateCharacterList, STAT_LOBBY, 0xA009, U::kStateTitle, "t790 [OK]", false, "Comms zone fail\n"},
        {"disconnected", U::kStateWorldList, STAT_AUTHORIZED, 0xA00A, U::kStateTitle, "t56 [OK]", true, "Disconnected\n"},
        {"comms failed", U::kStateWorldList, STAT_AUTHORIZED, 0xA00E, U::kStateTitle, "t68 [OK]", false, "Comms error\n"},
        {"comms error", U::kStateWorldList, STAT_AUTHORIZED, 0xA00F, U::kStateTitle, "t68 [OK]", false, "Comms error\n"},
        {"character disabled", U::kStateCharacterList, STAT_LOBBY, 0xA022, U::kStateTitle, "t298 [OK]", true, "Char Disabled\n"},
        {"comms disabled", U::kStateLogin, STAT_AUTHORIZING, 0xA026, U::kStateTitle, "t872 [OK]", false, "Comms disabled\n"},
        {"zone refused", U::kStateCharacterList, STAT_LOBBY, 0xA029, U::kStateCharacterList, "t790 [OK]", false, ""},
        {"no credit", U::kStateLogin, STAT_AUTHORIZING, 0xA034, U::kStateTitle, "t954 [OK]", false, "No credit\n"},
        {"billing issue", U::kStateLogin, STAT_AUTHORIZING, 0xA035, U::kStateTitle, "t953 [OK]", false, "Billing issue\n"},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.what);
        Screen(c.screen);
        Ui().ShowMessage(0, 0, 0, 0, 0);
        net.state = c.commsState;
        game->m_responseCountdown.Start(20000);
        logoutPauses = 0;
        game->m_comms.Stop();
        plat::DebugOutputCapture debug;
        Reply(c.id);
        EXPECT_EQ(Ui().State().uiState, c.screenAfter);
        EXPECT_EQ(MessageBox(), c.box);
        EXPECT_EQ(logoutPauses > 0, c.loggedOut);
        EXPECT_EQ(debug.Text(), c.debugLine);
        clock.Advance(60000);
        EXPECT_FALSE(game->m_responseCountdown.IsExpired()) << "the reply disarmed the wait";
        const bool restarted = c.id != 0x800B && c.id != 0xA029;
        EXPECT_EQ(game->m_comms.GetState(), restarted ? STAT_RUNNING : STAT_SHUTDOWN);
    }
}

// COMMS_IN_USE is waited out five times, each a 30-second wait with the wait box and its cancel button; the
// sixth in a row restarts the network client and ends on the title screen with text 871.
TEST_F(LobbyReplies, TheSixthCommsInUseGivesUp) {
    Screen(U::kStateLogin);
    Ui().ShowMessage(1, 60, 0, 0, 0);
    for (int32_t n = 1; n <= 5; ++n) {
        SCOPED_TRACE(n);
        Reply(0xA025);
        EXPECT_EQ(game->m_loginRetry, n);
        EXPECT_EQ(WaitBox(), "t60");
        EXPECT_TRUE(Shown(163)) << "the cancel button";
        EXPECT_EQ(MessageBox(), "none");
        EXPECT_EQ(Ui().State().uiState, U::kStateLogin);
        clock.Advance(29999);
        EXPECT_FALSE(game->m_responseCountdown.IsExpired());
        clock.Advance(1);
        EXPECT_TRUE(game->m_responseCountdown.IsExpired()) << "the next try comes after 30 seconds";
    }
    Reply(0xA025);
    EXPECT_EQ(Ui().State().uiState, U::kStateTitle);
    EXPECT_EQ(WaitBox(), "none");
    EXPECT_EQ(MessageBox(), "t871 [OK]");
    EXPECT_EQ(game->m_comms.GetState(), STAT_RUNNING);
    EXPECT_FALSE(game->m_responseCountdown.IsExpired());
}

// A reply that does not come within the menu time-out logs out and ends on the title screen with text 57.
TEST_F(LobbyReplies, ATimeOutOnTheWorldListLogsOutToTheTitle) {
    Screen(U::kStateWorldList);
    game->m_responseCountdown.Start(20000);
    plat::DebugOutputCapture debug;
    game->Update(1);
    EXPECT_EQ(Ui().State().uiState, U::kStateWorldList);
    clock.Advance(20000);
    game->Update(1);
    EXPECT_EQ(Ui().State().uiState, U::kStateTitle);
    EXPECT_EQ(MessageBox(), "t57 [OK]");
    EXPECT_GT(logoutPauses, 0);
    EXPECT_EQ(debug.Text(), "Timed out\n");
}

// Seven worlds: the rows show the first six with their status (a load level 0..20 as text 957, 21..90 as
// 958, above as 959; a plain number as itself); scrolled down, the seventh world is in the last row. A row is
// taken only for a world with an address; bytes from 0x80 become the code point of their value.
TEST_F(LobbyReplies, SevenWorldsScrollIntoSixRows) {
    Screen(U::kStateWorldList);
    const std::vector<std::pair<std::string, uint16_t>> worlds = {
        {"Amber", 0x8000 + 20}, {"Birch", 0x8000 + 21}, {"Cedar", 0x8000 + 90}, {"Dune", 0x8000 + 91},
        {"Elm", 7}, {"Fir", 0x8015}, {"Gr\xE9y", 0x8014}};
    for (size_t i = 0; i < worlds.size(); ++i) {
        WorldEntry e;
        std::snprintf(e.name, sizeof e.name, "%s", worlds[i].first.c_str());
        std::snprintf(e.address, sizeof e.address, "10.0.0.%u", static_cast<unsigned>(i + 1) & 0xFFu);
        e.status = worlds[i].second;
        net.worlds.push_back(e);
    }
    Ui().ShowMessage(1, 60, 0, 0, 0);
    Reply(0xA005);
    EXPECT_EQ(MessageBox(), "none");
    EXPECT_EQ(WorldRows(), (std::vector<std::string>{"Amber|t957", "Birch|t958", "Cedar|t958", "Dune|t959",
                                                     "Elm|7", "Fir|t958"}));
    for (int i = 0; i < 3; ++i) Click(47);   // the scroll-down button
    EXPECT_EQ(WorldRows(), (std::vector<std::string>{"Dune|t959", "Elm|7", "Fir|t958", "Gr?y|t957", "-", "-"}));
    EXPECT_EQ(BoxText(36), std::u16string(u"Gr\u00E9y"));
    Click(46);
    Click(46);
    EXPECT_EQ(WorldRows()[5], "Gr?y|t957") << "the seventh world in the last row";
    Click(38);                               // the last row's name
    EXPECT_EQ(game->m_chosenWorld, 6u);
    EXPECT_EQ(game->WorldAddressKey(6), 0x0A000007u);
    EXPECT_EQ(TextColour(38), 0xFFFF0000u) << "the chosen world in red";
    EXPECT_EQ(TextColour(39), 0xFF00FF00u) << "a low load in green";
    EXPECT_EQ(TextColour(36), 0xFFFFFFFFu);
}

struct ListCase {
    const char* what;
    std::vector<uint8_t> payload;
    uint32_t screen;
    std::string box;
    std::vector<std::string> rows;
    int32_t rowCount;
};

// CHARACTER_LIST: three characters of three allowed give three rows; one of three gives a second row with
// text 99, the new-character row; a COUNT of 5 is held to the list's three slots; any other size than 296
// bytes logs out to the title with text 71.
TEST_F(LobbyReplies, CharacterListsFillTheRows) {
    const std::vector<Character> three = {{u"Ann", {10, 0, 0}}, {u"Bo", {11, 0, 0}}, {u"Cyd", {12, 0, 0}}};
    std::vector<uint8_t> short295 = CharacterList(3, 3, three);
    short295.pop_back();
    const ListCase cases[] = {
        {"three of three", CharacterList(3, 3, three), U::kStateCharacterList, "none", {"Ann", "Bo", "Cyd", ""}, 3},
        {"one of three", CharacterList(1, 3, three), U::kStateCharacterList, "none", {"Ann", "t99", "", ""}, 2},
        {"five held to three", CharacterList(5, 8, three), U::kStateCharacterList, "none", {"Ann", "Bo", "Cyd", "t99"}, 4},
        {"295 bytes", short295, U::kStateTitle, "t71 [OK]", {"", "", "", ""}, 0},
    };
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.what);
        game->m_frontEnd.rowCount = 0;
        Screen(U::kStateWorldList);
        Reply(0xA001);   // WORLD_ACCEPTED: the character list page, which asks for the list
        EXPECT_EQ(Ui().State().uiState, U::kStateCharacterList);
        EXPECT_EQ(MessageBox(), "t60");
        ASSERT_FALSE(net.sent.empty());
        EXPECT_EQ(net.sent.back().id, 0x2039);
        EXPECT_TRUE(net.sent.back().payload.empty());
        Reply(0x203A, c.payload);
        EXPECT_EQ(Ui().State().uiState, c.screen);
        EXPECT_EQ(MessageBox(), c.box);
        if (c.screen == U::kStateCharacterList) {
            EXPECT_EQ(CharacterRows(), c.rows);
        }
        EXPECT_EQ(game->m_frontEnd.rowCount, c.rowCount);
    }
}

// Row 1 is selected when the list arrives: its info values in the info box (text 3, then text 4 when its
// value is not 0, then its info text); the new-character row empties the box; a row without a name is not
// taken.
TEST_F(LobbyReplies, ASelectedRowShowsItsInfoLines) {
    Ui().OpenCharacterListScreen();
    Reply(0x203A, CharacterList(2, 3, {{u"Ann", {10, 0, 500}}, {u"Bo", {11, 12, 0}}}));
    EXPECT_EQ(game->m_chosenRow, 0u);
    EXPECT_EQ(BoxLines(kInfoBox), (std::vector<std::string>{"t3", "t500"}));
    Click(66);
    EXPECT_EQ(game->m_chosenRow, 1u);
    EXPECT_EQ(BoxLines(kInfoBox), (std::vector<std::string>{"t3", "t4"}));
    Click(67);
    EXPECT_EQ(game->m_chosenRow, 2u);
    EXPECT_TRUE(game->IsNewCharacterRowSelected());
    EXPECT_TRUE(BoxLines(kInfoBox).empty());
    Click(68);
    EXPECT_EQ(game->m_chosenRow, 2u) << "past the rows nothing is taken";
}

// OK_TO_PLAY keeps where the player enters, posts the world entry (event 2) and marks the world not ready.
TEST_F(LobbyReplies, OkToPlayKeepsTheSceneEntry) {
    Ui().OpenCharacterListScreen();
    plat::ByteWriter w;
    for (uint32_t word : {7u, 0x40000001u, 3u}) w.U32(word);
    for (float f : {1.5f, -2.0f, 300.25f, 0.5f}) w.F32(f);
    w.U32(0);
    Reply(0xA003, Bytes(w));
    const MVL_WorldEntryPoint& entry = game->m_frontEnd.sceneEntry;
    EXPECT_EQ(entry.scene, 7u);
    EXPECT_EQ(entry.character, 0x40000001u);
    EXPECT_EQ(entry.model, 3u);
    EXPECT_EQ(entry.z, 300.25f);
    EXPECT_EQ(entry.facing, 0.5f);
    EXPECT_FALSE(game->m_worldReady);
    uint32_t kind = 0, a = 0, b = 0;
    ASSERT_EQ(game->m_events.Peek(kind, a, b), 0);
    EXPECT_EQ(kind, kEventEnterWorld);
}

// Replies cut short or padded are refused as a whole: CHARGEN_OK and CHARGEN_FAIL need their 2 bytes,
// OK_TO_PLAY its 28 read bytes.
TEST_F(LobbyReplies, RepliesOfTheWrongSizeAreIgnored) {
    Ui().OpenCharacterListScreen();
    const std::pair<uint16_t, std::vector<uint8_t>> cases[] = {
        {0x203B, {}}, {0x203B, {1, 0, 0}}, {0x203C, {1}}, {0xA003, std::vector<uint8_t>(27)}};
    for (const auto& [id, payload] : cases) {
        SCOPED_TRACE(id);
        Reply(id, payload);
        EXPECT_EQ(MessageBox(), "none");
        uint32_t kind = 0, a = 0, b = 0;
        EXPECT_EQ(game->m_events.Peek(kind, a, b), 1);
        EXPECT_TRUE(net.sent.empty());
    }
}

} // namespace
