// The received-message dispatcher: groups, unknown ids, the connection status messages, the handler
// conventions and the console commands of the trace settings.
#include "OfflineGame.h"
#include "TextFixture.h"

#include "client/app/MVL_Game.h"
#include "client/protocol/MessageTable.h"
#include "Engine/core/Console.h"
#include "Engine/core/LogWriter.h"
#include "platform/core/DebugOutput.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Log sink that keeps each text it is given as one entry, so the size checks' corrupt lines can be
// compared exactly, trailing newline included.
class RecordingSink : public CZPH_LogSink {
public:
    void Write(const char* text) override { lines.push_back(text); }
    std::vector<std::string> lines;
};

// Offline game whose log writer writes into the recording sink. The size-check corrupt lines land
// in sink.lines, while the receive traces and console replies are read back through Console().
struct Dispatcher : OfflineGame {
    Dispatcher() {
        log.SetSink(&sink);
        game->AttachLogs(&console, &log);
    }
    // The payload length is cast to uint16_t, and the default empty payload gives a zero-length
    // message. ProcessGameMessage returns 1 when a row handles the id and 0 when none does, as the
    // cases below expect.
    int32_t Dispatch(uint16_t id, std::vector<uint8_t> payload = {}) {
        game->SetReceived(id, payload.data(), static_cast<uint16_t>(payload.size()));
        return game->ProcessGameMessage();
    }
    RecordingSink sink;
    CZPH_LogWriter log;
};

} // namespace

TEST(Dispatch, GroupsAndUnknownIds)
{
    // Ids in groups 0x0000, 0x3000, 0xB000 and 0xF000, up to their last ids, and the listed own
    // statistic 0x2016 are accepted. Request ids and unlisted ids beside known ones are not.
    struct Case { const char* what; uint16_t id; int32_t result; };
    const Case cases[] = {
        {"group 0x0000", 0x0001, 1},
        {"group 0x3000", 0x3000, 1},
        {"group 0x3000, last id", 0x3FFF, 1},
        {"group 0xB000", 0xB002, 1},
        {"group 0xF000", 0xF000, 1},
        {"group 0xF000, last id", 0xFFFF, 1},
        {"own statistics accepted silently", 0x2016, 1},
        {"another id of the request group", 0xC075, 0},
        {"a request id", 0xC020, 0},
        {"unlisted own statistic", 0x2042, 0},
        {"mail accepted has no handler in a world", 0xA021, 0},
        {"unlisted id beside chat", 0x6011, 0},
        {"unlisted id of group 0x1000", 0x1001, 0},
        {"unlisted id of group 0xE000", 0xE001, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each level gets a fresh Dispatcher, so no trace setting or console line carries over
        // between the two runs.
        for (uint32_t level : {0u, 1u}) {
            Dispatcher d;
            d.game->SetRecvLogLevel(level);
            // SetRecvLogLevel answers on the console itself (see the trace settings test), so that
            // reply is read off before the dispatch.
            d.Console();
            EXPECT_EQ(d.Dispatch(c.id, {1, 2, 3}), c.result);
            EXPECT_TRUE(d.ports.calls.empty());
            // An unknown id is not lost silently once the receive traces are on.
            const auto lines = d.Console();
            // Only a refused id at a non-zero level writes a line. "%.4X" gives four upper-case
            // hex digits, so 0xC075 gives "CLIENT:: Unknown message 0xC075, LEN=3 ", where 3 is
            // the payload size.
            if (c.result == 0 && level != 0) {
                char expected[64];
                std::snprintf(expected, sizeof expected, "CLIENT:: Unknown message 0x%.4X, LEN=3 ", c.id);
                EXPECT_EQ(lines, std::vector<std::string>{expected});
            } else {
                EXPECT_TRUE(lines.empty());
            }
        }
    }
}

TEST(Dispatch, ConnectionStatusLeavesTheWorld)
{
    WorkFolder folder;
    // Every status message returns 0, writes its banner to the debug output and adds its text as
    // one message line in colour 0xFFFF00FF. It also queues one event of kind 1 carrying the text
    // id; 0xA00E and 0xA00F share text 68.
    struct Case { const char* what; uint16_t id; const char* debug; uint32_t textId; const char* text; };
    const Case cases[] = {
        {"zone fail", 0xA009, "\n ************ Comms Zone Fail!!! \n\n", 790, "Zone failed"},
        {"disconnected", 0xA00A, "\n ************ Comms Disconnected!!! \n\n", 56, "Disconnected"},
        {"comms failed", 0xA00E, "\n ************ Comms Failed!!! \n\n", 68, "Network error"},
        {"comms error", 0xA00F, "\n ************ Comms Error!!! \n\n", 68, "Network error"},
        {"character disabled", 0xA022, "\n ************ Char Disabled!!! \n\n", 298, "Character disabled"},
    };
    for (const auto& c : cases) {
        for (bool option : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (option ? ", message window option on" : ""));
            Dispatcher d;
            LoadTexts(*d.game, folder,
                      {{790, u"Zone failed"}, {56, u"Disconnected"}, {68, u"Network error"}, {298, u"Character disabled"}});
            d.ports.messageWindowOption = option;
            plat::DebugOutputCapture debug;
            EXPECT_EQ(d.Dispatch(c.id), 0);
            EXPECT_EQ(debug.Text(), c.debug);
            EXPECT_EQ(d.ports.messageLines, std::vector<std::string>{c.text});
            EXPECT_EQ(d.ports.messageColours, std::vector<uint32_t>{0xFFFF00FF});
            std::vector<std::string> calls = {"AddMessageLine 1"};
            // With the message window option on, the window is shown after the line is added, in
            // that order.
            if (option)
                calls.push_back("ShowMessageWindow 1,1,1");
            EXPECT_EQ(d.ports.calls, calls);
            uint32_t kind = 0, a = 0, b = 0;
            // Peek leaves the event on the queue, so the count is still one afterwards.
            ASSERT_EQ(d.game->m_events.Peek(kind, a, b), 0);
            EXPECT_EQ(kind, 1u);
            EXPECT_EQ(a, c.textId);
            EXPECT_EQ(d.game->m_events.Count(), 1u);
        }
    }
    // Without its text the status still leaves the world, with nothing in the message box.
    Dispatcher d;
    plat::DebugOutputCapture debug;
    // No texts are loaded here, so the option being on still leads to no AddMessageLine or
    // ShowMessageWindow call.
    d.ports.messageWindowOption = true;
    EXPECT_EQ(d.Dispatch(0xA00A), 0);
    EXPECT_TRUE(d.ports.calls.empty());
    EXPECT_EQ(d.game->m_events.Count(), 1u);
}

TEST(Dispatch, SizeChecksWriteTheCorruptLineOnlyWhenTracing)
{
    // CheckSize accepts only 12 bytes, while CheckSizes accepts 12 or 20.
    struct Case { const char* what; uint16_t length; bool exact, either; };
    const Case cases[] = {
        {"exact size", 12, true, true},
        {"the other size", 20, false, true},
        {"truncated", 11, false, false},
        {"between the sizes", 16, false, false},
        {"empty", 0, false, false},
    };
    for (const auto& c : cases) {
        for (uint32_t level : {0u, 1u, 2u}) {
            SCOPED_TRACE(std::string(c.what) + " at level " + std::to_string(level));
            Dispatcher d;
            d.game->SetRecvLogLevel(level);
            const std::vector<uint8_t> payload(c.length, 0xAB);
            d.game->SetReceived(0x4000, payload.data(), c.length);
            EXPECT_EQ(d.game->CheckSize("MOVEMENT", 12), c.exact);
            EXPECT_EQ(d.game->CheckSizes("MOVEMENT", 12, 20), c.either);
            // Each failed check writes one corrupt line when tracing. The truncated 11 bytes fail
            // both checks and give two lines, while 20 fails only CheckSize and gives one.
            const size_t corrupt = !c.exact + !c.either;
            EXPECT_EQ(d.sink.lines.size(), level == 0 ? 0 : corrupt);
            // When the exact check fails, its line comes first and carries the name passed to the
            // check.
            if (level != 0 && !c.exact) {
                EXPECT_EQ(d.sink.lines[0], "CLIENT:: Msg for MOVEMENT invalid or corrupt!\n");
            }
        }
    }
}

TEST(Dispatch, ReceivedPayloadIsBoundedByItsLength)
{
    Dispatcher d;
    const std::vector<uint8_t> big(1500, 0x11);
    d.game->SetReceived(0x6010, big.data(), 1500);
    // 1500 bytes are given but the record keeps at most 1024, and the reader covers exactly that.
    EXPECT_EQ(d.game->ReceiveRecord().length, 1024);
    EXPECT_EQ(d.game->ReceivedPayload().Remaining(), 1024u);

    // A short message after a long one: nothing of the earlier bytes can be read.
    const std::vector<uint8_t> shortOne = {1, 2, 3};
    d.game->SetReceived(0x6010, shortOne.data(), 3);
    plat::ByteReader r = d.game->ReceivedPayload();
    // The bytes 1 and 2 read little-endian give 0x0201. The second U16 has only one byte left, so
    // it reads 0 and the reader goes not-Ok instead of reaching the 0x11 bytes of the longer
    // message.
    EXPECT_EQ(r.U16(), 0x0201);
    EXPECT_EQ(r.U16(), 0);
    EXPECT_FALSE(r.Ok());
}

TEST(Dispatch, TracesObeyTheLevelAndTheIdFilter)
{
    struct Case { const char* what; uint32_t level; uint32_t filter; std::vector<std::string> lines; };
    // TraceReceived writes at any non-zero level whatever the filter, and TraceReceivedFor writes
    // at non-zero levels for the filtered id or for every id when the filter is 0. TraceMovement
    // adds its lines only at level 2. A closing newline shows as a trailing space, so "plain\n"
    // becomes "plain ".
    const Case cases[] = {
        {"level 0", 0, 0, {}},
        {"level 1, no filter", 1, 0, {"plain ", "entity 5 ", "entity 6 "}},
        {"level 2, no filter", 2, 0, {"plain ", "entity 5 ", "entity 6 ", "moves 5 ", "moves 6 "}},
        {"level 2, filter 5", 2, 5, {"plain ", "entity 5 ", "moves 5 "}},
        {"level 1, filter 6", 1, 6, {"plain ", "entity 6 "}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Dispatcher d;
        d.game->SetRecvLogLevel(c.level);
        d.game->SetIdFilter(c.filter);
        d.Console();
        d.game->TraceReceived("plain\n");
        for (uint32_t id : {5u, 6u})
            d.game->TraceReceivedFor(id, "entity %u\n", id);
        for (uint32_t id : {5u, 6u})
            d.game->TraceMovement(id, "moves %u\n", id);
        EXPECT_EQ(d.Console(), c.lines);
    }
}

TEST(Dispatch, ConsoleCommandsOfTheTraceSettings)
{
    struct Case { const char* what; std::function<void(CMVL_Game&)> command; std::string reply; uint32_t recv, send, filter; };
    // The receive level accepts 2 but refuses 3, and the send level accepts 1 but refuses 7. A
    // refused value leaves the level at 0 and replies "Invalid parameter! ". The filter reply
    // prints decimal: 0x40000001 is 1073741825.
    const Case cases[] = {
        {"receive level 2", [](CMVL_Game& g) { g.SetRecvLogLevel(2); }, "CLIENT:: RECV LOG output set to 2 ", 2, 0, 0},
        {"receive level 3 refused", [](CMVL_Game& g) { g.SetRecvLogLevel(3); }, "Invalid parameter! ", 0, 0, 0},
        {"send level 1", [](CMVL_Game& g) { g.SetSendLogLevel(1); }, "CLIENT:: SEND LOG output set to 1 ", 0, 1, 0},
        {"send level 7 refused", [](CMVL_Game& g) { g.SetSendLogLevel(7); }, "Invalid parameter! ", 0, 0, 0},
        {"id filter", [](CMVL_Game& g) { g.SetIdFilter(0x40000001); }, "CLIENT:: ID filter set to 1073741825 ", 0, 0,
         0x40000001},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Dispatcher d;
        c.command(*d.game);
        EXPECT_EQ(d.Console(), std::vector<std::string>{c.reply});
        EXPECT_EQ(d.game->GetRecvLogLevel(), c.recv);
        EXPECT_EQ(d.game->GetSendLogLevel(), c.send);
        EXPECT_EQ(d.game->GetIdFilter(), c.filter);
    }
}

// Every id finds the row that binds it, and an id no row binds finds none, whichever table holds the rows.
TEST(Dispatch, EveryIdFindsTheRowThatBindsIt)
{
    // Brute-force map of all 65536 ids to the row whose range holds them. The uint32_t counters
    // let a range ending at 0xFFFF finish. The comparison is by pointer, so FindMessageRow must
    // return the row inside its set.
    std::vector<const MVL_MessageRow*> bound(0x10000, nullptr);
    for (const MVL_MessageRowSet& set : MessageRowSets())
        for (const MVL_MessageRow& row : set)
            for (uint32_t id = row.first; id <= row.last; ++id)
                bound[id] = &row;
    for (uint32_t id = 0; id <= 0xFFFF; ++id)
        ASSERT_EQ(FindMessageRow(static_cast<uint16_t>(id)), bound[id]) << std::hex << id;
}

TEST(Dispatch, NoIdIsBoundTwice)
{
    EXPECT_EQ(FindDoubleBinding(MessageRowSets()), std::nullopt);

    // The two sets overlap on 0x2003 and 0x2004, and the lowest overlapping id, 0x2003, is the one
    // reported.
    const MVL_MessageRow first[] = {{0x2000, 0x2004, "STAT_UPDATE", nullptr, 0}};
    const MVL_MessageRow second[] = {{0x2010, 0x2010, "A", nullptr, 0}, {0x2003, 0x2005, "B", nullptr, 0}};
    const MVL_MessageRowSet sets[] = {first, second};
    EXPECT_EQ(FindDoubleBinding(sets), std::optional<uint16_t>(0x2003));
    // Two rows of one set both end at 0xFFFF, so a double binding within a set and at the very end
    // of the id range is still found.
    const MVL_MessageRow edge[] = {{0xFFFF, 0xFFFF, "LAST", nullptr, 0}, {0xFFF0, 0xFFFF, "RANGE", nullptr, 0}};
    const MVL_MessageRowSet edgeSets[] = {edge};
    EXPECT_EQ(FindDoubleBinding(edgeSets), std::optional<uint16_t>(0xFFFF));
}
