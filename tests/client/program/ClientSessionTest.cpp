#include "ClientScreen.h"

#include "tests/support/TempFolder.h"
#include "tools/datagen/SampleClientData.h"
#include "tools/datagen/SampleGameTheme.h"
#include "tools/datagen/SampleHelp.h"
#include "tools/datagen/SampleIcons.h"
#include "tools/datagen/SampleMenuTheme.h"
#include "tools/datagen/SampleSession.h"
#include "tools/datagen/SampleWorld.h"
#include "tools/datagen/UIProjectWriters.h"
#include "tools/peer/Peer.h"
#include "tools/peer/RequestDecoder.h"
#include "tools/peer/SessionFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// Each wait for the client's next report line; the first one covers the whole start-up under the sanitizers.
constexpr int kReportBoundMs = 120000;
// Waits on the servers' inbox: this many looks, each waiting up to a tenth of a second for a report line.
constexpr int kInboxLooks = 900;
constexpr int kLookMs = 100;
constexpr const char* kUser = "demo";
constexpr const char* kPassword = "morvalen";
// The game project's chat line, which takes the typing once clicked.
constexpr uint32_t kChatEntry = 946;
// The menu project's title login and quit buttons and the login screen's cancel.
constexpr uint32_t kTitleLogin = 5, kTitleQuit = 7, kLoginCancel = 19;
// The title's news button and the news' way back.
constexpr uint32_t kTitleNews = 6, kNewsBack = 2;
// The menu project's notice box and its OK button.
constexpr uint32_t kNoticeBox = 150, kNoticeOk = 153;
// The game project's context menu with its trade row (menu 1's seventh), and the trade window with its two
// agree boxes, and the inventory.
constexpr uint32_t kPopupMenu = 671, kTradeRow = 685;
constexpr uint32_t kTradeWindow = 136, kPartnerAgreeBox = 151, kOwnAgreeBox = 155, kInventoryWindow = 286;
// The context menu's row boxes (row i is 673 + 2i) and the player's menu's nine rows.
constexpr uint32_t kFirstMenuRow = 673, kPlayerMenuRows = 9;
// The power list with its first row's name and level and its points; the character window with the name, health
// and level; the world map with the own position.
constexpr uint32_t kPowerWindow = 475, kFirstPowerName = 481, kFirstPowerLevel = 482, kPowerPoints = 505;
constexpr uint32_t kCharacterWindow = 249, kCharacterName = 254, kCharacterHealth = 255, kCharacterLevel = 257;
constexpr uint32_t kWorldMapWindow = 891, kWorldMapPosition = 894, kWorldMapButton = 41, kWorldMapClose = 902;
// The HUD's Self, Social and System buttons with the rows of the menus they open, and the health gauge, whose
// click only closes an open menu.
constexpr struct {
    const char* name;
    uint32_t button, rows;
} kHudMenus[] = {{"self", 50, 8}, {"social", 51, 5}, {"system", 52, 3}};
constexpr uint32_t kHealthGauge = 56;
// The HUD's Menu button; the who window, its list and its close button.
constexpr uint32_t kMenuButton = 44;
constexpr uint32_t kWhoWindow = 746, kWhoList = 750, kWhoClose = 753;
// The HUD's Self, System and Actions buttons, and the Actions menu's rows.
constexpr uint32_t kSelfButton = 50, kSystemButton = 52, kActionsButton = 53, kActionsRows = 2;
// The information window, open since the world's entry with the message of the day, and its box.
constexpr uint32_t kInformationWindow = 665, kInformationBox = 670;
// A tooltip's white box shows this many white pixels at least.
constexpr int kLeastTooltipPixels = 400;
// A text drawn into a box shows this many of its white pixels at least.
constexpr int kLeastTextPixels = 8;
// Item locations: the action bar's first slot, the bag's first two, the partner's first offer.
constexpr uint32_t kFirstBarLocation = 28, kFirstBagLocation = 86, kPartnerOfferLocation = 163;
// How far inside the window a character is looked for before the pointer goes to him, and how far down his
// body, in what steps, the pointer looks for a point no window covers.
constexpr int kViewMargin = 100, kBodyReach = 120, kBodyStep = 10;
// The state of a dead character.
constexpr uint32_t kStateDead = 1;
// The loot window, its first slot, its take-all and close buttons; the first slot's item location; the least
// pixels of an icon's own colour that show it drawn in its slot.
constexpr uint32_t kLootWindow = 163, kFirstLootSlot = 169, kLootTakeAll = 175, kLootClose = 167;
constexpr uint32_t kFirstLootLocation = 175;
constexpr int kLeastIconPixels = 40;

// Ink of the light cyan (127, 255, 255) the social lists write names in, as thin glyphs draw it on a dark box:
// green and blue alike and bright, red about half of them.
bool LightCyan(uint32_t c) {
    const int r = c >> 16 & 0xFF, g = c >> 8 & 0xFF, b = c & 0xFF;
    return g >= 0x90 && std::abs(g - b) <= 24 && std::abs(2 * r - g) <= 48;
}

// The servers' address: one of 127.0.37.0/24 by the process id, since the zone server's datagram port, bound
// with address reuse, would take the traffic of another run of this test on the same machine.
std::string ServerAddress() { return "127.0.37." + std::to_string(2 + getpid() % 250); }

// Where the session's pictures are kept, whatever the outcome: the environment's MVL_SESSION_PICTURES, else a
// folder beside the test program. The pictures of an earlier run go first, so the folder shows how far this
// one came.
std::string PictureFolder() {
    const char* chosen = std::getenv("MVL_SESSION_PICTURES");
    const std::string folder = chosen && *chosen ? chosen : MVL_SESSION_PICTURES;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        if (entry.path().extension() == ".bmp") std::filesystem::remove(entry.path(), ec);
    return folder;
}

// The demo's whole session: the real client in its window on the sample set, against the servers playing the
// sample session file, driven by keys and clicks as a player does, one step after another.
class ClientSession : public ClientOnXServer {
protected:
    void SetUp() override {
        ASSERT_TRUE(datagen::WriteSampleSet(folder.Path()));
        folder.Write("forumdatas.txt", address + "\r\n");
        ASSERT_TRUE(datagen::WriteSampleSession(folder.Path(), kUser, Hash(kPassword)));
        // The session's world stands on the demo's address; here the servers have one of their own.
        StartServersAndClient(servers, folder, datagen::kSampleSessionFile, address);
    }
    void TearDown() override {
        client.reset();
        if (servers) servers->Stop();
    }

    std::vector<peer::DecodedRequest> Sent(const std::string& name) { return SentRequests(*servers, name); }
    // Waits, as the client's report lines come, until the requests of that name satisfy the test.
    bool WaitSent(const std::string& name, const std::function<bool(const std::vector<peer::DecodedRequest>&)>& test) {
        for (int i = 0; i < kInboxLooks; ++i) {
            if (test(Sent(name))) return true;
            Look();
        }
        return false;
    }
    bool WaitSentWith(const std::string& name, const std::string& field, uint32_t value) {
        return WaitSent(name, [&](const std::vector<peer::DecodedRequest>& sent) {
            for (const peer::DecodedRequest& r : sent)
                if (r.Value(field) == value) return true;
            return false;
        });
    }
    // Waits up to a tenth of a second for the client's next report line, then takes every line already there.
    void Look() {
        std::string line;
        if (!client->ReadLine(line, kLookMs)) return;
        seen.push_back(line);
        while (client->ReadLine(line, 0)) seen.push_back(line);
    }
    // Waits, as the client's report lines come, for a line from the `from`th on that begins with the text.
    bool WaitReport(const std::string& start, size_t from, int looks = kInboxLooks) {
        for (int i = 0; i < looks; ++i) {
            for (; from < seen.size(); ++from)
                if (seen[from].compare(0, start.size(), start) == 0) return true;
            Look();
        }
        return false;
    }
    // Waits as above for a line that holds the text.
    bool WaitReportHolding(const std::string& text, size_t from) {
        for (int i = 0; i < kInboxLooks; ++i) {
            for (; from < seen.size(); ++from)
                if (seen[from].find(text) != std::string::npos) return true;
            Look();
        }
        return false;
    }
    // The numbers after the newest report line that begins with the text ("window 671 at " gives its x and y).
    std::vector<int> Reported(const std::string& start) {
        for (size_t i = seen.size(); i-- > 0;) {
            if (seen[i].compare(0, start.size(), start) != 0) continue;
            std::vector<int> numbers;
            const char* p = seen[i].c_str() + start.size();
            char* end = nullptr;
            for (long v = std::strtol(p, &end, 10); end != p; v = std::strtol(p, &end, 10)) {
                numbers.push_back(static_cast<int>(v));
                p = end;
            }
            return numbers;
        }
        return {};
    }
    // Whether the newest report of a character's place ("character 7 state 0 at ") puts him well inside the
    // screen.
    bool InView(const std::string& characterAt) {
        const std::vector<int> at = Reported(characterAt);
        return at.size() == 2 && at[0] > kViewMargin && at[0] < datagen::kSampleScreenWidth - kViewMargin &&
               at[1] > kViewMargin && at[1] < datagen::kSampleScreenHeight - kViewMargin;
    }
    // Whether a window of the game project, shown where the newest report lines put it, covers the point.
    bool UnderWindow(Point p) {
        std::map<uint32_t, std::vector<int>> shown;
        for (const std::string& line : seen) {
            uint32_t id = 0;
            int x = 0, y = 0;
            char hidden[8] = {};
            if (std::sscanf(line.c_str(), "window %u at %d %d", &id, &x, &y) == 3) shown[id] = {x, y};
            else if (std::sscanf(line.c_str(), "window %u %7s", &id, hidden) == 2) shown.erase(id);
            else if (line.compare(0, 9, "ui state ") == 0) shown.clear();
        }
        for (const auto& [id, at] : shown) {
            const GUIRect r = game.Rect(id);
            if (p.x >= at[0] && p.x < at[0] + r.width && p.y >= at[1] && p.y < at[1] + r.height) return true;
        }
        return false;
    }
    // The middle of an object of the game project whose window the client shows at `window` (x, y).
    Point InWindow(uint32_t windowId, uint32_t id, const std::vector<int>& window) {
        const GUIRect w = game.Rect(windowId), o = game.Rect(id);
        return Centre({window[0] + o.x - w.x, window[1] + o.y - w.y, o.width, o.height});
    }
    // Lets the client draw for that many looks, reading its report lines meanwhile.
    void Settle(int looks) {
        for (int i = 0; i < looks; ++i) Look();
    }
    // The window as the X server shows it now, kept as the step's picture.
    void KeepScreen(const std::string& name) {
        XScreen screen;
        ASSERT_TRUE(screen.Load(screenFolder.Unix("Xvfb_screen0")));
        ASSERT_TRUE(screen.SaveBmp(pictures + "/" + name, kWindowX, kWindowY, datagen::kSampleScreenWidth,
                                   datagen::kSampleScreenHeight));
    }
    // The light pixels of the kept picture inside an object of the game project whose window the client shows
    // at `window`: the text the client drew there in white, its smoothed edges too, on the box's dark ground.
    int TextPixels(const std::string& name, uint32_t windowId, uint32_t id, const std::vector<int>& window) {
        Picture kept;
        if (window.size() != 2 || !kept.Load(pictures + "/" + name)) return 0;
        const GUIRect o = game.Rect(id), w = game.Rect(windowId);
        const GUIRect r{window[0] + o.x - w.x, window[1] + o.y - w.y, o.width, o.height};
        int n = 0;
        for (int32_t y = std::max(r.y, 0); y < std::min(r.y + r.height, datagen::kSampleScreenHeight); ++y)
            for (int32_t x = std::max(r.x, 0); x < std::min(r.x + r.width, datagen::kSampleScreenWidth); ++x) {
                const uint32_t p = kept.At(x, y);
                n += (p >> 16 & 0xFF) >= 0x90 && (p >> 8 & 0xFF) >= 0x90 && (p & 0xFF) >= 0x90;
            }
        return n;
    }
    // Opens a game window by its key, keeps its picture and expects a text drawn in each of the objects; the
    // key closes it again.
    void ShowsTexts(const std::string& key, uint32_t windowId, const std::vector<uint32_t>& ids, const std::string& name) {
        const std::string shown = "window " + std::to_string(windowId) + " at ";
        const size_t from = seen.size();
        ASSERT_TRUE(Xdotool({"key", key}));
        ASSERT_TRUE(WaitReport(shown, from)) << Context();
        // A list the window asks the server for fills when its reply comes: looked at until every text is
        // drawn, within a bound.
        const auto drawn = [&] {
            for (uint32_t id : ids)
                if (TextPixels(name, windowId, id, Reported(shown)) < kLeastTextPixels) return false;
            return true;
        };
        for (int look = 0; look < 40; ++look) {
            Settle(5);
            ASSERT_NO_FATAL_FAILURE(KeepScreen(name));
            if (drawn()) break;
        }
        for (uint32_t id : ids)
            EXPECT_GE(TextPixels(name, windowId, id, Reported(shown)), kLeastTextPixels) << "object " << id;
        // A screen closes back to the world's state, which the report gives as its new state.
        const size_t opened = seen.size();
        ASSERT_TRUE(Xdotool({"key", key}));
        ASSERT_TRUE(WaitReport("ui state 0x2000 ", opened)) << Context();
    }
    // The picture the client wrote of a screen, kept as the step's picture.
    void KeepPicture(const std::string& written, const std::string& name) {
        std::error_code ec;
        std::filesystem::copy_file(folder.Unix(written), pictures + "/" + name,
                                   std::filesystem::copy_options::overwrite_existing, ec);
        ASSERT_FALSE(ec) << written;
    }
    // The report lines so far and the names of the zone requests the servers received, in order.
    std::string Context() {
        std::string sent = "sent:";
        for (const peer::MessageRecord& m : servers->Received().Messages()) {
            const peer::DecodedRequest r = peer::DecodeZoneRequest(m.id, m.payload);
            sent += " " + (r.form ? std::string(r.form->name) : std::to_string(m.id));
        }
        return Joined(seen) + sent + "\n";
    }

    ProjectLayout menu{datagen::SampleMenuProject(datagen::kSampleScreenWidth)};
    ProjectLayout game{datagen::SampleGameProject(datagen::kSampleScreenWidth), 2};
    TempFolder folder;
    std::unique_ptr<peer::Peer> servers;
    std::string pictures = PictureFolder();
    const std::string address = ServerAddress();
};

TEST_F(ClientSession, PlaysTheSampleSession) {
    {
        SCOPED_TRACE("login");
        ASSERT_TRUE(client->WaitForLine("picture title_screen.bmp", kReportBoundMs, seen)) << Context();
        // The news from the title and back.
        ASSERT_TRUE(ClickAt(Centre(menu.Rect(kTitleNews))));
        ASSERT_TRUE(client->WaitForLine("picture ui_state_1005.bmp", kReportBoundMs, seen)) << Context();
        ASSERT_NO_FATAL_FAILURE(KeepPicture("ui_state_1005.bmp", "news.bmp"));
        ASSERT_TRUE(ClickAt(Centre(menu.Rect(kNewsBack))));
        ASSERT_TRUE(client->WaitForLine("picture title_screen.bmp", kReportBoundMs, seen)) << Context();
        ASSERT_TRUE(ClickAt(Centre(menu.Rect(kTitleLogin))));
        ASSERT_TRUE(client->WaitForLine("picture login_screen.bmp", kReportBoundMs, seen)) << Context();
        ASSERT_NO_FATAL_FAILURE(KeepPicture("login_screen.bmp", "login.bmp"));
        ASSERT_TRUE(ClickAt(Centre(menu.Rect(15))));
        ASSERT_TRUE(Xdotool({"type", "--delay", "50", kUser}));
        ASSERT_TRUE(ClickAt(Centre(menu.Rect(17))));
        ASSERT_TRUE(Xdotool({"type", "--delay", "50", kPassword}));
        ASSERT_TRUE(Xdotool({"key", "Return"}));
    }
    {
        SCOPED_TRACE("world_list");
        ASSERT_TRUE(client->WaitForLine("picture world_list_screen.bmp", kReportBoundMs, seen)) << Context();
        // The screen's first frame waits for the list; the picture is kept once the world's row is drawn.
        EXPECT_TRUE(ScreenMarks(menu.Rect(30), 20)) << "the world's row";
        ASSERT_NO_FATAL_FAILURE(KeepScreen("world_list.bmp"));
        ASSERT_TRUE(ClickAt(Centre(menu.Rect(30))));
        ASSERT_TRUE(ClickAt(Centre(menu.Rect(43))));
    }
    {
        SCOPED_TRACE("character_list");
        ASSERT_TRUE(client->WaitForLine("picture character_screen.bmp", kReportBoundMs, seen)) << Context();
        // The demo account's characters, the first one chosen; its preview drawn before the picture is kept.
        ASSERT_TRUE(ClickAt(Centre(menu.Rect(62))));
        const GUIRect preview{(datagen::kSampleScreenWidth - 512) / 2, (datagen::kSampleScreenHeight - 512) / 2, 512, 512};
        EXPECT_TRUE(ScreenMarks(preview, 2000)) << "the preview";
        ASSERT_NO_FATAL_FAILURE(KeepScreen("character_list.bmp"));
    }
    {
        SCOPED_TRACE("loading");
        // Play: the loading screen stands from the scene load's first progress frame to the world's first frame.
        XScreen screen;
        ASSERT_TRUE(CatchLoadingScreen(Centre(menu.Rect(83)), screen)) << "no loading screen\n" << Context();
        ASSERT_TRUE(screen.SaveBmp(pictures + "/loading.bmp", kWindowX, kWindowY, datagen::kSampleScreenWidth,
                                   datagen::kSampleScreenHeight));
    }
    {
        SCOPED_TRACE("in_world");
        ASSERT_TRUE(client->WaitForLine("picture world_screen.bmp", kReportBoundMs, seen)) << Context();
        // The second player and the beast, met through their movements, asked after and shown.
        for (uint32_t id : {datagen::kSampleFriendId, datagen::kSampleBeastId})
            ASSERT_TRUE(WaitSentWith("REQ_UNKNOWN_ENTITY", "ENTITY", id)) << id << "\n" << Context();
        Settle(20);
        // The quest screen by its key, closed by it again before any other screen and the fight: closed, it takes
        // none of the clicks meant for the loot after it.
        constexpr uint32_t kQuestWindow = 618;
        const size_t quests = seen.size();
        ASSERT_TRUE(Xdotool({"key", "q"}));
        ASSERT_TRUE(WaitReport("window " + std::to_string(kQuestWindow) + " at ", quests)) << Context();
        const size_t opened = seen.size();
        ASSERT_TRUE(Xdotool({"key", "q"}));
        ASSERT_TRUE(WaitReport("ui state 0x2000 ", opened)) << Context();
        // The bag opened and closed by its key: the client's picture of the world again, with the figures it
        // draws and where the geometry functions put each of them.
        ASSERT_TRUE(Xdotool({"key", "i"}));
        ASSERT_TRUE(client->WaitForLine("picture ui_state_2002.bmp", kReportBoundMs, seen)) << Context();
        ReportedFigures(kReportBoundMs);
        ASSERT_TRUE(Xdotool({"key", "i"}));
        ASSERT_TRUE(client->WaitForLine("picture world_screen.bmp", kReportBoundMs, seen)) << Context();
        const std::vector<ScreenFigure> figures = ReportedFigures(kReportBoundMs);
        Picture world;
        ASSERT_TRUE(world.Load(folder.Unix("world_screen.bmp")));
        ASSERT_NO_FATAL_FAILURE(KeepPicture("world_screen.bmp", "in_world.bmp"));
        using Kind = datagen::FigureDesc::Kind;
        EXPECT_TRUE(FiguresAtTheirPoints(world, figures, {{datagen::kSampleHeroId, Kind::Person},
                                                          {datagen::kSampleFriendId, Kind::Person},
                                                          {datagen::kSampleBeastId, Kind::Beast}}));
    }
    {
        SCOPED_TRACE("hud_tooltip");
        // The pointer on the Self button: its tooltip, a white box, shows at the pointer. The pointer on the sky
        // again: the tooltip goes, and the information window's box shows its own lines only, no white box.
        const std::vector<int> info = Reported("window " + std::to_string(kInformationWindow) + " at ");
        ASSERT_EQ(info.size(), 2u) << "the information window is not open\n" << Context();
        const Point self = Centre(game.Rect(kSelfButton));
        const GUIRect besideSelf{self.x - 40, self.y - 120, 400, 240};
        const auto white = [](uint32_t c) { return ChannelsNear(c, 0xFFFFFF, 16); };
        ASSERT_TRUE(MoveTo(self));
        bool tooltip = false;
        for (int look = 0; look < kInboxLooks && !tooltip; ++look) {
            XScreen screen;
            tooltip = screen.Load(screenFolder.Unix("Xvfb_screen0")) && Count(screen, besideSelf, white) >= kLeastTooltipPixels;
            if (!tooltip) Look();
        }
        ASSERT_TRUE(tooltip) << "no tooltip at the pointer\n" << Context();
        ASSERT_NO_FATAL_FAILURE(KeepScreen("hud_tooltip.bmp"));
        const Point sky{datagen::kSampleScreenWidth / 2, datagen::kSampleScreenHeight / 5};
        ASSERT_FALSE(UnderWindow(sky));
        ASSERT_TRUE(MoveTo(sky));
        Settle(10);
        XScreen screen;
        ASSERT_TRUE(screen.Load(screenFolder.Unix("Xvfb_screen0")));
        ASSERT_NO_FATAL_FAILURE(KeepScreen("hud_tooltip_gone.bmp"));
        EXPECT_LT(Count(screen, besideSelf, white), kLeastTooltipPixels) << "the tooltip stayed";
        const GUIRect w = game.Rect(kInformationWindow), o = game.Rect(kInformationBox);
        const GUIRect box{info[0] + o.x - w.x, info[1] + o.y - w.y, o.width, o.height};
        EXPECT_LT(Count(screen, box, white), kLeastTooltipPixels) << "a white box over the information window's text";
    }
    {
        SCOPED_TRACE("hud_menus");
        // The HUD's Self, Social and System buttons each open their menu at the pointer, every row reading its
        // label; a click on the health gauge closes it again.
        const std::string menuShown = "window " + std::to_string(kPopupMenu) + " at ";
        const std::string menuHidden = "window " + std::to_string(kPopupMenu) + " hidden";
        for (const auto& hud : kHudMenus) {
            SCOPED_TRACE(hud.name);
            size_t from = seen.size();
            ASSERT_TRUE(ClickAt(Centre(game.Rect(hud.button))));
            ASSERT_TRUE(WaitReport(menuShown, from)) << Context();
            Settle(3);
            const std::string picture = std::string("hud_") + hud.name + ".bmp";
            ASSERT_NO_FATAL_FAILURE(KeepScreen(picture));
            for (uint32_t row = 0; row < hud.rows; ++row)
                EXPECT_GE(TextPixels(picture, kPopupMenu, kFirstMenuRow + 2 * row, Reported(menuShown)), kLeastTextPixels)
                    << "row " << row;
            from = seen.size();
            ASSERT_TRUE(ClickAt(Centre(game.Rect(kHealthGauge))));
            ASSERT_TRUE(WaitReport(menuHidden, from)) << Context();
        }
        // The System menu's three rows end the menu, above the pointer: the Actions button beside the System
        // button takes the next click, which opens the Actions menu at once.
        size_t from = seen.size();
        ASSERT_TRUE(ClickAt(Centre(game.Rect(kSystemButton))));
        ASSERT_TRUE(WaitReport(menuShown, from)) << Context();
        from = seen.size();
        ASSERT_TRUE(ClickAt(Centre(game.Rect(kActionsButton))));
        ASSERT_TRUE(WaitReport(menuShown, from)) << "the click on Actions only closed the System menu\n" << Context();
        Settle(3);
        ASSERT_NO_FATAL_FAILURE(KeepScreen("hud_actions.bmp"));
        for (uint32_t row = 0; row < kActionsRows; ++row)
            EXPECT_GE(TextPixels("hud_actions.bmp", kPopupMenu, kFirstMenuRow + 2 * row, Reported(menuShown)), kLeastTextPixels)
                << "row " << row;
        from = seen.size();
        ASSERT_TRUE(ClickAt(Centre(game.Rect(kHealthGauge))));
        ASSERT_TRUE(WaitReport(menuHidden, from)) << Context();
    }
    {
        SCOPED_TRACE("who_is_here");
        // The HUD's Menu button, then the row that reads "Who is here": the zone server's who list names Aria and
        // Bren, drawn on two lines of the who window; its close button closes it.
        const std::string menuShown = "window " + std::to_string(kPopupMenu) + " at ";
        const std::string whoShown = "window " + std::to_string(kWhoWindow) + " at ";
        size_t from = seen.size();
        ASSERT_TRUE(ClickAt(Centre(game.Rect(kMenuButton))));
        ASSERT_TRUE(WaitReport(menuShown, from)) << Context();
        // The row as the report gives its text: "text 685 Who is here".
        const auto rowReading = [&](const std::string& label) {
            for (size_t i = from; i < seen.size(); ++i) {
                uint32_t id = 0;
                int at = 0;
                if (std::sscanf(seen[i].c_str(), "text %u %n", &id, &at) == 1 && seen[i].substr(at) == label) return id;
            }
            return 0u;
        };
        for (int look = 0; look < kInboxLooks && rowReading("Who is here") == 0; ++look) Look();
        const uint32_t whoRow = rowReading("Who is here");
        ASSERT_NE(whoRow, 0u) << Context();
        ASSERT_TRUE(ClickAt(InWindow(kPopupMenu, whoRow, Reported(menuShown))));
        ASSERT_TRUE(WaitSent("REQ_WHO", [](const std::vector<peer::DecodedRequest>& sent) { return !sent.empty(); }))
            << Context();
        ASSERT_TRUE(WaitReport(whoShown, from)) << Context();
        const std::string list = "text " + std::to_string(kWhoList) + " ";
        ASSERT_TRUE(WaitReport(list + "1) Aria", from)) << Context();
        ASSERT_TRUE(WaitReport(list + "2) Bren", from)) << Context();
        // The names' lines as the screen shows them: bands of rows of the list's box with ink of the names'
        // light cyan.
        const auto nameLines = [&] {
            const std::vector<int> at = Reported(whoShown);
            if (at.size() != 2) return 0;
            XScreen screen;
            if (!screen.Load(screenFolder.Unix("Xvfb_screen0"))) return 0;
            const GUIRect w = game.Rect(kWhoWindow), o = game.Rect(kWhoList);
            int lines = 0;
            bool inLine = false;
            for (int32_t y = 0; y < o.height; ++y) {
                const GUIRect row{at[0] + o.x - w.x, at[1] + o.y - w.y + y, o.width, 1};
                const int n = Count(screen, row, LightCyan);
                lines += n > 0 && !inLine;
                inLine = n > 0;
            }
            return lines;
        };
        for (int look = 0; look < 40 && nameLines() < 2; ++look) Settle(5);
        ASSERT_NO_FATAL_FAILURE(KeepScreen("who.bmp"));
        EXPECT_GE(nameLines(), 2) << "Aria's and Bren's lines drawn";
        from = seen.size();
        ASSERT_TRUE(ClickAt(InWindow(kWhoWindow, kWhoClose, Reported(whoShown))));
        ASSERT_TRUE(WaitReport("window " + std::to_string(kWhoWindow) + " hidden", from)) << Context();
    }
    {
        SCOPED_TRACE("moved");
        // W held: the own character walks, and its position reports go further and further from the start.
        const size_t before = Sent("POSITION_UPDATE").size();
        ASSERT_TRUE(MoveTo({datagen::kSampleScreenWidth / 2, datagen::kSampleScreenHeight / 2}));
        // The test's X server has no window manager to give the window the keyboard: held keys count only while
        // the client's window has it.
        ASSERT_TRUE(Xdotool({"search", "--onlyvisible", "--name", ".", "windowfocus", "--sync"}));
        ASSERT_TRUE(Xdotool({"keydown", "w"}));
        const bool walked = WaitSent("POSITION_UPDATE", [&](const std::vector<peer::DecodedRequest>& sent) {
            float last = 0.0f;
            int further = 0;
            for (size_t i = before; i < sent.size(); ++i) {
                const float dx = sent[i].Float("X") - datagen::kSampleWorldStart[0];
                const float dz = sent[i].Float("Z") - datagen::kSampleWorldStart[2];
                const float distance = std::sqrt(dx * dx + dz * dz);
                if (distance > last + 1.0f) ++further;
                last = std::max(last, distance);
            }
            return further >= 3;
        });
        ASSERT_TRUE(Xdotool({"keyup", "w"}));
        ASSERT_TRUE(walked) << Context();
        Settle(10);
        ASSERT_NO_FATAL_FAILURE(KeepScreen("moved.bmp"));
    }
    {
        SCOPED_TRACE("help");
        // The HUD's Help button opens the help: its main page beside the contents, with its heading and the
        // first steps' keys drawn in their colours; the button closes it again.
        constexpr uint32_t kHelpButton = 54;
        constexpr int kLeastInk = 60;
        const GUIRect page{(datagen::kSampleScreenWidth - 640) / 2 + 128, (datagen::kSampleScreenHeight - 512) / 2, 512, 512};
        const auto ink = [&](uint32_t colour, int within = 40) {
            int n = 0;
            for (uint32_t p : ScreenPixels(page)) n += ChannelsNear(p, colour, within);
            return n;
        };
        const auto shown = [&] { return ink(datagen::kSampleHelpHeading) >= kLeastInk && ink(datagen::kSampleHelpKey) >= kLeastInk; };
        ASSERT_TRUE(ClickAt(Centre(game.Rect(kHelpButton))));
        for (int look = 0; look < 60 && !shown(); ++look) Settle(5);
        ASSERT_NO_FATAL_FAILURE(KeepScreen("help.bmp"));
        EXPECT_GE(ink(datagen::kSampleHelpHeading), kLeastInk) << "the heading";
        EXPECT_GE(ink(datagen::kSampleHelpKey), kLeastInk) << "the keys";
        // Closed, the page's ground no longer covers the world.
        const auto pageShown = [&] { return ink(datagen::kSampleHelpPage, 4) > page.width * page.height / 4; };
        EXPECT_TRUE(pageShown());
        ASSERT_TRUE(ClickAt(Centre(game.Rect(kHelpButton))));
        for (int look = 0; look < 60 && pageShown(); ++look) Settle(5);
        EXPECT_FALSE(pageShown()) << "closed";
    }
    {
        SCOPED_TRACE("chat");
        const size_t from = seen.size();
        // A click on the chat line gives it the typing; Return sends it.
        ASSERT_TRUE(ClickAt(Centre(game.Rect(kChatEntry))));
        ASSERT_TRUE(Xdotool({"type", "--delay", "50", "/say hello"}));
        ASSERT_TRUE(Xdotool({"key", "Return"}));
        ASSERT_TRUE(WaitSent("REQ_CHAT", [](const std::vector<peer::DecodedRequest>& sent) {
            for (const peer::DecodedRequest& r : sent)
                if (r.Value("TYPE") == 1 && r.Text("TEXT") == u"hello") return true;
            return false;
        })) << Context();
        // The line comes back with its sender, and the second player's answer a second later.
        ASSERT_TRUE(WaitReportHolding("Aria: hello", from)) << Context();
        ASSERT_TRUE(WaitReportHolding("Bren: Well met! Right-click me to trade.", from)) << Context();
        Settle(2);
        ASSERT_NO_FATAL_FAILURE(KeepScreen("chat.bmp"));
    }
    const std::string beast = std::to_string(datagen::kSampleBeastId), bren = std::to_string(datagen::kSampleFriendId);
    {
        SCOPED_TRACE("fight");
        // The nearest non-player is the beast; each blow takes 40 of its health, the third kills it. The character
        // steps back first until the beast stands in view, for the blows' numbers to be seen over it.
        const std::string beastAt = "character " + beast + " state 0 at ";
        ASSERT_TRUE(Xdotool({"keydown", "s"}));
        for (int i = 0; i < kInboxLooks && !InView(beastAt); ++i) Look();
        ASSERT_TRUE(Xdotool({"keyup", "s"}));
        size_t from = seen.size();
        ASSERT_TRUE(Xdotool({"key", "F7"}));
        ASSERT_TRUE(WaitReport("target " + beast + " health 100", from)) << Context();
        for (const char* health : {"60", "20"}) {
            SCOPED_TRACE(health);
            const size_t attacks = Sent("REQ_ATTACK").size();
            from = seen.size();
            ASSERT_TRUE(Xdotool({"key", "Control_L"}));
            ASSERT_TRUE(WaitSent("REQ_ATTACK", [&](const std::vector<peer::DecodedRequest>& sent) {
                return sent.size() > attacks && sent.back().Value("TARGET") == datagen::kSampleBeastId;
            })) << Context();
            ASSERT_TRUE(WaitReport("target " + beast + " health " + health, from)) << Context();
            if (std::string(health) == "60") {
                // The first blow's number rising over the beast.
                Settle(2);
                ASSERT_NO_FATAL_FAILURE(KeepScreen("fight.bmp"));
            }
        }
        from = seen.size();
        ASSERT_TRUE(Xdotool({"key", "Control_L"}));
        ASSERT_TRUE(WaitReport("character " + beast + " state " + std::to_string(kStateDead), from)) << Context();
    }
    {
        SCOPED_TRACE("loot");
        // The beast's loot opens with the potion in its first slot, drawn where the player sees it: clear of
        // the information window the world entry opened. The window's take-all button takes it into the bag,
        // and its close button closes the window.
        const std::string shown = "window " + std::to_string(kLootWindow) + " at ";
        size_t from = seen.size();
        ASSERT_TRUE(WaitReport(shown, from)) << Context();
        ASSERT_TRUE(WaitReport("slot " + std::to_string(kFirstLootLocation) + " item " +
                               std::to_string(datagen::kSamplePotionItem) + " count 1", from)) << Context();
        const std::vector<int> at = Reported(shown);
        ASSERT_EQ(at.size(), 2u) << Context();
        const GUIRect slot = game.Rect(kFirstLootSlot), window = game.Rect(kLootWindow);
        const GUIRect onScreen{at[0] + slot.x - window.x, at[1] + slot.y - window.y, slot.width, slot.height};
        const uint32_t potion = datagen::SampleIconColour(datagen::kSamplePotionIcon) & 0xFFFFFF;
        const auto potionPixels = [&] {
            int n = 0;
            for (uint32_t p : ScreenPixels(onScreen)) n += ChannelsNear(p, potion, 24);
            return n;
        };
        for (int look = 0; look < 40 && potionPixels() < kLeastIconPixels; ++look) Settle(5);
        ASSERT_NO_FATAL_FAILURE(KeepScreen("loot.bmp"));
        EXPECT_GE(potionPixels(), kLeastIconPixels) << "the potion in the loot's slot";
        from = seen.size();
        const size_t taken = Sent("REQ_TAKE_ALL_LOOT").size();
        ASSERT_TRUE(ClickAt(InWindow(kLootWindow, kLootTakeAll, at)));
        ASSERT_TRUE(WaitSent("REQ_TAKE_ALL_LOOT", [&](const std::vector<peer::DecodedRequest>& sent) {
            return sent.size() > taken;
        })) << Context();
        ASSERT_TRUE(WaitReport("slot " + std::to_string(kFirstBagLocation + 2) + " item " +
                               std::to_string(datagen::kSamplePotionItem) + " count 1", from)) << Context();
        ASSERT_TRUE(ClickAt(InWindow(kLootWindow, kLootClose, at)));
        ASSERT_TRUE(WaitReport("window " + std::to_string(kLootWindow) + " hidden", from)) << Context();
    }
    {
        SCOPED_TRACE("item_used");
        // The action bar's first slot holds the potions: its key drinks one.
        const size_t from = seen.size();
        ASSERT_TRUE(Xdotool({"key", "1"}));
        ASSERT_TRUE(WaitSent("REQ_ACTIVATE_ITEM", [](const std::vector<peer::DecodedRequest>& sent) {
            for (const peer::DecodedRequest& r : sent)
                if (r.Value("LOC") == kFirstBarLocation && r.Value("ITEM") == datagen::kSamplePotionItem) return true;
            return false;
        })) << Context();
        const std::string potions = "slot " + std::to_string(kFirstBarLocation) + " item " + std::to_string(datagen::kSamplePotionItem);
        ASSERT_TRUE(WaitReport(potions + " count 2", from)) << Context();
        Settle(2);
        ASSERT_NO_FATAL_FAILURE(KeepScreen("item_used.bmp"));
    }
    {
        SCOPED_TRACE("trade");
        // A right click on the second player where the client reports him, then the context menu's trade row.
        // He rests beside the path the own character walked, out of the view at its side: walking back (S held)
        // brings him in.
        const std::string menuShown = "window " + std::to_string(kPopupMenu) + " at ", brenAt = "character " + bren + " state 0 at ";
        size_t from = seen.size();
        ASSERT_TRUE(Xdotool({"keydown", "s"}));
        for (int i = 0; i < kInboxLooks && !InView(brenAt); ++i) Look();
        ASSERT_TRUE(Xdotool({"keyup", "s"}));
        ASSERT_TRUE(InView(brenAt)) << Context();
        Settle(10);
        const std::vector<int> at = Reported(brenAt);
        ASSERT_EQ(at.size(), 2u) << Context();
        // His middle may lie under a window of the game's; the click goes down his body to the first point clear
        // of every window shown.
        Point on{at[0], at[1]};
        while (on.y < at[1] + kBodyReach && UnderWindow(on)) on.y += kBodyStep;
        ASSERT_FALSE(UnderWindow(on)) << Context();
        ASSERT_TRUE(MoveTo(on));
        Settle(3);
        ASSERT_TRUE(ClickAt(on, 3));
        ASSERT_TRUE(WaitReport(menuShown, from)) << Context();
        // Every row reads its label.
        Settle(3);
        ASSERT_NO_FATAL_FAILURE(KeepScreen("context_menu.bmp"));
        for (uint32_t row = 0; row < kPlayerMenuRows; ++row)
            EXPECT_GE(TextPixels("context_menu.bmp", kPopupMenu, kFirstMenuRow + 2 * row, Reported(menuShown)), kLeastTextPixels)
                << "row " << row;
        ASSERT_TRUE(ClickAt(InWindow(kPopupMenu, kTradeRow, Reported(menuShown))));
        ASSERT_TRUE(WaitSentWith("PCTRADE_REQ", "TARGET", datagen::kSampleFriendId)) << Context();
        // He opens the trade, offers the sword and agrees; the own agree box closes it.
        const std::string window = "window " + std::to_string(kTradeWindow);
        ASSERT_TRUE(WaitReport(window + " at ", from)) << Context();
        ASSERT_TRUE(WaitReport("slot " + std::to_string(kPartnerOfferLocation) + " item " + std::to_string(datagen::kSampleSwordItem), from)) << Context();
        ASSERT_TRUE(WaitReport("checked " + std::to_string(kPartnerAgreeBox) + " 1", from)) << Context();
        from = seen.size();
        ASSERT_TRUE(ClickAt(InWindow(kTradeWindow, kOwnAgreeBox, Reported(window + " at "))));
        ASSERT_TRUE(WaitSentWith("TRADE_AGREE", "FLAG", 1)) << Context();
        ASSERT_TRUE(WaitReport(window + " hidden", from)) << Context();
        ASSERT_TRUE(WaitReport("slot " + std::to_string(kFirstBagLocation + 1) + " item " + std::to_string(datagen::kSampleSwordItem) + " count 1", from)) << Context();
        // The bag, which the trade opened, stays and shows the sword the trade brought.
        ASSERT_FALSE(WaitReport("window " + std::to_string(kInventoryWindow) + " hidden", from, 1)) << Context();
        Settle(2);
        ASSERT_NO_FATAL_FAILURE(KeepScreen("trade.bmp"));
    }
    {
        SCOPED_TRACE("lists");
        // The power list by its key: the fire bolt's name and level and the points; the character window: the
        // name, the health and the level; the world map from the mini map's button: the own position. Every
        // caption of the two windows is drawn too: the title and the labels naming the values (the columns'
        // heads, the points; each value of the character window, the damage and resistance columns).
        const auto withCaptions = [&](uint32_t window, std::vector<uint32_t> ids, size_t least) {
            const std::vector<uint32_t> captions = game.GameCaptionsIn(window, datagen::kSampleScreenWidth);
            EXPECT_GE(captions.size(), least) << "the captions of window " << window;
            ids.insert(ids.end(), captions.begin(), captions.end());
            return ids;
        };
        const std::vector<uint32_t> powers = withCaptions(kPowerWindow, {kFirstPowerName, kFirstPowerLevel, kPowerPoints}, 4);
        ASSERT_NO_FATAL_FAILURE(ShowsTexts("p", kPowerWindow, powers, "power_list.bmp"));
        const std::vector<uint32_t> character =
            withCaptions(kCharacterWindow, {kCharacterName, kCharacterHealth, kCharacterLevel}, 22);
        ASSERT_NO_FATAL_FAILURE(ShowsTexts("c", kCharacterWindow, character, "character_window.bmp"));
        const std::string mapShown = "window " + std::to_string(kWorldMapWindow) + " at ";
        const size_t from = seen.size();
        ASSERT_TRUE(ClickAt(Centre(game.Rect(kWorldMapButton))));
        ASSERT_TRUE(WaitReport(mapShown, from)) << Context();
        Settle(5);
        ASSERT_NO_FATAL_FAILURE(KeepScreen("world_map.bmp"));
        EXPECT_GE(TextPixels("world_map.bmp", kWorldMapWindow, kWorldMapPosition, Reported(mapShown)), kLeastTextPixels);
        ASSERT_TRUE(ClickAt(InWindow(kWorldMapWindow, kWorldMapClose, Reported(mapShown))));
        ASSERT_TRUE(WaitReport("window " + std::to_string(kWorldMapWindow) + " hidden", from)) << Context();
    }
    {
        SCOPED_TRACE("login_again");
        // "/quit" sits the character down; the countdown's lines come every five seconds, then the title, whose
        // login button leads to the login screen again.
        size_t from = seen.size();
        ASSERT_TRUE(ClickAt(Centre(game.Rect(kChatEntry))));
        ASSERT_TRUE(Xdotool({"type", "--delay", "50", "/quit"}));
        ASSERT_TRUE(Xdotool({"key", "Return"}));
        ASSERT_TRUE(WaitSentWith("REQ_ACTION", "ID", 1)) << Context();
        for (const char* line : {"Leaving the world in 20 seconds.", "Leaving the world in 15 seconds.",
                                 "Leaving the world in 10 seconds.", "Leaving the world in 5 seconds."})
            ASSERT_TRUE(WaitReportHolding(line, from)) << line << "\n" << Context();
        ASSERT_TRUE(WaitReport("picture title_screen.bmp", from)) << Context();
        // The servers' end of the connection may come first: its notice then waits on the title for its OK.
        Settle(5);
        const std::string noticeShown = "window " + std::to_string(kNoticeBox) + " at ";
        const std::string noticeHidden = "window " + std::to_string(kNoticeBox) + " hidden";
        bool notice = false;
        for (size_t i = from; i < seen.size(); ++i)
            if (seen[i].compare(0, noticeShown.size(), noticeShown) == 0) notice = true;
            else if (seen[i] == noticeHidden) notice = false;
        if (notice) {
            const size_t shown = seen.size();
            ASSERT_TRUE(ClickAt(Centre(menu.Rect(kNoticeOk))));
            ASSERT_TRUE(WaitReport(noticeHidden, shown)) << Context();
        }
        from = seen.size();
        ASSERT_TRUE(ClickAt(Centre(menu.Rect(kTitleLogin))));
        ASSERT_TRUE(WaitReport("picture login_screen.bmp", from)) << Context();
        ASSERT_NO_FATAL_FAILURE(KeepPicture("login_screen.bmp", "login_again.bmp"));
    }
    {
        SCOPED_TRACE("closed");
        // Cancel goes back to the title, whose quit button ends the client.
        const size_t from = seen.size();
        ASSERT_TRUE(ClickAt(Centre(menu.Rect(kLoginCancel))));
        ASSERT_TRUE(WaitReport("picture title_screen.bmp", from)) << Context();
        ASSERT_TRUE(ClickAt(Centre(menu.Rect(kTitleQuit))));
        EXPECT_TRUE(client->ReadToEnd(kReportBoundMs, seen)) << Context();
        EXPECT_EQ(client->Wait(), 0) << Context();
    }
}

}  // namespace
