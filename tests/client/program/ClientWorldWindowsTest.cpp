#include "ClientScreen.h"

#include "tests/support/TempFolder.h"
#include "tools/datagen/SampleClientData.h"
#include "tools/datagen/SampleGameTheme.h"
#include "tools/datagen/SampleMenuTheme.h"
#include "tools/datagen/SampleSession.h"
#include "tools/datagen/SampleWorld.h"
#include "tools/peer/Peer.h"
#include "tools/peer/RequestDecoder.h"
#include "tools/peer/SessionFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Each wait for the client's next report line; the first one covers the whole start-up under the sanitizers.
constexpr int kReportBoundMs = 120000;
// Waits on the servers' inbox: this many looks, each waiting up to a tenth of a second for a report line.
constexpr int kInboxLooks = 900;
constexpr int kLookMs = 100;
constexpr const char* kServerAddress = "127.0.36.4";
constexpr const char* kUser = "demo";
constexpr const char* kPassword = "morvalen";
constexpr int32_t kScreenWidth = datagen::kSampleScreenWidth, kScreenHeight = datagen::kSampleScreenHeight;

// Objects of the game project.
constexpr uint32_t kChatEntry = 946;
constexpr uint32_t kChatBox = 78;                  // layout 0's
constexpr int32_t kChatTopMargin = 2;              // the rows above the chat box's first line
constexpr uint32_t kFirstBagSlot = 311, kSecondBagSlot = 312;
constexpr uint32_t kInventoryTitle = 289;
constexpr uint32_t kInventoryClose = 290;
constexpr uint32_t kFirstBarSlot = 24;
constexpr uint32_t kHotbarPages[4] = {8, 9, 10, 11};
constexpr uint32_t kWorldMapButton = 41;
constexpr uint32_t kWorldMap = 892;
constexpr uint32_t kWorldMapClose = 902;
constexpr uint32_t kWorldMapColour = 0x507848;     // the sample world's map picture
constexpr uint32_t kMiniMap = 35;
// The beast stands on the far side of the own character from the second player, so that the turned minimap
// shows their markers on either side of the own marker's row.
constexpr float kBeastPlace[3] = {250.0f, 0.0f, 450.0f};
// The own marker's red (blinking to blue on the world map) times the marker texture's green texel.
constexpr uint32_t kOwnMarkerRed = 0x400000, kOwnMarkerBlue = 0x000040;

// A player the client never met: his name comes only when asked for.
constexpr uint32_t kStrangerId = 0x10000003;
constexpr const char* kStrangerName = "Dorn";
// His line holds a word of the sample filter list.
constexpr const char* kStrangerLine = "Hail, you scoundrel!";
constexpr size_t kMaskedAt = 10, kMaskedLength = 9;

// The servers' script: the demo account's character enters the sample world beside the second player and the
// beast; the server turns the action bar's page and opens the bag, lighting a slot of each, as a tutorial
// does; a say line comes back and a stranger answers it.
std::string SessionText(const std::string& passwordHash) {
    const std::string hero = Hex(datagen::kSampleHeroId), buddy = Hex(datagen::kSampleFriendId),
                      beast = Hex(datagen::kSampleBeastId);
    const auto at = [](const float place[3]) {
        return " X=" + Decimal(place[0]) + " Y=" + Decimal(place[1]) + " Z=" + Decimal(place[2]);
    };
    std::string s;
    s += "account " + std::string(kUser) + " " + passwordHash + "\n";
    s += "world " + std::string(datagen::kSampleWorldName) + " " + kServerAddress + " 1\n";
    s += "character \"" + Ascii(datagen::kSampleHeroName) + "\"\n";
    s += "template 1 text=" + std::to_string(datagen::kSampleTemplateText) + " attributes=5,5,5,5,5\n";
    s += "zone " + std::to_string(datagen::kSampleWorldSceneId) + " " + hero + " 0 " +
         Decimal(datagen::kSampleWorldStart[0]) + " " + Decimal(datagen::kSampleWorldStart[1]) + " " +
         Decimal(datagen::kSampleWorldStart[2]) + " 0.0\n";
    s += "name " + hero + " \"" + Ascii(datagen::kSampleHeroName) + "\"\n";
    s += "name " + buddy + " \"" + Ascii(datagen::kSampleFriendName) + "\"\n";
    s += "name " + Hex(kStrangerId) + " \"" + kStrangerName + "\"\n";
    s += "on REQ_MY_PC_DATA\n";
    s += "  reply PC_DATA HP=60 MAX_HP=100 CHI=40 MAX_CHI=40 BAR_ID[0]=" + std::to_string(datagen::kSamplePotionItem) +
         " BAR_KIND[0]=3 ATTACK_MODE=1 MOVE_MODE=2 LEVEL_GAUGE=20 TIME=12.0\n";
    s += "  reply INVENTORY size=164 GROUP=1 ITEM[0]=" + std::to_string(datagen::kSamplePotionItem) +
         " COUNT[0]=3 IDENTIFIED[0]=1 GOLD=100 WEIGHT=5 MAX_WEIGHT=100\n";
    s += "  reply MOVEMENT delay=200 CHAR=" + buddy + " TIME=1000" + at(datagen::kSampleFriendPlace) + " SPEED=0\n";
    s += "  reply MOVEMENT delay=200 CHAR=" + beast + " TIME=1000" + at(kBeastPlace) + " SPEED=0\n";
    // The tutorial: the action bar's next page with its first slot lit, then the bag with its first slot lit.
    s += "  reply UI_COMMAND delay=1500 CMD=4 WINDOW=2 PARAM=0\n";
    s += "  reply UI_COMMAND delay=1500 CMD=2 WINDOW=2 SUB=1 PARAM=0\n";
    s += "  reply UI_COMMAND delay=1500 CMD=2 WINDOW=7 SUB=1 PARAM=0\n";
    // Each position report is answered with the second player's place: without a message for 20 seconds the
    // client takes the connection as lost.
    s += "on POSITION_UPDATE\n";
    s += "  reply MOVEMENT CHAR=" + buddy + " TIME=1000" + at(datagen::kSampleFriendPlace) + " SPEED=0\n";
    s += "on REQ_UNKNOWN_ENTITY ENTITY=" + buddy + "\n";
    s += "  reply PC_INFO size=92 CHAR=" + buddy + " MODEL=0 NAME=\"" + Ascii(datagen::kSampleFriendName) + "\"\n";
    s += "on REQ_UNKNOWN_ENTITY ENTITY=" + beast + "\n";
    s += "  reply NPC_INFO CHAR=" + beast + " MODEL=" + std::to_string(datagen::kSampleBeastNpc) +
         " NAME=" + std::to_string(datagen::kSampleBeastNameText) + " MOVERATE=40 HALFMOVE=16 STATE=0\n";
    s += "on REQ_CHAT TYPE=1\n";
    s += "  reply CHAT CHARID=" + hero + " TEXT=$TEXT PARAM1=1\n";
    s += "  reply CHAT delay=500 CHARID=" + Hex(kStrangerId) + " TEXT=\"" + kStrangerLine + "\" PARAM1=1\n";
    return s;
}

// Where the pictures are kept, whatever the outcome: the environment's MVL_WINDOW_PICTURES, else a folder
// beside the test program. The pictures of an earlier run go first.
std::string PictureFolder() {
    const char* chosen = std::getenv("MVL_WINDOW_PICTURES");
    const std::string folder = chosen && *chosen ? chosen : MVL_WINDOW_PICTURES;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        if (entry.path().extension() == ".bmp") std::filesystem::remove(entry.path(), ec);
    return folder;
}

uint32_t Channel(uint32_t colour, int shift) { return colour >> shift & 0xFF; }
// The indicator's green over a dark slot: the slot's texels times 0xFF00FF00.
bool Green(uint32_t c) { return Channel(c, 16) < 8 && Channel(c, 0) < 8 && Channel(c, 8) >= 0x14; }

// The in-world windows and the chat round trip: the real client in its window on the sample set, against the
// servers playing this test's session, driven by keys and clicks.
class ClientWorldWindows : public ClientOnXServer {
protected:
    void SetUp() override {
        ASSERT_TRUE(datagen::WriteSampleSet(folder.Path()));
        folder.Write("forumdatas.txt", std::string(kServerAddress) + "\r\n");
        folder.Write("session.txt", SessionText(Hash(kPassword)));
        std::string error;
        servers = SessionServers(folder.Unix("session.txt"), kServerAddress, error);
        ASSERT_TRUE(servers) << error;
        ASSERT_TRUE(servers->Start()) << servers->LastError();
        ASSERT_FALSE(x.Display().empty()) << "Xvfb did not start";
        client = StartClient(x, folder.Path());
        ASSERT_TRUE(client->Started());
    }
    void TearDown() override {
        client.reset();
        if (servers) servers->Stop();
    }

    std::vector<peer::DecodedRequest> Sent(const std::string& name) { return SentRequests(*servers, name); }
    // Waits, as the client's report lines come, for a request of that name that passes the test.
    bool WaitSent(const std::string& name, const std::function<bool(const peer::DecodedRequest&)>& test) {
        for (int i = 0; i < kInboxLooks; ++i) {
            for (const peer::DecodedRequest& r : Sent(name))
                if (test(r)) return true;
            Settle(1);
        }
        return false;
    }
    // Lets the client draw for that many looks, reading its report lines meanwhile.
    void Settle(int looks) {
        std::string line;
        for (int i = 0; i < looks; ++i)
            if (client->ReadLine(line, kLookMs)) seen.push_back(line);
    }
    // Looks at the screen as the client's frames come until it passes the test; the screen that did is kept
    // under that name, else the last one looked at, as "failed_" and the name.
    bool WaitScreen(const std::string& name, const std::function<bool(const XScreen&)>& test, XScreen& screen) {
        for (int i = 0; i < kScreenLooks; ++i) {
            if (screen.Load(screenFolder.Unix("Xvfb_screen0")) && test(screen))
                return screen.SaveBmp(pictures + "/" + name, kWindowX, kWindowY, kScreenWidth, kScreenHeight);
            Settle(1);
        }
        screen.SaveBmp(pictures + "/failed_" + name, kWindowX, kWindowY, kScreenWidth, kScreenHeight);
        return false;
    }
    // The pixels inside the rectangle that differ between two screens.
    static int Differ(const XScreen& a, const XScreen& b, const GUIRect& r) {
        int n = 0;
        for (int32_t y = std::max(r.y, 0); y < std::min(r.y + r.height, kScreenHeight); ++y)
            for (int32_t x = std::max(r.x, 0); x < std::min(r.x + r.width, kScreenWidth); ++x) {
                const uint32_t px = static_cast<uint32_t>(kWindowX + x), py = static_cast<uint32_t>(kWindowY + y);
                n += !ChannelsNear(a.At(px, py), b.At(px, py), 30);
            }
        return n;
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
    // The lines of the chat log file the client opened in its working folder, as written (8-bit, language 0).
    std::vector<std::string> ChatLog() {
        std::vector<std::string> lines;
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(folder.Path(), ec)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("chat - ", 0) != 0) continue;
            std::ifstream in(entry.path());
            for (std::string line; std::getline(in, line);) {
                if (!line.empty() && line.back() == '\r') line.pop_back();
                lines.push_back(line);
            }
        }
        return lines;
    }

    static constexpr int kScreenLooks = 300;
    ProjectLayout menu{datagen::SampleMenuProject(kScreenWidth)};
    ProjectLayout game{datagen::SampleGameProject(kScreenWidth), 2};
    TempFolder folder;
    std::unique_ptr<peer::Peer> servers;
    std::string pictures = PictureFolder();
};

TEST_F(ClientWorldWindows, ServerWindowsMapsAndChat) {
    {
        SCOPED_TRACE("to the character list");
        ASSERT_TRUE(client->WaitForLine("picture title_screen.bmp", kReportBoundMs, seen)) << Context();
        ASSERT_TRUE(ClickAt(Centre(menu.Rect(5))));
        ASSERT_TRUE(client->WaitForLine("picture login_screen.bmp", kReportBoundMs, seen)) << Context();
        ASSERT_TRUE(ClickAt(Centre(menu.Rect(15))));
        ASSERT_TRUE(Xdotool({"type", "--delay", "50", kUser}));
        ASSERT_TRUE(ClickAt(Centre(menu.Rect(17))));
        ASSERT_TRUE(Xdotool({"type", "--delay", "50", kPassword}));
        ASSERT_TRUE(Xdotool({"key", "Return"}));
        ASSERT_TRUE(client->WaitForLine("picture world_list_screen.bmp", kReportBoundMs, seen)) << Context();
        ASSERT_TRUE(ClickAt(Centre(menu.Rect(30))));
        ASSERT_TRUE(ClickAt(Centre(menu.Rect(43))));
        ASSERT_TRUE(client->WaitForLine("picture character_screen.bmp", kReportBoundMs, seen)) << Context();
        // The first character chosen; its preview drawn before play.
        ASSERT_TRUE(ClickAt(Centre(menu.Rect(62))));
        const GUIRect preview{(kScreenWidth - 512) / 2, (kScreenHeight - 512) / 2, 512, 512};
        XScreen screen;
        ASSERT_TRUE(WaitScreen("character_list.bmp", [&](const XScreen& s) { return Marks(s, preview) >= 2000; }, screen));
    }
    {
        SCOPED_TRACE("loading");
        // Play: the loading screen stands from the load's first progress frame to the world's first frame.
        XScreen screen;
        const bool caught = CatchLoadingScreen(Centre(menu.Rect(83)), screen);
        if (!caught) {
            // What the client showed instead, as it wrote the picture of its screen.
            Settle(20);
            std::error_code ec;
            std::filesystem::copy_file(folder.Unix("title_screen.bmp"), pictures + "/failed_loading.bmp",
                                       std::filesystem::copy_options::overwrite_existing, ec);
        }
        ASSERT_TRUE(caught) << "no loading screen\n" << Context();
        ASSERT_TRUE(screen.SaveBmp(pictures + "/loading.bmp", kWindowX, kWindowY, kScreenWidth, kScreenHeight));
        // One picture over the mask, the bar below it.
        const double shares[] = {LoadingPictureShare(screen, 0), LoadingPictureShare(screen, 1)};
        EXPECT_TRUE((shares[0] > 0.9 && shares[1] < 0.25) || (shares[1] > 0.9 && shares[0] < 0.25))
            << shares[0] << " " << shares[1];
        EXPECT_TRUE(ChannelsNear(screen.At(kWindowX + 4, kWindowY + 4), kLoadingMask, 8));
        EXPECT_TRUE(ChannelsNear(screen.At(kWindowX + kScreenWidth - 4, kWindowY + kScreenHeight - 4), kLoadingMask, 8));
        EXPECT_EQ(Count(screen, kLoadingBar, [](uint32_t c) { return ChannelsNear(c, kLoadingMask, 8); }), 0) << "the bar";
        ASSERT_TRUE(client->WaitForLine("picture world_screen.bmp", kReportBoundMs, seen)) << Context();
    }
    {
        SCOPED_TRACE("inventory");
        // The server's commands: the bag opened as the player's button opens it, asking for every group.
        ASSERT_TRUE(WaitSent("INVENTORY_OPEN", [](const peer::DecodedRequest& r) {
            return r.Value("FLAG") == 1 && r.Value("GETALL") == 1;
        })) << Context();
        // The lit slots flash: kept while both show the indicator's green.
        XScreen screen;
        const GUIRect bagSlot = game.Rect(kFirstBagSlot), barSlot = game.Rect(kFirstBarSlot);
        ASSERT_TRUE(WaitScreen("inventory.bmp", [&](const XScreen& s) {
            return Count(s, bagSlot, Green) > bagSlot.width * bagSlot.height / 2 &&
                   Count(s, barSlot, Green) > barSlot.width * barSlot.height / 2;
        }, screen)) << Context();
        Picture kept;
        ASSERT_TRUE(kept.Load(pictures + "/inventory.bmp"));
        EXPECT_GT(kept.Ink(game.Rect(kInventoryTitle)), 50) << "the window's caption";
        EXPECT_EQ(Count(screen, game.Rect(kSecondBagSlot), Green), 0) << "the second bag slot is not lit";
        // The bar's second page chosen: its box looks as the first one did and the first as the others.
        const auto mean = [&](uint32_t id) {
            const GUIRect r = game.Rect(id);
            uint64_t sum[3] = {};
            for (int32_t y = r.y; y < r.y + r.height; ++y)
                for (int32_t x = r.x; x < r.x + r.width; ++x)
                    for (int c = 0; c < 3; ++c) sum[c] += Channel(screen.At(kWindowX + x, kWindowY + y), 8 * c);
            const uint64_t n = static_cast<uint64_t>(r.width) * r.height;
            return static_cast<uint32_t>(sum[2] / n << 16 | sum[1] / n << 8 | sum[0] / n);
        };
        EXPECT_FALSE(ChannelsNear(mean(kHotbarPages[1]), mean(kHotbarPages[2]), 20)) << "page 2 chosen";
        EXPECT_TRUE(ChannelsNear(mean(kHotbarPages[0]), mean(kHotbarPages[2]), 20)) << "page 1 left";
        // Closed by its button, which tells the server.
        ASSERT_TRUE(ClickAt(Centre(game.Rect(kInventoryClose))));
        ASSERT_TRUE(WaitSent("INVENTORY_OPEN", [](const peer::DecodedRequest& r) { return r.Value("FLAG") == 0; }))
            << Context();
    }
    {
        SCOPED_TRACE("world map");
        // The minimap's world button opens the map window, which draws the world map view's picture.
        const GUIRect map = game.Rect(kWorldMap);
        const auto mapShown = [&](const XScreen& s) {
            return Count(s, map, [](uint32_t c) { return ChannelsNear(c, kWorldMapColour, 8); }) > map.width * map.height / 2;
        };
        XScreen screen;
        ASSERT_TRUE(screen.Load(screenFolder.Unix("Xvfb_screen0")));
        ASSERT_FALSE(mapShown(screen));
        ASSERT_TRUE(ClickAt(Centre(game.Rect(kWorldMapButton))));
        ASSERT_TRUE(WaitScreen("world_map.bmp", mapShown, screen)) << Context();
        const auto own = [](uint32_t c) { return ChannelsNear(c, kOwnMarkerRed, 8) || ChannelsNear(c, kOwnMarkerBlue, 8); };
        EXPECT_GE(Count(screen, map, own), 40) << "the own marker on the world map";
        // The minimap shows its picture and the markers of the second player and the beast, both bluer than
        // the picture (purple and blue, faded by their height below the own character): the turned map puts
        // the beast (on the start point's +x side) above the own marker's row in the middle, the player (on its
        // -x side) below it.
        const GUIRect mini = game.Rect(kMiniMap);
        EXPECT_GT(Count(screen, mini, [](uint32_t c) { return ChannelsNear(c, kWorldMapColour, 8); }), mini.width * mini.height / 2);
        EXPECT_GE(Count(screen, mini, own), 20) << "the own marker on the minimap";
        const auto bluish = [](uint32_t c) { return Channel(c, 0) > Channel(c, 16) + 4 && Channel(c, 0) > Channel(c, 8) + 4; };
        const GUIRect upper{mini.x, mini.y, mini.width, mini.height / 2};
        const GUIRect lower{mini.x, mini.y + mini.height / 2, mini.width, mini.height - mini.height / 2};
        EXPECT_GE(Count(screen, upper, bluish), 4) << "the beast on the minimap";
        EXPECT_GE(Count(screen, lower, bluish), 4) << "the second player on the minimap";
        ASSERT_TRUE(ClickAt(Centre(game.Rect(kWorldMapClose))));
        ASSERT_TRUE(WaitScreen("world_map_closed.bmp", [&](const XScreen& s) { return !mapShown(s); }, screen));
    }
    {
        SCOPED_TRACE("chat");
        const GUIRect entry = game.Rect(kChatEntry);
        // The line typed after the caret's place.
        const GUIRect typed{entry.x + 8, entry.y + 3, entry.width - 12, entry.height - 7};
        // In the world the line shows its prompt until it is clicked.
        XScreen prompted;
        ASSERT_TRUE(WaitScreen("chat_prompt.bmp", [&](const XScreen& s) { return Marks(s, typed) > 20; }, prompted));
        ASSERT_TRUE(ClickAt(Centre(entry)));
        ASSERT_TRUE(Xdotool({"type", "--delay", "50", "/chatlog 1"}));
        ASSERT_TRUE(Xdotool({"key", "Return"}));
        ASSERT_TRUE(ClickAt(Centre(entry)));
        // The pointer out of the line's way: the line keeps the typing.
        ASSERT_TRUE(MoveTo({kScreenWidth / 2, kScreenHeight / 3}));
        ASSERT_TRUE(Xdotool({"type", "--delay", "50", "/say hello"}));
        XScreen screen;
        ASSERT_TRUE(WaitScreen("chat_typed.bmp", [&](const XScreen& s) { return Marks(s, typed) > 20; }, screen));
        ASSERT_TRUE(Xdotool({"key", "Return"}));
        ASSERT_TRUE(WaitSent("REQ_CHAT", [](const peer::DecodedRequest& r) {
            return r.Value("TYPE") == 1 && r.Text("TEXT") == u"hello";
        })) << Context();
        // The prompt as it stood before, give or take the caret's two columns after it.
        ASSERT_TRUE(WaitScreen("chat_sent.bmp", [&](const XScreen& s) { return Differ(s, prompted, typed) <= 2 * typed.height; }, screen))
            << "the typed line gone, the prompt back";
        // The stranger's line waits for his name, asked for and answered; then it shows, prefixed and masked.
        ASSERT_TRUE(WaitSent("REQ_CHAR_NAME", [](const peer::DecodedRequest& r) { return r.Value("ID") == kStrangerId; }))
            << Context();
        std::vector<std::string> log;
        const std::string prefix = ":: " + std::string(kStrangerName) + ": ";
        const auto said = [&]() -> const std::string* {
            for (size_t i = 0; i + 1 < log.size(); ++i)
                if (log[i].size() >= prefix.size() && log[i].compare(log[i].size() - prefix.size(), prefix.size(), prefix) == 0)
                    return &log[i + 1];
            return nullptr;
        };
        for (int i = 0; i < kInboxLooks && !said(); ++i) {
            Settle(1);
            log = ChatLog();
        }
        ASSERT_NE(said(), nullptr) << Joined(log) << Context();
        const std::string line = said()->substr(said()->find(":: ") + 3);
        const std::string original = kStrangerLine;
        ASSERT_EQ(line.size(), original.size()) << line;
        EXPECT_EQ(line.substr(0, kMaskedAt), original.substr(0, kMaskedAt));
        EXPECT_EQ(line.substr(kMaskedAt + kMaskedLength), original.substr(kMaskedAt + kMaskedLength));
        for (char c : line.substr(kMaskedAt, kMaskedLength)) EXPECT_NE(std::string("!@#$%^&*()").find(c), std::string::npos) << line;
        ASSERT_TRUE(WaitScreen("chat.bmp", [&](const XScreen& s) { return Marks(s, game.Rect(kChatBox)) > 200; }, screen));
        // The first line stands whole under the box's top edge: the rows above it (the box's top margin) show
        // the box's ground alone, no glyph rows of a line cut off there.
        const GUIRect box = game.Rect(kChatBox);
        const uint32_t ground =
            screen.At(static_cast<uint32_t>(kWindowX + box.x + 2), static_cast<uint32_t>(kWindowY + box.y + box.height - 3));
        const GUIRect margin{box.x, box.y, box.width - 1, kChatTopMargin};
        EXPECT_EQ(Count(screen, margin, [&](uint32_t c) { return !ChannelsNear(c, ground, 8); }), 0)
            << "the chat's top edge shows a cut line";
    }
}

}  // namespace
