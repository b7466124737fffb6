#include "tests/client/program/ClientScreen.h"

#include "platform/core/Profile.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WrittenOnce.h"
#include "tools/datagen/SampleClientData.h"
#include "tools/datagen/SampleGameTheme.h"
#include "tools/datagen/SampleMenuTheme.h"
#include "tools/datagen/SampleSession.h"
#include "tools/datagen/SampleTexts.h"
#include "tools/peer/Peer.h"
#include "tools/peer/RequestDecoder.h"
#include "tools/peer/SessionFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Each wait for the client's next report line; the first one covers the whole start-up under the sanitizers.
constexpr int kReportBoundMs = 120000;
// Waits on the servers' inbox and the screen: this many looks, each waiting up to a tenth of a second for a
// report line.
constexpr int kLooks = 900;
constexpr int kLookMs = 100;
constexpr const char* kServerAddress = "127.0.36.6";
constexpr const char* kUser = "demo";
constexpr const char* kPassword = "morvalen";
constexpr uint32_t kChatEntry = 946;
// The engine's log, and its line as a scene load goes to read the scene file: the load's first frame, the
// loading screen, is drawn by then.
constexpr const char* kEngineLog = "ZPHEngineLog.txt";
constexpr const char* kSceneLoadLine = "Loading scene file (";
// The least caption ink of a game window's buttons and tabs: some captions are a digit.
constexpr int kWindowInk = 5;
constexpr uint32_t kInventoryWindow = 286, kTradeWindow = 136, kGraphicsOptions = 189, kInformationWindow = 665;
// The information window's box, and the lines the world entry writes there, as the report gives them: the
// message of the day and the letters waiting, each with the spacing line under it.
constexpr uint32_t kInformationBox = 670;
constexpr long kInformationLines = 4;
// The character list's rows: the demo's two characters, then the new-character row; the chosen row's details
// box and the new character's background and name panels.
constexpr uint32_t kFirstRow = 62, kNewCharacterRow = 67, kDetailsBox = 81, kBackgroundPanel = 117, kNamePanel = 112;
// The line over the menu screens that tells the player what to do there.
constexpr uint32_t kHintBox = 196;
// The title's news button and the news' way back; the world list's first status box.
constexpr uint32_t kTitleNews = 6, kNewsBack = 2, kFirstWorldStatus = 31;
// The least pixels of a text drawn into a box, and of a figure's lit body.
constexpr int kLeastTextPixels = 8, kLeastLitPixels = 60;
// The loading screen's mask over the screen, and the bar over its shadow, each one colour.
constexpr uint32_t kLoadingMask = 0x202020, kLoadingBar = 0x30A0F0, kLoadingBarShadow = 0x101820;

// A UI project of the sample set as the client loads it at a screen's width: where its objects stand, and
// which window holds them.
class Objects {
public:
    Objects(const std::vector<uint8_t>& bytes, int32_t kind) {
        m_folder.Write("ui.prj", bytes);
        m_project.Load(m_folder.Unix("ui.prj").c_str(), nullptr, nullptr, kind);
    }
    GUIRect Rect(uint32_t id) const {
        const CGUIObject* o = Find(id);
        return o ? o->GetRect() : GUIRect{};
    }
    bool Under(uint32_t id, uint32_t window) const {
        for (const CGUIObject* o = Find(id); o; o = o->GetParent())
            if (o->GetEventId() == window) return true;
        return false;
    }
    // The objects of the captions that show that text, or that stand in the window.
    std::vector<uint32_t> Showing(const std::vector<datagen::ThemeCaption>& captions, uint32_t text) const {
        std::vector<uint32_t> ids;
        for (const datagen::ThemeCaption& c : captions)
            if (c.textId == text) ids.push_back(c.objectId);
        return ids;
    }
    std::vector<uint32_t> In(const std::vector<datagen::ThemeCaption>& captions, uint32_t window,
                             std::initializer_list<uint32_t> texts = {}) const {
        std::vector<uint32_t> ids;
        for (const datagen::ThemeCaption& c : captions)
            if (Under(c.objectId, window) && (texts.size() == 0 || std::find(texts.begin(), texts.end(), c.textId) != texts.end()))
                ids.push_back(c.objectId);
        return ids;
    }

private:
    const CGUIObject* Find(uint32_t id) const { return m_project.GetRoot() ? m_project.GetRoot()->FindById(id) : nullptr; }

    TempFolder m_folder;
    CGUIProject m_project;
};

bool Near(uint32_t got, uint32_t want, int tolerance = 12) {
    for (int shift = 0; shift < 24; shift += 8)
        if (std::abs(static_cast<int>(got >> shift & 0xFF) - static_cast<int>(want >> shift & 0xFF)) > tolerance)
            return false;
    return true;
}

int Brightness(uint32_t c) { return static_cast<int>((c >> 16 & 0xFF) + (c >> 8 & 0xFF) + (c & 0xFF)); }

// The light pixels inside the rectangle: a text drawn there in white, its smoothed edges too, on a dark ground.
int TextPixels(const Picture& p, const GUIRect& r) {
    int n = 0;
    for (int32_t y = std::max(r.y, 0); y < std::min(r.y + r.height, p.height); ++y)
        for (int32_t x = std::max(r.x, 0); x < std::min(r.x + r.width, p.width); ++x) {
            const uint32_t c = p.At(x, y);
            n += (c >> 16 & 0xFF) >= 0x90 && (c >> 8 & 0xFF) >= 0x90 && (c & 0xFF) >= 0x90;
        }
    return n;
}

// Whether the rectangle of the picture shows the title's landscape: nine in ten of a grid of its points look as
// the title's do there, where no window stands.
bool ShowsLandscape(const Picture& p, const Picture& title, const GUIRect& r) {
    int looked = 0, alike = 0;
    for (int32_t y = r.y + 2; y < r.y + r.height - 2; y += 6)
        for (int32_t x = r.x + 2; x < r.x + r.width - 2; x += 6) {
            ++looked;
            alike += Near(p.At(x, y), title.At(x, y), 8);
        }
    return looked > 0 && 10 * alike >= 9 * looked;
}

// The client's engine log as a named pipe the test reads as the client writes it: once the line comes, the
// client is stopped (SIGSTOP) until the test releases it. The log is flushed at every line, and the client
// blocks on a full pipe, so the pipe is read to the client's end.
class HeldAtLine {
public:
    explicit HeldAtLine(std::string line) : m_line(std::move(line)) {}
    ~HeldAtLine() { Stop(); }
    // Made before the client starts, and opened without waiting for its writer.
    bool Open(const std::string& path) {
        if (mkfifo(path.c_str(), 0600) != 0) return false;
        m_fd = open(path.c_str(), O_RDONLY | O_NONBLOCK);
        return m_fd >= 0;
    }
    void Watch(pid_t client) {
        m_thread = std::thread([this, client] {
            std::string text;
            bool writerSeen = false;
            while (!m_stop) {
                pollfd p{m_fd, POLLIN, 0};
                if (poll(&p, 1, kLookMs) <= 0) continue;
                char chunk[4096];
                const ssize_t n = read(m_fd, chunk, sizeof chunk);
                if (n == 0 && writerSeen) return;   // the client closed the log
                if (n <= 0) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));   // no writer yet
                    continue;
                }
                writerSeen = true;
                if (m_held || m_released) continue;
                text.append(chunk, static_cast<size_t>(n));
                if (text.find(m_line) != std::string::npos) {
                    m_client = client;
                    kill(client, SIGSTOP);
                    m_held = true;
                }
                text.erase(0, text.size() > m_line.size() ? text.size() - m_line.size() : 0);
            }
        });
    }
    bool Held() const { return m_held; }
    void Release() {
        if (m_held && !m_released) kill(m_client, SIGCONT);
        m_released = true;
    }
    void Stop() {
        Release();
        m_stop = true;
        if (m_thread.joinable()) m_thread.join();
        if (m_fd >= 0) close(m_fd);
        m_fd = -1;
    }

private:
    std::string m_line;
    int m_fd = -1;
    pid_t m_client = 0;
    std::thread m_thread;
    std::atomic<bool> m_stop{false}, m_held{false}, m_released{false};
};

struct ScreenRun {
    int32_t width;
    uint32_t language;
    const char* name;
};

// The client on the sample set against the servers playing the demo's session, at a screen size and in a
// language, walked through every screen of the road by keys and clicks; each screen is written beside the test
// program as "screens_<screen>_<run>.bmp".
class ClientScreens : public ClientOnXServer, public ::testing::WithParamInterface<ScreenRun> {
protected:
    int32_t Width() const { return GetParam().width; }
    int32_t Height() const { return GetParam().width * 3 / 4; }

    void SetUp() override {
        ASSERT_TRUE(CopyWrittenOnce<datagen::WriteSampleSet>(folder.Path()));
        ASSERT_TRUE(engineLog.Open(folder.Unix(kEngineLog)));
        if (Width() != datagen::kSampleScreenWidth) {
            const std::string settings = folder.Unix("setting.ini");
            plat::WritePrivateProfileStringA("Init", "width", std::to_string(Width()).c_str(), settings.c_str());
            plat::WritePrivateProfileStringA("Init", "height", std::to_string(Height()).c_str(), settings.c_str());
        }
        plat::WritePrivateProfileStringA("System", "Language", std::to_string(GetParam().language).c_str(),
                                         folder.Unix("MVConfig.ini").c_str());
        folder.Write("forumdatas.txt", std::string(kServerAddress) + "\r\n");
        folder.Write(datagen::kSampleSessionFile, SessionText());
        StartServersAndClient(servers, folder, datagen::kSampleSessionFile, kServerAddress);
        if (HasFatalFailure()) return;
        engineLog.Watch(client->Pid());
    }
    void TearDown() override {
        client.reset();
        engineLog.Stop();
        if (servers) servers->Stop();
    }
    // Whether two looks at the X server's screen, a tenth of a second apart, find it the same.
    bool Settled() {
        std::vector<uint8_t> last;
        for (int i = 0; i < 100; ++i) {
            XScreen shown;
            if (shown.Load(screenFolder.Unix("Xvfb_screen0")) && shown.bytes == last) return true;
            last = std::move(shown.bytes);
            std::this_thread::sleep_for(std::chrono::milliseconds(kLookMs));
        }
        return false;
    }

    // The demo's session, with the second player opening a trade when the hero says "trade": the trade
    // window without the right click on a walking figure. He stays at his place instead of walking his round
    // by the grove, which leads him behind the own character at times no step of the test waits on: the
    // world's picture finds him where he stands.
    static std::string SessionText() {
        char hero[16], buddy[16];
        std::snprintf(hero, sizeof hero, "0x%08X", datagen::kSampleHeroId);
        std::snprintf(buddy, sizeof buddy, "0x%08X", datagen::kSampleFriendId);
        std::string text;
        std::istringstream lines(datagen::SampleSessionText(kUser, Hash(kPassword)));
        for (std::string line; std::getline(lines, line);) {
            // His round's legs: walking movements sent a while after the entry; those telling his place at
            // once stay.
            const bool round = line.find("reply MOVEMENT ") != std::string::npos &&
                               line.find(std::string("CHAR=") + buddy) != std::string::npos &&
                               line.find(" SPEED=0") == std::string::npos &&
                               line.find(" delay=0 ") == std::string::npos;
            if (!round) text += line + "\n";
        }
        const std::string trade = std::string("on REQ_CHAT TYPE=1 TEXT=\"trade\"\n") +
                                  "  reply BEGIN_TRADE SRC_CHAR=" + hero + " DEST_CHAR=" + buddy + "\n" +
                                  "  reply TRADE_DATA delay=300 TRADER=" + buddy + " ITEM[0]=" +
                                  std::to_string(datagen::kSampleSwordItem) + " COUNT[0]=1 IDENT[0]=1 GOLD=25\n";
        const size_t chat = text.find("on REQ_CHAT ");
        return chat == std::string::npos ? text : text.insert(chat, trade);
    }

    std::string Beside(const std::string& screen) const {
        return (std::filesystem::read_symlink("/proc/self/exe").parent_path() /
                ("screens_" + screen + "_" + GetParam().name + ".bmp"))
            .string();
    }
    // The client's picture of the state the report names, kept beside the test program.
    Picture Kept(const std::string& written, const std::string& screen) {
        Picture p;
        EXPECT_TRUE(p.Load(folder.Unix(written))) << written;
        std::error_code error;
        std::filesystem::copy_file(folder.Unix(written), Beside(screen), std::filesystem::copy_options::overwrite_existing, error);
        EXPECT_FALSE(error) << written;
        EXPECT_EQ(p.width, Width()) << written;
        EXPECT_EQ(p.height, Height()) << written;
        return p;
    }
    // The window as the X server shows it now, kept beside the test program.
    Picture KeptScreen(const std::string& screen) {
        Picture p;
        XScreen shown;
        EXPECT_TRUE(shown.Load(screenFolder.Unix("Xvfb_screen0")));
        EXPECT_TRUE(shown.SaveBmp(Beside(screen), kWindowX, kWindowY, static_cast<uint32_t>(Width()),
                                  static_cast<uint32_t>(Height())));
        EXPECT_TRUE(p.Load(Beside(screen))) << screen;
        return p;
    }
    void WaitForPicture(const std::string& picture) {
        ASSERT_TRUE(client->WaitForLine("picture " + picture, kReportBoundMs, seen)) << Context();
    }
    // How many zone requests of that name the client sent, with the field's value when one is named.
    size_t Sent(const std::string& name, const std::string& field = "", uint32_t value = 0) {
        const std::vector<peer::DecodedRequest> sent = SentRequests(*servers, name);
        return static_cast<size_t>(std::count_if(sent.begin(), sent.end(), [&](const peer::DecodedRequest& r) {
            return field.empty() || r.Value(field) == value;
        }));
    }
    // Waits as the client's report lines come until the test holds.
    template <typename Test>
    bool Until(Test test) {
        for (int i = 0; i < kLooks; ++i) {
            if (test()) return true;
            std::string line;
            if (client->ReadLine(line, kLookMs)) seen.push_back(line);
        }
        return false;
    }
    // Whether the X server comes to show every caption of the objects, looked at as the client's frames come.
    bool ShowsCaptions(const Objects& objects, const std::vector<uint32_t>& ids, int least) {
        return Until([&] {
            XScreen shown;
            if (!shown.Load(screenFolder.Unix("Xvfb_screen0"))) return false;
            for (uint32_t id : ids) {
                const GUIRect r = objects.Rect(id);
                int ink = 0;
                for (int32_t y = r.y; y < r.y + r.height; ++y)
                    for (int32_t x = r.x; x < r.x + r.width; ++x)
                        ink += Picture::IsInk(shown.At(static_cast<uint32_t>(kWindowX + x), static_cast<uint32_t>(kWindowY + y)));
                if (ink <= least) return false;
            }
            return true;
        });
    }
    bool Key(const std::string& key) { return Xdotool({"key", key}); }
    std::string Context() {
        std::string sent = "sent:";
        for (const peer::MessageRecord& m : servers->Received().Messages()) {
            const peer::DecodedRequest r = peer::DecodeZoneRequest(m.id, m.payload);
            sent += " " + (r.form ? std::string(r.form->name) : std::to_string(m.id));
        }
        return Joined(seen) + sent + "\n";
    }

    // Every caption of the objects shows more than `least` pixels of ink inside its object and none on the
    // object's edge: a caption cut by its object, or drawn past it, would reach the edge.
    static void ExpectCaptionsFit(const Picture& p, const Objects& objects, const std::vector<uint32_t>& ids,
                                  const std::string& screen, int least = 12) {
        SCOPED_TRACE(screen);
        EXPECT_FALSE(ids.empty());
        for (uint32_t id : ids) {
            const GUIRect r = objects.Rect(id);
            ASSERT_GT(r.width, 2) << id;
            ASSERT_GT(r.height, 2) << id;
            const int all = p.Ink(r), inner = p.Ink({r.x + 1, r.y + 1, r.width - 2, r.height - 2});
            EXPECT_GT(inner, least) << "no caption drawn in object " << id;
            EXPECT_EQ(all, inner) << "the caption of object " << id << " reaches its edge";
        }
    }

    TempFolder folder;
    std::unique_ptr<peer::Peer> servers;
    HeldAtLine engineLog{kSceneLoadLine};
};

// The whole road at one size and in one language: title, login, the world list, the characters, the new
// character's line-up, the loading screen, the world with the figures where the client's projection puts them
// over a ground of many colours, the inventory, the options and a trade with the second player. On every
// screen the captions shown fit their objects.
TEST_P(ClientScreens, EveryScreenOfTheRoad) {
    const Objects menu(datagen::SampleMenuProject(Width()), 1), game(datagen::SampleGameProject(Width()), 2);
    const std::vector<datagen::ThemeCaption> menuCaptions = datagen::SampleMenuCaptions(),
                                             gameCaptions = datagen::SampleGameCaptions(Width());
    using T = datagen::ThemeText;
    const auto with = [&](std::vector<uint32_t> ids, std::initializer_list<uint32_t> texts) {
        for (uint32_t text : texts)
            for (uint32_t id : menu.Showing(menuCaptions, text)) ids.push_back(id);
        return ids;
    };

    WaitForPicture("title_screen.bmp");
    const Picture title = Kept("title_screen.bmp", "title");
    EXPECT_GT(title.Ink(menu.Rect(menu.Showing(menuCaptions, T::kGameName).at(0))), 200) << "the game's name";
    ExpectCaptionsFit(title, menu, with({5, 6, 7}, {T::kGameName}), "title", 20);

    // The news: their lines in a window on the title's landscape; back to the title.
    ASSERT_TRUE(ClickAt(Centre(menu.Rect(kTitleNews))));
    WaitForPicture("ui_state_1005.bmp");
    {
        const Picture news = Kept("ui_state_1005.bmp", "news");
        const GUIRect lines{Width() / 2 - 170, Height() / 2 - 90, 340, 150};
        EXPECT_GT(news.Ink(lines), 400) << "the news' lines";
        EXPECT_TRUE(ShowsLandscape(news, title, {0, 0, Width() / 2 - 250, Height()})) << "the news stand on the landscape";
    }
    ASSERT_TRUE(ClickAt(Centre(menu.Rect(kNewsBack))));
    WaitForPicture("title_screen.bmp");

    ASSERT_TRUE(ClickAt(Centre(menu.Rect(5))));
    WaitForPicture("login_screen.bmp");
    ExpectCaptionsFit(Kept("login_screen.bmp", "login"), menu, with({18, 19}, {T::kLogIn, T::kAccount, T::kPassword}), "login", 20);
    ASSERT_TRUE(ClickAt(Centre(menu.Rect(15))));
    ASSERT_TRUE(Xdotool({"type", "--delay", "50", kUser}));
    ASSERT_TRUE(ClickAt(Centre(menu.Rect(17))));
    ASSERT_TRUE(Xdotool({"type", "--delay", "50", kPassword}));
    ASSERT_TRUE(Key("Return"));

    WaitForPicture("world_list_screen.bmp");
    {
        ExpectCaptionsFit(Kept("world_list_screen.bmp", "worlds"), menu, with({42, 43}, {T::kChooseWorld}), "worlds", 20);
        // Once the list has come, the world's status: its load, light, in green.
        const GUIRect status = menu.Rect(kFirstWorldStatus);
        const auto green = [&](const Picture& p) {
            int n = 0;
            for (int32_t y = status.y; y < status.y + status.height; ++y)
                for (int32_t x = status.x; x < status.x + status.width; ++x) {
                    const uint32_t c = p.At(x, y);
                    n += (c >> 8 & 0xFF) >= 0x90 && (c >> 16 & 0xFF) < 0x60 && (c & 0xFF) < 0x60;
                }
            return n;
        };
        Picture listed;
        EXPECT_TRUE(Until([&] {
            listed = KeptScreen("worlds_listed");
            return green(listed) >= kLeastTextPixels;
        })) << "the world's status in green: " << green(listed) << " pixels";
        EXPECT_GE(TextPixels(listed, menu.Rect(kHintBox)), kLeastTextPixels) << "the world list's hint";
    }
    ASSERT_TRUE(ClickAt(Centre(menu.Rect(30))));
    ASSERT_TRUE(ClickAt(Centre(menu.Rect(43))));

    WaitForPicture("character_screen.bmp");
    const Picture characters = Kept("character_screen.bmp", "characters");
    ExpectCaptionsFit(characters, menu, with({82, 83, 84}, {T::kCharacters}), "characters", 20);
    EXPECT_GE(TextPixels(characters, menu.Rect(kHintBox)), kLeastTextPixels) << "the character list's hint";
    // Aria chosen: her details (her level and place) beside the list, her preview lit in the picture's middle,
    // and no panel of a new character: the landscape stands where they would.
    ASSERT_TRUE(ClickAt(Centre(menu.Rect(kFirstRow))));
    {
        const GUIRect middle{Width() / 2 - 100, Height() / 2 - 200, 200, 400};
        const auto lit = [&](const Picture& p) {
            int n = 0;
            for (int32_t y = middle.y; y < middle.y + middle.height; ++y)
                for (int32_t x = middle.x; x < middle.x + middle.width; ++x) {
                    const uint32_t c = p.At(x, y);
                    for (uint32_t colour : datagen::FigureMiddleColours(datagen::FigureDesc::Kind::Person))
                        n += ShowsHue(c, colour) && 3 * Brightness(c) >= Brightness(colour);
                }
            return n;
        };
        Picture chosen;
        const bool shown = Until([&] {
            chosen = KeptScreen("characters_chosen");
            return lit(chosen) >= kLeastLitPixels && TextPixels(chosen, menu.Rect(kDetailsBox)) >= kLeastTextPixels;
        });
        EXPECT_TRUE(shown) << "preview lit: " << lit(chosen) << " pixels, details: "
                           << TextPixels(chosen, menu.Rect(kDetailsBox)) << " pixels";
        // Where the panels would stand beside the menu scene's picture (at 800 wide they reach into it).
        const int32_t pictureRight = (Width() + static_cast<int32_t>(datagen::kSampleMenuPicture)) / 2;
        for (uint32_t panel : {kBackgroundPanel, kNamePanel}) {
            GUIRect beside = menu.Rect(panel);
            const int32_t right = beside.x + beside.width;
            beside.x = std::max(beside.x, pictureRight);
            beside.width = right - beside.x;
            EXPECT_TRUE(ShowsLandscape(chosen, title, beside)) << "panel " << panel;
        }
    }
    ASSERT_TRUE(ClickAt(Centre(menu.Rect(kNewCharacterRow))));
    ASSERT_TRUE(ClickAt(Centre(menu.Rect(83))));
    WaitForPicture("lineup_screen.bmp");
    ExpectCaptionsFit(Kept("lineup_screen.bmp", "lineup"), menu, with({138, 139, 144}, {T::kChooseFigure}), "lineup", 20);
    ASSERT_TRUE(ClickAt(Centre(menu.Rect(138))));   // back to the list
    WaitForPicture("character_screen.bmp");

    // Aria played: the client held where its scene load goes to read the scene file, the loading screen drawn;
    // the screen kept once the X server has shown all of that frame.
    ASSERT_TRUE(ClickAt(Centre(menu.Rect(kFirstRow))));
    ASSERT_TRUE(ClickAt(Centre(menu.Rect(83))));
    ASSERT_TRUE(Until([&] { return engineLog.Held(); })) << Context();
    ASSERT_TRUE(Settled()) << "the X server's screen keeps changing with the client held";
    {
        const Picture shown = KeptScreen("loading");
        const auto pixel = [&](double fx, double fy) {
            return shown.At(static_cast<int32_t>(fx * Width()), static_cast<int32_t>(fy * Height()));
        };
        EXPECT_TRUE(Near(pixel(0.95, 0.5), kLoadingMask)) << std::hex << pixel(0.95, 0.5) << ": the mask";
        // One of the pictures over its place, not the other.
        const GUIRect place = LoadingPercentRect(datagen::kSampleLoadingPicturePlace, Width(), Height());
        const auto shownAt = [&](int32_t x, int32_t y) { return shown.At(x, y); };
        const double shares[] = {LoadingPictureShare(0, place, shownAt), LoadingPictureShare(1, place, shownAt)};
        EXPECT_TRUE((shares[0] > 0.9 && shares[1] < 0.25) || (shares[1] > 0.9 && shares[0] < 0.25))
            << shares[0] << " " << shares[1] << ": the picture";
        // The bar fills from its left over its shadow: its left end is filled or in shadow, never the mask.
        for (double fx : {0.31, 0.5, 0.69})
            EXPECT_TRUE(Near(pixel(fx, 0.915), kLoadingBar) || Near(pixel(fx, 0.915), kLoadingBarShadow))
                << std::hex << pixel(fx, 0.915) << ": the bar at " << fx;
    }
    engineLog.Release();

    WaitForPicture("world_screen.bmp");
    ExpectCaptionsFit(Kept("world_screen.bmp", "entered"), game, {44, 48, 49, 50, 51, 52, 53, 54, 38, 75, 69}, "entered");
    ReportedFigures(kReportBoundMs);
    // The second player and the beast, met through their movements, asked after and shown.
    for (uint32_t id : {datagen::kSampleFriendId, datagen::kSampleBeastId})
        ASSERT_TRUE(Until([&] { return Sent("REQ_UNKNOWN_ENTITY", "ENTITY", id) > 0; })) << id << "\n" << Context();

    // The message of the day, closed once it shows with the letters' line, which would open it again.
    using G = datagen::GameThemeText;
    const std::string informationLine = "text " + std::to_string(kInformationBox) + " ";
    ASSERT_TRUE(Until([&] {
        return std::count_if(seen.begin(), seen.end(), [&](const std::string& l) { return l.starts_with(informationLine); }) >=
               kInformationLines;
    })) << Context();
    ASSERT_TRUE(ShowsCaptions(game, game.In(gameCaptions, kInformationWindow, {G::kInformation, G::kClose}), kWindowInk))
        << Context();
    ASSERT_TRUE(ClickAt(Centre(game.Rect(game.In(gameCaptions, kInformationWindow, {G::kClose}).at(0)))));
    const std::string closed = "window " + std::to_string(kInformationWindow) + " hidden";
    ASSERT_TRUE(Until([&] { return std::find(seen.begin(), seen.end(), closed) != seen.end(); })) << Context();

    // The test's X server has no window manager to give the window the keyboard.
    ASSERT_TRUE(MoveTo({Width() / 2, Height() / 4}));
    ASSERT_TRUE(Xdotool({"search", "--onlyvisible", "--name", ".", "windowfocus", "--sync"}));
    ASSERT_TRUE(Key("i"));
    WaitForPicture("ui_state_2002.bmp");
    const Picture inventory = Kept("ui_state_2002.bmp", "inventory");
    ReportedFigures(kReportBoundMs);
    ExpectCaptionsFit(inventory, game, game.In(gameCaptions, kInventoryWindow), "inventory", kWindowInk);

    // The inventory closed: the world again, with its figures.
    ASSERT_TRUE(Key("i"));
    WaitForPicture("world_screen.bmp");
    const Picture world = Kept("world_screen.bmp", "world");
    const std::vector<ScreenFigure> figures = ReportedFigures(kReportBoundMs);
    ExpectCaptionsFit(world, game, {44, 48, 49, 50, 51, 52, 53, 54, 38, 75, 69}, "world");
    // The own character, the second player and the beast stand in view, each drawn where the client's
    // projection puts it on the screen.
    using Kind = datagen::FigureDesc::Kind;
    EXPECT_TRUE(FiguresAtTheirPoints(world, figures, {{datagen::kSampleHeroId, Kind::Person},
                                                      {datagen::kSampleFriendId, Kind::Person},
                                                      {datagen::kSampleBeastId, Kind::Beast}}));
    // The ground between the chat and the mini map, below the horizon: drawn procedurally, never flat.
    std::set<uint32_t> ground;
    const int32_t left = game.Rect(71).x + game.Rect(71).width, right = game.Rect(34).x;
    const int32_t top = Height() / 2, bottom = game.Rect(46).y;
    ASSERT_LT(left, right);
    ASSERT_LT(top, bottom);
    for (int32_t y = top; y < bottom; ++y)
        for (int32_t x = left; x < right; ++x) {
            const uint32_t p = world.At(x, y);
            const int r = p >> 16 & 0xFF, g = p >> 8 & 0xFF, b = p & 0xFF;
            if (!(b > r + 60 && b > g + 20)) ground.insert(p);   // not sky
        }
    EXPECT_GE(ground.size(), 32u) << "distinct ground colours";

    // The options, opened and closed by their key; the X server's screen once the window's title shows.
    const std::vector<uint32_t> options = game.In(gameCaptions, kGraphicsOptions);
    ASSERT_TRUE(Key("o"));
    ASSERT_TRUE(ShowsCaptions(game, options, kWindowInk)) << Context();
    ExpectCaptionsFit(KeptScreen("options"), game, options, "options", kWindowInk);
    ASSERT_TRUE(Key("o"));

    // "trade" said in the chat: the second player's trade window, with his offer.
    ASSERT_TRUE(ClickAt(Centre(game.Rect(kChatEntry))));
    ASSERT_TRUE(Xdotool({"type", "--delay", "50", "/say trade"}));
    ASSERT_TRUE(Key("Return"));
    ASSERT_TRUE(Until([&] { return Sent("REQ_CHAT") > 0; })) << Context();
    const std::vector<uint32_t> trade = game.In(gameCaptions, kTradeWindow);
    ASSERT_TRUE(ShowsCaptions(game, trade, kWindowInk)) << Context();
    ExpectCaptionsFit(KeptScreen("trade"), game, trade, "trade", kWindowInk);
}

INSTANTIATE_TEST_SUITE_P(SizesAndLanguages, ClientScreens,
                         ::testing::Values(ScreenRun{1024, datagen::kSampleEnglish, "1024_en"},
                                           ScreenRun{800, datagen::kSampleEnglish, "800_en"},
                                           ScreenRun{1024, datagen::kSampleChinese, "1024_sc"},
                                           ScreenRun{800, datagen::kSampleChinese, "800_sc"}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
