/*
 * Holds the layouts of the entity, combat and stat game messages and encodes a message from its
 * form name. Each MessageForm pairs a message id and size with named fields at byte offsets.
 * FindForm picks a form by name and, when one is given, by size, and EncodeForm turns a
 * MessageValues map into bytes by that form. PC_INFO is listed twice, 92 bytes with a name and 52
 * without, so a size of 0 always gets the first. EntityInfo and TargetData wrap the result into a
 * GameMessage.
 */
#include "tools/peer/PeerEntities.h"

namespace peer {

namespace {

using F = FieldType;

// A repeated field of count elements, stride bytes apart, from offset. Example: ATTACH at 28 with
// 10 elements of 2 bytes ends at 48, where FACTION begins.
MessageField Array(uint16_t offset, F type, const char* name, uint8_t count, uint8_t stride)
{
    return {offset, type, name, 0, count, stride};
}

// Consecutive 4-byte words from offset 0: {"OBJ", "MODEL", "LABEL"} lands at 0, 4 and 8.
std::vector<MessageField> Words(std::initializer_list<const char*> names)
{
    std::vector<MessageField> fields;
    uint16_t at = 0;
    for (const char* name : names) {
        fields.push_back({at, F::U32, name});
        at += 4;
    }
    return fields;
}

std::vector<MessageField> PCInfoFields(bool named)
{
    std::vector<MessageField> fields = {
        {0, F::U32, "CHAR"}, {4, F::U32, "MODEL"}, {8, F::U32, "FLAGS"}, {12, F::U32, "STANCE"},
        {16, F::U32, "WEAPON"}, {20, F::U32, "WEAPON2"}, {24, F::U32, "GUILD"}, Array(28, F::U16, "ATTACH", 10, 2),
        {48, F::U16, "FACTION"}, {50, F::U8, "STATE"},
    };
    // The 40-byte NAME at 52 brings the layout to 92 bytes, the size of 0xD00D; without it the
    // layout ends at 52, the size of 0xD030.
    if (named)
        fields.push_back({52, F::Text, "NAME", 40});
    return fields;
}

const MessageForm* FindForm(const std::string& name, uint16_t size)
{
    // A linear search returning the first match; size 0 matches any size, so "PC_INFO" with size 0
    // finds 0xD00D, never 0xD030.
    for (const MessageForm& form : EntityMessageForms())
        if (name == form.name && (size == 0 || form.size == size))
            return &form;
    return nullptr;
}

// Player and NPC infos carry their id in CHAR; any other form gets OBJ, the id field of
// OBJECT_INFO and SPOBJ_INFO.
const char* IdField(const std::string& form) { return form == "PC_INFO" || form == "NPC_INFO" ? "CHAR" : "OBJ"; }

} // namespace

const std::vector<MessageForm>& EntityMessageForms()
{
    // Built on the first call and kept for the process, so the pointers FindForm returns stay
    // valid. Some layouts leave bytes that no field names, such as 0 to 3 of STANCE and WEAPON or
    // 4 to 7 of HITPOINT.
    static const std::vector<MessageForm> forms = {
        // Entity presence
        {0xD00D, "PC_INFO", 92, PCInfoFields(true)},
        {0xD030, "PC_INFO", 52, PCInfoFields(false)},
        {0xD00E, "NPC_INFO", 36,
         {{0, F::U32, "CHAR"}, {4, F::U32, "MODEL"}, {8, F::U32, "FLAGS"}, {12, F::U32, "STANCE"},
          {20, F::U32, "LABEL"}, {24, F::U32, "NAME"}, {28, F::U16, "FACTION"}, {30, F::U8, "MOVERATE"},
          {31, F::U8, "STATE"}, {32, F::U8, "HALFMOVE"}}},
        {0xD00F, "OBJECT_INFO", 12, Words({"OBJ", "MODEL", "LABEL"})},
        {0xD010, "SPOBJ_INFO", 60, Words({"OBJ", "MODEL", "LABEL"})},
        {0xD017, "TARGET_DATA", 8, {{0, F::U32, "CHAR"}, {4, F::U8, "HP"}, {5, F::U8, "RELATION"}}},
        {0x1000, "TARGETING", 12, Words({"UNUSED", "SRC", "DEST"})},
        {0x1002, "ENTITY_STATE", 12, {{0, F::U32, "SEQUENCE"}, {4, F::U32, "CHAR"}, {8, F::U8, "STATE"}}},
        {0x1003, "REMOVE_ENTITY", 8, Words({"UNUSED", "ID"})},
        {0x1006, "ADD_ATTACHMENT", 8, {{0, F::U32, "ENTITY"}, {4, F::U16, "ITEM"}, {6, F::U8, "LOC"}}},
        {0x1007, "REMOVE_ATTACHMENT", 8, {{0, F::U32, "ENTITY"}, {4, F::U16, "ITEM"}, {6, F::U8, "LOC"}}},
        {0x203E, "MODELID", 8, Words({"CHAR", "MODEL"})},
        {0x203F, "ADDFLAG", 8, Words({"CHAR", "FLAGS"})},
        {0x2040, "CLEARFLAG", 8, Words({"CHAR", "FLAGS"})},
        {0x2041, "SETFLAG", 8, Words({"CHAR", "FLAGS"})},
        {0x2043, "SETVISUALFLAG", 8, Words({"CHAR", "FLAGS"})},
        // Combat, stance and stat messages
        {0x5001, "ATTACK_MODE", 1, {{0, F::U8, "MODE"}}},
        {0x5002, "COMBAT_FEEDBACK", 16,
         {{0, F::U32, "ATT"}, {4, F::U32, "TAR"}, {8, F::I32, "FEEDBACK"}, {12, F::U8, "HEALTH"}, {13, F::U8, "KIND"}}},
        {0x5003, "STANCE", 20,
         {{4, F::U32, "CHAR"}, {8, F::U32, "WEAPON"}, {12, F::U16, "STANCE"}, {14, F::U16, "RANGE"},
          {16, F::U8, "WEAPONLOC"}}},
        {0x5004, "WEAPON", 20, {{4, F::U32, "CHAR"}, {8, F::U32, "WEAPON"}, {12, F::U8, "WEAPONLOC"}}},
        {0x5029, "RDY_WEAPON", 8, Words({"CHAR", "WEAPON"})},
        {0x500A, "DUELCHALLENGE", 16, Words({"SRC_CHAR", "DEST_CHAR", "REL_ID"})},
        {0x502F, "TEAMCHALLENGE", 16,
         {{0, F::U32, "SRC_CHAR"}, {4, F::U32, "DEST_CHAR"}, {8, F::U32, "REL_ID"}, {12, F::U8, "TYPE"}}},
        {0x9012, "RESUS_OFFER", 4, Words({"CHAR"})},
        {0x901A, "OFFER_GUARD", 16,
         {{0, F::U32, "CHAR"}, {4, F::U16, "LVL"}, {6, F::U16, "RANK"}, {8, F::U32, "PREVCHAR"}, {12, F::U16, "PREVLVL"},
          {14, F::U16, "PREVRANK"}}},
        {0x901B, "GUARD_RANGE", 8, Words({"CHAR", "RANGE"})},
        {0x5032, "COOLDOWN", 8, {{0, F::U16, "ID"}, {4, F::U32, "TIME"}}},
        {0x2006, "HITPOINT", 8, {{0, F::I32, "VALUE"}}},
        {0x2007, "MAX_HITPOINT", 8, {{0, F::I32, "VALUE"}}},
        {0x2008, "CHIPOINT", 8, {{0, F::I32, "VALUE"}}},
        {0x2009, "MAX_CHIPOINT", 8, {{0, F::I32, "VALUE"}}},
        {0x2014, "STAT_UPDATE", 8, Words({"VALUE", "SECOND"})},
        {0x2005, "PRIMARY_STAT_UPDATE", 10,
         {{0, F::U16, "STR"}, {2, F::U16, "AGL"}, {4, F::U16, "CON"}, {6, F::U16, "MIN"}, {8, F::U16, "PER"}}},
        {0x200A, "DAMAGE_UPDATE", 4, {{0, F::U16, "MIN_DMG"}, {2, F::U16, "MAX_DMG"}}},
        {0x2020, "TEMPLATE_UPDATE", 1, {{0, F::U8, "FLAG"}}},
        {0x202E, "LVL_GAUGE", 1, {{0, F::U8, "VAL"}}},
        {0x8001, "EFFECT", 20,
         {{0, F::U32, "SFXID"}, {4, F::U32, "TARGET"}, {8, F::F32, "X"}, {12, F::F32, "Y"}, {16, F::F32, "Z"}}},
        {0x6005, "ADD_EFFECT_ICON", 2, {{0, F::U16, "EFFECTID"}}},
        {0x6006, "REMOVE_EFFECT_ICON", 2, {{0, F::U16, "EFFECTID"}}},
    };
    return forms;
}

Bytes EncodeEntityMessage(const std::string& name, const MessageValues& fields, uint16_t size)
{
    const MessageForm* form = FindForm(name, size);
    // An unknown name, or a size that no form of that name has, gives empty bytes.
    return form ? EncodeForm(*form, fields) : Bytes{};
}

uint16_t EntityMessageId(const std::string& name)
{
    const MessageForm* form = FindForm(name, 0);
    // 0 for an unknown name; for PC_INFO, the id of the 92-byte form.
    return form ? form->id : 0;
}

GameMessage EntityInfo(const std::string& form, uint32_t id, MessageValues fields, uint16_t size)
{
    const MessageForm* found = FindForm(form, size);
    // An unknown form or size returns a default message: id 0 and an empty payload.
    if (!found)
        return {};
    // The values come by value, so the caller's map is untouched; the id overwrites any value
    // already given for CHAR or OBJ.
    fields.values[IdField(form)] = id;
    return {found->id, EncodeForm(*found, fields)};
}

GameMessage TargetData(uint32_t id, uint8_t health, uint8_t relation)
{
    MessageValues v;
    v.values = {{"CHAR", id}, {"HP", health}, {"RELATION", relation}};
    // 0xD017 is the TARGET_DATA form's id; health and relation fill its byte fields at 4 and 5.
    return {0xD017, EncodeEntityMessage("TARGET_DATA", v)};
}

} // namespace peer
