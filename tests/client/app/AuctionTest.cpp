/*
 * Tests the auction window's handlers on CMVL_Game through recording ports. Each case builds an
 * AuctionGame, fills some rows, calls one handler and compares the auction list's state and the
 * recorded calls. Paging and selection address a 50-row list by firstShown plus an offset, and
 * they refresh the window only on a change. Bid and sell open their dialogs only in valid states.
 * ParseAuctionPrice turns text into a clamped price, and one test sends the sell and collect
 * requests over a loopback zone session to check their bytes.
 */
#include "RecordingShellPorts.h"

#include "client/app/AuctionPrice.h"
#include "client/app/MVL_Game.h"
#include "PeerSession.h"
#include "tests/client/protocol/RecordingPorts.h"
#include "tests/client/protocol/TextFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Calls = std::vector<std::string>;

// One RecordingShellPorts serves as both the shell port and the world port, so both kinds of call
// land in shell.calls. The window starts flagged open so that refreshes happen.
struct AuctionGame {
    AuctionGame() {
        game->AttachPorts(&ports);
        game->AttachShellPorts(&shell);
        game->AttachWorldPort(&shell);
        ports.auctionWindowOpen = true;
    }
    // Rows 0 to count-1 get item ids from 100 on; later rows stay as constructed, which these
    // tests treat as empty.
    void FillRows(uint32_t count) {
        for (uint32_t i = 0; i < count; ++i) game->m_data.m_auction.rows[i].itemId = 100 + i;
    }
    MVL_AuctionList& List() { return game->m_data.m_auction; }

    std::unique_ptr<CMVL_Game> game = std::make_unique<CMVL_Game>();
    RecordingPorts ports;
    RecordingShellPorts shell;
};

TEST(AuctionWindow, PagingMovesOnlyOntoFilledPages) {
    struct Case { const char* what; uint32_t first; int32_t back; int32_t n; uint32_t expected; bool refreshed; };
    // Going back subtracts n and stops at 0: 3 goes to 0 and 7 goes to 1, but at 0 nothing moves
    // and nothing refreshes. Going forward needs a filled row at first+n: 0+6=6 is filled because
    // rows 0-7 are. 6+6=12 is empty and 2+60=62 lies past row 49, so both stay put without a
    // refresh.
    const Case cases[] = {
        {"back at the first row",        0, 1, 6, 0,  false},
        {"back from 3 by 6",             3, 1, 6, 0,  true},
        {"back from 7 by 6",             7, 1, 6, 1,  true},
        {"forward onto a filled row",    0, 0, 6, 6,  true},
        {"forward onto an empty row",    6, 0, 6, 6,  false},
        {"forward past the 50 rows",     2, 0, 60, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh AuctionGame per case keeps recorded calls from carrying over.
        AuctionGame g;
        g.FillRows(8);
        g.List().firstShown = c.first;
        g.game->OnAuctionPage(c.back, c.n);
        EXPECT_EQ(g.List().firstShown, c.expected);
        EXPECT_EQ(g.shell.calls, c.refreshed ? Calls{"RefreshAuctionWindow"} : Calls{});
    }
}

TEST(AuctionWindow, SelectingARowTwiceUnselectsItAndEmptyRowsDoNothing) {
    AuctionGame g;
    g.FillRows(8);
    g.List().firstShown = 3;
    // The shown index is 1-based, so the row is firstShown+index-1, here 3+2-1=4.
    g.game->OnAuctionSelect(2);
    EXPECT_EQ(g.List().selectedRow, 4);
    // Selecting the selected row again resets the selection to -1.
    g.game->OnAuctionSelect(2);
    EXPECT_EQ(g.List().selectedRow, -1);
    // 3+6-1=8 is past the eight filled rows 0-7, so the selection stays unchanged.
    g.game->OnAuctionSelect(6);                  // row 8: empty
    EXPECT_EQ(g.List().selectedRow, -1);
    g.List().firstShown = 49;
    // 49+6-1=54 is beyond the last row, 49.
    g.game->OnAuctionSelect(6);                  // past the 50 rows
    EXPECT_EQ(g.List().selectedRow, -1);
    // Only the select and the unselect refreshed; the two ignored selects added nothing.
    EXPECT_EQ(g.shell.calls, (Calls{"RefreshAuctionWindow", "RefreshAuctionWindow"}));
    // With the window flagged closed the selection still changes to row 0+1-1=0, but no refresh
    // call is made.
    g.ports.auctionWindowOpen = false;
    g.List().firstShown = 0;
    g.game->OnAuctionSelect(1);
    EXPECT_EQ(g.List().selectedRow, 0);
    EXPECT_EQ(g.shell.calls.size(), 2u) << "a closed window is not refreshed";
}

TEST(AuctionWindow, BidOpensTheAmountDialogOnlyForASelectedFilledRow) {
    struct Case { const char* what; int32_t selected; bool opens; };
    const Case cases[] = {
        {"no selection", -1, false}, {"empty row", 20, false}, {"row outside the list", 50, false},
        {"filled row", 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AuctionGame g;
        g.FillRows(8);
        g.List().selectedRow = c.selected;
        g.game->OnAuctionBid();
        const Calls opened = {"ShowAmountDialog 1", "PlaceBeside 99,154", "SetObjectEnabled 103,0", "PrepareAmountReplies"};
        EXPECT_EQ(g.shell.calls, c.opens ? opened : Calls{});
        // The dialog type is set to kAmountBid only when the dialog opens and otherwise stays 0.
        EXPECT_EQ(g.game->m_goldEntryReplies.m_dialogType, c.opens ? CMVL_Game::kAmountBid : 0u);
    }
}

TEST(AuctionWindow, SellNeedsExactlyOneItemHeld) {
    // The folder receives the text files LoadTexts writes for the game to read.
    WorkFolder folder;
    struct Case { const char* what; uint32_t item; uint8_t count; Calls calls; };
    // A held id of 0 or a count of 0 gives the same text, and a stack gives another. Only exactly
    // one item shows the info lines and the quantity dialog. The colour 4294902015 is 0xFFFF00FF.
    const Case cases[] = {
        {"nothing held", 0, 0, {"ShowSystemString 2638,4294902015"}},
        {"an item without a count", 7, 0, {"ShowSystemString 2638,4294902015"}},
        {"a stack of three", 7, 3, {"ShowSystemString 2008,4294902015"}},
        {"one item", 7, 1, {"AddInfoLine 4278255360,0,1,1", "AddInfoLine 4294967295,0,0,1", "AddInfoLine 4278255360,0,0,1",
                            "AddInfoLine 4294967295,0,0,1", "ShowQuantityDialog 1", "SetFocus 772"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AuctionGame g;
        LoadTexts(*g.game, folder, {{621, u"Type a price"}, {622, u"then OK"}});
        g.game->m_mouseSlot = {c.item, c.count, 0};
        g.game->OnAuctionSell();
        EXPECT_EQ(g.shell.calls, c.calls);
        if (c.count == 1) {
            // Each loaded text is followed by a spacer line of two blanks.
            EXPECT_EQ(g.shell.infoLines, (std::vector<std::string>{"Type a price", "  ", "then OK", "  "}));
            // The info window is opened through the game ports, not the shell ports.
            EXPECT_EQ(g.ports.calls, Calls{"ShowInfoWindow 1,1,1"});
        }
    }
}

TEST(AuctionWindow, ATextThatFormatsToNothingGivesNoLineButTheSpacers) {
    // No texts are loaded here, so both lines format to nothing and only the spacers are added.
    AuctionGame g;
    g.game->m_mouseSlot = {7, 1, 0};
    g.game->OnAuctionSell();
    EXPECT_EQ(g.shell.infoLines, (std::vector<std::string>{"  ", "  "}));
}

TEST(AuctionPrice, ParsesSaturatingAndNeverNegative) {
    struct Case { const char* text; uint32_t price; };
    const Case cases[] = {
        {"12", 12}, {"-5", 0}, {"12abc", 12}, {"  +40", 40}, {"abc", 0}, {"", 0},
        {"999999999999", 2147483647u}, {"2147483647", 2147483647u}, {"2147483648", 2147483647u},
        {"-999999999999", 0}, {"0007", 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseAuctionPrice(c.text, 256), c.price);
    }
    // The second argument bounds the characters read, so only "123" is parsed.
    EXPECT_EQ(ParseAuctionPrice("12345", 3), 123u) << "nothing past the size is read";
}

// In a zone of the loopback servers: what the actions send.
TEST(AuctionWindow, SellAndCollectRequestsReachTheZoneServer) {
    AuctionGame g;
    // The session drives loopback servers on subnet 24 through the game's comms, and EnterZone
    // brings the client into a zone.
    PeerSession session{24, true, &g.game->m_comms};
    ASSERT_TRUE(session.EnterZone());
    g.List().set = 3;
    g.game->m_data.m_auction.set = 3;
    peer::Inbox& inbox = session.servers->Received();
    // Each price goes through the shell's entry text into OnAuctionPriceEntered. Each request
    // carries the set (3) and the parsed price as little-endian 32-bit values: -5 gives 0, 12abc
    // gives 12 and 999999999999 gives 0x7FFFFFFF, hence FF FF FF 7F.
    const std::string prices[] = {"-5", "12abc", "999999999999"};
    for (const std::string& price : prices) {
        g.shell.entryText = price;
        session.Advance(200);
        g.game->OnAuctionPriceEntered();
    }
    session.Advance(200);
    g.game->OnAuctionCollect();
    session.Advance(200);
    // Waits until all four requests have reached the zone server, bounded by kEnterBound steps.
    ASSERT_TRUE(session.StepUntil([&] { return inbox.MessageCount() >= 4; }, ClientDriver::kEnterBound));
    const auto messages = inbox.Messages();
    struct Expected { uint16_t id; std::vector<uint8_t> payload; };
    // The first three come from the three price entries in order; the last comes from the collect
    // and carries the set alone.
    const Expected expected[] = {
        {0x7041, {3, 0, 0, 0, 0, 0, 0, 0}},
        {0x7041, {3, 0, 0, 0, 12, 0, 0, 0}},
        {0x7041, {3, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F}},
        {0x7043, {3, 0, 0, 0}},
    };
    ASSERT_EQ(messages.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(messages[i].id, expected[i].id);
        EXPECT_EQ(messages[i].payload, expected[i].payload);
    }
    // Each price entry hides the quantity dialog once.
    EXPECT_EQ(std::count(g.shell.calls.begin(), g.shell.calls.end(), "ShowQuantityDialog 0"), 3);
}

TEST(AuctionWindow, CancelHidesTheQuantityDialog) {
    AuctionGame g;
    // Closing the dialog window makes only the one call that hides the quantity dialog.
    g.game->CloseDialogWindow();
    EXPECT_EQ(g.shell.calls, Calls{"ShowQuantityDialog 0"});
}

}  // namespace
