/*
 * Holds the zone server's forms for the player's own stats, inventory, lists and movement, and
 * moves scripted walkers along a path to produce movement messages. WalkerPosition interpolates a
 * point from elapsed time. WalkerMovement encodes that point as absolute float bits, and
 * WalkerVector encodes it as 16-bit offsets from a base. AnswerEntityZoneRequest returns a
 * prepared message from an EntityScript, looked up by the entity id in the payload or by the
 * request id.
 */
#include "tools/peer/PeerOwnMovement.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace peer {

namespace {

using F = FieldType;

// Describes an array field of count elements spaced stride bytes apart from offset, with the
// fourth member left 0.
MessageField Array(uint16_t offset, F type, const char* name, uint8_t count, uint8_t stride)
{
    return {offset, type, name, 0, count, stride};
}

constexpr uint16_t kReqUnknownEntity = 0xC005, kReqCharAttributes = 0xC009, kReqTargetData = 0xC00E;

// Reads little-endian; bytes past the payload's end read as zero, so an empty payload gives id 0.
uint32_t ReadU32(const Bytes& payload, size_t at)
{
    uint32_t v = 0;
    for (size_t i = 0; i < 4 && at + i < payload.size(); ++i)
        v |= static_cast<uint32_t>(payload[at + i]) << (8 * i);
    return v;
}

} // namespace

const std::vector<MessageForm>& OwnMovementMessageForms()
{
    // INVENTORY appears twice, at 116 and 164 bytes. The larger form repeats the first 116 bytes
    // and adds equipment, gold, stash, weight and weapon after them, and callers pick a form by
    // size.
    static const std::vector<MessageForm> forms = {
        {0xD012, "PC_DATA", 252,
         {{0, F::U16, "HP"}, {2, F::U16, "MAX_HP"}, {4, F::U16, "CHI"}, {6, F::U16, "MAX_CHI"}, {8, F::U32, "FLAGS"},
          {12, F::U32, "HELD"}, {16, F::U32, "WEAPON"}, Array(20, F::U32, "BAR_ID", 40, 4),
          Array(180, F::U8, "BAR_KIND", 40, 1), Array(220, F::U16, "ATTACHMENT", 10, 2), {240, F::U8, "HELD_COUNT"},
          {241, F::U8, "HELD_IDENTIFIED"}, {242, F::U8, "ATTACK_MODE"}, {243, F::U8, "MOVE_MODE"},
          {244, F::U8, "WEATHER"}, {245, F::U8, "LEVEL_GAUGE"}, {248, F::F32, "TIME"}}},
        {0xD013, "CHAR_ATTRIBUTES", 124,
         {{0, F::U32, "XP"}, Array(4, F::U16, "RESIST", 5, 2), {14, F::Text, "NAME", 40, 1, 0},
          Array(54, F::U8, "ATTRIBUTE", 10, 1), {64, F::U16, "MAX_CHI"}, {66, F::U16, "CHI"}, {68, F::U16, "MAX_HP"},
          {70, F::U16, "HP"}, Array(72, F::U16, "DAMAGE", 10, 2), {92, F::U16, "AR"}, {94, F::U16, "DR"},
          {96, F::U16, "STAT_2013"}, {98, F::U16, "MAX_WEIGHT"}, {100, F::U8, "LEVEL"}, {102, F::U16, "FACTION"},
          {104, F::U16, "STATUS"}, {106, F::U16, "POINTS"}, {108, F::U8, "TEMPLATE"}, Array(112, F::U32, "VALUE", 3, 4)}},
        {0xD011, "INVENTORY", 116,
         {{0, F::U8, "GROUP"}, Array(4, F::U32, "ITEM", 16, 4), Array(68, F::U16, "COUNT", 16, 2),
          Array(100, F::U8, "IDENTIFIED", 16, 1)}},
        {0xD011, "INVENTORY", 164,
         {{0, F::U8, "GROUP"}, Array(4, F::U32, "ITEM", 16, 4), Array(68, F::U16, "COUNT", 16, 2),
          Array(100, F::U8, "IDENTIFIED", 16, 1), {116, F::U32, "ARMOUR"}, {120, F::U32, "AMULET"},
          {124, F::U32, "BRACER"}, {128, F::U32, "FOOTWEAR"}, {132, F::U32, "SHOULDER"}, {136, F::U32, "MASK"},
          {140, F::U32, "RING1"}, {144, F::U32, "RING2"}, {148, F::U32, "GOLD"}, {152, F::U32, "STASH"},
          {156, F::U16, "WEIGHT"}, {158, F::U16, "MAX_WEIGHT"}, {160, F::U32, "WEAPON"}}},
        {0xD014, "SKILL_LIST", 60,
         {{0, F::U16, "COUNT"}, {2, F::U16, "INDEX"}, {4, F::U16, "POINTS"}, Array(8, F::U32, "ID", 10, 4),
          Array(48, F::U8, "LEVEL", 10, 1)}},
        {0xD015, "POWER_LIST", 60,
         {{0, F::U16, "COUNT"}, {2, F::U16, "INDEX"}, {4, F::U16, "POINTS"}, Array(8, F::U32, "ID", 10, 4),
          Array(48, F::U8, "LEVEL", 10, 1)}},
        {0xD016, "STANCE_LIST", 60,
         {{0, F::U16, "COUNT"}, {2, F::U16, "INDEX"}, {4, F::U16, "POINTS"}, Array(8, F::U32, "ID", 10, 4),
          Array(48, F::U8, "LEVEL", 10, 1)}},
        {0xD024, "CHAINPOW_LIST", 102, {{0, F::U8, "COUNT"}, Array(2, F::U16, "ID", 50, 2)}},
        {0x7006, "GOLD_UPDATE", 16, {{0, F::U32, "CHAR"}, {8, F::U32, "VALUE"}, {12, F::U8, "LOC"}}},
        {0x7038, "CUR_WEIGHT", 4, {{0, F::U16, "WEIGHT"}, {2, F::U16, "MAX_WEIGHT"}}},
        {0x4000, "MOVEMENT", 24,
         {{0, F::U32, "CHAR"}, {4, F::U32, "TIME"}, {8, F::F32, "X"}, {12, F::F32, "Y"}, {16, F::F32, "Z"},
          {20, F::U8, "FACING"}, {21, F::U8, "SPEED"}, {22, F::U8, "JUMP"}}},
        {0x4002, "JUMP", 28,
         {{0, F::U32, "CHAR"}, {4, F::U32, "TIME"}, {8, F::F32, "X"}, {12, F::F32, "Y"}, {16, F::F32, "Z"},
          {20, F::F32, "FACING"}, {24, F::U8, "SPEED"}, {25, F::U8, "TYPE"}}},
        {0x4003, "ANIMATE", 16, {{0, F::U32, "CHAR"}, {4, F::U32, "TARGET"}, {12, F::U16, "ACTIONID"}}},
        {0x4004, "MOVE_SPEED_ALLOWED", 1, {{0, F::U8, "MODE"}}},
        {0x4005, "ANIM_QUEUE", 20,
         {{0, F::U32, "CHAR"}, {4, F::U32, "TARGET"}, {8, F::F32, "FACTOR"}, Array(12, F::U16, "ACTION", 3, 2),
          {18, F::U8, "COUNT"}}},
        {0x4011, "BEGIN_SPRINT", 1, {{0, F::U8, "MOVERATE"}}},
        {0x4012, "MOVE_SPEED_CURRENT", 1, {{0, F::U8, "SPEED"}}},
        {0x4020, "MOVE_MARKER", 20,
         {{0, F::U32, "TIME"}, {4, F::F32, "X"}, {8, F::F32, "Y"}, {12, F::F32, "Z"}, {16, F::U8, "DIR"},
          {17, F::U8, "SPEED"}}},
        {0x4021, "MOVE_VECTOR", 16,
         {{0, F::U32, "CHAR"}, {4, F::U16, "X"}, {6, F::U16, "Y"}, {8, F::U16, "Z"}, {10, F::U8, "DIR"},
          {11, F::U8, "SPEED"}, {12, F::U8, "JUMP"}}},
        {0x4022, "RELIC_POS", 16, {{0, F::U32, "ID"}, {4, F::F32, "X"}, {8, F::F32, "Y"}, {12, F::F32, "Z"}}},
    };
    return forms;
}


// With size 0 a name matches its first form, so INVENTORY gives the 116-byte form. A size that no
// form of that name has gives an empty payload.
Bytes EncodeOwnMovementMessage(const std::string& name, const MessageValues& fields, uint16_t size)
{
    for (const MessageForm& form : OwnMovementMessageForms())
        if (name == form.name && (size == 0 || form.size == size))
            return EncodeForm(form, fields);
    return {};
}

std::array<float, 3> WalkerPosition(const Walker& walker, uint32_t elapsedMs)
{
    if (walker.path.empty())
        return {0.0f, 0.0f, 0.0f};
    // A stepMs of 0 is treated as 1, so the division and modulo below never divide by zero.
    const uint32_t step = std::max<uint32_t>(walker.stepMs, 1);
    // leg is the index of the path point most recently passed. For example, stepMs 1000 and
    // elapsedMs 2500 give leg 2 and t 0.5, halfway from path[2] to path[3].
    const size_t leg = elapsedMs / step;
    // On a one-point path, or once the last leg is over, the walker stays at the final point.
    if (leg + 1 >= walker.path.size())
        return walker.path.back();
    const float t = static_cast<float>(elapsedMs % step) / static_cast<float>(step);
    const auto& a = walker.path[leg];
    const auto& b = walker.path[leg + 1];
    return {a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t, a[2] + (b[2] - a[2]) * t};
}

GameMessage WalkerMovement(const Walker& walker, uint32_t elapsedMs, uint32_t timeStamp)
{
    const std::array<float, 3> p = WalkerPosition(walker, elapsedMs);
    MessageValues v;
    v.values = {{"CHAR", walker.id}, {"TIME", timeStamp}, {"SPEED", walker.speed},
                {"X", FloatBits(p[0])}, {"Y", FloatBits(p[1])}, {"Z", FloatBits(p[2])}};
    // TIME is the caller's stamp, not elapsedMs, and FACING and JUMP stay 0.
    return {0x4000, EncodeOwnMovementMessage("MOVEMENT", v)};
}

GameMessage WalkerVector(const Walker& walker, uint32_t elapsedMs, const std::array<float, 3>& base)
{
    const std::array<float, 3> p = WalkerPosition(walker, elapsedMs);
    auto offset = [](float from, float to) {
        // The offset is base minus position, rounded and clamped to the int16 range before its
        // bits go into the unsigned field. For example, base 100 and position 102.6 give -3, sent
        // as 0xFFFD.
        const float d = std::clamp(std::round(from - to), -32768.0f, 32767.0f);
        return static_cast<uint32_t>(static_cast<uint16_t>(static_cast<int16_t>(d)));
    };
    MessageValues v;
    v.values = {{"CHAR", walker.id}, {"X", offset(base[0], p[0])}, {"Y", offset(base[1], p[1])},
                {"Z", offset(base[2], p[2])}, {"SPEED", walker.speed}};
    return {0x4021, EncodeOwnMovementMessage("MOVE_VECTOR", v)};
}

std::optional<GameMessage> AnswerEntityZoneRequest(const EntityScript& script, uint16_t id, const Bytes& payload)
{
    // REQ_UNKNOWN_ENTITY and REQ_TARGET_DATA carry the entity id in their first four bytes. An id
    // the script lacks gets no answer.
    if (id == kReqUnknownEntity) {
        auto info = script.infos.find(ReadU32(payload, 0));
        if (info == script.infos.end())
            return std::nullopt;
        return info->second;
    }
    if (id == kReqTargetData) {
        auto target = script.targets.find(ReadU32(payload, 0));
        if (target == script.targets.end())
            return std::nullopt;
        return target->second;
    }
    // Answered with the script's stored message whatever the payload holds.
    if (id == kReqCharAttributes)
        return script.attributes;
    // Any other request id is looked up in lists, so a script can answer any id with a prepared
    // message.
    auto list = script.lists.find(id);
    if (list == script.lists.end())
        return std::nullopt;
    return list->second;
}

} // namespace peer
