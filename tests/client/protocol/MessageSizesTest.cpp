// Every account, social, text and party message with a payload of the wrong size: the corrupt line only at
// a non-zero receive log level, nothing applied, and the next message still dispatched.
#include "OfflineGame.h"
#include "TextFixture.h"

#include "Engine/core/LogWriter.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

// Collects every line the log writer emits, so the test can compare the exact corrupt-message
// output at each receive level.
class RecordingSink : public CZPH_LogSink {
public:
    void Write(const char* text) override { lines.push_back(text); }
    // Cleared before each wrong-size message, so it holds only the lines that one message
    // produced.
    std::vector<std::string> lines;
};

// One message id with the payload sizes it accepts. The test works out the rejected sizes from
// these, and the name is the one the corrupt line must show.
struct SizeRow {
    uint16_t id;
    const char* name;
    std::vector<uint32_t> sizes;      // the accepted sizes
    bool atLeast = false;             // an "any" message: every size from its first accepted one is taken
};

// Builds a fresh table on each call. Ids that share a layout are appended in loops rather than
// listed one by one.
std::vector<SizeRow> SizeTable()
{
    std::vector<SizeRow> rows = {
        {0xA007, "END_OF_ZONE", {264}}, {0xA016, "MOTD_DATA", {104}}, {0xA017, "MAIL_DATA", {202}},
        {0xA030, "MOTD_VER", {12}}, {0xA033, "MOTD_MSG", {502}},
        {0x8005, "STRING", {16}}, {0x8051, "STRING", {16}}, {0x8023, "BUFFER_STRING", {56}},
        {0x8050, "BUFFER_STRING", {56}}, {0x8006, "NPC_MESSAGE", {144, 216}}, {0x6010, "CHAT", {180}},
        {0x8020, "GEN_EMOTE", {12}},
        {0xE000, "OFFER_JOIN_PARTY", {16}}, {0xD018, "PARTY_DATA", {0, 44}}, {0xD01C, "PARTY_UPDATE", {144}},
        {0xD022, "PARTY_FINDER", {408}},
        {0xD005, "CHAR_NAME", {44}}, {0xE026, "GUILD_NAME", {44}}, {0xD019, "BROTHERHOOD", {60, 52}},
        {0xD020, "BROTHERHOOD", {60, 52}}, {0xD01E, "IGNORELIST", {448}}, {0xD01F, "FRIENDLIST", {60}},
        {0xD021, "WHO", {68}}, {0xD023, "GM_LIST", {448}}, {0xD025, "WAR_DIARY", {148}}, {0xD026, "CLAN_INFO", {372}},
        {0xD027, "ARENA_SCORE", {80}}, {0xD029, "WHOIS", {16}}, {0xD02A, "GUILD_INFO", {12}},
        {0xE004, "OFFER_JOIN_BROTHER", {16}}, {0xE008, "OFFER_JOIN_CLAN", {16}}, {0xE042, "OFFER_JOIN_GUILD", {16}},
        {0xE028, "OFFER_GUILD_ALLY", {16}}, {0xE017, "CLAN_MEMBERLIST", {476, 484}},
        {0xE020, "CLAN_MEMBERLIST", {476, 484}}, {0xE01E, "CLANBARLIST", {448}}, {0xE021, "CLAN_UPDATE", {16}},
        {0xE031, "GUILD_WAR_LIST", {348}}, {0xE032, "CLAN_WAR_LIST", {348}}, {0xE033, "GUILD_WAR_DECLARE", {84}},
        {0xE034, "CLAN_WAR_DECLARE", {84}}, {0xE037, "PK_LIST", {84}}, {0xE038, "CLAN_PRESTIGE_LOG", {344}},
    };
    // Each id in the list gets the same name and accepted sizes, so its corrupt line names the
    // shared layout rather than the id.
    for (uint16_t id : {0xE022, 0xE023, 0xE03E, 0xE03F})
        rows.push_back({id, "HALL_LIST", {140, 160}});
    for (uint16_t id : {0xE03A, 0xE03B})
        rows.push_back({id, "GUILD_LIST", {140, 160}});
    for (uint16_t id : {0xE03C, 0xE03D})
        rows.push_back({id, "HALL_MEMBERLIST", {76, 88}});
    for (uint16_t id : {0xE024, 0xE025})
        rows.push_back({id, "GUILD_MEMBERLIST", {76, 88}});
    for (uint16_t id : {0xE02F, 0xE030})
        rows.push_back({id, "CLAN_OFFICERLIST", {140, 152}});
    for (uint16_t id : {0xE040, 0xE041})
        rows.push_back({id, "GUILD_OFFICERLIST", {140, 152}});
    // VAR_STRING ids 0x800D to 0x801D, with k from 0 to 16. For k=0 only 4 bytes are accepted;
    // otherwise 8+4k, so k=3 (id 0x8010) accepts 20.
    for (uint32_t k = 0; k <= 16; ++k)
        rows.push_back({static_cast<uint16_t>(0x800D + k), "VAR_STRING", {k == 0 ? 4 : 8 + 4 * k}});
    // MULTI_STR ids 0x8032 to 0x8039 accept 8+2k bytes, so 0x8034 (k=2) accepts 12.
    for (uint32_t k = 0; k <= 7; ++k)
        rows.push_back({static_cast<uint16_t>(0x8032 + k), "MULTI_STR", {8 + 2 * k}});
    // The "any" message that reads a byte: shorter than that is corrupt.
    rows.push_back({0x601C, "TRADE_WINDOW", {1}, true});
    // Item, trade, container and world-state messages
    const std::vector<SizeRow> items = {
        {0x701B, "MOUSE_SLOT", {8}}, {0x7046, "SET_ITEM", {8}}, {0x7047, "SET_ITEM2", {16}},
        {0x7034, "SIDEPOCKET_DATA", {36}}, {0x7007, "PCTRADE_REQ", {8}}, {0x700B, "BEGIN_TRADE", {8}},
        {0x500D, "BEGIN_WAGER", {8}}, {0x700A, "TRADE_AGREE", {8}}, {0x7035, "TRADE_DATA", {48}},
        {0x7051, "CLANUPGR_INV", {464}}, {0x701C, "LOOT_DATA", {108}}, {0x701F, "STASH_DATA", {108}},
        {0x7020, "RELIC_DATA", {108}}, {0x7040, "AUCTION_LIST", {168}}, {0x702A, "ITEM_EVALUATED", {48}},
        {0x7049, "IDENT_PRICE", {4}}, {0x704C, "BREAK_ITEM_ICON", {2}},
        {0x601D, "TRADE_SLOT", {6}, true}, {0x601E, "TRADE_GOLD", {5}, true}, {0x601F, "TRADE_FLAG", {2}, true},
        {0x6021, "VENDOR_LIST", {48}, true},
        {0x8007, "WEATHER", {1}}, {0x8008, "GAME_TIME", {8}}, {0x8024, "CONST_FX", {8}},
        {0x6020, "CAMERA_COMMAND", {8}}, {0x601A, "UI_COMMAND", {8}}, {0xD01B, "QUEST_DYNAMIC", {156}},
        {0xD01D, "QUEST_STORY", {114}}, {0x8A17, "SPAWN_DETAIL", {20}}, {0x8A18, "SPAWN_POS", {16}},
        {0x8A19, "SERVER SPAWN", {12}}, {0x8A1B, "TAG_FLAG", {8}}, {0x8A28, "GM_WARLIST", {188}},
    };
    // Appends the item, trade and world-state rows after the text rows. The order only affects the
    // order in which rows are tested.
    rows.insert(rows.end(), items.begin(), items.end());
    for (uint16_t id : {0x7011, 0x7012, 0x7013, 0x7014, 0x704E})
        rows.push_back({id, "MERCHANT_INVENTORY", {456}});
    return rows;
}

// A valid 16-byte STRING payload naming text 40. LoadTexts maps text 40 to "Next one", so a
// correct dispatch shows that line in messageLines.
std::vector<uint8_t> GoodString()
{
    std::vector<uint8_t> payload(16, 0);
    payload[0] = 40;          // text 40
    payload[12] = 1;          // TYPE 1
    return payload;
}

} // namespace

TEST(MessageSizes, WrongSizesAreCorruptAndChangeNothing)
{
    // Holds the text files LoadTexts writes, for both receive levels.
    WorkFolder folder;
    // At level 0 no corrupt line may appear; at level 1 exactly one must.
    for (uint32_t level : {0u, 1u}) {
        OfflineGame g;
        RecordingSink sink;
        CZPH_LogWriter log;
        log.SetSink(&sink);
        // The recording log writer is attached so corrupt lines reach the sink instead of only the
        // console.
        g.game->AttachLogs(&g.console, &log);
        LoadTexts(*g.game, folder, {{40, u"Next one"}});
        g.game->SetRecvLogLevel(level);
        for (const SizeRow& row : SizeTable()) {
            // A set, so a size reached twice (for example by two accepted sizes one apart) is
            // tested once.
            std::set<uint32_t> wrong;
            // For an "any" message only sizes below the first accepted one are wrong. TRADE_GOLD,
            // which needs 5, is tried at 0 to 4; any larger size is taken.
            if (row.atLeast) {
                for (uint32_t size = 0; size < row.sizes.front(); ++size)
                    wrong.insert(size);
            } else {
                // For exact sizes, the neighbours of each accepted size plus 0 and 1024.
                // NPC_MESSAGE {144, 216} gives {0, 143, 145, 215, 217, 1024}.
                for (uint32_t size : row.sizes) {
                    // The guard keeps 0 - 1 from wrapping to a huge unsigned size.
                    if (size > 0)
                        wrong.insert(size - 1);
                    if (size < 1024)
                        wrong.insert(size + 1);
                }
                wrong.insert(0);
                wrong.insert(1024);
                // Accepted sizes are removed last, so one added as a neighbour or as 0 is not
                // treated as wrong. PARTY_DATA {0, 44} ends as {1, 43, 45, 1024}.
                for (uint32_t size : row.sizes)
                    wrong.erase(size);
            }
            for (uint32_t size : wrong) {
                SCOPED_TRACE(std::string(row.name) + " id " + std::to_string(row.id) + " size " + std::to_string(size) +
                             " level " + std::to_string(level));
                // Drains console output left by the previous iteration, so the emptiness check
                // below sees only this message.
                g.Console();
                sink.lines.clear();
                g.ports.calls.clear();
                g.ports.messageLines.clear();
                // A payload that would apply if its size were taken: ids and counts that reach every path.
                std::vector<uint8_t> payload(size, 1);
                // Every tested size is at most 1024, so the cast to uint16_t keeps it unchanged.
                g.game->SetReceived(row.id, payload.data(), static_cast<uint16_t>(size));
                // A corrupt message still counts as processed: the dispatcher returns 1 rather
                // than stopping.
                EXPECT_EQ(g.game->ProcessGameMessage(), 1);
                // These checks cover each subsystem a wrongly sized message could reach: port
                // calls, console, lists, party, held messages, trade, merchant, camera, mouse
                // slot, quests and auction. Each must keep its starting value.
                EXPECT_TRUE(g.ports.calls.empty());
                EXPECT_TRUE(g.Console().empty());
                EXPECT_EQ(g.game->m_data.m_listKind, -1);
                EXPECT_EQ(g.game->m_data.m_own.party.memberCount, 0);
                EXPECT_EQ(g.game->m_heldMessages.Count(), 0);
                EXPECT_FALSE(g.game->m_items.trade.has_value());
                EXPECT_FALSE(g.game->m_merchantList.has_value());
                EXPECT_FALSE(g.game->m_cameraScript.Active());
                EXPECT_EQ(g.game->m_mouseSlot.item, 0u);
                EXPECT_EQ(g.game->m_storyQuests.total, 0u);
                EXPECT_EQ(g.game->m_data.m_auction.rows[0].itemId, 0u);
                const std::string corrupt = std::string("CLIENT:: Msg for ") + row.name + " invalid or corrupt!\n";
                // Level 0 stays silent; level 1 writes exactly the corrupt line and nothing more.
                EXPECT_EQ(sink.lines, level == 0 ? std::vector<std::string>{} : std::vector<std::string>{corrupt});
                const std::vector<uint8_t> next = GoodString();
                // The following valid STRING must still show "Next one", showing the corrupt
                // message did not leave the dispatcher out of step.
                g.game->SetReceived(0x8005, next.data(), static_cast<uint16_t>(next.size()));
                EXPECT_EQ(g.game->ProcessGameMessage(), 1);
                EXPECT_EQ(g.ports.messageLines, std::vector<std::string>{"Next one"});
            }
        }
    }
}
