// The server's UI commands as received: UI_COMMANDs encoded from the peer's table open, close, light and page
// the windows of the game project the controller holds, and send the list requests the peer decodes.
#include "GameWindowsRig.h"

#include "platform/core/Clock.h"
#include "tests/client/world/ActionBarRig.h"
#include "tools/peer/PeerItems.h"
#include "tools/peer/PeerOwnMovement.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

using U = CMVL_UIEvent;
using Sent = std::vector<std::string>;
using Objects = std::vector<uint32_t>;

peer::MessageValues Values(std::map<std::string, uint32_t> values) {
    peer::MessageValues v;
    v.values = std::move(values);
    return v;
}

struct CommandRig : GameWindowsRig {
    // The game is its own in-world side, as the program attaches it.
    CommandRig() { game->m_inWorld = true; }
    // The message as the zone server's table encodes it, dispatched as the receive loop does.
    int32_t Receive(uint16_t id, const peer::Bytes& payload) {
        game->SetReceived(id, payload.data(), static_cast<uint16_t>(payload.size()));
        return game->ProcessGameMessage();
    }
    int32_t Command(uint32_t command, uint32_t window, uint32_t sub = 0, uint32_t param = 0) {
        return Receive(0x601A, peer::EncodeItemMessage("UI_COMMAND", Values({{"CMD", command}, {"WINDOW", window},
                                                                             {"SUB", sub}, {"PARAM", param}})));
    }
    // The requests sent since the last call, as the peer decodes them.
    Sent Requests() {
        Sent out;
        for (const ScriptedMessages::Sent& s : net.sent) out.push_back(BarRig::Decode(s.id, s.payload));
        net.sent.clear();
        return out;
    }
    bool Lit(uint32_t id) {
        const CGUIObject* o = Ui().FindObject(id);
        return o && o->IsFlashing();
    }

};

} // namespace

// Each window opened and closed by the server: the window object shown, the list request sent once (a shown
// window of 8-18 is not opened again), the character and inventory screens opened again each time.
TEST(UICommands, ShowAndHideOpenAndCloseEachWindowWithItsRequest) {
    struct Case {
        const char* what;
        uint32_t window;
        uint32_t object;
        Sent show, showAgain, hide;
    };
    const Case cases[] = {
        {"mini-map", 1, 34, {}, {}, {}},
        {"hotbar", 2, 6, {}, {}, {}},
        {"chat", 3, 71, {}, {}, {}},
        {"system messages", 4, 66, {}, {}, {}},
        {"connection", 5, 0, {}, {}, {}},
        {"character", 6, 249, {"REQ_CHAR_ATTRIBUTES"}, {"REQ_CHAR_ATTRIBUTES"}, {}},
        {"inventory", 7, 286, {"INVENTORY_OPEN FLAG=1 GETALL=1 GROUP=1"}, {"INVENTORY_OPEN FLAG=1 GETALL=0 GROUP=1"},
         {"INVENTORY_OPEN FLAG=0 GETALL=1 GROUP=1"}},
        {"powers", 8, 475, {"REQ_POWER_LIST INDEX=0"}, {}, {}},
        {"skills", 9, 428, {"REQ_SKILL_LIST INDEX=0"}, {}, {}},
        {"stances", 10, 381, {"REQ_STANCE_LIST INDEX=0"}, {}, {}},
        {"quests", 11, 618, {"REQ_STORY_QUEST INDEX=0"}, {}, {}},
        {"party screen", 12, 522, {"REQ_PARTY_LIST"}, {}, {}},
        {"brothers", 14, 632, {"REQ_BROTHER_LIST IDX=0"}, {}, {}},
        {"friends", 15, 654, {"REQ_FRIEND_LIST IDX=0"}, {}, {}},
        {"who", 16, 746, {"REQ_WHO IDX=0"}, {}, {}},
        {"auction", 17, 695, {"REQ_AUCTION_LIST SET=1"}, {}, {}},
        {"side pockets", 18, 176, {"REQ_SIDE_POCKETS"}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CommandRig rig;
        rig.Command(0, c.window);
        rig.Requests();
        ASSERT_FALSE(rig.Shown(c.object));
        EXPECT_EQ(rig.Command(1, c.window), 1);
        EXPECT_TRUE(rig.Shown(c.object));
        EXPECT_EQ(rig.Requests(), c.show);
        rig.Command(1, c.window);
        EXPECT_TRUE(rig.Shown(c.object));
        EXPECT_EQ(rig.Requests(), c.showAgain);
        rig.Command(0, c.window);
        EXPECT_FALSE(rig.Shown(c.object));
        EXPECT_EQ(rig.Requests(), c.hide);
    }

    // The clan lists' request empties the list window and shows the guild/ally page in the clan window's
    // place, so each show opens the clan window and asks again; a hide finds it closed.
    CommandRig rig;
    for (int32_t i = 0; i < 2; ++i) {
        rig.Command(1, 13);
        EXPECT_TRUE(rig.Shown(1230));
        EXPECT_FALSE(rig.Shown(643));
        EXPECT_EQ(rig.Requests(), Sent{"REQ_GUILD_LIST IDX=0"});
    }
    rig.Command(0, 13);
    EXPECT_TRUE(rig.Shown(1230));
}

// Command 2 lights the element's objects for the given time, showing the window first where it has a show;
// command 3 puts the same objects out. Elements a window does not list light nothing.
TEST(UICommands, IndicatorsLightTheElementsObjects) {
    struct Case {
        const char* what;
        uint32_t window, sub;
        Objects lit;
        uint32_t shownObject;   // 0xFFFFFFFF: none shown
    };
    constexpr uint32_t kNone = 0xFFFFFFFFu;
    const Case cases[] = {
        {"main buttons by any element", 0, 200, {50, 51, 52, 53}, kNone},
        {"mini-map", 1, 0, {34}, 34},
        {"hotbar window", 2, 0, {6}, 6},
        {"third hotbar slot", 2, 13, {26}, 6},
        {"first slot again at element 11", 2, 11, {24}, 6},
        {"chat window, layout 0", 3, 0, {71}, 71},
        {"chat tab 35, layout 0", 3, 35, {74}, 71},
        {"system messages", 4, 0, {66}, 66},
        {"connection", 5, 0, {0}, 0},
        {"character raise buttons", 6, 30, {281, 283, 285, 284, 282}, 249},
        {"character element not listed", 6, 28, {}, 249},
        {"character attribute points", 6, 29, {264}, 249},
        {"inventory slot 16", 7, 16, {326}, 286},
        {"ring 1 with its second object", 7, 17, {293, 292}, 286},
        {"armour with its second object", 7, 23, {307, 304}, 286},
        {"power row 2", 8, 2, {488, 485, 486}, 475},
        {"power points", 8, 29, {504}, 475},
        {"skill row 7", 9, 7, {467, 468, 469}, 428},
        {"skill points", 9, 29, {457}, 428},
        {"stance row 1", 10, 1, {386, 387, 388}, 381},
        {"stance points", 10, 29, {410}, 381},
        {"inventory element 25 not listed", 7, 25, {}, 286},
        {"skill raise buttons", 9, 30, {434, 439, 444, 449, 454, 465, 470}, 428},
        {"quests by any element", 11, 9, {618}, 618},
        {"party", 12, 3, {522}, 522},
        {"clan lists: shown without indicator", 13, 0, {}, 1230},
        {"brothers", 14, 1, {632}, 632},
        {"who: shown without indicator", 16, 0, {}, 746},
        {"auction", 17, 0, {695}, 695},
        {"side pocket 6", 18, 6, {186}, 176},
        {"window 20 by any element", 20, 4, {42}, kNone},
        {"window 21 element 26", 21, 26, {57}, kNone},
        {"window 21 element 27", 21, 27, {}, kNone},
        {"merchant row 5", 22, 5, {358, 359, 360}, kNone},
        {"merchant button 39", 22, 39, {364}, kNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        plat::DrivenClock clock{0x1000};
        CommandRig rig;
        rig.Command(0, c.window);
        EXPECT_EQ(rig.Command(2, c.window, c.sub, 3000), 1);
        if (c.shownObject != kNone) {
            EXPECT_TRUE(rig.Shown(c.shownObject));
        }
        EXPECT_EQ(rig.Ui().GetHighlightCount(), static_cast<int32_t>(c.lit.size()));
        for (uint32_t id : c.lit) EXPECT_TRUE(rig.Lit(id)) << id;
        clock.Advance(2999);
        rig.Ui().UpdateHighlights();
        for (uint32_t id : c.lit) EXPECT_TRUE(rig.Lit(id)) << id;
        rig.Command(2, c.window, c.sub, 0);
        clock.Advance(1);
        rig.Ui().UpdateHighlights();
        // Lit again until switched off: the earlier time no longer ends it.
        for (uint32_t id : c.lit) EXPECT_TRUE(rig.Lit(id)) << id;
        rig.Command(3, c.window, c.sub);
        for (uint32_t id : c.lit) EXPECT_FALSE(rig.Lit(id)) << id;
        EXPECT_EQ(rig.Ui().GetHighlightCount(), 0);
    }
}

// A timed indicator goes out by itself; the chat window's objects follow the layout in use; the clan and who
// windows' objects can only be put out by the server.
TEST(UICommands, IndicatorsEndInTimeFollowTheChatLayoutAndPutOutClanAndWho) {
    plat::DrivenClock clock{0x1000};
    CommandRig rig;
    rig.Command(2, 2, 13, 500);
    clock.Advance(500);
    rig.Ui().UpdateHighlights();
    EXPECT_FALSE(rig.Lit(26));

    const std::vector<std::pair<int32_t, Objects>> layouts = {{1, {1036, 1044}}, {2, {1055, 1063}}};
    for (const auto& [layout, objects] : layouts) {
        SCOPED_TRACE(layout);
        rig.Ui().SetChatLayout(layout, 0);
        rig.Command(2, 3, 0);
        rig.Command(2, 3, 32);
        for (uint32_t id : objects) EXPECT_TRUE(rig.Lit(id)) << id;
        EXPECT_EQ(rig.Ui().GetHighlightCount(), 2);
        rig.Command(3, 3, 0);
        rig.Command(3, 3, 32);
        EXPECT_EQ(rig.Ui().GetHighlightCount(), 0);
    }

    for (uint32_t window : {13u, 16u}) {
        const uint32_t object = window == 13 ? 643 : 746;
        rig.Ui().HighlightObject(object, 1, 0, 0);
        rig.Command(3, window, 5);
        EXPECT_FALSE(rig.Lit(object)) << window;
    }
}

// Command 4: the hotbar's page moves within 0-3 and is shown; the lists, the journal, the auction and the
// merchant page; the mini-map zooms.
TEST(UICommands, PagesMoveWithinTheirWindows) {
    struct HotbarCase { const char* what; int32_t page; uint32_t param; int32_t after; };
    const HotbarCase hotbar[] = {
        {"page 3 forward only redraws", 3, 0, 3},
        {"page 3 back", 3, 1, 2},
        {"page 0 back stays", 0, 7, 0},
        {"page 2 forward", 2, 0, 3},
    };
    for (const HotbarCase& c : hotbar) {
        SCOPED_TRACE(c.what);
        CommandRig rig;
        rig.Ui().ShowHotbar(1, c.page, 1);
        rig.Command(4, 2, 0, c.param);
        EXPECT_TRUE(rig.Shown(6));
        EXPECT_EQ(rig.Ui().State().hotbarPage, c.after);
        EXPECT_TRUE(rig.Requests().empty());
    }

    CommandRig rig;
    const float zoom = rig.game->SavedMapZoom();
    rig.Command(4, 1, 0, 1);
    EXPECT_FLOAT_EQ(rig.game->SavedMapZoom(), zoom / 2);
    rig.Command(4, 1, 0, 0);
    rig.Command(4, 1, 0, 0);
    EXPECT_FLOAT_EQ(rig.game->SavedMapZoom(), zoom * 2);

    // Nine powers of which the first seven are held: the power screen opens and the next page is asked for.
    peer::MessageValues powers = Values({{"COUNT", 9}, {"INDEX", 0}});
    for (uint32_t i = 0; i < 7; ++i) powers.values["ID[" + std::to_string(i) + "]"] = 100 + i;
    rig.Receive(0xD015, peer::EncodeOwnMovementMessage("POWER_LIST", powers));
    rig.Command(4, 8, 0, 0);
    EXPECT_TRUE(rig.Shown(475));
    EXPECT_EQ(rig.Requests(), (Sent{"REQ_POWER_LIST INDEX=0", "REQ_POWER_LIST INDEX=7"}));
    rig.Command(4, 8, 0, 1);
    EXPECT_EQ(rig.Requests(), Sent{});

    // The journal's tab by direction, each with its request.
    rig.Command(4, 11, 0, 0);
    EXPECT_TRUE(rig.Shown(618));
    EXPECT_EQ(rig.Requests(), (Sent{"REQ_STORY_QUEST INDEX=0", "REQ_QUEST_JOURNAL"}));
    EXPECT_EQ(rig.Ui().State().questPage, 1);
    EXPECT_EQ(rig.game->m_data.m_windowLayout.questPage, 1);
    rig.Command(4, 11, 0, 5);
    EXPECT_EQ(rig.Requests(), Sent{"REQ_STORY_QUEST INDEX=65535"});
    EXPECT_EQ(rig.Ui().State().questPage, 0);

    rig.Command(4, 17, 0, 0);
    EXPECT_TRUE(rig.Shown(695));
    EXPECT_EQ(rig.Requests(), Sent{"REQ_AUCTION_LIST SET=1"});

    // The social lists open on their first page before they are paged (the clan lists show the guild page).
    struct ListCase { uint32_t window; uint32_t object; const char* request; };
    const ListCase lists[] = {
        {13, 1230, "REQ_GUILD_LIST IDX=0"},
        {14, 632, "REQ_BROTHER_LIST IDX=0"},
        {15, 654, "REQ_FRIEND_LIST IDX=0"},
        {16, 746, "REQ_WHO IDX=0"},
    };
    for (const ListCase& c : lists) {
        SCOPED_TRACE(c.window);
        CommandRig paged;
        paged.Command(4, c.window, 0, 0);
        EXPECT_TRUE(paged.Shown(c.object));
        const Sent sent = paged.Requests();
        ASSERT_FALSE(sent.empty());
        EXPECT_EQ(sent.front(), c.request);
    }
}

// The merchant's rows: command 4 scrolls by seven, command 5 selects the row after the parameter's low byte
// without buying; the window closes keeping its place.
TEST(UICommands, MerchantRowsScrollAndSelectWithoutBuying) {
    CommandRig rig;
    peer::MessageValues goods = Values({{"CHAR", 0x40000005}});
    for (uint32_t i = 0; i < 20; ++i) goods.values["ITEM[" + std::to_string(i) + "]"] = 1000 + i;
    rig.Receive(0x7011, peer::EncodeItemMessage("MERCHANT_INVENTORY", goods));
    ASSERT_TRUE(rig.game->m_merchantList.has_value());
    EXPECT_TRUE(rig.Shown(339));
    rig.Requests();
    rig.Command(4, 22, 0, 0);
    EXPECT_EQ(rig.game->m_merchantList->firstShown, 7);
    rig.Command(5, 22, 0, 0x302);
    EXPECT_EQ(rig.game->m_merchantList->selected, 9);
    EXPECT_EQ(rig.Requests(), Sent{});
    rig.Command(4, 22, 0, 1);
    EXPECT_EQ(rig.game->m_merchantList->firstShown, 0);
    // Select is the merchant's alone.
    rig.Command(5, 8, 0, 0);
    EXPECT_EQ(rig.game->m_merchantList->selected, 9);
    rig.Command(0, 22);
    EXPECT_FALSE(rig.Shown(339));
}

// Window 19, windows past 22, commands past 5 and a short or long message change nothing and send nothing.
TEST(UICommands, UnknownWindowsCommandsAndBadSizesAreIgnored) {
    struct Case { const char* what; uint32_t command, window, sub; };
    const Case cases[] = {
        {"window 19 shown", 1, 19, 0}, {"window 19 lit", 2, 19, 0},   {"window 23 shown", 1, 23, 0},
        {"window 23 lit", 2, 23, 0},   {"window 255 paged", 4, 255, 0}, {"command 6", 6, 7, 0},
        {"command 255", 255, 6, 0},    {"select outside the merchant", 5, 2, 0},
        {"page of a window without pages", 4, 4, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        plat::DrivenClock clock{0x1000};
        CommandRig rig;
        const MVL_UIState before = rig.Ui().State();
        EXPECT_EQ(rig.Command(c.command, c.window, c.sub, 1000), 1);
        EXPECT_EQ(rig.Ui().State().uiState, before.uiState);
        EXPECT_EQ(rig.Ui().State().windows, before.windows);
        EXPECT_EQ(rig.Ui().GetHighlightCount(), 0);
        EXPECT_EQ(rig.Requests(), Sent{});
    }
    CommandRig rig;
    for (size_t size : {0u, 7u, 9u}) {
        SCOPED_TRACE(size);
        rig.Receive(0x601A, peer::Bytes(size, 1));
        EXPECT_EQ(rig.Ui().State().uiState, U::kStateWorld);
        EXPECT_EQ(rig.Ui().GetHighlightCount(), 0);
        EXPECT_EQ(rig.Requests(), Sent{});
    }
}
