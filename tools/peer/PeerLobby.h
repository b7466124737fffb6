#pragma once
#include "tools/peer/PeerCodec.h"

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

// The world server's character lobby, written from the protocol's tables on the servers' side: the account's
// characters (CHARACTER_LIST), the creation options (NEW_CHARACTER_DATA), the templates (TEMPLATE_DATA) and
// the answers to a finished character (CHARGEN_OK, CHARGEN_FAIL).
namespace peer {

inline constexpr uint16_t kMsgNewCharacterRequest = 0x2030;   // REQ_NEW_CHARACTER
inline constexpr uint16_t kMsgDeleteCharacter = 0x2031;
inline constexpr uint16_t kMsgNewCharData = 0x2032;           // NEW_CHAR_DATA, the finished character
inline constexpr uint16_t kMsgNewCharacterData = 0x2033;      // NEW_CHARACTER_DATA, the creation options
inline constexpr uint16_t kMsgTemplateRequest = 0x2034;       // REQ_TEMPLATE
inline constexpr uint16_t kMsgTemplateData = 0x2035;
inline constexpr uint16_t kMsgCharacterListRequest = 0x2039;
inline constexpr uint16_t kMsgCharacterList = 0x203A;
inline constexpr uint16_t kMsgCharGenOk = 0x203B;
inline constexpr uint16_t kMsgCharGenFail = 0x203C;

inline constexpr size_t kCharacterListSize = 296;
inline constexpr size_t kCreationOptionsSize = 660;
inline constexpr size_t kTemplateDataSize = 20;
inline constexpr size_t kNewCharDataSize = 64;
inline constexpr size_t kCharacterSlots = 3;

struct LobbyCharacter {
    std::u16string name;                 // at most 20 units are sent
    std::array<uint16_t, 3> info{};
    uint32_t appearance = 0;
    std::array<uint32_t, 10> equipment{};
    uint32_t pose = 0;
    uint32_t handSlots = 0;
};

// CHARACTER_LIST: `count` is written as given (a test may claim more than the slots hold); the slots hold the
// first three characters.
Bytes EncodeCharacterList(const std::vector<LobbyCharacter>& characters, uint8_t count, uint8_t maxCharacters);

struct CreationOptions {
    std::array<uint32_t, 5> originText{}, originDescription{};
    uint8_t freePoints = 0;
    std::array<std::array<uint8_t, 3>, 5> attributes{};   // value, minimum, maximum
    std::array<uint32_t, 10> templateText{}, templateDescription{};
    std::array<uint32_t, 10> styleText{}, styleDescription{}, stylePose{}, styleHandSlots{};
    std::array<uint32_t, 20> pickText{}, pickDescription{};
    std::array<uint32_t, 20> backgroundText{}, backgroundDescription{};
    std::array<uint16_t, 20> pickCode{};
};
Bytes EncodeCreationOptions(const CreationOptions& options);

struct TemplateData {
    std::array<uint8_t, 5> attributes{};
    std::array<uint8_t, 6> picks{};
    uint8_t style = 0;
    uint8_t origin = 0;
};
Bytes EncodeTemplateData(const TemplateData& data);

// NEW_CHAR_DATA as the client sends it; `ok` is false unless it is 64 bytes.
struct NewCharacter {
    bool ok = false;
    uint8_t row = 0;
    uint32_t appearance = 0;
    std::u16string name;                 // up to the first zero unit
    std::array<uint8_t, 6> pickCodes{};
    uint8_t style = 0;
    uint8_t background = 0;
    std::array<uint8_t, 5> attributes{};
    uint8_t typeFlag = 0;
    uint8_t origin = 0;
    uint8_t templateNumber = 0;
};
NewCharacter DecodeNewCharacter(const Bytes& payload);

// What the lobby answers with. A new character whose name is taken, or past maxCharacters, gets CHARGEN_FAIL.
struct Lobby {
    std::vector<LobbyCharacter> characters;
    uint8_t maxCharacters = 3;
    CreationOptions options;
    std::map<uint8_t, TemplateData> templates;     // by template number
    uint16_t createdText = 0;                      // CHARGEN_OK's text id
    uint16_t refusedText = 0;                      // CHARGEN_FAIL's text id
};

// The lobby's answer to one game message of the world server, or none for a message it does not serve.
// A finished character is added to the lobby's list.
std::optional<GameMessage> AnswerLobbyMessage(Lobby& lobby, const GameMessage& request);

} // namespace peer
