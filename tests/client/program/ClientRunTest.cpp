#include "ClientProcess.h"

#include "tests/support/TempFolder.h"
#include "gui/GUIProject.h"
#include "tools/datagen/IconListWriters.h"
#include "tools/datagen/SampleClientData.h"
#include "tools/datagen/SampleMenuTheme.h"
#include "tools/datagen/SampleWorld.h"
#include "tools/peer/Peer.h"
#include "tools/peer/PeerCodec.h"

#include <crypt.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// Each wait for the client's next report line; the first one covers the whole start-up under the sanitizers.
constexpr int kReportBoundMs = 120000;
// The servers of this test, named by the client's login server list in place of the sample set's address.
constexpr const char* kServerAddress = "127.0.36.2";
constexpr const char* kUser = "demo";
constexpr const char* kPassword = "morvalen";
constexpr uint32_t kAnnId = 7001;
constexpr uint32_t kTemplateText = 3;
// The account name that begins every request to the servers but the login.
constexpr size_t kAccountField = peer::kAccountNameSize;
// Where the client's window stands on the X screen.
constexpr int kWindowX = 100, kWindowY = 100;

// The sample menu project as the client loads it at the sample screen's width: where its objects stand.
class MenuLayout {
public:
    MenuLayout() {
        const std::vector<uint8_t> bytes = datagen::SampleMenuProject(datagen::kSampleScreenWidth);
        m_folder.Write("menu.prj", bytes);
        m_project.Load(m_folder.Unix("menu.prj").c_str(), nullptr, nullptr, 1);
    }
    GUIRect Rect(uint32_t id) const {
        const CGUIObject* o = m_project.GetRoot() ? m_project.GetRoot()->FindById(id) : nullptr;
        return o ? o->GetRect() : GUIRect{};
    }
    // The object that shows the caption of that text: a title bar or a label the theme adds.
    GUIRect CaptionRect(uint32_t textId) const {
        for (const datagen::ThemeCaption& c : datagen::SampleMenuCaptions())
            if (c.textId == textId) return Rect(c.objectId);
        return {};
    }

private:
    TempFolder m_folder;
    CGUIProject m_project;
};

struct Point {
    int x, y;
};
Point Centre(const GUIRect& r) { return {r.x + r.width / 2, r.y + r.height / 2}; }

std::string Hash(const char* password) {
    auto data = std::make_unique<crypt_data>();
    return crypt_r(password, std::string(password, 2).c_str(), data.get());
}

// A 24-bit bottom-up BMP as the renderer writes its pictures: blue, green, red per pixel.
struct Picture {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> bytes;

    bool Load(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M' || U16(28) != 24) return false;
        width = static_cast<int32_t>(U32(18));
        height = static_cast<int32_t>(U32(22));
        return width > 0 && height > 0 && bytes.size() >= 54 + static_cast<size_t>(Stride()) * height;
    }
    // 0xRRGGBB of the pixel, rows counted from the top.
    uint32_t At(int32_t x, int32_t y) const {
        const size_t at = 54 + static_cast<size_t>(height - 1 - y) * Stride() + static_cast<size_t>(x) * 3;
        return static_cast<uint32_t>(bytes[at + 2]) << 16 | static_cast<uint32_t>(bytes[at + 1]) << 8 | bytes[at];
    }
    // Pixels of the theme's caption ink inside the rectangle.
    int Ink(const GUIRect& r) const {
        int n = 0;
        for (int32_t y = std::max(r.y, 0); y < std::min(r.y + r.height, height); ++y)
            for (int32_t x = std::max(r.x, 0); x < std::min(r.x + r.width, width); ++x) {
                const uint32_t p = At(x, y), ink = datagen::kThemeInk;
                int d = 0;
                for (int shift = 0; shift < 24; shift += 8)
                    d += std::abs(static_cast<int>(p >> shift & 0xFF) - static_cast<int>(ink >> shift & 0xFF));
                n += d <= 60;
            }
        return n;
    }

private:
    int32_t Stride() const { return (width * 3 + 3) & ~3; }
    uint32_t U16(size_t at) const { return bytes[at] | bytes[at + 1] << 8; }
    uint32_t U32(size_t at) const { return U16(at) | U16(at + 2) << 16; }
};

// The X server's screen as its "-fbdir" file holds it (XWD: a big-endian header, the colour map, then 32-bit
// pixels of blue, green, red and a pad byte), read afresh for each look.
struct XScreen {
    uint32_t width = 0, height = 0, stride = 0;
    std::vector<uint8_t> bytes;
    size_t pixels = 0;

    bool Load(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (bytes.size() < 100 || Field(1) != 7 || Field(11) != 32) return false;
        width = Field(4);
        height = Field(5);
        stride = Field(12);
        pixels = Field(0) + static_cast<size_t>(Field(19)) * 12;
        return bytes.size() >= pixels + static_cast<size_t>(stride) * height;
    }
    // 0xRRGGBB at the screen point.
    uint32_t At(uint32_t x, uint32_t y) const {
        const size_t at = pixels + static_cast<size_t>(y) * stride + static_cast<size_t>(x) * 4;
        return static_cast<uint32_t>(bytes[at + 2]) << 16 | static_cast<uint32_t>(bytes[at + 1]) << 8 | bytes[at];
    }

private:
    uint32_t Field(size_t i) const {
        const size_t at = i * 4;
        return static_cast<uint32_t>(bytes[at]) << 24 | static_cast<uint32_t>(bytes[at + 1]) << 16 |
               static_cast<uint32_t>(bytes[at + 2]) << 8 | bytes[at + 3];
    }
};

std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

// The client program as a player starts it: in a window of an X server, on the sample data set, with the
// launcher's token and the report word.
class ClientRun : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(datagen::WriteSampleSet(folder.Path()));
        folder.Write("forumdatas.txt", std::string(kServerAddress) + "\r\n");
        peer::PeerConfig config;
        config.address = kServerAddress;
        servers = std::make_unique<peer::Peer>(config);
        peer::Account account;
        account.name = kUser;
        account.passwordHash = Hash(kPassword);
        servers->AddAccount(account);
        servers->SetWorlds({{"Amber", kServerAddress, 1}});
        peer::Lobby lobby;
        peer::LobbyCharacter ann;
        ann.name = u"Ann";
        lobby.characters = {ann};
        // One template, so a new character needs no points, styles, picks or origin chosen.
        lobby.options.templateText[0] = kTemplateText;
        peer::TemplateData warrior;
        warrior.attributes = {5, 5, 5, 5, 5};
        lobby.templates[1] = warrior;
        servers->SetLobby(lobby);
        peer::ZoneData zone;
        zone.scene = datagen::kSampleWorldSceneId;
        zone.characterId = kAnnId;
        zone.x = datagen::kSampleWorldStart[0];
        zone.y = datagen::kSampleWorldStart[1];
        zone.z = datagen::kSampleWorldStart[2];
        servers->SetZoneInfo(zone, kServerAddress);
        ASSERT_TRUE(servers->Start());
        ASSERT_FALSE(x.Display().empty()) << "Xvfb did not start";
        client = std::make_unique<ChildProcess>(
            MVL_CLIENT_PROGRAM,
            // The multi-client token too: a client or test of another run on this machine holds the one-client lock.
            std::vector<std::string>{datagen::kSampleLauncherToken, datagen::kSampleMultiClientToken, "--report"},
            folder.Path(),
            std::vector<std::string>{"DISPLAY=" + x.Display(), "SDL_VIDEODRIVER=x11", "ALSOFT_DRIVERS=null",
                                     "ASAN_OPTIONS=detect_leaks=0"},
            -1, SIGKILL);
        ASSERT_TRUE(client->Started());
    }

    void TearDown() override {
        client.reset();
        if (servers) servers->Stop();
    }

    std::string Requests() {
        std::string text;
        for (const peer::RequestRecord& r : servers->Received().Requests())
            text += (r.server == peer::Server::World ? "world " : "auth ") + std::to_string(r.type) + "\n";
        return text;
    }
    // The game messages the client sent the world server's lobby, in order.
    std::vector<peer::GameMessage> LobbyMessages() {
        std::vector<peer::GameMessage> messages;
        for (const peer::RequestRecord& r : servers->Received().Requests()) {
            peer::GameMessage m;
            if (r.server == peer::Server::World && r.type == peer::kReqLobbyMessage && r.payload.size() > kAccountField &&
                peer::DecodeGameMessage(r.payload.data() + kAccountField, r.payload.size() - kAccountField, m))
                messages.push_back(m);
        }
        return messages;
    }
    // Whether the lobby got that message, waiting for it as the client's report lines come.
    bool LobbyAsked(uint16_t id) {
        for (int i = 0; i < 100; ++i) {
            for (const peer::GameMessage& m : LobbyMessages())
                if (m.id == id) return true;
            std::string line;
            if (client->ReadLine(line, 100)) seen.push_back(line);
        }
        return false;
    }
    // Title, login, the world list's first world: the character screen drawn.
    void ToTheCharacterScreen() {
        ASSERT_TRUE(client->WaitForLine("picture ", kReportBoundMs, seen)) << Joined(seen);
        ASSERT_TRUE(ClickAt(Centre(layout.Rect(5))));
        ASSERT_TRUE(client->WaitForLine("picture login_screen.bmp", kReportBoundMs, seen)) << Joined(seen);
        LogIn();
        ASSERT_TRUE(client->WaitForLine("picture world_list_screen.bmp", kReportBoundMs, seen)) << Joined(seen) << Requests();
        ASSERT_TRUE(ClickAt(Centre(layout.Rect(30))));
        ASSERT_TRUE(ClickAt(Centre(layout.Rect(43))));
        ASSERT_TRUE(client->WaitForLine("picture character_screen.bmp", kReportBoundMs, seen)) << Joined(seen);
    }
    // The demo account's name and password typed into the login window, sent with Return.
    void LogIn() {
        ASSERT_TRUE(ClickAt(Centre(layout.Rect(15))));
        ASSERT_TRUE(Xdotool({"type", "--delay", "50", kUser}));
        ASSERT_TRUE(ClickAt(Centre(layout.Rect(17))));
        ASSERT_TRUE(Xdotool({"type", "--delay", "50", kPassword}));
        ASSERT_TRUE(Xdotool({"key", "Return"}));
    }

    // xdotool against the test's X server; true when it ran and succeeded.
    bool Xdotool(const std::vector<std::string>& args) {
        ChildProcess tool("xdotool", args, "", {"DISPLAY=" + x.Display()});
        return tool.Started() && tool.Wait() == 0;
    }
    bool ClickAt(Point p) {
        return Xdotool({"mousemove", std::to_string(kWindowX + p.x), std::to_string(kWindowY + p.y), "click", "1"});
    }
    bool MoveTo(Point p) { return Xdotool({"mousemove", std::to_string(kWindowX + p.x), std::to_string(kWindowY + p.y)}); }

    // Whether the window's point shows one of the colours, looked at up to `looks` times as the client's
    // frames come (each look waits for the next report line or a second).
    bool ScreenShows(int wx, int wy, const std::vector<uint32_t>& colours, int looks = 60) {
        for (int i = 0; i < looks; ++i) {
            XScreen screen;
            if (screen.Load(screenFolder.Unix("Xvfb_screen0"))) {
                const uint32_t shown = screen.At(static_cast<uint32_t>(kWindowX + wx), static_cast<uint32_t>(kWindowY + wy));
                for (uint32_t c : colours)
                    if (shown == c) return true;
            }
            std::string line;
            if (client->ReadLine(line, 1000)) seen.push_back(line);
        }
        return false;
    }

    // The window's pixels inside the rectangle as the X server shows them now; empty before its first frame.
    std::vector<uint32_t> ScreenPixels(const GUIRect& r) {
        XScreen screen;
        std::vector<uint32_t> pixels;
        if (!screen.Load(screenFolder.Unix("Xvfb_screen0"))) return pixels;
        for (int32_t y = r.y; y < r.y + r.height; ++y)
            for (int32_t x = r.x; x < r.x + r.width; ++x)
                pixels.push_back(screen.At(static_cast<uint32_t>(kWindowX + x), static_cast<uint32_t>(kWindowY + y)));
        return pixels;
    }
    // Whether the rectangle shows at least `count` pixels that stand out from its top-left pixel (what is
    // drawn on a plain box), looked at up to `looks` times as the client's frames come.
    bool ScreenMarks(const GUIRect& r, int count, int looks = 60) {
        for (int i = 0; i < looks; ++i) {
            const std::vector<uint32_t> pixels = ScreenPixels(r);
            int n = 0;
            for (uint32_t p : pixels) {
                int d = 0;
                for (int shift = 0; shift < 24; shift += 8)
                    d += std::abs(static_cast<int>(p >> shift & 0xFF) - static_cast<int>(pixels.front() >> shift & 0xFF));
                n += d > 60;
            }
            if (!pixels.empty() && n >= count) return true;
            std::string line;
            if (client->ReadLine(line, 1000)) seen.push_back(line);
        }
        return false;
    }
    // Whether the rectangle comes to show something else than `before`, looked at as above.
    bool ScreenChanges(const GUIRect& r, const std::vector<uint32_t>& before, int looks = 60) {
        for (int i = 0; i < looks; ++i) {
            const std::vector<uint32_t> pixels = ScreenPixels(r);
            if (!pixels.empty() && pixels != before) return true;
            std::string line;
            if (client->ReadLine(line, 1000)) seen.push_back(line);
        }
        return false;
    }

    MenuLayout layout;
    TempFolder folder;
    TempFolder screenFolder;
    std::unique_ptr<peer::Peer> servers;
    XServer x{screenFolder.Path()};
    std::unique_ptr<ChildProcess> client;
    std::vector<std::string> seen;
};

TEST_F(ClientRun, ReachesTheTitleScreen) {
    ASSERT_TRUE(client->WaitForLine("ui state 0x1000", kReportBoundMs, seen)) << Joined(seen);
    EXPECT_EQ(seen.back(), "ui state 0x1000 windows 3");
    ASSERT_TRUE(client->WaitForLine("picture ", kReportBoundMs, seen)) << Joined(seen);
    ASSERT_EQ(seen.back(), "picture title_screen.bmp");

    Picture picture;
    ASSERT_TRUE(picture.Load(folder.Unix("title_screen.bmp")));
    EXPECT_EQ(picture.width, datagen::kSampleScreenWidth);
    EXPECT_EQ(picture.height, datagen::kSampleScreenHeight);
    // The game's name and the three buttons, each with its caption drawn.
    EXPECT_GT(picture.Ink(layout.CaptionRect(datagen::ThemeText::kGameName)), 200) << "the game's name";
    for (uint32_t id : {5u, 6u, 7u}) EXPECT_GT(picture.Ink(layout.Rect(id)), 20) << "the caption of button " << id;
    EXPECT_EQ(picture.Ink({0, 0, picture.width, layout.CaptionRect(datagen::ThemeText::kGameName).y}), 0)
        << "nothing drawn above the name: the hint line and the boxes are hidden";
}

TEST_F(ClientRun, GoesOnToTheLoginScreenAndLogsIn) {
    ASSERT_TRUE(client->WaitForLine("picture ", kReportBoundMs, seen)) << Joined(seen);
    ASSERT_TRUE(ClickAt(Centre(layout.Rect(5))));
    ASSERT_TRUE(client->WaitForLine("ui state 0x1001", kReportBoundMs, seen)) << Joined(seen);
    ASSERT_TRUE(client->WaitForLine("picture ", kReportBoundMs, seen)) << Joined(seen);
    EXPECT_EQ(seen.back(), "picture login_screen.bmp");
    Picture picture;
    ASSERT_TRUE(picture.Load(folder.Unix("login_screen.bmp")));
    for (uint32_t text : {datagen::ThemeText::kLogIn, datagen::ThemeText::kAccount, datagen::ThemeText::kPassword})
        EXPECT_GT(picture.Ink(layout.CaptionRect(text)), 20) << "the login window's title and labels: " << text;
    for (uint32_t id : {18u, 19u}) EXPECT_GT(picture.Ink(layout.Rect(id)), 20) << "the caption of button " << id;
    EXPECT_EQ(picture.Ink(layout.Rect(7)), 0) << "the title's buttons hidden";

    LogIn();
    ASSERT_TRUE(servers->Received().WaitRequests(1, kReportBoundMs));
    const peer::RequestRecord request = servers->Received().Requests().front();
    ASSERT_EQ(request.type, peer::kReqLogin);
    const peer::LoginRequest login = peer::DecodeLoginRequest(request.payload);
    EXPECT_EQ(login.account, kUser);
    EXPECT_EQ(login.passwordHash, Hash(kPassword));
}

// Logged in: the world server's list, its world chosen, and the demo account's characters from the lobby.
TEST_F(ClientRun, GoesFromTheWorldListToTheCharacters) {
    ASSERT_TRUE(client->WaitForLine("picture ", kReportBoundMs, seen)) << Joined(seen);
    ASSERT_TRUE(ClickAt(Centre(layout.Rect(5))));
    ASSERT_TRUE(client->WaitForLine("ui state 0x1001", kReportBoundMs, seen)) << Joined(seen);
    ASSERT_TRUE(client->WaitForLine("picture ", kReportBoundMs, seen)) << Joined(seen);
    LogIn();
    ASSERT_TRUE(client->WaitForLine("ui state 0x1002", kReportBoundMs, seen)) << Joined(seen) << Requests();
    ASSERT_TRUE(client->WaitForLine("picture ", kReportBoundMs, seen)) << Joined(seen);
    EXPECT_EQ(seen.back(), "picture world_list_screen.bmp");
    Picture picture;
    ASSERT_TRUE(picture.Load(folder.Unix("world_list_screen.bmp")));
    EXPECT_GT(picture.Ink(layout.CaptionRect(datagen::ThemeText::kChooseWorld)), 20) << "the world list's title";
    EXPECT_GT(picture.Ink(layout.Rect(43)), 20) << "the connect button";

    ASSERT_TRUE(ClickAt(Centre(layout.Rect(30))));
    ASSERT_TRUE(ClickAt(Centre(layout.Rect(43))));
    ASSERT_TRUE(client->WaitForLine("ui state 0x1003", kReportBoundMs, seen)) << Joined(seen);
    ASSERT_TRUE(client->WaitForLine("picture ", kReportBoundMs, seen)) << Joined(seen);
    EXPECT_EQ(seen.back(), "picture character_screen.bmp");
    ASSERT_TRUE(picture.Load(folder.Unix("character_screen.bmp")));
    EXPECT_GT(picture.Ink(layout.CaptionRect(datagen::ThemeText::kCharacters)), 20) << "the character list's title";
    for (uint32_t id : {82u, 83u, 84u}) EXPECT_GT(picture.Ink(layout.Rect(id)), 20) << "the caption of button " << id;
    // The client reached the world server, whose lobby answers its requests.
    bool listed = false;
    for (int i = 0; i < 100 && !listed; ++i) {
        for (const peer::RequestRecord& r : servers->Received().Requests())
            listed = listed || r.server == peer::Server::World;
        std::string line;
        if (!listed && client->ReadLine(line, 100)) seen.push_back(line);
    }
    EXPECT_TRUE(listed) << Joined(seen);
}

// Ann played from the list: the world server's zone answer names the sample world, which the client loads and
// enters, saying hello to the zone server.
TEST_F(ClientRun, PlaysACharacterIntoTheSampleWorld) {
    ToTheCharacterScreen();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(ClickAt(Centre(layout.Rect(62))));
    // Ann's preview stands on the menu scene's 512-pixel picture in the middle of the screen.
    const GUIRect picture{(datagen::kSampleScreenWidth - 512) / 2, (datagen::kSampleScreenHeight - 512) / 2, 512, 512};
    EXPECT_TRUE(ScreenMarks(picture, 2000)) << "the preview";
    ASSERT_TRUE(ClickAt(Centre(layout.Rect(83))));
    ASSERT_TRUE(client->WaitForLine("ui state 0x2000", kReportBoundMs, seen)) << Joined(seen) << Requests();
    ASSERT_TRUE(client->WaitForLine("picture ", kReportBoundMs, seen)) << Joined(seen);
    ASSERT_EQ(seen.back(), "picture world_screen.bmp");
    EXPECT_NE(Requests().find("world 12"), std::string::npos) << "the zone asked of the world server\n" << Requests();
    // The hello, then the zone's own traffic.
    ASSERT_TRUE(servers->Received().WaitDatagrams(2, kReportBoundMs));
    const std::vector<peer::DatagramRecord> datagrams = servers->Received().Datagrams();
    EXPECT_EQ(datagrams.front().port, peer::UdpPort::Hello);
    EXPECT_TRUE(std::any_of(datagrams.begin(), datagrams.end(),
                            [](const peer::DatagramRecord& d) { return d.port == peer::UdpPort::Zone && !d.foreign; }));

    Picture world;
    ASSERT_TRUE(world.Load(folder.Unix("world_screen.bmp")));
    EXPECT_EQ(world.width, datagen::kSampleScreenWidth);
    // The world drawn behind the game's windows: the sample sky over the meadow.
    int sky = 0;
    for (int32_t y = 0; y < world.height; y += 4)
        for (int32_t x = 0; x < world.width; x += 4) {
            const uint32_t p = world.At(x, y);
            const int r = p >> 16 & 0xFF, g = p >> 8 & 0xFF, b = p & 0xFF;
            sky += b > r + 60 && b > g + 20;
        }
    EXPECT_GT(sky, world.width * world.height / 16 / 10) << "a tenth of the screen or more is sky";
}

// A new character from the list's new-character row: the line-up, a figure taken, its looks, a template,
// a name, sent; the lobby's answer lists it beside Ann, with the new-character row after it.
TEST_F(ClientRun, MakesANewCharacter) {
    ToTheCharacterScreen();
    if (HasFatalFailure()) return;
    EXPECT_TRUE(ScreenMarks(layout.Rect(66), 20)) << "the new-character row";
    EXPECT_EQ(ScreenMarks(layout.Rect(67), 1, 1), false) << "nothing below it";

    ASSERT_TRUE(ClickAt(Centre(layout.Rect(66))));
    ASSERT_TRUE(ClickAt(Centre(layout.Rect(83))));
    ASSERT_TRUE(client->WaitForLine("picture lineup_screen.bmp", kReportBoundMs, seen)) << Joined(seen) << Requests();
    EXPECT_TRUE(LobbyAsked(peer::kMsgNewCharacterRequest));
    ASSERT_TRUE(ClickAt(Centre(layout.Rect(142))));   // the first figure
    ASSERT_TRUE(ClickAt(Centre(layout.Rect(139))));   // taken
    ASSERT_TRUE(client->WaitForLine("picture looks_screen.bmp", kReportBoundMs, seen)) << Joined(seen);
    ASSERT_TRUE(ClickAt(Centre(layout.Rect(191))));   // on to the creation pages
    ASSERT_TRUE(client->WaitForLine("picture creation_screen.bmp", kReportBoundMs, seen)) << Joined(seen);
    const std::vector<uint32_t> value = ScreenPixels(layout.Rect(92));
    ASSERT_TRUE(ClickAt(Centre(layout.Rect(62))));    // the template in the first row
    ASSERT_TRUE(LobbyAsked(peer::kMsgTemplateRequest));
    // The template's answer shows its values (and shows its page again); next goes to the name, which takes
    // the keys.
    ASSERT_TRUE(ScreenChanges(layout.Rect(92), value)) << "the template's first attribute";
    ASSERT_TRUE(ClickAt(Centre(layout.Rect(115))));
    ASSERT_TRUE(Xdotool({"type", "--delay", "50", "Bea"}));
    ASSERT_TRUE(Xdotool({"key", "Return"}));
    ASSERT_TRUE(LobbyAsked(peer::kMsgNewCharData)) << Joined(seen) << Requests();
    const std::vector<peer::GameMessage> sent = LobbyMessages();
    const auto data = std::find_if(sent.begin(), sent.end(), [](const peer::GameMessage& m) { return m.id == peer::kMsgNewCharData; });
    const peer::NewCharacter made = peer::DecodeNewCharacter(data->payload);
    ASSERT_TRUE(made.ok);
    EXPECT_EQ(made.name, u"Bea");
    EXPECT_EQ(made.row, 2) << "the new-character row, counted from 1";
    EXPECT_EQ(made.templateNumber, 1);

    ASSERT_TRUE(client->WaitForLine("picture character_screen.bmp", kReportBoundMs, seen)) << Joined(seen);
    ASSERT_EQ(servers->GetLobby().characters.size(), 2u);
    EXPECT_TRUE(ScreenMarks(layout.Rect(67), 20)) << "the new-character row, one down";
    EXPECT_TRUE(ScreenMarks(layout.Rect(66), 20)) << "Bea";
}

// The pointer moved by the X server over the title's first button and the login boxes: the game's cursor is
// drawn where the pointer is, and leaves the places it was.
TEST_F(ClientRun, TheGamesCursorFollowsThePointer) {
    ASSERT_TRUE(client->WaitForLine("picture ", kReportBoundMs, seen)) << Joined(seen);
    std::vector<uint32_t> cursor;
    for (uint32_t cell = 0; cell < 4; ++cell) cursor.push_back(datagen::IconCellColour(cell) & 0xFFFFFF);
    Picture title;
    ASSERT_TRUE(title.Load(folder.Unix("title_screen.bmp")));
    // Left of the caption, and away from the middle of the X screen where the pointer starts.
    const Point button{layout.Rect(5).x + 20, layout.Rect(5).y + 10};
    const uint32_t buttonColour = title.At(button.x + 3, button.y + 3);
    ASSERT_TRUE(MoveTo(button));
    EXPECT_TRUE(ScreenShows(button.x + 3, button.y + 3, cursor)) << "the cursor over button 5";
    ASSERT_TRUE(MoveTo({600, 700}));
    EXPECT_TRUE(ScreenShows(603, 703, cursor)) << "the cursor followed the pointer";
    EXPECT_TRUE(ScreenShows(button.x + 3, button.y + 3, {buttonColour})) << "the button shows again";

    ASSERT_TRUE(ClickAt(button));
    ASSERT_TRUE(client->WaitForLine("ui state 0x1001", kReportBoundMs, seen)) << Joined(seen);
    for (uint32_t id : {15u, 17u}) {
        SCOPED_TRACE(id);
        const Point box = Centre(layout.Rect(id));
        ASSERT_TRUE(MoveTo(box));
        EXPECT_TRUE(ScreenShows(box.x + 3, box.y + 3, cursor)) << "the cursor over the login box";
    }
}

}  // namespace
