#include "client/app/MVL_Game.h"
#include "client/app/ProgramEntry.h"
#include "gui/GUIProject.h"
#include "gui/GUIScrollTextBox.h"
#include "gui/GUITextBox.h"
#include "PeerSession.h"
#include "platform/core/Result.h"
#include "platform/window/MessageQueue.h"
#include "platform/window/SdlWindow.h"
#include "platform/window/VirtualKeys.h"
#include "tests/client/protocol/TextFixture.h"
#include "tests/platform/window/WindowTestSupport.h"
#include "tests/support/TempFolder.h"
#include "tools/datagen/ProjectWriter.h"
#include "tools/datagen/UIProjectWriters.h"

#include <gtest/gtest.h>

#include <crypt.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace plat;

namespace {

using U = CMVL_UIEvent;

constexpr int kSubnet = 47;                  // 127.0.47.N: no other test binary uses it
constexpr uint32_t kLoginWindow = 8, kUserNameBox = 15, kPasswordBox = 17;
constexpr uint32_t kMessageText = 152, kMessageOk = 153;
constexpr uint32_t kTitleLogin = 5, kSelectWorld = 43, kCharacterNext = 83;
constexpr const char* kUser = "hero";
constexpr const char* kPassword = "Secret!9";
// An address no TCP connection can go to: the connect is refused at once.
constexpr const char* kUnreachableWorld = "224.0.0.1";
constexpr int kFrameBound = 40000;

const std::u16string kConnecting = u"Connecting", kCannotConnect = u"Cannot connect", kBadText = u"Bad characters";

// libcrypt's crypt(3) with the password's first two characters as salt: what the authentication server holds.
std::string ReferenceHash(const char* password) {
    auto data = std::make_unique<crypt_data>();
    return crypt_r(password, std::string(password, 2).c_str(), data.get());
}

// The application object; a test can make its zone request fail to start, as it does when no connection to
// the world server can be opened.
class LoginGame : public CMVL_Game {
public:
    bool refuseZone = false;
    int32_t RequestZoneInfo() override { return refuseZone ? E_FAIL : CMVL_Game::RequestZoneInfo(); }
};

// Ends the main loop once the test's condition holds or the frame bound is spent; each frame yields a moment
// so that the servers' threads get their turn.
class FrameScript final : public CMVL_FrameObserver {
public:
    std::function<bool()> done;
    int bound = 0;
    int frames = 0;
    bool quitPosted = false;

    void OnFrame() override {
        ++frames;
        if (!quitPosted && (done() || frames >= bound)) {
            PostQuitMessage(0);
            quitPosted = true;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
};

// The application object as its start-up leaves it on the title screen: its main window with the real window
// procedure, the menu project of the sample data on its own UI controller, the texts of the login's message
// boxes and the login server list naming tools/peer, which knows the account. Keys and characters are posted
// to the window, clicks and compositions come as the video driver's events, and the game's own main loop
// takes them. The clock is driven: a logout's wait takes no time.
class LoginThroughWindow : public testing::Test {
protected:
    void SetUp() override {
        folder.Write("FontList.dat", datagen::FontListText({{0, "DejaVu Sans"}}));
        folder.Write("menu.prj", datagen::MenuUIProject(800));
        LoadTexts(*game, folder, {{60, kConnecting}, {75, kCannotConnect}, {153, kBadText}});
        game->m_data.m_settings.MenuTimeOutValue = 20000;
        session.pollEachStep = false;        // only the game polls its network client
        peer::Account account;
        account.name = kUser;
        account.passwordHash = ReferenceHash(kPassword);
        session.servers->AddAccount(account);
        auto* server = new MVL_ServerName;
        std::strncpy(server->text, session.ip.c_str(), sizeof server->text - 1);
        game->m_loginServers.PushBack(server);
        // Each pause of a logout moves the clock on and lets the socket notices in.
        game->m_logoutPause = [this](uint32_t ms) {
            ++logoutPauses;
            session.Advance(ms);
            for (int i = 0; i < 200; ++i) session.Step();
        };

        g_application = game.get();
        window = game->CreateMainWindow(MainWndProc);
        ASSERT_NE(window, nullptr);
        windowId = SDL_GetWindowID(SdlWindowOf(window));
        game->m_engineObject.InputListener().SetWindow(window);
        game->AttachFrameObserver(&script);
        Ui().SetOwner(game.get());
        ASSERT_EQ(project.Load("menu.prj", nullptr, nullptr, 1), 1);
        Ui().AttachProject(&project);
        Ui().ResetMenuUI();
        game->m_running = true;
        Frames(10);   // the window's start-up messages
    }
    void TearDown() override {
        // Closed without the procedure: the tests end their own sessions.
        g_application = nullptr;
        game->AttachFrameObserver(nullptr);
        DestroyWindow(window);
        UnregisterClassA(kMainWindowClass);
        Ui().AttachProject(nullptr);
    }

    U& Ui() { return game->m_uiEvent; }

    // Runs the game's main loop until the condition holds, at most `bound` frames; true when it held.
    bool RunUntil(const std::function<bool()>& done, int bound = kFrameBound) {
        script.done = done;
        script.bound = bound;
        script.frames = 0;
        script.quitPosted = false;
        game->MainLoop();
        return done();
    }
    void Frames(int count) { RunUntil([] { return false; }, count); }

    // A key the player presses: the key messages, whose translation types the control character of
    // Backspace, Tab, Enter and Escape.
    void PressKey(WPARAM key) {
        PostMessageA(window, WM_KEYDOWN, key, 1);
        PostMessageA(window, WM_KEYUP, key, static_cast<LPARAM>(0xC0000001u));
        Frames(1);
    }
    // Typed characters as the translation of their keys posts them.
    void Type(const std::u16string& text) {
        for (char16_t unit : text) PostMessageA(window, WM_CHAR, unit, 1);
        Frames(1);
    }
    // A left click at the middle of an object, as the video driver reports the pointer and the button.
    void Click(uint32_t id) {
        CGUIObject* object = Ui().FindObject(id);
        ASSERT_NE(object, nullptr) << id;
        const GUIQuad& quad = object->GetVertices();
        const int x = static_cast<int>((quad[0].x + quad[3].x) / 2), y = static_cast<int>((quad[0].y + quad[3].y) / 2);
        Push({Motion(windowId, x, y), Button(windowId, true, SDL_BUTTON_LEFT, x, y),
              Button(windowId, false, SDL_BUTTON_LEFT, x, y)});
        Frames(1);
    }
    // A composition whose result the input method commits at once.
    void Commit(const char* utf8) {
        Push({Editing(windowId, "x", 1), Text(windowId, utf8)});
        Frames(1);
    }

    std::u16string BoxText(uint32_t id) {
        CGUIObject* object = Ui().FindObject(id);
        if (auto* box = dynamic_cast<CGUITextBox*>(object)) return box->GetText();
        if (auto* scroll = dynamic_cast<CGUIScrollTextBox*>(object)) return scroll->GetTextBox().GetText();
        return u"(no text box)";
    }
    uint32_t Focus() {
        const CGUIObject* focus = Ui().GetFocus();
        return focus ? focus->GetEventId() : 0;
    }
    bool Shown(uint32_t id) {
        const CGUIObject* object = Ui().FindObject(id);
        return object && object->IsShown();
    }
    // The message box with its text, and whether its OK button shows.
    std::string MessageBox() {
        if (!Ui().State().windows[kWinMenuMessageBox]) return "none";
        const std::u16string text = BoxText(kMessageText);
        return std::string(text.begin(), text.end()) + (Shown(kMessageOk) ? " [OK]" : "");
    }
    std::vector<peer::RequestRecord> Requests() { return session.servers->Received().Requests(); }
    bool RequestArrived(size_t count) {
        size_t complete = 0;
        for (const auto& r : Requests()) complete += r.complete;
        return complete >= count;
    }

    // The user name and password typed into their boxes, then Enter.
    void LogIn() {
        ASSERT_EQ(Focus(), kUserNameBox);
        Type(u"hero");
        PressKey(VK_TAB);
        Type(u"Secret!9");
        PressKey(VK_RETURN);
        ASSERT_TRUE(RunUntil([&] { return game->m_comms.GetState() == STAT_AUTHORIZED; })) << "logged in at the peer";
    }
    // The world list screen as the lobby's replies leave it: the login's answer asks for the world list,
    // whose answer fills the rows and closes the waiting message.
    void OpenWorldList() {
        ASSERT_TRUE(RunUntil([&] {
            return Ui().State().uiState == U::kStateWorldList && game->m_frontEnd.worldCount == 1 &&
                   MessageBox() == "none";
        })) << "the world list arrived";
        Click(30);   // the first world's row
    }

    WorkFolder folder;
    std::unique_ptr<LoginGame> game = std::make_unique<LoginGame>();
    PeerSession session{kSubnet, true, &game->m_comms};
    CGUIProject project;
    FrameScript script;
    HWND window = nullptr;
    uint32_t windowId = 0;
    int logoutPauses = 0;
};

struct TypingCase {
    const char* what;
    uint32_t box;
    std::u16string typed;
    std::u16string kept;
};

// Both boxes take printable ASCII up to 20 characters: the 21st is refused, and so is every character
// outside 0x20 to 0x7E, whether a letter of another script, a control character or DEL.
TEST_F(LoginThroughWindow, TheLoginBoxesTakeTwentyPrintableAsciiCharacters) {
    Click(kTitleLogin);
    ASSERT_EQ(Ui().State().uiState, U::kStateLogin) << "the title's login button, clicked in the window";
    const TypingCase cases[] = {
        {"the 21st character of the user name", kUserNameBox, u"abcdefghijklmnopqrstu", u"abcdefghijklmnopqrst"},
        {"the 21st character of the password", kPasswordBox, u"ABCDEFGHIJKLMNOPQRSTU", u"ABCDEFGHIJKLMNOPQRST"},
        {"other scripts, DEL and a control character in the user name", kUserNameBox,
         u"h\u00E9r\u4E2D\x7F\x01o ~", u"hro ~"},
        {"other scripts and DEL in the password", kPasswordBox, u"\u00FCp\u0416w\x7F!", u"pw!"},
    };
    for (const TypingCase& c : cases) {
        SCOPED_TRACE(c.what);
        if (Focus() != c.box) PressKey(VK_TAB);
        ASSERT_EQ(Focus(), c.box);
        Type(c.typed);
        EXPECT_EQ(BoxText(c.box), c.kept);
        for (size_t i = 0; i < c.kept.size(); ++i) PressKey(VK_BACK);
        EXPECT_EQ(BoxText(c.box), u"") << "Backspace took every character back";
    }
    EXPECT_EQ(MessageBox(), "none");
    EXPECT_TRUE(Requests().empty());
}

// Enter in the password box sends the login request: tools/peer decodes the typed name and the crypt(3)
// hash of the typed password, once; the login window closes and the waiting message shows without OK.
TEST_F(LoginThroughWindow, EnterSendsTheTypedNameAndTheHashOfThePassword) {
    Click(kTitleLogin);
    LogIn();
    ASSERT_TRUE(RunUntil([&] { return RequestArrived(1); }));
    Frames(200);
    const auto requests = Requests();
    ASSERT_EQ(requests.size(), 2u) << "one Enter, one login, then the world list it leads to";
    EXPECT_EQ(requests[0].server, peer::Server::Auth);
    EXPECT_EQ(requests[0].type, 1);
    ASSERT_EQ(requests[0].payload.size(), 54u);
    EXPECT_STREQ(reinterpret_cast<const char*>(requests[0].payload.data()), kUser);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(requests[0].payload.data() + 21)), ReferenceHash(kPassword));
    EXPECT_EQ(requests[1].type, 4);
    EXPECT_FALSE(Shown(kLoginWindow));
    EXPECT_EQ(Ui().State().uiState, U::kStateWorldList);
    EXPECT_EQ(MessageBox(), "none") << "the world list's arrival closed the waiting message";
}

struct CommitCase {
    const char* what;
    uint32_t box;
    const char* committed;       // UTF-8, as the input method hands it over
    std::u16string kept;
    std::string message;
};

// An input-method commit reaches the focused box past the typing test. A password of 25 characters
// committed at once is refused with text 153 and the box keeps what it held, and so is another script in
// the user name; a commit the login can send is taken, and Enter then sends it.
TEST_F(LoginThroughWindow, ACommittedPasswordOfTwentyFiveCharactersIsRefused) {
    Click(kTitleLogin);
    const CommitCase cases[] = {
        {"25 characters in the password", kPasswordBox, "abcdefghijklmnopqrstuvwxy", u"", "Bad characters [OK]"},
        {"another script in the user name", kUserNameBox, "\xE4\xB8\xAD\xE6\x96\x87", u"", "Bad characters [OK]"},
        {"a user name the login can send", kUserNameBox, "hero", u"hero", "none"},
        {"a password the login can send", kPasswordBox, "Secret!9", u"Secret!9", "none"},
    };
    for (const CommitCase& c : cases) {
        SCOPED_TRACE(c.what);
        if (Focus() != c.box) Click(c.box);   // the OK button took the focus
        ASSERT_EQ(Focus(), c.box);
        Commit(c.committed);
        Frames(50);
        EXPECT_EQ(BoxText(c.box), c.kept);
        EXPECT_EQ(MessageBox(), c.message);
        EXPECT_TRUE(Shown(kLoginWindow)) << "the screen stays";
        EXPECT_TRUE(Requests().empty()) << "nothing went out";
        if (c.message != "none") Click(kMessageOk);
        EXPECT_EQ(MessageBox(), "none");
    }
    PressKey(VK_RETURN);
    ASSERT_TRUE(RunUntil([&] { return RequestArrived(1); }));
    const auto requests = Requests();
    ASSERT_GE(requests.size(), 1u);
    ASSERT_EQ(requests[0].payload.size(), 54u);
    EXPECT_STREQ(reinterpret_cast<const char*>(requests[0].payload.data()), kUser);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(requests[0].payload.data() + 21)), ReferenceHash(kPassword));
}

// A world request that cannot start logs out and returns to the title with text 75. The failed request left
// the network client in error, so it reports its disconnection at once and sends no leave; it is started
// again, its error cleared, for a new login.
TEST_F(LoginThroughWindow, AWorldThatCannotBeReachedLogsOutToTheTitle) {
    session.servers->SetWorlds({{"Amber", kUnreachableWorld, 1}});
    Click(kTitleLogin);
    LogIn();
    OpenWorldList();
    const size_t before = Requests().size();
    Click(kSelectWorld);
    EXPECT_EQ(Ui().State().uiState, U::kStateTitle);
    EXPECT_EQ(MessageBox(), "Cannot connect [OK]");
    EXPECT_EQ(logoutPauses, 0);
    EXPECT_EQ(game->m_comms.GetState(), STAT_RUNNING);
    EXPECT_EQ(game->m_comms.GetError(), 0);
    Frames(200);
    EXPECT_EQ(Requests().size(), before);
}

// The character list's next button on a character whose zone request cannot start: logged out at the world
// server and back on the title with text 75.
TEST_F(LoginThroughWindow, AZoneRequestThatCannotStartLogsOutToTheTitle) {
    session.servers->SetWorlds({{"Amber", session.ip, 1}});
    peer::Lobby lobby;
    lobby.characters.push_back({u"Ann", {1, 0, 0}, 0, {}, 0, 0});
    lobby.maxCharacters = 1;
    session.servers->SetLobby(lobby);
    Click(kTitleLogin);
    LogIn();
    OpenWorldList();
    Click(kSelectWorld);
    EXPECT_EQ(MessageBox(), "Connecting");
    ASSERT_TRUE(RunUntil([&] { return game->m_comms.GetState() == STAT_LOBBY; })) << "the world took the player";
    // The character list as its reply leaves it: the first character chosen.
    ASSERT_TRUE(RunUntil([&] { return game->m_frontEnd.rowCount == 1 && MessageBox() == "none"; }));
    EXPECT_EQ(Ui().State().uiState, U::kStateCharacterList);
    EXPECT_EQ(game->m_chosenRow, 0u);
    EXPECT_FALSE(game->IsNewCharacterRowSelected());
    game->refuseZone = true;
    const size_t before = Requests().size();
    Click(kCharacterNext);
    EXPECT_EQ(Ui().State().uiState, U::kStateTitle);
    EXPECT_EQ(MessageBox(), "Cannot connect [OK]");
    ASSERT_TRUE(RunUntil([&] { return RequestArrived(before + 1); }));
    const auto requests = Requests();
    ASSERT_EQ(requests.size(), before + 1) << "only the leave request";
    EXPECT_EQ(requests.back().server, peer::Server::World);
    EXPECT_EQ(requests.back().type, 2);
    EXPECT_EQ(game->m_comms.GetState(), STAT_RUNNING);
}

// A new character made through the windows against the peer's lobby: the new-character row asks for the
// creation options, a figure of the line-up is taken, a template chosen (no backgrounds: on to the name), a
// name typed and sent. The peer keeps the character as NEW_CHAR_DATA carries it, and CHARGEN_OK's new list
// shows two characters and the new-character row.
TEST_F(LoginThroughWindow, ANewCharacterIsMadeThroughTheLobby) {
    session.servers->SetWorlds({{"Amber", session.ip, 1}});
    peer::Lobby lobby;
    lobby.characters.push_back({u"Ann", {1, 0, 0}, 0, {}, 0, 0});
    lobby.maxCharacters = 3;
    lobby.options.templateText[0] = 500;
    for (uint32_t i = 0; i < 6; ++i) {
        lobby.options.pickText[i] = 520 + i;
        lobby.options.pickCode[i] = static_cast<uint16_t>(0x1101 + i);
    }
    lobby.options.styleText[0] = 510;
    lobby.options.originText[0] = 530;
    lobby.templates[1] = {{6, 7, 6, 7, 6}, {0, 3, 0, 0, 5, 0}, 1, 1};
    lobby.createdText = 700;
    session.servers->SetLobby(lobby);
    LoadTexts(*game, folder, {{60, kConnecting}, {75, kCannotConnect}, {153, kBadText}, {99, u"New character"}});
    Click(kTitleLogin);
    LogIn();
    OpenWorldList();
    Click(kSelectWorld);
    ASSERT_TRUE(RunUntil([&] { return game->m_frontEnd.rowCount == 2 && MessageBox() == "none"; }));
    game->m_uiEvent.OnEvent(66, U::kEvClick, nullptr, nullptr);   // the new-character row
    ASSERT_TRUE(game->IsNewCharacterRowSelected());
    game->m_uiEvent.OnEvent(kCharacterNext, U::kEvClick, nullptr, nullptr);
    ASSERT_TRUE(RunUntil([&] { return Ui().State().uiState == U::kStateLineup; })) << "the creation options";
    for (uint32_t id : {142u, 139u, 191u, 62u}) game->m_uiEvent.OnEvent(id, U::kEvClick, nullptr, nullptr);
    ASSERT_TRUE(RunUntil([&] { return game->m_creation && game->m_creation->style == 1; })) << "the template's data";
    game->m_uiEvent.OnEvent(83, U::kEvClick, nullptr, nullptr);
    ASSERT_EQ(game->m_creationPage, 8);
    Type(u"Nova");
    game->m_uiEvent.OnEvent(126, U::kEvClick, nullptr, nullptr);
    ASSERT_TRUE(RunUntil([&] { return game->m_frontEnd.rowCount == 3 && !game->m_creation; })) << "CHARGEN_OK";
    Frames(20);
    const peer::Lobby after = session.servers->GetLobby();
    ASSERT_EQ(after.characters.size(), 2u);
    EXPECT_EQ(after.characters[1].name, u"Nova");
    std::vector<peer::RequestRecord> requests = Requests();
    const peer::NewCharacter* sent = nullptr;
    peer::NewCharacter decoded;
    for (const peer::RequestRecord& r : requests) {
        peer::GameMessage m;
        if (r.type != peer::kReqLobbyMessage || r.payload.size() < peer::kAccountNameSize ||
            !peer::DecodeGameMessage(r.payload.data() + peer::kAccountNameSize, r.payload.size() - peer::kAccountNameSize, m) ||
            m.id != peer::kMsgNewCharData)
            continue;
        decoded = peer::DecodeNewCharacter(m.payload);
        sent = &decoded;
        EXPECT_EQ(m.payload[48], 0x03) << "the pick of place 2";
        EXPECT_EQ(m.payload[49], 0x05) << "the pick of place 5";
    }
    ASSERT_NE(sent, nullptr);
    EXPECT_EQ(sent->row, 2);
    EXPECT_EQ(sent->templateNumber, 1);
    EXPECT_EQ(Ui().State().uiState, U::kStateCharacterList);
    EXPECT_EQ(BoxText(66), u"Nova");
    EXPECT_EQ(BoxText(67), u"New character");
}

}  // namespace
