// What the pointer and the bag show in the real client: its window on an X server of its own, on the sample set,
// against servers playing this test's session, driven by xdotool's moves and clicks and looked at on the X
// server's screen as the client's frames come.
#include "ClientScreen.h"

#include "tests/support/TempFolder.h"
#include "tools/datagen/SampleClientData.h"
#include "tools/datagen/SampleGameTheme.h"
#include "tools/datagen/SampleIcons.h"
#include "tools/datagen/SampleMenuTheme.h"
#include "tools/datagen/SampleSession.h"
#include "tools/datagen/SampleWorld.h"
#include "tools/peer/Peer.h"
#include "tools/peer/RequestDecoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Each wait for the client's next report line; the first one covers the whole start-up under the sanitizers.
constexpr int kReportBoundMs = 120000;
// Waits on the servers' inbox and the screen: this many looks, each waiting up to a tenth of a second for a
// report line.
constexpr int kLooks = 300;
constexpr int kLookMs = 100;
constexpr const char* kServerAddress = "127.0.36.8";
constexpr const char* kUser = "demo";
constexpr const char* kPassword = "morvalen";
constexpr int32_t kScreenWidth = datagen::kSampleScreenWidth, kScreenHeight = datagen::kSampleScreenHeight;

// The game project's objects: the chat line, the bag's slots, its gold and weight, the trade window's title
// bar and the information window's close button.
constexpr uint32_t kChatEntry = 946;
constexpr uint32_t kFirstBagSlot = 311, kBagSlots = 16;
constexpr uint32_t kGoldText = 332, kWeightText = 330;
constexpr uint32_t kInformationClose = 666;
constexpr uint32_t kPotionLocation = 86, kCursorLocation = 1;

// The game's cursor: 24 pixels square, 12 pixels off the pointer up and left, its ink below and right of the
// pointer. Its count box would stand in its bottom-left corner: the 12 pixels square left of the pointer and
// down from it.
constexpr int32_t kCountEdge = 12;
const uint32_t kCursorInk = datagen::kSampleCursorInk & 0xFFFFFF;
constexpr struct {
    int x, y;
} kInArrow{2, 5};
// The icon the pointer holds is drawn 24 pixels square from the pointer down and right.
constexpr int32_t kHeldEdge = 24;
// A point of the world's screen in open sky, between the trees behind the own character and the windows.
constexpr Point kInTheSky{620, 80};

// The servers' script: the demo account's character enters the sample world beside the second player with
// three potions in the bag, which was never opened; "trade" said in the chat begins a trade with the second
// player, who offers his sword; a click on the potions' slot puts them on the pointer.
std::string SessionText(const std::string& passwordHash) {
    const std::string hero = Hex(datagen::kSampleHeroId), buddy = Hex(datagen::kSampleFriendId);
    const std::string potion = std::to_string(datagen::kSamplePotionItem);
    const std::string at = " X=" + Decimal(datagen::kSampleFriendPlace[0]) + " Y=" + Decimal(datagen::kSampleFriendPlace[1]) +
                           " Z=" + Decimal(datagen::kSampleFriendPlace[2]);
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
    s += "on REQ_MY_PC_DATA\n";
    s += "  reply PC_DATA HP=60 MAX_HP=100 CHI=40 MAX_CHI=40 ATTACK_MODE=1 MOVE_MODE=2 LEVEL_GAUGE=20 TIME=12.0\n";
    s += "  reply INVENTORY size=164 GROUP=1 ITEM[0]=" + potion +
         " COUNT[0]=3 IDENTIFIED[0]=1 GOLD=100 WEIGHT=5 MAX_WEIGHT=100\n";
    s += "  reply MOVEMENT delay=200 CHAR=" + buddy + " TIME=1000" + at + " SPEED=0\n";
    // Each position report is answered with the second player's place: without a message for 20 seconds the
    // client takes the connection as lost.
    s += "on POSITION_UPDATE\n";
    s += "  reply MOVEMENT CHAR=" + buddy + " TIME=1000" + at + " SPEED=0\n";
    s += "on REQ_UNKNOWN_ENTITY ENTITY=" + buddy + "\n";
    s += "  reply PC_INFO size=92 CHAR=" + buddy + " MODEL=0 NAME=\"" + Ascii(datagen::kSampleFriendName) + "\"\n";
    s += "on REQ_CHAT TYPE=1 TEXT=\"trade\"\n";
    s += "  reply BEGIN_TRADE SRC_CHAR=" + hero + " DEST_CHAR=" + buddy + "\n";
    s += "  reply TRADE_DATA delay=300 TRADER=" + buddy + " ITEM[0]=" + std::to_string(datagen::kSampleSwordItem) +
         " COUNT[0]=1 IDENT[0]=1 GOLD=25\n";
    s += "on REQ_CLICK_SLOT LOC=" + std::to_string(kPotionLocation) + "\n";
    s += "  reply SET_ITEM ITEM=" + potion + " COUNT=3 LOC=" + std::to_string(kCursorLocation) + " FLAGS=1\n";
    s += "  reply SET_ITEM ITEM=0 COUNT=0 LOC=" + std::to_string(kPotionLocation) + " FLAGS=0\n";
    return s;
}

// Where the pictures are kept: beside the test program, those of an earlier run gone first.
std::string PictureFolder() {
    const std::string folder = MVL_POINTER_PICTURES;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        if (entry.path().extension() == ".bmp") std::filesystem::remove(entry.path(), ec);
    return folder;
}

// A dark square's pixels: black, or nearly.
bool Dark(uint32_t c) { return ChannelsNear(c, 0x000000, 0x18); }

class ClientPointerAndBag : public ClientOnXServer {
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

    // Lets the client draw for that many looks, reading its report lines meanwhile.
    void Settle(int looks) {
        std::string line;
        for (int i = 0; i < looks; ++i)
            if (client->ReadLine(line, kLookMs)) seen.push_back(line);
    }
    // Waits, as the client's report lines come, for a request of that name that passes the test.
    bool WaitSent(const std::string& name, const std::function<bool(const peer::DecodedRequest&)>& test) {
        for (int i = 0; i < kLooks; ++i) {
            for (const peer::DecodedRequest& r : SentRequests(*servers, name))
                if (test(r)) return true;
            Settle(1);
        }
        return false;
    }
    // Looks at the screen as the client's frames come until it passes the test, at most `looks` times; the
    // screen that did is kept under that name, else the last one looked at as "failed_" and the name.
    bool WaitScreen(const std::string& name, const std::function<bool(const XScreen&)>& test, XScreen& screen,
                    int looks = kLooks) {
        for (int i = 0; i < looks; ++i) {
            if (screen.Load(screenFolder.Unix("Xvfb_screen0")) && test(screen))
                return screen.SaveBmp(pictures + "/" + name, kWindowX, kWindowY, kScreenWidth, kScreenHeight);
            Settle(1);
        }
        screen.SaveBmp(pictures + "/failed_" + name, kWindowX, kWindowY, kScreenWidth, kScreenHeight);
        return false;
    }
    // Marks inside the box, off its frame.
    static int MarksInside(const XScreen& screen, const GUIRect& r) {
        return Marks(screen, {r.x + 3, r.y + 3, r.width - 6, r.height - 6});
    }
    static bool CursorAt(const XScreen& screen, Point p) {
        return screen.At(static_cast<uint32_t>(kWindowX + p.x + kInArrow.x), static_cast<uint32_t>(kWindowY + p.y + kInArrow.y)) ==
               kCursorInk;
    }
    // Where a count box of the cursor would stand, but for the columns next to the pointer, where the arrow's
    // dark outline runs down from its tip.
    static GUIRect LeftOfThePointer(Point p) { return {p.x - kCountEdge, p.y, kCountEdge - 3, kCountEdge}; }

    // The pointer moved to the point on a screen whose place left of it shows nothing dark with the pointer
    // away: once the cursor is drawn at the point, that place still shows nothing dark. The screen is kept
    // under the name.
    void ExpectNothingDarkLeftOfThePointer(const std::string& name, Point p) {
        SCOPED_TRACE(name);
        const GUIRect place = LeftOfThePointer(p);
        XScreen screen;
        ASSERT_TRUE(screen.Load(screenFolder.Unix("Xvfb_screen0")));
        ASSERT_EQ(Count(screen, place, Dark), 0) << "the place to look at is dark without the pointer";
        ASSERT_TRUE(MoveTo(p));
        ASSERT_TRUE(WaitScreen(name, [&](const XScreen& s) { return CursorAt(s, p); }, screen)) << "the cursor drawn";
        // A few frames more, each looked at.
        for (int i = 0; i < 5; ++i) {
            ASSERT_TRUE(screen.Load(screenFolder.Unix("Xvfb_screen0")));
            EXPECT_EQ(Count(screen, place, Dark), 0) << "a dark square left of the pointer, look " << i;
            Settle(1);
        }
    }

    void ToTheCharacterScreen() {
        ASSERT_TRUE(client->WaitForLine("picture title_screen.bmp", kReportBoundMs, seen)) << Joined(seen);
        ExpectNothingDarkLeftOfThePointer("title.bmp", {kScreenWidth / 4, kScreenHeight / 5});
        ASSERT_TRUE(ClickAt(Centre(menu.Rect(5))));
        ASSERT_TRUE(client->WaitForLine("picture login_screen.bmp", kReportBoundMs, seen)) << Joined(seen);
        ExpectNothingDarkLeftOfThePointer("login.bmp", {kScreenWidth / 4, kScreenHeight / 5});
        ASSERT_TRUE(ClickAt(Centre(menu.Rect(15))));
        ASSERT_TRUE(Xdotool({"type", "--delay", "50", kUser}));
        ASSERT_TRUE(ClickAt(Centre(menu.Rect(17))));
        ASSERT_TRUE(Xdotool({"type", "--delay", "50", kPassword}));
        ASSERT_TRUE(Xdotool({"key", "Return"}));
        ASSERT_TRUE(client->WaitForLine("picture world_list_screen.bmp", kReportBoundMs, seen)) << Joined(seen);
        ASSERT_TRUE(ClickAt(Centre(menu.Rect(30))));
        ASSERT_TRUE(ClickAt(Centre(menu.Rect(43))));
        ASSERT_TRUE(client->WaitForLine("picture character_screen.bmp", kReportBoundMs, seen)) << Joined(seen);
        ExpectNothingDarkLeftOfThePointer("characters.bmp", {kScreenWidth / 4, kScreenHeight / 5});
    }
    void IntoTheWorld() {
        ToTheCharacterScreen();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(ClickAt(Centre(menu.Rect(62))));
        ASSERT_TRUE(ClickAt(Centre(menu.Rect(83))));
        ASSERT_TRUE(client->WaitForLine("picture world_screen.bmp", kReportBoundMs, seen)) << Joined(seen);
        // The message of the day, closed once it shows: it stands over the middle of the screen.
        XScreen screen;
        const GUIRect close = game.Rect(kInformationClose);
        ASSERT_TRUE(WaitScreen("world.bmp", [&](const XScreen& s) { return Marks(s, close) > 5; }, screen));
        ASSERT_TRUE(ClickAt(Centre(close)));
    }

    ProjectLayout menu{datagen::SampleMenuProject(kScreenWidth)};
    ProjectLayout game{datagen::SampleGameProject(kScreenWidth), 2};
    TempFolder folder;
    std::unique_ptr<peer::Peer> servers;
    std::string pictures = PictureFolder();
};

// The pointer holds nothing on the title, login and character screens and in the world after a click: the
// game's cursor, its arrow, is all that is drawn at it.
TEST_F(ClientPointerAndBag, NothingButTheArrowAtAnEmptyPointer) {
    IntoTheWorld();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(ClickAt({kInTheSky.x + 40, kInTheSky.y}));
    ExpectNothingDarkLeftOfThePointer("world_clicked.bmp", kInTheSky);
}

// "trade" said in the chat: the trade the server begins opens the bag beside its window, and the bag shows the
// potions, the gold and the weight; its empty slots show no dark square in their count's corner. A click on the
// potions puts them on the pointer: their icon is drawn at it, and nothing dark left of it.
TEST_F(ClientPointerAndBag, TheBagShowsItsItemsDuringATradeAndThePointerHoldsThem) {
    IntoTheWorld();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(ClickAt(Centre(game.Rect(kChatEntry))));
    ASSERT_TRUE(Xdotool({"type", "--delay", "50", "/say trade"}));
    ASSERT_TRUE(Xdotool({"key", "Return"}));
    ASSERT_TRUE(WaitSent("REQ_CHAT", [](const peer::DecodedRequest& r) { return r.Text("TEXT") == u"trade"; }));
    // The pointer out of the bag's and the trade's way.
    ASSERT_TRUE(MoveTo({kScreenWidth / 2, 40}));

    const uint32_t potion = datagen::SampleIconColour(datagen::kSamplePotionIcon) & 0xFFFFFF;
    const auto potionShown = [potion](uint32_t c) { return ChannelsNear(c, potion, 24); };
    const GUIRect first = game.Rect(kFirstBagSlot);
    XScreen screen;
    ASSERT_TRUE(WaitScreen("trade.bmp", [&](const XScreen& s) { return Count(s, first, potionShown) > 40; }, screen))
        << "the potions in the bag's first slot\n" << Joined(seen);
    EXPECT_GT(MarksInside(screen, game.Rect(kGoldText)), 10) << "the gold";
    EXPECT_GT(MarksInside(screen, game.Rect(kWeightText)), 10) << "the weight";
    for (uint32_t slot = kFirstBagSlot + 1; slot < kFirstBagSlot + kBagSlots; ++slot) {
        const GUIRect r = game.Rect(slot);
        EXPECT_EQ(Count(screen, {r.x + 2, r.y + r.height - kCountEdge - 2, kCountEdge, kCountEdge}, Dark), 0)
            << "a dark square in the corner of empty slot " << slot;
    }

    // The potions taken up: the server puts them on the pointer.
    ASSERT_TRUE(ClickAt(Centre(first)));
    ASSERT_TRUE(WaitSent("REQ_CLICK_SLOT", [](const peer::DecodedRequest& r) { return r.Value("LOC") == kPotionLocation; }));
    const Point held = kInTheSky;
    ASSERT_TRUE(MoveTo(held));
    ASSERT_TRUE(WaitScreen("held.bmp", [&](const XScreen& s) {
        return Count(s, first, potionShown) == 0 && Count(s, {held.x, held.y, kHeldEdge, kHeldEdge}, potionShown) > 20;
    }, screen)) << "the first slot emptied, the potions drawn at the pointer";
    EXPECT_EQ(Count(screen, LeftOfThePointer(held), Dark), 0) << "a dark square left of the pointer";
}

}  // namespace
