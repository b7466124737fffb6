#pragma once
#include "tools/peer/PeerCodec.h"
#include "tools/peer/RequestTable.h"

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

// The servers' side of the account, social, text and party exchanges: the messages they send, from the
// protocol's tables (id, size, named fields; every byte no field names is 0), and the answers of the world
// server (message of the day, mail) and of the zone server (names, party list) from a script.
namespace peer {

struct MessageField {
    uint16_t offset = 0;
    FieldType type = FieldType::U8;
    const char* name = "";
    uint16_t width = 0;                  // bytes of a UTF-16 text field
    uint8_t count = 1;                   // an array: elements named "NAME[i]", stride bytes apart
    uint8_t stride = 0;
};

struct MessageForm {
    uint16_t id = 0;
    const char* name = "";
    uint16_t size = 0;
    std::vector<MessageField> fields;
};

const std::vector<MessageForm>& SocialMessageForms();
// The form of that name (and size, for messages of two sizes; 0 takes the first).
const MessageForm* FindMessageForm(const std::string& name, uint16_t size = 0);

struct MessageValues {
    std::map<std::string, uint32_t> values;
    std::map<std::string, std::u16string> texts;   // cut at the field; a shorter text ends with zero bytes
};
// The named form's payload. An unknown name gives an empty payload.
Bytes EncodeMessage(const std::string& name, const MessageValues& fields, uint16_t size = 0);
// The payload of a form: its size, the named fields written, every other byte 0.
Bytes EncodeForm(const MessageForm& form, const MessageValues& fields);
// A float32 field's value: its bits.
uint32_t FloatBits(float value);

// What the servers answer from.
struct MotdScript {
    uint32_t version = 1;
    uint32_t nameCacheKey = 0;
    // Each line written as given into its 250 characters, zeros after it: a line shorter than 250 ends early.
    std::vector<std::u16string> lines;
    std::optional<uint32_t> announcedCount;   // the COUNT of MOTD_VER; the number of lines unless set
    std::vector<uint16_t> texts;              // MOTD_DATA's text ids, at most 10
    std::vector<uint32_t> firstValues, secondValues;
};

struct Mail {
    std::u16string sender;
    std::u16string text;
};

struct SocialScript {
    MotdScript motd;
    std::deque<Mail> mailbox;                 // MAIL answers the first and takes it out
    std::map<uint32_t, std::u16string> characterNames;
    std::map<uint32_t, std::u16string> guildNames;
    std::vector<uint32_t> party;              // member ids; empty: PARTY_DATA of 0 bytes
};

// The world server's answer to a TCP request (type, payload after the account name); none for the
// requests these exchanges do not serve or a line the message does not have.
std::optional<GameMessage> AnswerSocialWorldRequest(SocialScript& script, uint8_t type, const Bytes& request);
// The zone server's answer to REQ_CHAR_NAME, REQ_GUILD_NAME and REQ_PARTY_LIST; none for a name the script
// lacks and for other messages.
std::optional<GameMessage> AnswerSocialZoneRequest(const SocialScript& script, uint16_t id, const Bytes& payload);

} // namespace peer
