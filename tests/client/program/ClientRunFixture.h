#pragma once
// The client program as a player starts it, against the test's own servers, and what a test reads of its
// screens: the pictures it writes and the X server's screen.
#include "gui/GUIProject.h"
#include "platform/core/Profile.h"
#include "tests/client/program/ClientProcess.h"
#include "tests/support/TempFolder.h"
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
    MenuLayout() { Load(datagen::kSampleScreenWidth); }
    void Load(int32_t screenWidth) {
        m_folder.Write("menu.prj", datagen::SampleMenuProject(screenWidth));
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
inline Point Centre(const GUIRect& r) { return {r.x + r.width / 2, r.y + r.height / 2}; }

inline std::string Hash(const char* password) {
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

inline std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

// The client program as a player starts it: in a window of an X server, on the sample data set, with the
// launcher's token and the report word.
class ClientRun : public ::testing::Test {
protected:
    // The screen's width the client starts with (4:3).
    virtual int32_t ScreenWidth() const { return datagen::kSampleScreenWidth; }

    void SetUp() override {
        ASSERT_TRUE(datagen::WriteSampleSet(folder.Path()));
        if (ScreenWidth() != datagen::kSampleScreenWidth) {
            const std::string settings = folder.Unix("setting.ini");
            plat::WritePrivateProfileStringA("Init", "width", std::to_string(ScreenWidth()).c_str(), settings.c_str());
            plat::WritePrivateProfileStringA("Init", "height", std::to_string(ScreenWidth() * 3 / 4).c_str(), settings.c_str());
            layout.Load(ScreenWidth());
        }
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

