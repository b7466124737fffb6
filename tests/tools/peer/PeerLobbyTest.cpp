// The world server's lobby as the peer plays it: each game message's answer, the sizes of its records and
// the finished characters it keeps.
#include "tools/peer/PeerLobby.h"

#include <gtest/gtest.h>

namespace {

using namespace peer;

// Builds a game message from an id and an optional payload.
GameMessage Ask(uint16_t id, Bytes payload = {}) { return GameMessage{id, std::move(payload)}; }

TEST(PeerLobby, AnswersEachLobbyMessage) {
    Lobby lobby;
    // The character list puts the count at byte 0 and the maximum at byte 1, then the UTF-16 name
    // from byte 2. The appearance word 0x11 goes at byte 140, and the low byte of the hand-slot
    // word 0x00020001 at byte 284.
    lobby.characters.push_back({u"Ann", {1, 2, 3}, 0x11, {}, 4, 0x00020001});
    lobby.maxCharacters = 2;
    lobby.options.templateText[0] = 500;
    lobby.templates[1] = {{6, 6, 6, 6, 6}, {1, 0, 0, 0, 0, 2}, 3, 1};
    lobby.createdText = 700;
    lobby.refusedText = 701;

    const auto list = AnswerLobbyMessage(lobby, Ask(kMsgCharacterListRequest));
    ASSERT_TRUE(list);
    EXPECT_EQ(list->id, kMsgCharacterList);
    ASSERT_EQ(list->payload.size(), kCharacterListSize);
    EXPECT_EQ(list->payload[0], 1);
    EXPECT_EQ(list->payload[1], 2);
    EXPECT_EQ(list->payload[2], 'A');
    EXPECT_EQ(list->payload[140], 0x11) << "the first appearance word";
    EXPECT_EQ(list->payload[284], 0x01) << "the first hand-slot word";

    const auto options = AnswerLobbyMessage(lobby, Ask(kMsgNewCharacterRequest, {1, 0}));
    ASSERT_TRUE(options);
    EXPECT_EQ(options->id, kMsgNewCharacterData);
    ASSERT_EQ(options->payload.size(), kCreationOptionsSize);
    // Template text id 500 is read back as a little-endian 16-bit value at bytes 56 and 57.
    EXPECT_EQ(options->payload[56] | options->payload[57] << 8, 500);

    // Template 1's data puts its attribute values from byte 4, the six values {1,0,0,0,0,2} at
    // bytes 9 to 14, then 3 at byte 15 and 1 at byte 16.
    const auto data = AnswerLobbyMessage(lobby, Ask(kMsgTemplateRequest, {1}));
    ASSERT_TRUE(data);
    ASSERT_EQ(data->payload.size(), kTemplateDataSize);
    EXPECT_EQ(data->payload[4], 6);
    EXPECT_EQ(data->payload[9], 1);
    EXPECT_EQ(data->payload[14], 2);
    EXPECT_EQ(data->payload[15], 3);
    EXPECT_EQ(data->payload[16], 1);

    // A delete request gets no answer.
    EXPECT_FALSE(AnswerLobbyMessage(lobby, Ask(kMsgDeleteCharacter, {1})));
}

// NEW_CHAR_DATA of 64 bytes adds the character and gets CHARGEN_OK; a name taken, a full account or a message
// of another size gets CHARGEN_FAIL, each with its text id.
TEST(PeerLobby, KeepsFinishedCharactersOnce) {
    Lobby lobby;
    lobby.maxCharacters = 2;
    lobby.createdText = 700;
    lobby.refusedText = 701;
    // Builds the 64-byte creation message: a byte 1 at 0, the appearance word at 4, the UTF-16LE
    // name from 8, the first pick code at 48 and the template number at 63.
    auto character = [](const std::u16string& name) {
        Bytes b(kNewCharDataSize, 0);
        b[0] = 1;
        b[4] = 0x21;
        for (size_t i = 0; i < name.size(); ++i) {
            b[8 + 2 * i] = static_cast<uint8_t>(name[i]);
            b[9 + 2 * i] = static_cast<uint8_t>(name[i] >> 8);
        }
        b[48] = 3;
        b[63] = 1;
        return b;
    };
    const NewCharacter decoded = DecodeNewCharacter(character(u"Bo"));
    ASSERT_TRUE(decoded.ok);
    EXPECT_EQ(decoded.name, u"Bo");
    EXPECT_EQ(decoded.appearance, 0x21u);
    EXPECT_EQ(decoded.pickCodes[0], 3);
    EXPECT_EQ(decoded.templateNumber, 1);
    Bytes short63 = character(u"Cy");
    short63.pop_back();
    EXPECT_FALSE(DecodeNewCharacter(short63).ok);

    // Bo is added. Bo again is refused as a taken name. The 63-byte message is refused for its
    // size. Cy fills the account to its maximum of 2, so Di is refused.
    const std::pair<Bytes, uint16_t> cases[] = {
        {character(u"Bo"), kMsgCharGenOk}, {character(u"Bo"), kMsgCharGenFail}, {short63, kMsgCharGenFail},
        {character(u"Cy"), kMsgCharGenOk}, {character(u"Di"), kMsgCharGenFail}};
    for (const auto& [payload, answer] : cases) {
        const auto reply = AnswerLobbyMessage(lobby, Ask(kMsgNewCharData, payload));
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->id, answer);
        // The reply payload is the text id as little-endian 16 bits: 700 = 0x02BC gives {0xBC, 2},
        // and 701 gives {0xBD, 2}.
        EXPECT_EQ(reply->payload, (Bytes{static_cast<uint8_t>(answer == kMsgCharGenOk ? 700 & 0xFF : 701 & 0xFF), 2}));
    }
    ASSERT_EQ(lobby.characters.size(), 2u);
    EXPECT_EQ(lobby.characters[1].name, u"Cy");
}

} // namespace
