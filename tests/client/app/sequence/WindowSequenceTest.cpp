// The game's windows in the order a player meets them, never from a reset: the game with its main window and
// its own UI controller on the sample set's game project for each of the client's two screen sizes, against
// the zone server of tools/peer playing the sample session. Windows open and close by their keys, the HUD's menus, their own
// buttons and the server's messages as the running client receives them, one after another; after each step
// no closed window takes a click meant for what is drawn and no two windows drawn overlap, but where the
// client places one over the others on purpose. Then every control is walked, as the every-control test walks
// it, from whatever the player left open.
#include "tests/client/app/InputFixture.h"

#include "client/protocol/ListWindowRows.h"
#include "tests/client/app/ControlWalk.h"
#include "tests/client/app/SampleSessionRig.h"
#include "tools/datagen/SampleSession.h"
#include "tools/peer/PeerSocial.h"
#include "tools/peer/SessionForms.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace plat;

namespace {

using U = CMVL_UIEvent;

constexpr int kSubnet = 91;   // 127.0.91.N: no other test binary uses it
constexpr uint32_t kHero = datagen::kSampleHeroId, kBren = datagen::kSampleFriendId, kBeast = datagen::kSampleBeastId;
constexpr uint32_t kSomeItem = datagen::kSamplePotionItem;   // the shops' one good

// The windows, buttons and boxes the steps use.
constexpr uint32_t kQuestWindow = 618, kBag = 286, kCharacterWindow = 249, kSkillWindow = 428, kStanceWindow = 381,
                   kPowerWindow = 475, kPartyWindow = 522;
constexpr uint32_t kLootWindow = 163, kLootTakeAll = 175, kLootClose = 167;
constexpr uint32_t kInformationWindow = 665, kInformationBar = 668;
constexpr uint32_t kTradeWindow = 136, kTradeMenuRow = 685, kOwnGold = 154, kTradeAgree = 155, kPartnerAgree = 151;
constexpr uint32_t kAmountDialog = 99, kAmountCancel = 104;
constexpr uint32_t kContainerWindow = 107, kContainerBar = 108, kContainerClose = 110;
constexpr uint32_t kMerchantWindow = 339, kMerchantClose = 340, kShopWindow = 994, kShopClose = 1029;
constexpr uint32_t kUpgradeWindow = 1074, kUpgradeClose = 1109;
constexpr uint32_t kPocketWindow = 176, kPocketClose = 179;
constexpr uint32_t kQuestionBox = 1180, kQuestionNo = 1184;
constexpr uint32_t kOptionsWindow = 189, kMapWindow = 891, kSmallParty = 1188, kSmallPartySwitch = 1192, kPartyClose = 523;
constexpr uint32_t kMiniMap = 34, kHudWindows = 49, kHudSelf = 50, kFirstMenuRow = 673;
constexpr uint32_t kZoomOut = 39, kZoomIn = 40, kWorldMapButton = 41;
// The Self menu's sixth row, the quests, and the quest screen's close button.
constexpr uint32_t kSelfQuestsRow = kFirstMenuRow + 2 * 5, kQuestClose = 619;
constexpr uint32_t kHideButton = 48, kRestoreButton = 65;
// The game's window sent to the back: a container that draws nothing, as large as the screen.
constexpr uint32_t kBackWindow = 805;
// The merchant messages of the item merchant, the skill teacher and the hero merchant, by id.
constexpr uint16_t kItemMerchant = 0x7011, kSkillTeacher = 0x7012, kHeroMerchant = 0x704E;
// UI_COMMAND: its commands and the windows of the social pages and the auction.
constexpr uint32_t kCommandHide = 0, kCommandShow = 1;
// (The clan page's command asks for the guild list, whose answer shows another page.) Each list's answer shows its
// page again when it comes: the server hides a page once its list has come; the sample session leaves the auction
// unanswered.
constexpr struct {
    uint32_t command, window;
    int32_t answer;
} kCommandedWindows[] = {{14, 632, listwindow::kBrothers}, {15, 654, listwindow::kFriends}, {16, 746, listwindow::kWho},
                         {17, 695, -1}};

// The windows the client places over the others on purpose, and why; every other pair of windows drawn
// together must stand apart.
struct PlacedOver {
    uint32_t window;
    const char* why;
};
constexpr PlacedOver kPlacedOver[] = {
    {671, "the popup menu opens at the pointer, over whatever lies there"},
    {1180, "the question box is centred on the screen, in front"},
    {1146, "the notice box is centred on the screen, in front"},
    {768, "the quantity dialog is centred on the screen, in front"},
    {911, "the guild name dialog is centred on the screen, in front"},
    {1160, "the tips are centred on the screen, in front"},
    {1244, "the tutorial prompt is centred on the screen, in front"},
    {kAmountDialog, "the amount dialog stands beside the gold it asks for, in that gold's window"},
};

// Windows that the sample theme lays over others at one screen width, where the screen has no room to stand
// them apart, with the reason.
struct SharedPlace {
    int32_t width;
    std::vector<uint32_t> windows, others;
    const char* why;
};
const std::vector<SharedPlace>& SharedPlaces() {
    static const std::vector<SharedPlace> places = {
        {800, {kCharacterWindow, kBag, kStanceWindow, kSkillWindow, kPowerWindow, kPartyWindow, kQuestWindow},
         {kInformationWindow, 66, 71, 1036, 1055},
         "the small screen has no room for a column of screens beside the left column and the windows beside the "
         "screens: the screens stand over the left column's information, message and chat windows, and opening "
         "a screen brings it to the front"},
        {800, {kContainerWindow}, {kTradeWindow},
         "a container opened during a trade on the small screen reaches under the trade's lower edge: the room "
         "right of the bag holds the trade and a container only so; the container's title bar stays clear and "
         "brings it to the front"},
    };
    return places;
}

bool Overlap(const GUIRect& a, const GUIRect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// A screen size the client lays its windows out for, and the sample set's game project the client data names
// for it.
struct ScreenSize {
    int32_t width, height;
    const char* project;
};

class WindowSequence : public ControlWalk<SampleSessionRig>, public testing::WithParamInterface<ScreenSize> {
protected:
    WindowSequence() : ControlWalk<SampleSessionRig>(kSubnet) {
        screenWidth = GetParam().width;
        screenHeight = GetParam().height;
    }

    const char* ProjectFile() const override { return GetParam().project; }

    void SetUp() override {
        GameWindowRig::SetUp();
        if (HasFatalFailure()) return;
        ReadStartUpFiles();
        EnterFromOkToPlay();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(Until([this] { return Present(kBren) && Present(kBeast); })) << "who stands around was never shown";
        Ui().GetRoot()->SetHandler(&recorder);
    }
    void TearDown() override {
        if (CGUIObject* root = Ui().GetRoot()) root->SetHandler(&Ui());
        GameWindowRig::TearDown();
    }

    bool Present(uint32_t id) {
        const MVL_CharacterRecord* r = game->m_data.FindCharacter(id);
        return r && r->engineHandle;
    }
    bool Open(uint32_t id) { return ShownWithItsParents(Ui().FindObject(id)); }

    // A message of the zone server's, as the sample session's servers send it.
    void Receive(const char* name, const peer::MessageValues& values, uint16_t id = 0) {
        const peer::MessageForm* form = peer::FindReplyForm(name);
        ASSERT_NE(form, nullptr) << name;
        session.servers->Send(id ? id : form->id, peer::EncodeForm(*form, values), peer::kGuaranteed);
    }
    // The two characters a trade, a wager or a trade's question is between.
    static peer::MessageValues Between(uint32_t source, uint32_t destination) {
        peer::MessageValues v;
        v.values["SRC_CHAR"] = source;
        v.values["DEST_CHAR"] = destination;
        return v;
    }
    // A loot's or a container's contents: one item in the first place.
    static peer::MessageValues OneItem() {
        peer::MessageValues v;
        v.values["COUNT[0]"] = 1;
        return v;
    }
    void RightClickAt(int x, int y) {
        Push({Motion(windowId, x, y), Button(windowId, true, SDL_BUTTON_RIGHT, x, y),
              Button(windowId, false, SDL_BUTTON_RIGHT, x, y)});
        Frames(1);
    }
    // A control clicked where the player sees it; a failure names what took the click instead.
    void Press(uint32_t id) { EXPECT_EQ(Reach(id), "") << id; }
    // A key, then the game's frames until the window shows or hides as the key should make it.
    void KeyTo(int32_t key, uint32_t window, bool shown) {
        Key(key);
        EXPECT_TRUE(Until([&] { return Open(window) == shown; }, 10, 200)) << window << (shown ? " never opened" : " never closed");
    }
    // Whether the zone server reads the request within a second of the game's frames.
    bool Sends(const std::string& name, size_t from) {
        return Until(
            [&] {
                for (const peer::DecodedRequest& r : Requests(from))
                    if (name == r.form->name) return true;
                return false;
            },
            10, 100);
    }
    void Wait(uint32_t window, bool shown) {
        EXPECT_TRUE(Until([&] { return Open(window) == shown; }, 10, 400)) << window << (shown ? " never opened" : " never closed");
    }

    // ---- what the player must never meet ----------------------------------------------------------------

    // The windows: the root's children, a container standing for what it holds.
    std::vector<CGUIObject*> Windows() {
        std::vector<CGUIObject*> windows;
        Ui().GetRoot()->GetChildList().ForEach([&](CGUIObject* o) {
            if (o->GetEventId() != kBackWindow) windows.push_back(o);
        });
        return windows;
    }
    static CGUIObject* WindowOf(CGUIObject* o, CGUIObject* root) {
        while (o && o->GetParent() != root) o = o->GetParent();
        return o;
    }
    static bool PlacedOverOthers(uint32_t id) {
        for (const PlacedOver& p : kPlacedOver)
            if (p.window == id) return true;
        return false;
    }
    bool SharePlace(uint32_t a, uint32_t b) const {
        const auto in = [](const std::vector<uint32_t>& ids, uint32_t id) {
            return std::find(ids.begin(), ids.end(), id) != ids.end();
        };
        for (const SharedPlace& p : SharedPlaces())
            if (p.width == screenWidth && ((in(p.windows, a) && in(p.others, b)) || (in(p.windows, b) && in(p.others, a))))
                return true;
        return false;
    }
    // A closed window that takes the click meant for an object drawn, at the object's middle or a point a
    // quarter in from its corners; and two windows drawn over each other that the client does not place so.
    std::vector<std::string> Faults() {
        CGUIObject* root = Ui().GetRoot();
        std::set<std::pair<uint32_t, uint32_t>> taken;
        std::vector<std::string> faults;
        const std::vector<CGUIObject*> windows = Windows();
        for (CGUIObject* window : windows) {
            if (!window->IsShown()) continue;
            const auto look = [&](auto& self, CGUIObject& o) -> void {
                if (!o.IsShown()) return;
                if (!o.IsContainer()) {
                    const GUIRect r = o.GetRect();
                    for (const auto& [fx, fy] : {std::pair{2, 2}, {1, 1}, {3, 1}, {1, 3}, {3, 3}}) {
                        const int x = r.x + r.width * fx / 4, y = r.y + r.height * fy / 4;
                        if (x < 0 || y < 0 || x >= screenWidth || y >= screenHeight) continue;
                        CGUIObject* hit = root->HitTest(x, y);
                        CGUIObject* closed = WindowOf(hit, root);
                        if (!hit || !closed || closed->IsShown()) continue;
                        if (taken.insert({closed->GetEventId(), window->GetEventId()}).second)
                            faults.push_back("closed window " + std::to_string(closed->GetEventId()) + " (" +
                                             (closed->IsEnabled() ? "enabled" : "disabled") + ") takes the click at " +
                                             std::to_string(x) + "," + std::to_string(y) + " meant for " +
                                             std::to_string(o.GetEventId()) + " of window " +
                                             std::to_string(window->GetEventId()));
                    }
                }
                o.GetChildList().ForEach([&](CGUIObject* c) { self(self, *c); });
            };
            look(look, *window);
        }
        for (size_t i = 0; i < windows.size(); ++i)
            for (size_t j = i + 1; j < windows.size(); ++j) {
                CGUIObject* a = windows[i];
                CGUIObject* b = windows[j];
                if (!a->IsShown() || !b->IsShown() || PlacedOverOthers(a->GetEventId()) ||
                    PlacedOverOthers(b->GetEventId()) || SharePlace(a->GetEventId(), b->GetEventId()))
                    continue;
                const GUIRect ra = a->GetRect(), rb = b->GetRect();
                if (Overlap(ra, rb))
                    faults.push_back("window " + std::to_string(b->GetEventId()) + " at " + std::to_string(rb.x) + "," +
                                     std::to_string(rb.y) + " overlaps window " + std::to_string(a->GetEventId()) + " at " +
                                     std::to_string(ra.x) + "," + std::to_string(ra.y));
            }
        return faults;
    }
    void Check(const std::string& step) {
        ++checks;
        const std::vector<std::string> faults = Faults();
        EXPECT_TRUE(faults.empty()) << "after " << step << ":" << Listed(faults);
    }

    // ---- the player closing what is open, before the walk's next control ---------------------------------

    // Each open window closed by its own close operation, the page screen by its close, the interface brought
    // back by its restore button; the windows a world entry keeps open (messages, chat, map, action bar,
    // connection) stay as they are.
    void CloseWhatIsOpen() {
        if (Ui().State().interfaceHidden) {
            EXPECT_EQ(Reach(kRestoreButton), "");
        }
        if (Ui().IsHelpShown()) game->ToggleHelpWindow(0);
        const struct {
            MVL_UIWindow flag;
            void (*close)(U&);
        } closes[] = {
            {kWinInformation665, [](U& ui) { ui.ShowInfoWindow(0, 1, 0); }},
            {kWinContainer107, [](U& ui) { ui.CloseContainerWindows(1); }},
            {kWinLoot163, [](U& ui) { ui.CloseContainerWindows(1); }},
            {kWinQuestionBox, [](U& ui) { ui.ShowQuestion(0, 0, 0, nullptr); }},
            {kWinAmount99, [](U& ui) { ui.ShowAmountDialog(0); }},
            {kWinMerchant339, [](U& ui) { ui.ShowMerchantWindow(0, 1); }},
            {kWinSidePocket176, [](U& ui) { ui.ShowSidePocketWindow(0, 1, 0); }},
            {kWinTrade136, [](U& ui) { ui.ShowTradeWindow(0, 1, 0); }},
            {kWinPopupMenu671, [](U& ui) { ui.ShowPopupMenu(0, 0, -1, -1); }},
            {kWinClan643, [](U& ui) { ui.ShowClanWindow(0, 1); }},
            {kWinBrother632, [](U& ui) { ui.ShowBrotherWindow(0, 1); }},
            {kWinFriend654, [](U& ui) { ui.ShowFriendWindow(0, 1); }},
            {kWinAuction695, [](U& ui) { ui.ShowAuctionWindow(0, 1); }},
            {kWinOptions, [](U& ui) { ui.ShowOptionsWindow(0, ui.State().optionsPage, 0); }},
            {kWinWho746, [](U& ui) { ui.ShowWhoWindow(0, 1); }},
            {kWinIgnore735, [](U& ui) { ui.ShowIgnoreWindow(0, 1); }},
            {kWinClanBan757, [](U& ui) { ui.ShowClanBanWindow(0, 1); }},
            {kWinQuantity768, [](U& ui) { ui.ShowQuantityDialog(0); }},
            {kWinFilter775, [](U& ui) { ui.ShowFilterWindow(0, 1, 0, ui.State().filterTab, 0); }},
            {kWinBugReport816, [](U& ui) { ui.ShowBugReportWindow(0, 1); }},
            {kWinTarget880, [](U& ui) { ui.ShowTargetWindow(0, 1); }},
            {kWinTellTab875, [](U& ui) { ui.ShowTellTargetTab(0, 1); }},
            {kWinLargeMap891, [](U& ui) { ui.ShowMapWindow(0); }},
            {kWinGuildName911, [](U& ui) { ui.ShowGuildCreateDialog(0); }},
            {kWinGuildList916, [](U& ui) { ui.ShowGuildListWindow(0, 1); }},
            {kWinGuildMember934, [](U& ui) { ui.ShowGuildMemberWindow(0, 1); }},
            {kWinClanInfo927, [](U& ui) { ui.ShowClanInfoWindow(0, 1); }},
            {kWinChainPower947, [](U& ui) { ui.ShowChainPowerWindow(0, 1); }},
            {kWinMerchant994, [](U& ui) { ui.ShowShopWindow(0, 1); }},
            {kWinClanUpgrade1074, [](U& ui) { ui.ShowClanUpgradeWindow(0, 0, 1); }},
            {kWinNotice1146, [](U& ui) { ui.ShowNotice(0, 0, 0, 0); }},
            {kWinGuardRange1152, [](U& ui) { ui.ShowGuardRangeWindow(0, 1); }},
            {kWinTip1160, [](U& ui) { ui.ShowTipWindow(0); }},
            {kWinSmallParty1188, [](U& ui) { ui.ShowPartyWindow(0, 1, -1); }},
            {kWinGuildInfo1230, [](U& ui) { ui.ShowGuildInfoWindow(0, 1, 0); }},
            {kWinTutorial1244, [](U& ui) { ui.ShowTutorialPrompt(0); }},
        };
        for (const auto& c : closes)
            if (Ui().State().windows[c.flag]) c.close(Ui());
        const uint32_t state = Ui().State().uiState;
        if (U::StateFamily(state) == U::kGameFamily && state != U::kStateWorld) Ui().CloseScreen();
    }

    // ---- the steps, each as a player takes it; a step that cannot go on ends, the next begins --------------

    // The quest screen from the Self menu, closed by its own button; then by its key.
    void QuestScreen() {
        Press(kHudSelf);
        ASSERT_TRUE(Open(kSelfQuestsRow)) << "the Self menu";
        Check("the Self menu");
        Press(kSelfQuestsRow);
        Wait(kQuestWindow, true);
        Check("Self, Quests opened the quest screen");
        Press(kQuestClose);
        Wait(kQuestWindow, false);
        Check("the quest screen's Close");
        KeyTo(Keys().QuestJournal, kQuestWindow, true);
        Check("Q opened the quest screen");
        KeyTo(Keys().QuestJournal, kQuestWindow, false);
        Check("Q closed the quest screen");
    }

    // The information window, holding the message of the day, brought to the front by a press on its title bar
    // as a player reads it: what opens later stands clear of it.
    void InformationToTheFront() {
        ASSERT_TRUE(Open(kInformationWindow)) << "the message of the day's window";
        Press(kInformationBar);
        Check("the information window brought to the front");
    }

    // The beast targeted and killed, its loot taken and closed. Early in the session: between their reports
    // the sample's figures drift out of the targeting range within a few seconds of the driven clock.
    void FightAndLoot() {
        Key(Keys().TargetNearestNPC);
        Check("F7 targeted the beast");
        for (int blow = 0; blow < 3; ++blow) {
            const size_t before = MessageCount();
            Key(Keys().Attack);
            EXPECT_TRUE(Sends("REQ_ATTACK", before)) << blow;
        }
        Wait(kLootWindow, true);
        Check("the beast's loot opened");
        const size_t before = MessageCount();
        Press(kLootTakeAll);
        EXPECT_TRUE(Sends("REQ_TAKE_ALL_LOOT", before)) << "Take all sent nothing";
        // The answer empties the loot, and an emptied loot may close by itself: its close button once the
        // answer is in, while the window still shows.
        EXPECT_TRUE(Until([this] { return game->m_items.container.places[0].count == 0; }, 10, 200)) << "the loot's answer";
        if (Open(kLootWindow)) Press(kLootClose);
        Wait(kLootWindow, false);
        Check("the loot taken and closed");
    }

    // The mini map's buttons while a screen is open, the bag and then the tallest, the character window: the
    // map zoomed out and in, and the world map opened and closed by the map's own button.
    void MiniMapBesideAScreen() {
        const MVL_KeyBindings& k = Keys();
        for (const auto& [key, screen] : {std::pair{k.InventoryScreen, kBag}, std::pair{k.CharacterScreen, kCharacterWindow}}) {
            KeyTo(key, screen, true);
            Check("the key opened " + std::to_string(screen));
            const float zoom = game->m_miniMap.Zoom();
            Press(kZoomOut);
            Press(kZoomIn);
            EXPECT_EQ(game->m_miniMap.Zoom(), zoom) << "zoomed out and in again";
            Press(kWorldMapButton);
            Wait(kMapWindow, true);
            Check("the mini map's World button beside " + std::to_string(screen));
            Press(kWorldMapButton);
            Wait(kMapWindow, false);
            KeyTo(key, screen, false);
            Check("the key closed " + std::to_string(screen));
        }
    }

    // The windows beside the screens while another is still open, as the server opens them: a trade while a
    // loot is open, then a container during the trade. Each is reached while the other shows, by its title bar
    // and its close button.
    void BesideWindowsTogether() {
        Receive("LOOT_DATA", OneItem());
        Wait(kLootWindow, true);
        Check("a loot");
        Receive("BEGIN_TRADE", Between(kBren, kHero));
        Wait(kTradeWindow, true);
        Wait(kBag, true);
        Check("a trade while the loot is open");
        Press(kLootClose);
        Wait(kLootWindow, false);
        Receive("STASH_DATA", OneItem());
        Wait(kContainerWindow, true);
        Check("a container during the trade");
        Press(kContainerBar);
        Press(kContainerClose);
        Wait(kContainerWindow, false);
        Receive("END_TRADE", {});
        Wait(kTradeWindow, false);
        KeyTo(Keys().InventoryScreen, kBag, false);
        Check("the trade ended and the bag closed");
    }

    // The bag by its key, then a trade from the second player's menu with the amount dialog for the own gold;
    // both agree, and the bag closes by its key.
    void TradeBesideTheBag() {
        KeyTo(Keys().InventoryScreen, kBag, true);
        Check("I opened the bag");
        // A click the interface took blocks clicks into the world until the game's events lift the block.
        ASSERT_TRUE(Until([this] { return !game->m_input.worldClickBlock; }));
        ASSERT_TRUE(Present(kBren));
        world.underCursor = game->m_data.FindCharacter(kBren)->engineHandle;
        int x = 0, y = 0;
        EmptyPlace(x, y);
        RightClickAt(x, y);
        world.underCursor = nullptr;
        ASSERT_TRUE(Open(kTradeMenuRow)) << "the second player's menu";
        Check("the second player's menu opened");
        const size_t before = MessageCount();
        Press(kTradeMenuRow);
        EXPECT_TRUE(Sends("PCTRADE_REQ", before));
        Wait(kTradeWindow, true);
        EXPECT_TRUE(Until([this] { return Checked(kPartnerAgree) == 1; }, 10)) << "the partner's agreement";
        Check("the trade opened beside the bag");
        Press(kOwnGold);
        Wait(kAmountDialog, true);
        Check("the amount dialog for the own gold");
        Press(kAmountCancel);
        Wait(kAmountDialog, false);
        Press(kTradeAgree);
        Wait(kTradeWindow, false);
        Check("the trade agreed and ended");
        KeyTo(Keys().InventoryScreen, kBag, false);
        Check("I closed the bag");
    }

    // Every screen by its key, each closed by it again; the options and the world map by theirs; the small
    // party window by its key and the party screen by its switch, closed by its button.
    void ScreensByTheirKeys() {
        const MVL_KeyBindings& k = Keys();
        const std::pair<int32_t, uint32_t> screens[] = {
            {k.CharacterScreen, kCharacterWindow}, {k.InventoryScreen, kBag}, {k.SkillScreen, kSkillWindow},
            {k.Stance, kStanceWindow},             {k.Power, kPowerWindow},   {k.QuestJournal, kQuestWindow},
            {k.Settings, kOptionsWindow},          {k.GameMap, kMapWindow},
        };
        for (const auto& [key, window] : screens) {
            KeyTo(key, window, true);
            Check("the key opened " + std::to_string(window));
            KeyTo(key, window, false);
            Check("the key closed " + std::to_string(window));
        }
        KeyTo(k.Party, kSmallParty, true);
        Check("the party key opened the small party window");
        Press(kSmallPartySwitch);
        Wait(kPartyWindow, true);
        Check("the small party window's switch opened the party screen");
        Press(kPartyClose);
        Wait(kPartyWindow, false);
        Check("the party screen closed");
    }

    // The windows the server's messages open beside the bag or a list, each closed by its button or message.
    void WindowsTheServerOpens() {
        const MVL_KeyBindings& k = Keys();
        const auto shop = [] {
            peer::MessageValues v;
            v.values["CHAR"] = kBren;
            v.values["ITEM[0]"] = kSomeItem;
            v.values["PRICE[0]"] = 10;
            return v;
        };
        const struct {
            const char* what;
            std::function<void()> receive;
            uint32_t window, close, screen;
            int32_t screenKey;
        } opened[] = {
            {"the stash", [&] { Receive("STASH_DATA", OneItem()); }, kContainerWindow, kContainerClose, kBag,
             k.InventoryScreen},
            {"the item merchant", [&] { Receive("MERCHANT_INVENTORY", shop(), kItemMerchant); }, kMerchantWindow,
             kMerchantClose, kBag, k.InventoryScreen},
            {"the skill teacher", [&] { Receive("MERCHANT_INVENTORY", shop(), kSkillTeacher); }, kMerchantWindow,
             kMerchantClose, kSkillWindow, k.SkillScreen},
            {"the hero merchant", [&] { Receive("MERCHANT_INVENTORY", shop(), kHeroMerchant); }, kShopWindow,
             kShopClose, kBag, k.InventoryScreen},
            {"the vendor", [&] { Receive("VENDOR_LIST", shop()); }, kMerchantWindow, kMerchantClose, kBag,
             k.InventoryScreen},
            {"the side pockets", [&] { Receive("SIDEPOCKET_DATA", {}); }, kPocketWindow, kPocketClose, kBag,
             k.InventoryScreen},
            {"the clan upgrades", [&] { Receive("CLANUPGR_INV", shop()); }, kUpgradeWindow, kUpgradeClose, 0, 0},
            {"the relic vault", [&] { Receive("RELIC_DATA", OneItem()); }, kContainerWindow, kContainerClose, 0, 0},
        };
        for (const auto& o : opened) {
            SCOPED_TRACE(o.what);
            o.receive();
            Wait(o.window, true);
            if (o.screen) Wait(o.screen, true);
            Check(std::string(o.what) + " opened");
            Press(o.close);
            Wait(o.window, false);
            if (o.screen) KeyTo(o.screenKey, o.screen, false);
            Check(std::string(o.what) + " closed");
        }
        Receive("BEGIN_WAGER", Between(kHero, kBren));
        Wait(kTradeWindow, true);
        Wait(kBag, true);
        Check("a wager opened beside the bag");
        Receive("END_WAGER", {});
        Wait(kTradeWindow, false);
        KeyTo(k.InventoryScreen, kBag, false);
        Check("the wager ended");
        Receive("PCTRADE_REQ", Between(kBren, kHero));
        Wait(kQuestionBox, true);
        Check("the second player asks to trade");
        Press(kQuestionNo);
        Wait(kQuestionBox, false);
        Check("the question answered");
        for (const auto& [commanded, window, answer] : kCommandedWindows) {
            peer::MessageValues command;
            command.values["CMD"] = kCommandShow;
            command.values["WINDOW"] = commanded;
            Receive("UI_COMMAND", command);
            Wait(window, true);
            if (answer >= 0) {
                EXPECT_TRUE(Until([&] { return game->m_data.m_listKind == answer; }, 10, 200)) << window << "'s list never came";
            }
            Check("the server opened " + std::to_string(window));
            command.values["CMD"] = kCommandHide;
            Receive("UI_COMMAND", command);
            Wait(window, false);
        }
    }

    // The HUD's Windows menu: the mini map closed from it and opened again.
    void WindowsMenu() {
        for (int turn = 0; turn < 2; ++turn) {
            Press(kHudWindows);
            ASSERT_TRUE(Open(kFirstMenuRow)) << "the Windows menu";
            Check("the Windows menu");
            Press(kFirstMenuRow + 2);   // its second row, the mini map
            Wait(kMiniMap, turn == 1);
            Check("the mini map toggled from the Windows menu");
        }
    }

    // Every control, each window shown as the client shows it over what the player left, the open windows
    // closed by their own operations. Hide and its restore come last: the restore runs the world entry's
    // reset, which would close for good what the player left.
    void EveryControl() {
        std::vector<ControlGroup> groups;
        for (const bool hiding : {false, true})
            for (const ControlGroup& g : GameControlGroups()) {
                const bool hides = std::find(g.ids.begin(), g.ids.end(), kHideButton) != g.ids.end() ||
                                   std::find(g.ids.begin(), g.ids.end(), kRestoreButton) != g.ids.end();
                if (hides == hiding) groups.push_back(g);
            }
        size_t walked = 0;
        const std::vector<std::string> failures = Walk(
            groups, walked,
            [&](const ControlGroup& g) {
                CloseWhatIsOpen();
                g.show(Ui());
                Check(std::string("the walk showed ") + g.what);
                return std::string();
            },
            [&](const ControlGroup&) { CloseWhatIsOpen(); });
        size_t controls = 0;
        for (const ControlGroup& g : GameControlGroups()) controls += g.ids.size();
        EXPECT_EQ(walked, controls);
        EXPECT_TRUE(failures.empty()) << failures.size() << " of " << walked << " controls took no click:" << Listed(failures);
    }

    const MVL_KeyBindings& Keys() const { return game->m_data.m_keys; }

    int checks = 0;
};

// The windows in a player's order, then every control from what the player left: no closed window takes a
// click, and the screens, the windows that open beside the bag and the others drawn together stand apart.
TEST_P(WindowSequence, WindowsInAPlayersOrderNeverCoverWhatIsDrawn) {
    Check("the world entry");
    const std::pair<const char*, std::function<void()>> steps[] = {
        {"the information window to the front", [this] { InformationToTheFront(); }},
        {"the quest screen", [this] { QuestScreen(); }},
        {"the fight and its loot", [this] { FightAndLoot(); }},
        {"a trade beside the bag", [this] { TradeBesideTheBag(); }},
        {"the mini map beside a screen", [this] { MiniMapBesideAScreen(); }},
        {"windows beside the screens together", [this] { BesideWindowsTogether(); }},
        {"the screens by their keys", [this] { ScreensByTheirKeys(); }},
        {"the windows the server opens", [this] { WindowsTheServerOpens(); }},
        {"the Windows menu", [this] { WindowsMenu(); }},
    };
    for (const auto& [what, play] : steps) {
        SCOPED_TRACE(what);
        play();
    }
    EXPECT_GT(checks, 40);
    SCOPED_TRACE("every control from what the player left");
    EveryControl();
}

INSTANTIATE_TEST_SUITE_P(ScreenSizes, WindowSequence,
                         ::testing::Values(ScreenSize{1024, 768, "uigame1024.prj"}, ScreenSize{800, 600, "uigame800.prj"}),
                         [](const auto& info) { return std::to_string(info.param.width); });

} // namespace
