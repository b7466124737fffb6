// The servers' item, trade, container, auction, world-state and journal messages: encoded from named values
// where the protocol's tables put them, and the zone server's scripted answers, short requests included.
#include "tools/peer/PeerItems.h"

#include <gtest/gtest.h>

namespace {

// Reads a little-endian 32-bit word. The top byte is widened to unsigned first, so shifting it by
// 24 cannot land in the sign bit of an int.
uint32_t Word(const peer::Bytes& b, size_t at)
{
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

peer::MessageValues Values(std::map<std::string, uint32_t> values)
{
    peer::MessageValues v;
    v.values = std::move(values);
    return v;
}

} // namespace

TEST(PeerItems, EncodesArraysTextsAndFloatsWhereTheTablesPutThem)
{
    // In AUCTION_LIST, PART holds 32-bit elements from offset 104, so PART[7] sits at 132.
    // VALUE_B[1] is 16 bits at 158, KEY[1] a word at 148, and COUNT a byte at 4. TEXT[1] is UTF-16
    // from 46: of the 25 characters, the 20th lands at byte 84 and byte 86 stays zero.
    peer::MessageValues v = Values({{"PART[7]", 0x01020304}, {"VALUE_B[1]", 0xBEEF}, {"KEY[1]", 9}, {"COUNT", 2}});
    v.texts["TEXT[1]"] = std::u16string(25, u't');
    const peer::Bytes auction = peer::EncodeItemMessage("AUCTION_LIST", v);
    ASSERT_EQ(auction.size(), 168u);
    EXPECT_EQ(Word(auction, 104 + 4 * 7), 0x01020304u);
    EXPECT_EQ(auction[158], 0xEF);
    EXPECT_EQ(auction[159], 0xBE);
    EXPECT_EQ(Word(auction, 148), 9u);
    EXPECT_EQ(auction[4], 2);
    EXPECT_EQ(auction[46], 't');
    EXPECT_EQ(auction[84], 't');
    EXPECT_EQ(auction[86], 0);

    const peer::Bytes camera =
        peer::EncodeItemMessage("CAMERA_COMMAND", Values({{"CMD", 2}, {"PARAM1", peer::FloatBits(1.5f)}}));
    ASSERT_EQ(camera.size(), 8u);
    // 1.5f is carried as its IEEE-754 bits, 0x3FC00000.
    EXPECT_EQ(Word(camera, 4), 0x3FC00000u);
    EXPECT_EQ(peer::EncodeItemMessage("LOOT_DATA", Values({{"GOLD", 7}, {"TAB", 2}}))[101], 2);
    // An empty result comes both from a message with no body and from an unknown name, so empty
    // alone does not tell them apart.
    EXPECT_TRUE(peer::EncodeItemMessage("END_TRADE", {}).empty());
    EXPECT_TRUE(peer::EncodeItemMessage("NO_SUCH_MESSAGE", {}).empty());
}

TEST(PeerItems, AnswersTheClientsRequestsFromTheScript)
{
    peer::ItemScript script;
    script.offer = Values({{"GOLD", 30}});
    script.stashTabs[1] = Values({{"GOLD", 5}});
    script.auctionPages = {Values({{"COUNT", 1}}), Values({{"COUNT", 2}})};
    script.storyPages[3] = Values({{"IDX", 3}});

    // The accept payload holds two words, 0x10000021 and 0x10000077. The first answer (0x700B)
    // carries them swapped. The second (0x7035) repeats 0x10000077 with the offer's GOLD of 30 at
    // offset 28. The third is 0x700A.
    const peer::Bytes accept = {0x21, 0, 0, 0x10, 0x77, 0, 0, 0x10};
    const auto trade = peer::AnswerItemZoneRequest(script, 0x7008, accept);
    ASSERT_EQ(trade.size(), 3u);
    EXPECT_EQ(trade[0].id, 0x700B);
    EXPECT_EQ(Word(trade[0].payload, 0), 0x10000077u);
    EXPECT_EQ(Word(trade[0].payload, 4), 0x10000021u);
    EXPECT_EQ(trade[1].id, 0x7035);
    EXPECT_EQ(Word(trade[1].payload, 0), 0x10000077u);
    EXPECT_EQ(Word(trade[1].payload, 28), 30u);
    EXPECT_EQ(trade[2].id, 0x700A);

    struct Case { const char* what; uint16_t id; peer::Bytes payload; size_t answers; uint16_t first; };
    // Stash requests pick the script's tab by their first payload byte, and a missing tab or byte
    // gets no answer. The auction request gets one answer per scripted page, two here. Story
    // requests need a 16-bit page number, so one byte gets nothing. A trade accept shorter than
    // eight bytes still gets all three answers.
    const Case cases[] = {
        {"end trade", 0x700C, {}, 1, 0x700C},
        {"stash group 1", 0x6003, {1}, 1, 0x701F},
        {"stash group the script lacks", 0x6003, {2}, 0, 0},
        {"stash request without its byte", 0x6003, {}, 0, 0},
        {"auction pages", 0xC028, {6, 0, 0, 0}, 2, 0x7040},
        {"story page 3", 0xC01D, {3, 0}, 1, 0xD01D},
        {"story request of one byte", 0xC01D, {3}, 0, 0},
        {"short trade accept", 0x7008, {1, 2, 3}, 3, 0x700B},
        {"evaluation", 0x702A, {5, 0}, 1, 0x702A},
        {"journal", 0xC00F, {}, 1, 0xD01B},
        {"side pockets", 0x6012, {}, 1, 0x7034},
        {"server spawn", 0x8A19, {}, 1, 0x8A19},
        {"anything else", 0xC003, {1, 2}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto answers = peer::AnswerItemZoneRequest(script, c.id, c.payload);
        ASSERT_EQ(answers.size(), c.answers);
        if (c.answers > 0) {
            EXPECT_EQ(answers[0].id, c.first);
        }
    }
    // The evaluation answer echoes the request's number, 5, in its first word.
    EXPECT_EQ(Word(peer::AnswerItemZoneRequest(script, 0x702A, {5, 0})[0].payload, 0), 5u);
}
