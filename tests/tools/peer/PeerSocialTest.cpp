// The servers' account, social and party messages: encoded from named values, and the scripted answers.
#include "tools/peer/PeerSocial.h"

#include <gtest/gtest.h>

namespace {

// Reads a little-endian 32-bit value starting at `at`. The top byte is cast to uint32_t before its
// 24-bit shift, so a byte of 0x80 or more is not shifted into the sign bit of an int.
uint32_t Word(const peer::Bytes& b, size_t at)
{
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

} // namespace

TEST(PeerSocial, EncodesNamedFieldsAndLeavesTheRestZero)
{
    peer::MessageValues v;
    v.values = {{"ID[2]", 0x01020304}, {"EFFECTS2[1]", 0xAABBCCDD}, {"COUNT", 3}};
    const peer::Bytes update = peer::EncodeMessage("PARTY_UPDATE", v);
    ASSERT_EQ(update.size(), 144u);
    // Index 2 of ID lands at offset 8, and index 1 of EFFECTS2 lands at offset 72.
    EXPECT_EQ(Word(update, 8), 0x01020304u);
    EXPECT_EQ(Word(update, 72), 0xAABBCCDDu);
    EXPECT_EQ(update[140], 3);
    size_t nonZero = 0;
    for (uint8_t b : update)
        nonZero += b != 0;
    // Nine bytes are nonzero: four from 0x01020304, four from 0xAABBCCDD and one from COUNT's 3.
    // Any stray write elsewhere in the 144 bytes would raise this count.
    EXPECT_EQ(nonZero, 9u);

    // A text longer than its field is cut there, without a terminating 0.
    v = {};
    v.texts = {{"NAME", std::u16string(25, u'n')}};
    const peer::Bytes name = peer::EncodeMessage("CHAR_NAME", v);
    ASSERT_EQ(name.size(), 44u);
    // The name field runs from offset 4 to the end of the 44-byte payload, which is 20 UTF-16
    // units. Of the 25 units given, the twentieth fills bytes 42 and 43, so no room is left for a
    // 0.
    EXPECT_EQ(name[42], 'n');
    // An unknown message name gives an empty payload, not a zeroed one.
    EXPECT_TRUE(peer::EncodeMessage("NO_SUCH_MESSAGE", v).empty());
}

TEST(PeerSocial, AnswersFromTheScript)
{
    peer::SocialScript script;
    script.motd.version = 4;
    script.motd.lines = {u"one", u"two"};
    script.mailbox = {{u"Ann", u"Hi"}};
    script.characterNames = {{7, u"Bob"}};

    auto ver = peer::AnswerSocialWorldRequest(script, peer::kReqMotdVersion, {0});
    ASSERT_TRUE(ver);
    EXPECT_EQ(ver->id, 0xA030);
    EXPECT_EQ(Word(ver->payload, 0), 4u);
    EXPECT_EQ(Word(ver->payload, 4), 2u);
    // A line is asked for by its number in the request's second byte. Number 2 returns "two", so
    // numbering starts at 1. Number 3 is past the two lines, and a request without that byte gets
    // no answer.
    auto line = peer::AnswerSocialWorldRequest(script, peer::kReqMotdLine, {0, 2});
    ASSERT_TRUE(line);
    EXPECT_EQ(line->payload[0], 2);
    EXPECT_EQ(line->payload[2], 't');
    EXPECT_FALSE(peer::AnswerSocialWorldRequest(script, peer::kReqMotdLine, {0, 3}));
    EXPECT_FALSE(peer::AnswerSocialWorldRequest(script, peer::kReqMotdLine, {0}));
    auto data = peer::AnswerSocialWorldRequest(script, peer::kReqMotdList, {});
    ASSERT_TRUE(data);
    EXPECT_EQ(data->payload[20], 1);
    // Answering the mail request takes the letter out of the script's mailbox.
    auto mail = peer::AnswerSocialWorldRequest(script, peer::kReqMail, {});
    ASSERT_TRUE(mail);
    EXPECT_EQ(mail->payload[0], 'A');
    EXPECT_EQ(mail->payload[200], 0);
    EXPECT_TRUE(script.mailbox.empty());

    // A name request (0xC060) is answered only for an id found in characterNames. Request 0xC05B
    // gets no answer for id 7 even though that id has a character name. The party request is
    // answered, but with an empty payload.
    EXPECT_TRUE(peer::AnswerSocialZoneRequest(script, 0xC060, {7, 0, 0, 0}));
    EXPECT_FALSE(peer::AnswerSocialZoneRequest(script, 0xC060, {8, 0, 0, 0}));
    EXPECT_FALSE(peer::AnswerSocialZoneRequest(script, 0xC05B, {7, 0, 0, 0}));
    auto party = peer::AnswerSocialZoneRequest(script, 0xC011, {});
    ASSERT_TRUE(party);
    EXPECT_TRUE(party->payload.empty());
}
