/*
 * Builds message payloads from a table of forms, and answers the world and zone servers' social
 * requests from a SocialScript. Each form gives a message's id, payload size and named fields.
 * FindMessageForm picks a form by name and, where two share a name, by size. EncodeForm writes a
 * zero-filled payload and sets only the fields the caller named, little-endian, with text as
 * UTF-16 units. The two Answer functions turn a request into MessageValues and encode the matching
 * form. The world answer to a mail request takes mail out of the script's mailbox, so that script
 * is not const.
 */
#include "tools/peer/PeerSocial.h"

#include <algorithm>
#include <cstring>

namespace peer {

namespace {

using F = FieldType;

// An array field holds count elements, stride bytes apart, named "NAME[0]" onward; width stays 0
// because only text uses it.
MessageField Array(uint16_t offset, F type, const char* name, uint8_t count, uint8_t stride)
{
    return {offset, type, name, 0, count, stride};
}

// A single UTF-16 text of width bytes, so it holds at most width/2 characters.
MessageField Text(uint16_t offset, const char* name, uint16_t width) { return {offset, F::Text, name, width, 1, 0}; }

// Writes the low bytes of value little-endian and drops any byte past the payload's end. For
// example, 0x1234 with bytes 2 at 5 sets out[5]=0x34 and out[6]=0x12.
void Put(Bytes& out, size_t at, uint32_t value, size_t bytes)
{
    for (size_t i = 0; i < bytes && at + i < out.size(); ++i)
        out[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// Every type other than U8 and U16 is written as 4 bytes.
size_t Width(F type)
{
    switch (type) {
    case F::U8: return 1;
    case F::U16: return 2;
    default: return 4;
    }
}

// Bytes past the end read as 0, so a payload {0x05, 0x01} reads as 0x105.
uint32_t ReadU32(const Bytes& payload, size_t at)
{
    uint32_t v = 0;
    for (size_t i = 0; i < 4 && at + i < payload.size(); ++i)
        v |= static_cast<uint32_t>(payload[at + i]) << (8 * i);
    return v;
}

} // namespace

const std::vector<MessageForm>& SocialMessageForms()
{
    // Built once, on the first call. Where a name appears twice (PARTY_DATA, BROTHERHOOD,
    // GUILD_MEMBERLIST), a size of 0 finds the first entry listed, so the order of those entries
    // matters.
    static const std::vector<MessageForm> forms = {
        {0xA030, "MOTD_VER", 12, {{0, F::U32, "VER"}, {4, F::U32, "COUNT"}, {8, F::U32, "CHARCACHE"}}},
        {0xA033, "MOTD_MSG", 502, {{0, F::U8, "ID"}, Text(2, "LINE", 500)}},
        {0xA016, "MOTD_DATA", 104,
         {Array(0, F::U16, "TEXT", 10, 2), {20, F::U8, "REM"}, Array(24, F::U32, "VALUE1", 10, 4),
          Array(64, F::U32, "VALUE2", 10, 4)}},
        {0xA017, "MAIL_DATA", 202, {Text(0, "SENDER", 40), Text(40, "TEXT", 160), {200, F::U8, "REM"}}},
        {0xD005, "CHAR_NAME", 44, {{0, F::U32, "ID"}, Text(4, "NAME", 40)}},
        {0xE026, "GUILD_NAME", 44, {{0, F::U32, "ID"}, Text(4, "NAME", 40)}},
        {0xD018, "PARTY_DATA", 44, {Array(0, F::U32, "ID", 10, 4), {40, F::U8, "NUM_OF_MEMBERS"}}},
        {0xD018, "PARTY_DATA", 0, {}},
        {0xD01C, "PARTY_UPDATE", 144,
         {Array(0, F::U32, "ID", 10, 4), Array(40, F::U8, "HP", 10, 1), Array(50, F::U8, "CHI", 10, 1),
          Array(60, F::U32, "EFFECTS1", 10, 8), Array(64, F::U32, "EFFECTS2", 10, 8), {140, F::U8, "COUNT"}}},
        {0xE000, "OFFER_JOIN_PARTY", 16, {{0, F::U32, "SRC_CHAR"}, {4, F::U32, "DEST_CHAR"}, {8, F::U32, "PARTY_ID"}}},
        {0xE004, "OFFER_JOIN_BROTHER", 16,
         {{0, F::U32, "SRC_CHAR"}, {4, F::U32, "DEST_CHAR"}, {8, F::U32, "BRO_ID"}, {12, F::U8, "KIND"}}},
        {0xE008, "OFFER_JOIN_CLAN", 16,
         {{0, F::U32, "SRC_CHAR"}, {4, F::U32, "DEST_CHAR"}, {8, F::U32, "CLAN_ID"}, {12, F::U8, "KIND"}}},
        {0xE042, "OFFER_JOIN_GUILD", 16,
         {{0, F::U32, "SRC_CHAR"}, {4, F::U32, "DEST_CHAR"}, {8, F::U32, "GUILD_ID"}, {12, F::U8, "KIND"}}},
        {0xE028, "OFFER_GUILD_ALLY", 16,
         {{0, F::U32, "SRC_CHAR"}, {4, F::U32, "DEST_CHAR"}, {8, F::U32, "GUILD_ID"}, {12, F::U8, "KIND"}}},
        {0x6010, "CHAT", 180,
         {{0, F::U32, "CHARID"}, Text(4, "TEXT", 164), {168, F::U32, "PARAM1"}, {172, F::U32, "PARAM2"},
          {176, F::U32, "PARAM3"}}},
        {0x8005, "STRING", 16, {{0, F::U16, "STRING"}, {4, F::U32, "PARAM1"}, {8, F::U32, "PARAM2"}, {12, F::U8, "TYPE"}}},
        // Social list pages
        {0xD01F, "FRIENDLIST", 60,
         {Array(0, F::U8, "ONLINE", 10, 1), Array(12, F::U32, "ID", 10, 4), {52, F::U8, "COUNT"}, {54, F::U16, "IDX"},
          {56, F::U16, "TOTAL"}}},
        {0xE03E, "HALL_LIST", 160,
         {Array(0, F::U32, "ID", 22, 4), Array(88, F::U16, "TEXT", 22, 2), {132, F::U8, "COUNT"}, {134, F::U16, "IDX"},
          {136, F::U16, "TOTAL"}, {140, F::U16, "TITLE"}, {144, F::U32, "MEMBERS"}, {148, F::U16, "THIRD"},
          {156, F::U16, "SECOND"}}},
        {0xE03C, "HALL_MEMBERLIST", 88,
         {Array(0, F::U32, "ID", 10, 4), Array(40, F::U16, "RANK", 10, 2), Array(60, F::U8, "ONLINE", 10, 1),
          {70, F::U8, "COUNT"}, {72, F::U16, "IDX"}, {74, F::U16, "TOTAL"}, {76, F::U32, "GROUP"}, {80, F::U32, "TITLE"}}},
        {0xD021, "WHO", 68,
         {Array(0, F::U16, "LEVEL", 10, 2), Array(20, F::U32, "ID", 10, 4), {60, F::U8, "COUNT"}, {62, F::U16, "IDX"},
          {64, F::U16, "TOTAL"}}},
        // The long form names the brotherhood's leader.
        {0xD019, "BROTHERHOOD", 60,
         {Array(0, F::U32, "ID", 10, 4), Array(40, F::U8, "ONLINE", 10, 1), {50, F::U8, "COUNT"}, {51, F::U8, "TOTAL"},
          {52, F::U32, "LEADER"}, {56, F::U8, "LEADER_ONLINE"}}},
        {0xD019, "BROTHERHOOD", 52,
         {Array(0, F::U32, "ID", 10, 4), Array(40, F::U8, "ONLINE", 10, 1), {50, F::U8, "COUNT"}, {51, F::U8, "TOTAL"}}},
        {0xE024, "GUILD_MEMBERLIST", 88,
         {Array(0, F::U32, "ID", 10, 4), Array(40, F::U16, "RANK", 10, 2), Array(60, F::U8, "ONLINE", 10, 1),
          {70, F::U8, "COUNT"}, {72, F::U16, "IDX"}, {74, F::U16, "TOTAL"}, {76, F::U32, "GUILD"}}},
        {0xE024, "GUILD_MEMBERLIST", 76,
         {Array(0, F::U32, "ID", 10, 4), Array(40, F::U16, "RANK", 10, 2), Array(60, F::U8, "ONLINE", 10, 1),
          {70, F::U8, "COUNT"}, {72, F::U16, "IDX"}, {74, F::U16, "TOTAL"}}},
        // Clans and guilds: what they are, a change of the own or another character's, the clan's rating log.
        {0xD026, "CLAN_INFO", 372,
         {{0, F::U16, "CLAN"}, {4, F::U32, "MEMBERS"}, {8, F::U32, "VALUE"}, Array(12, F::U8, "RELATION", 20, 1),
          Array(32, F::U8, "ALLIED", 20, 1), Array(52, F::U32, "VALUE_A", 20, 4), Array(132, F::U32, "TIME_A", 20, 4),
          Array(212, F::U32, "VALUE_B", 20, 4), Array(292, F::U32, "TIME_B", 20, 4)}},
        {0xD02A, "GUILD_INFO", 12, {{0, F::U16, "CLAN"}, {4, F::U32, "VALUE"}, {8, F::U32, "GUILD"}}},
        {0xE021, "CLAN_UPDATE", 16,
         {{0, F::U32, "ID"}, {4, F::U32, "GUILD"}, {8, F::U16, "STR"}, {10, F::U16, "VALUE"}, {12, F::U8, "FLAG"}}},
        {0xE038, "CLAN_PRESTIGE_LOG", 344,
         {Array(4, F::U32, "VALUE2", 20, 4), Array(84, F::U16, "TEXT", 20, 2), Array(124, F::U16, "AMOUNT", 20, 2),
          Array(164, F::U32, "VALUE1", 20, 4), Array(244, F::U32, "VALUE3", 20, 4), Array(324, F::U8, "IS_CLAN", 20, 1)}},
    };
    return forms;
}

// Scans in table order and returns a pointer into the static table, which stays valid for the
// whole run.
const MessageForm* FindMessageForm(const std::string& name, uint16_t size)
{
    for (const MessageForm& form : SocialMessageForms())
        if (name == form.name && (size == 0 || form.size == size))
            return &form;
    return nullptr;
}

// A size that no form of that name has gives an empty payload, just like an unknown name.
Bytes EncodeMessage(const std::string& name, const MessageValues& fields, uint16_t size)
{
    const MessageForm* form = FindMessageForm(name, size);
    return form ? EncodeForm(*form, fields) : Bytes{};
}

// memcpy moves the float's bits unchanged into a U32 field value; for example, 1.0f gives
// 0x3F800000.
uint32_t FloatBits(float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

Bytes EncodeForm(const MessageForm& form, const MessageValues& fields)
{
    Bytes out(form.size, 0);
    for (const MessageField& field : form.fields) {
        for (uint8_t i = 0; i < field.count; ++i) {
            // A field with a count of 1 uses its bare name; TEXT with a count of 10 is looked up
            // as "TEXT[0]" through "TEXT[9]".
            const std::string key = field.count == 1 ? field.name : std::string(field.name) + "[" + std::to_string(i) + "]";
            // For example, element 3 of VALUE1 (offset 24, stride 4) lands at byte 36.
            const size_t at = field.offset + static_cast<size_t>(i) * field.stride;
            if (field.type == F::Text) {
                auto text = fields.texts.find(key);
                // A text that is not given leaves its bytes 0.
                if (text == fields.texts.end())
                    continue;
                // Each character takes 2 bytes, so a field of width 500 holds 250 characters; a
                // shorter text leaves zeros after it.
                const size_t chars = std::min<size_t>(text->second.size(), field.width / 2);
                for (size_t c = 0; c < chars; ++c)
                    Put(out, at + 2 * c, text->second[c], 2);
                continue;
            }
            auto value = fields.values.find(key);
            if (value != fields.values.end())
                Put(out, at, value->second, Width(field.type));
        }
    }
    return out;
}

std::optional<GameMessage> AnswerSocialWorldRequest(SocialScript& script, uint8_t type, const Bytes& request)
{
    const MotdScript& motd = script.motd;
    MessageValues v;
    switch (type) {
    case kReqMotdVersion:
        // COUNT is the number of lines unless the script sets announcedCount.
        v.values = {{"VER", motd.version},
                    {"COUNT", motd.announcedCount.value_or(static_cast<uint32_t>(motd.lines.size()))},
                    {"CHARCACHE", motd.nameCacheKey}};
        return GameMessage{0xA030, EncodeMessage("MOTD_VER", v)};
    case kReqMotdLine: {
        const uint8_t line = request.size() > 1 ? request[1] : 0;
        if (line == 0 || line > motd.lines.size())
            return std::nullopt;
        v.values = {{"ID", line}};
        v.texts = {{"LINE", motd.lines[line - 1u]}};
        return GameMessage{0xA033, EncodeMessage("MOTD_MSG", v)};
    }
    case kReqMotdList:
        // Only 10 text ids fit. A missing first or second value is written as 0.
        for (size_t i = 0; i < motd.texts.size() && i < 10; ++i) {
            const std::string n = "[" + std::to_string(i) + "]";
            v.values["TEXT" + n] = motd.texts[i];
            v.values["VALUE1" + n] = i < motd.firstValues.size() ? motd.firstValues[i] : 0;
            v.values["VALUE2" + n] = i < motd.secondValues.size() ? motd.secondValues[i] : 0;
        }
        // REM is a U8 field, so the mail count is capped at 255.
        v.values["REM"] = static_cast<uint32_t>(std::min<size_t>(script.mailbox.size(), 255));
        return GameMessage{0xA016, EncodeMessage("MOTD_DATA", v)};
    case kReqMail:
        // An empty mailbox still gets an answer, with a blank sender and text and REM 0.
        if (!script.mailbox.empty()) {
            v.texts = {{"SENDER", script.mailbox.front().sender}, {"TEXT", script.mailbox.front().text}};
            // The mail is popped after it is copied into the values, so REM counts the mail still
            // left after this one.
            script.mailbox.pop_front();
        }
        v.values["REM"] = static_cast<uint32_t>(std::min<size_t>(script.mailbox.size(), 255));
        return GameMessage{0xA017, EncodeMessage("MAIL_DATA", v)};
    default:
        return std::nullopt;
    }
}

std::optional<GameMessage> AnswerSocialZoneRequest(const SocialScript& script, uint16_t id, const Bytes& payload)
{
    constexpr uint16_t kReqCharName = 0xC060, kReqGuildName = 0xC05B, kReqPartyList = 0xC011;
    MessageValues v;
    if (id == kReqCharName || id == kReqGuildName) {
        // The wanted id is the payload's first 4 bytes; a shorter payload reads as 0 past its end.
        const uint32_t wanted = ReadU32(payload, 0);
        const auto& names = id == kReqCharName ? script.characterNames : script.guildNames;
        auto name = names.find(wanted);
        if (name == names.end())
            return std::nullopt;
        v.values = {{"ID", wanted}};
        v.texts = {{"NAME", name->second}};
        const char* form = id == kReqCharName ? "CHAR_NAME" : "GUILD_NAME";
        // Both form names are in the table, so the lookup finds a form.
        return GameMessage{FindMessageForm(form)->id, EncodeMessage(form, v)};
    }
    if (id != kReqPartyList)
        return std::nullopt;
    // An empty party is answered with a PARTY_DATA of zero bytes.
    if (script.party.empty())
        return GameMessage{0xD018, {}};
    // At most 10 ids are written, while NUM_OF_MEMBERS carries the full count up to 255. For
    // example, 12 members give 10 ids and NUM_OF_MEMBERS 12.
    for (size_t i = 0; i < script.party.size() && i < 10; ++i)
        v.values["ID[" + std::to_string(i) + "]"] = script.party[i];
    v.values["NUM_OF_MEMBERS"] = static_cast<uint32_t>(std::min<size_t>(script.party.size(), 255));
    // The size 44 picks the long PARTY_DATA form.
    return GameMessage{0xD018, EncodeMessage("PARTY_DATA", v, 44)};
}

} // namespace peer
