// What the senders do besides sending: the windows they open and close, the records they reset and the
// trace lines they print. None of it needs a connection, so these run on a game object without one.
#include "OfflineGame.h"

#include "platform/core/Clock.h"
#include "platform/core/DebugOutput.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using Calls = std::vector<std::string>;

// The five hide calls (first argument 0) that the clan and guild page requests make before showing
// their own page; cases below put it in front of their own calls with Then.
const Calls kHideClanAndGuildPages = {"ShowClanWindow 0,1", "ShowHallListWindow 0,1", "ShowClanInfoWindow 0,1",
                                      "ShowClanOfficerWindow 0,1", "ShowGuildInfoWindow 0,1,0"};

// Takes the first list by value and appends the second to it, so the shared constant above is
// never changed. For example, Then(kHideClanAndGuildPages, {"ShowHallListWindow 1,1"}) gives the
// five hide calls followed by the show call.
Calls Then(Calls first, const Calls& second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

using Offline = OfflineGame;

} // namespace

// Each list request records window calls through the ports and may write the list kind. With
// refresh set, most requests first hide and then show their window. With refresh 0, only the show
// remains and the list kind stays at the seeded 3. Hall members, clan officers and the guild
// member and guild officer lists write their own kind (9, 10, 13, 14). Other refreshing requests
// write -1.
TEST(SenderEffects, ListRequestsPrepareTheSocialWindow)
{
    // A case pairs a sender call with the exact window calls expected in order and the list kind
    // expected afterwards.
    struct Case { const char* what; std::function<void(CMVL_Game&)> call; Calls calls; int32_t listKind; };
    const Case cases[] = {
        {"ignore list", [](CMVL_Game& g) { g.RequestIgnoreList(0, 1); }, {"ShowIgnoreWindow 0,1", "ShowIgnoreWindow 1,1"}, -1},
        {"ignore list, no refresh", [](CMVL_Game& g) { g.RequestIgnoreList(0, 0); }, {"ShowIgnoreWindow 1,1"}, 3},
        {"friend list", [](CMVL_Game& g) { g.RequestFriendList(0, 1); }, {"ShowFriendWindow 0,1", "ShowFriendWindow 1,1"}, -1},
        {"brother list", [](CMVL_Game& g) { g.RequestBrotherList(0, 1); }, {"ShowBrotherWindow 0,1", "ShowBrotherWindow 1,1"}, -1},
        {"who", [](CMVL_Game& g) { g.RequestWho(0, 1); }, {"ShowWhoWindow 0,1", "ShowWhoWindow 1,1"}, -1},
        {"clan members", [](CMVL_Game& g) { g.RequestClanMemberList(0, 1); }, {"ShowClanWindow 0,1", "ShowClanWindow 1,1"}, -1},
        {"clan bans", [](CMVL_Game& g) { g.RequestClanBanList(0, 1); }, {"ShowClanBanWindow 0,1", "ShowClanBanWindow 1,1"}, -1},
        {"clan halls", [](CMVL_Game& g) { g.RequestClanHallList(0, 1); }, Then(kHideClanAndGuildPages, {"ShowHallListWindow 1,1"}), -1},
        {"hall members", [](CMVL_Game& g) { g.RequestHallMemberList(1, 0, 1); }, Then(kHideClanAndGuildPages, {"ShowClanWindow 1,1"}), 9},
        {"hall members, no refresh", [](CMVL_Game& g) { g.RequestHallMemberList(1, 0, 0); }, {"ShowClanWindow 1,1"}, 3},
        {"clan officers", [](CMVL_Game& g) { g.RequestClanOfficerList(0, 1); }, Then(kHideClanAndGuildPages, {"ShowClanOfficerWindow 1,1"}), 10},
        {"guilds", [](CMVL_Game& g) { g.RequestGuildList(0, 1); }, Then(kHideClanAndGuildPages, {"ShowGuildInfoWindow 1,1,12"}), -1},
        {"guild members", [](CMVL_Game& g) { g.RequestGuildMemberList(1, 0, 1); }, Then(kHideClanAndGuildPages, {"ShowGuildInfoWindow 1,1,13"}), 13},
        {"guild officers", [](CMVL_Game& g) { g.RequestGuildOfficerList(0, 1); }, Then(kHideClanAndGuildPages, {"ShowGuildInfoWindow 1,1,14"}), 14},
        {"guild officers, no refresh", [](CMVL_Game& g) { g.RequestGuildOfficerList(0, 0); }, {"ShowGuildInfoWindow 1,1,14"}, 3},
        {"party finder, who window closed", [](CMVL_Game& g) { g.RequestPartyFinderList(0); }, {"ShowWhoWindow 1,1"}, 3},
        {"game master's clan list", [](CMVL_Game& g) { g.SendAdminClanList(7, 0); }, {"ShowClanWindow 0,1", "ShowClanWindow 1,1"}, -1},
    };
    // Every case gets a fresh offline game, so the calls and list kind of one case never leak into
    // the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Offline o;
        // Seeding 3 tells a sender that leaves the list kind alone (expected 3) apart from one
        // that writes it.
        o.game->m_data.m_listKind = 3;
        c.call(*o.game);
        EXPECT_EQ(o.ports.calls, c.calls);
        EXPECT_EQ(o.game->m_data.m_listKind, c.listKind);
    }
    // The closed-window case above shows the who window. With the who window already open, the
    // party finder request makes no window call at all.
    Offline o;
    o.ports.whoWindowOpen = true;
    o.game->RequestPartyFinderList(0);
    EXPECT_TRUE(o.ports.calls.empty());
}

// Both auction requests clear the selected row to -1 and the rows' item ids. The list request
// stores its argument as the set (2 becomes 6). A search leaves the set at 2 and refreshes the
// auction window only when that window is open.
TEST(SenderEffects, AuctionRequestsResetTheList)
{
    struct Case { const char* what; bool windowOpen; bool search; Calls calls; uint32_t set; };
    const Case cases[] = {
        {"list", true, false, {}, 6},
        {"search, window closed", false, true, {}, 2},
        {"search, window open", true, true, {"RefreshAuctionWindow"}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Offline o;
        MVL_AuctionList& list = o.game->m_data.m_auction;
        // Non-default values are seeded first, so the reset can be seen: selected row 4 must
        // become -1 and row 3's item 77 must become 0.
        list.set = 2;
        list.selectedRow = 4;
        list.rows[3].itemId = 77;
        o.ports.auctionWindowOpen = c.windowOpen;
        if (c.search)
            o.game->RequestAuctionSearch(9, 1, 2, 3);
        else
            o.game->RequestAuctionList(6);
        EXPECT_EQ(o.ports.calls, c.calls);
        EXPECT_EQ(list.set, c.set);
        EXPECT_EQ(list.selectedRow, -1);
        EXPECT_EQ(list.rows[3].itemId, 0u);
    }
}

// Each case runs its arrange step on a fresh game before the call, then compares every port call
// made. A power always clears the action flags and also stops following when following. Challenges
// without a selected target and an emote while the own record's state is 1 show a system string
// instead.
TEST(SenderEffects, WorldSideCalls)
{
    struct Case { const char* what; std::function<void(Offline&)> arrange; std::function<void(CMVL_Game&)> call; Calls calls; };
    const Case cases[] = {
        {"power, not following", [](Offline&) {},
         [](CMVL_Game& g) { g.RequestActivatePower(1, 2, {}, 0, 0); }, {"ClearActionFlags"}},
        {"power while following", [](Offline& o) { o.ports.following = true; },
         [](CMVL_Game& g) { g.RequestActivatePower(1, 2, {}, 0, 0); }, {"ClearActionFlags", "StopFollowing 2096"}},
        {"duel without a target", [](Offline&) {}, [](CMVL_Game& g) { g.SendDuelChallenge(1); }, {"ShowSystemString 1105,4294902015"}},
        {"team challenge without a target", [](Offline&) {}, [](CMVL_Game& g) { g.SendTeamChallenge(1); },
         {"ShowSystemString 1105,4294902015"}},
        {"duel with a target", [](Offline& o) { o.game->m_data.m_stateWords[CMVL_Data::kSelectedTarget] = 5; },
         [](CMVL_Game& g) { g.SendDuelChallenge(1); }, {}},
        {"emote while dead", [](Offline& o) { o.game->m_data.m_own.record.state = 1; },
         [](CMVL_Game& g) { g.SendEmote(1); }, {"ShowSystemString 1040,4294902015"}},
        {"emote", [](Offline&) {}, [](CMVL_Game& g) { g.SendEmote(1); }, {}},
        {"story quest information", [](Offline&) {}, [](CMVL_Game& g) { g.RequestStoryQuestInfo(0x33); },
         {"ShowInfoWindow 0,1,0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Offline o;
        c.arrange(o);
        c.call(*o.game);
        EXPECT_EQ(o.ports.calls, c.calls);
    }
    // The story quest request also remembers the id it asked for, so 0x33 must be left in
    // pendingStoryQuest.
    Offline o;
    o.game->RequestStoryQuestInfo(0x33);
    EXPECT_EQ(o.game->m_data.m_own.pendingStoryQuest, 0x33u);
}

// Trace lines depend on the send log level, and some senders use another gate. Respawn traces from
// level 1, while a jump needs level 2. The war diary line follows the own record's flag 0x8000,
// not the level: it prints at level 0 with the flag and not at level 1 without it. Senders that
// send nothing (no target, a tab that does not exist) print nothing.
TEST(SenderEffects, TraceLinesFollowTheSendLogLevel)
{
    struct Case {
        const char* what;
        uint32_t level;
        std::function<void(Offline&)> call;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"level 0", 0, [](Offline& o) { o.game->RequestRespawn(); }, {}},
        {"level 1", 1, [](Offline& o) { o.game->RequestRespawn(); }, {"CLIENT:: Sent request to respawn "}},
        {"line without a line feed", 1, [](Offline& o) { o.game->RequestAuctionCollect(4); },
         {"CLIENT:: Sent request to collect auction item, SET=4"}},
        {"chat and its text", 1, [](Offline& o) { o.game->SendChat(u"Hi\u0142!", 4, 1, 2, 3); },
         {"CLIENT:: Sent chat, LENGTH=4 TYPE=1 PARAM1=2 PARAM2=3 ", "CLIENT:: Message:: HiB! "}},
        {"jump at level 1: none", 1, [](Offline& o) { o.game->SendJumpUpdate(0); }, {}},
        {"jump at level 2", 2, [](Offline& o) { o.game->SendJumpUpdate(0); },
         {"CLIENT:: Sent jump TYPE=1 POS=(10.50, -2.25, 300.00) DIR= 1.00 "}},
        {"war diary at level 0 without the flag", 0, [](Offline& o) { o.game->RequestWarDiary(); }, {}},
        {"war diary at level 1 without the flag", 1, [](Offline& o) { o.game->RequestWarDiary(); }, {}},
        {"war diary at level 0 with the flag", 0,
         [](Offline& o) {
             // Flag 0x8000 on the own record alone makes the war diary line appear at level 0.
             o.game->m_data.m_own.record.flags = 0x8000;
             o.game->RequestWarDiary();
         },
         {"CLIENT:: Sending request war war dairy "}},
        {"mail", 1, [](Offline& o) { o.game->SendMail(9, std::u16string(120, u'm').data(), 120); },
         {"CLIENT:: send message with hash 9 Message len 80 "}},
        {"offer", 1,
         [](Offline& o) {
             // The selected target's value is what the offer line prints as TARGET=5.
             o.game->m_data.m_stateWords[CMVL_Data::kSelectedTarget] = 5;
             o.game->OfferJoinBrotherhood();
         },
         {"CLIENT:: Sent offer to join brotherhood, TARGET=5 "}},
        {"chat filters of a tab that does not exist", 1, [](Offline& o) { o.game->RequestChatFilters(6); }, {}},
        {"offer without a target", 1, [](Offline& o) { o.game->OfferJoinClan(); }, {}},
        {"game master's general data", 1, [](Offline& o) { o.game->SendAdminGenData(0x8A50, 1, 2, 3); },
         {"CLIENT:: Sent ADMIN GEN DATA, ID=00008A50 P1=1 P2=2 P3=3 "}},
        {"level refused above 2", 1,
         [](Offline& o) {
             // Level 3 is refused with "Invalid parameter!" and the level set before stays at 1,
             // so the respawn line still follows.
             o.game->SetSendLogLevel(3);
             o.game->RequestRespawn();
         },
         {"Invalid parameter! ", "CLIENT:: Sent request to respawn "}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case has its own clock and game, so no state from one case reaches the next.
        plat::DrivenClock clock(50000);
        Offline o;
        // Console() is called once before the sender to drain lines already written. The
        // comparison then holds only the lines from the case's call, including the refusal line of
        // the level 3 case.
        o.game->SetSendLogLevel(c.level);
        o.Console();
        c.call(o);
        EXPECT_EQ(o.Console(), c.lines);
    }
}

// Chat of 100 characters is sent with LENGTH=80, and the trace shows one character fewer, 79 q's,
// followed by the trailing space.
TEST(SenderEffects, ChatTraceShowsAtMost79Characters)
{
    Offline o;
    o.game->SetSendLogLevel(1);
    // Drains earlier console output, so exactly the two chat lines remain.
    o.Console();
    const std::u16string text(100, u'q');
    o.game->SendChat(text.data(), 100, 1, 0, 0);
    const auto lines = o.Console();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "CLIENT:: Sent chat, LENGTH=80 TYPE=1 PARAM1=0 PARAM2=0 ");
    EXPECT_EQ(lines[1], "CLIENT:: Message:: " + std::string(79, 'q') + " ");
}
