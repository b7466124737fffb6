/*
 * Encodes the lobby's answers with a ByteWriter and decodes the client's finished character with a
 * ByteReader. AnswerLobbyMessage routes each request id to one encoder. For NEW_CHAR_DATA it
 * checks the decode, the name and the character limit before appending the character to the
 * lobby's list. Each payload's byte layout is simply the order of its writes.
 */
#include "tools/peer/PeerLobby.h"

#include "platform/core/ByteIO.h"

#include <algorithm>

namespace peer {

namespace {

void PutWords(plat::ByteWriter& w, const uint32_t* words, size_t n) {
    for (size_t i = 0; i < n; ++i) w.U32(words[i]);
}

Bytes Taken(const plat::ByteWriter& w) { return Bytes(w.Data().begin(), w.Data().end()); }

} // namespace

Bytes EncodeCharacterList(const std::vector<LobbyCharacter>& characters, uint8_t count, uint8_t maxCharacters) {
    // Unfilled slots stay zero, so fewer than three characters still fill all three slots, and
    // characters past the third are dropped.
    std::array<LobbyCharacter, kCharacterSlots> slots{};
    for (size_t i = 0; i < kCharacterSlots && i < characters.size(); ++i) slots[i] = characters[i];
    plat::ByteWriter w;
    w.U8(count);
    w.U8(maxCharacters);
    // Each name is written as 20 UTF-16 units, padded with zeros; longer names are cut at 20
    // units.
    for (const LobbyCharacter& c : slots)
        for (size_t i = 0; i < 20; ++i) w.U16(i < c.name.size() ? c.name[i] : 0);
    // Fields are grouped by kind across the slots, not per character. The total is 2 + 120 names +
    // 18 info + 12 appearance + 120 equipment + 12 pose + 12 hand slots = 296 bytes, which is
    // kCharacterListSize.
    for (size_t info = 0; info < 3; ++info)
        for (const LobbyCharacter& c : slots) w.U16(c.info[info]);
    for (const LobbyCharacter& c : slots) w.U32(c.appearance);
    for (const LobbyCharacter& c : slots) PutWords(w, c.equipment.data(), c.equipment.size());
    for (const LobbyCharacter& c : slots) w.U32(c.pose);
    for (const LobbyCharacter& c : slots) w.U32(c.handSlots);
    return Taken(w);
}

Bytes EncodeCreationOptions(const CreationOptions& o) {
    plat::ByteWriter w;
    PutWords(w, o.originText.data(), 5);
    PutWords(w, o.originDescription.data(), 5);
    w.U8(o.freePoints);
    for (const auto& a : o.attributes)
        for (uint8_t v : a) w.U8(v);
    PutWords(w, o.templateText.data(), 10);
    PutWords(w, o.templateDescription.data(), 10);
    PutWords(w, o.styleText.data(), 10);
    PutWords(w, o.styleDescription.data(), 10);
    PutWords(w, o.stylePose.data(), 10);
    PutWords(w, o.styleHandSlots.data(), 10);
    // A zero word between the style arrays and the pick arrays. With it, the payload totals 40 + 1
    // + 15 + 240 + 4 + 320 + 40 = 660 bytes, which is kCreationOptionsSize.
    w.U32(0);
    PutWords(w, o.pickText.data(), 20);
    PutWords(w, o.pickDescription.data(), 20);
    PutWords(w, o.backgroundText.data(), 20);
    PutWords(w, o.backgroundDescription.data(), 20);
    for (uint16_t code : o.pickCode) w.U16(code);
    return Taken(w);
}

Bytes EncodeTemplateData(const TemplateData& d) {
    plat::ByteWriter w;
    // The leading zero word and the three trailing zero bytes bring the 13 data bytes to 20, which
    // is kTemplateDataSize.
    w.U32(0);
    for (uint8_t v : d.attributes) w.U8(v);
    for (uint8_t v : d.picks) w.U8(v);
    w.U8(d.style);
    w.U8(d.origin);
    w.U8(0);
    w.U8(0);
    w.U8(0);
    return Taken(w);
}

NewCharacter DecodeNewCharacter(const Bytes& payload) {
    NewCharacter c;
    // Any other length returns a default character with ok false, which AnswerLobbyMessage
    // refuses.
    if (payload.size() != kNewCharDataSize) return c;
    plat::ByteReader r(payload.data(), payload.size());
    c.row = r.U8();
    r.Skip(3);
    c.appearance = r.U32();
    bool ended = false;
    // All 20 units are read even after the terminator, so the fields that follow stay at their
    // offsets; units after the first zero are dropped.
    for (int i = 0; i < 20; ++i) {
        const char16_t unit = static_cast<char16_t>(r.U16());
        ended = ended || unit == 0;
        if (!ended) c.name.push_back(unit);
    }
    for (uint8_t& v : c.pickCodes) v = r.U8();
    c.style = r.U8();
    c.background = r.U8();
    for (uint8_t& v : c.attributes) v = r.U8();
    c.typeFlag = r.U8();
    c.origin = r.U8();
    c.templateNumber = r.U8();
    // ok also requires the reader to report that it read within the payload.
    c.ok = r.Ok();
    return c;
}

std::optional<GameMessage> AnswerLobbyMessage(Lobby& lobby, const GameMessage& request) {
    auto answer = [](uint16_t id, Bytes payload) { return GameMessage{id, std::move(payload)}; };
    // A text id is sent as a two-byte little-endian payload; for example, 0x1234 becomes {0x34,
    // 0x12}.
    auto text = [](uint16_t id) { return Bytes{static_cast<uint8_t>(id), static_cast<uint8_t>(id >> 8)}; };
    switch (request.id) {
    case kMsgCharacterListRequest:
        // The count is clamped to the three slots here, although EncodeCharacterList writes
        // whatever count it is given.
        return answer(kMsgCharacterList,
                      EncodeCharacterList(lobby.characters,
                                          static_cast<uint8_t>(std::min(lobby.characters.size(), kCharacterSlots)),
                                          lobby.maxCharacters));
    case kMsgNewCharacterRequest:
        return answer(kMsgNewCharacterData, EncodeCreationOptions(lobby.options));
    case kMsgTemplateRequest: {
        const uint8_t number = request.payload.empty() ? 0 : request.payload[0];
        auto found = lobby.templates.find(number);
        // An unknown template number is answered with an all-zero template rather than with no
        // answer.
        return answer(kMsgTemplateData, EncodeTemplateData(found != lobby.templates.end() ? found->second : TemplateData{}));
    }
    case kMsgNewCharData: {
        const NewCharacter c = DecodeNewCharacter(request.payload);
        // Names are compared exactly, unit by unit. A failed decode is also checked against the
        // list, but the ok test below refuses it anyway.
        const bool taken = std::any_of(lobby.characters.begin(), lobby.characters.end(),
                                       [&](const LobbyCharacter& k) { return k.name == c.name; });
        if (!c.ok || taken || lobby.characters.size() >= lobby.maxCharacters)
            return answer(kMsgCharGenFail, text(lobby.refusedText));
        // Only name and appearance carry over, so the character's other fields are zero in later
        // CHARACTER_LIST answers.
        LobbyCharacter made;
        made.name = c.name;
        made.appearance = c.appearance;
        lobby.characters.push_back(made);
        return answer(kMsgCharGenOk, text(lobby.createdText));
    }
    default:
        return std::nullopt;
    }
}

} // namespace peer
