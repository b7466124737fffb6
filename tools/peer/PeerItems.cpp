/*
 * Builds the servers' item, trade, container, auction, world-state, quest and admin messages from
 * a table of forms, and answers the client's zone requests from an ItemScript. EncodeItemMessage
 * finds a form by name and hands it with the field values to EncodeForm. AnswerItemZoneRequest
 * switches on the request id, fills in the ids it copies from the request payload, and encodes the
 * scripted values through the same table. The table is built once on first use and searched by
 * name in order, so the first form of a name wins.
 */
#include "tools/peer/PeerItems.h"

#include <cstring>

namespace peer {

namespace {

using F = FieldType;

// Describes an array field of count elements, each stride bytes apart from offset. For example,
// Array(4, U32, "ITEM", 16, 4) covers bytes 4 to 67. The fourth member is left 0, as in the
// table's non-text fields.
MessageField Array(uint16_t offset, F type, const char* name, uint8_t count, uint8_t stride)
{
    return {offset, type, name, 0, count, stride};
}

// LOOT_DATA, STASH_DATA and RELIC_DATA share their layout.
std::vector<MessageField> ContainerFields()
{
    // Sixteen item ids sit at 4..67, sixteen counts at 68..83 and sixteen ident flags at 84..99,
    // then single bytes at 100 and 101, then GOLD at 104. All of this fits inside the 108-byte
    // forms that use this list.
    return {{0, F::U16, "LABEL"},          Array(4, F::U32, "ITEM", 16, 4), Array(68, F::U8, "COUNT", 16, 1),
            Array(84, F::U8, "IDENT", 16, 1), {100, F::U8, "BYTE"},         {101, F::U8, "TAB"},
            {104, F::U32, "GOLD"}};
}

// Little-endian read that stops at the payload's end, so a short payload yields the bytes present
// with zeros above them. For example, a 2-byte payload {0x34, 0x12} reads as 0x1234.
uint32_t ReadU32(const Bytes& payload, size_t at)
{
    uint32_t v = 0;
    for (size_t i = 0; i < 4 && at + i < payload.size(); ++i)
        v |= static_cast<uint32_t>(payload[at + i]) << (8 * i);
    return v;
}

// Dereferences the lookup without a check, so it must only be called with names that are in the
// table.
GameMessage Message(const char* name, const MessageValues& values)
{
    return GameMessage{FindItemMessageForm(name)->id, EncodeItemMessage(name, values)};
}

// The zone requests the script answers.
constexpr uint16_t kReqStash = 0x6003, kReqSidePockets = 0x6012, kTradeAccept = 0x7008, kEndTrade = 0x700C;
constexpr uint16_t kEvaluateItem = 0x702A, kReqQuestJournal = 0xC00F, kReqStoryQuest = 0xC01D;
constexpr uint16_t kReqAuctionList = 0xC028, kServerSpawnInfo = 0x8A19;

} // namespace

// The function-local static is built on the first call (the language serialises concurrent first
// calls) and returned by reference. Because it lives on, FindItemMessageForm can hand out pointers
// into it.
const std::vector<MessageForm>& ItemMessageForms()
{
    static const std::vector<MessageForm> forms = {
        {0x701B, "MOUSE_SLOT", 8, {{0, F::U32, "ITEM"}, {4, F::U8, "COUNT"}, {5, F::U8, "IDENTIFIED"}}},
        {0x7046, "SET_ITEM", 8, {{0, F::U32, "ITEM"}, {4, F::U8, "COUNT"}, {5, F::U8, "LOC"}, {6, F::U8, "FLAGS"}}},
        {0x7047, "SET_ITEM2", 16,
         {{0, F::U32, "ITEM1"}, {4, F::U32, "ITEM2"}, {8, F::U8, "COUNT1"}, {9, F::U8, "COUNT2"}, {10, F::U8, "LOC1"},
          {11, F::U8, "LOC2"}, {12, F::U8, "FLAGS1"}, {13, F::U8, "FLAGS2"}}},
        {0x7034, "SIDEPOCKET_DATA", 36,
         {Array(0, F::U32, "ITEM", 6, 4), Array(24, F::U8, "COUNT", 6, 1), Array(30, F::U8, "IDENT", 6, 1)}},
        {0x7007, "PCTRADE_REQ", 8, {{0, F::U32, "SRC_CHAR"}, {4, F::U32, "DEST_CHAR"}}},
        {0x700B, "BEGIN_TRADE", 8, {{0, F::U32, "SRC_CHAR"}, {4, F::U32, "DEST_CHAR"}}},
        {0x500D, "BEGIN_WAGER", 8, {{0, F::U32, "SRC_CHAR"}, {4, F::U32, "DEST_CHAR"}}},
        {0x700A, "TRADE_AGREE", 8, {{0, F::U32, "CHAR"}, {4, F::U8, "FLAG"}}},
        {0x7035, "TRADE_DATA", 48,
         {{0, F::U32, "TRADER"}, Array(4, F::U32, "ITEM", 6, 4), {28, F::U32, "GOLD"}, Array(32, F::U8, "COUNT", 6, 1),
          Array(38, F::U8, "IDENT", 6, 1), {44, F::U8, "AGREE"}}},
        {0x700C, "END_TRADE", 0, {}},
        {0x500E, "END_WAGER", 0, {}},
        {0x601D, "TRADE_SLOT", 6, {{0, F::U32, "ITEM"}, {4, F::U8, "SLOT"}, {5, F::U8, "COUNT"}}},
        {0x601E, "TRADE_GOLD", 5, {{0, F::U32, "AMOUNT"}, {4, F::U8, "SIDE"}}},
        {0x601F, "TRADE_FLAG", 2, {{0, F::U8, "FLAG"}, {1, F::U8, "SIDE"}}},
        {0x7011, "MERCHANT_INVENTORY", 456,
         {{0, F::U32, "CHAR"}, Array(4, F::U32, "ITEM", 50, 4), Array(204, F::U32, "PRICE", 50, 4)}},
        {0x6021, "VENDOR_LIST", 48, {Array(0, F::U32, "ITEM", 6, 4), Array(24, F::U32, "PRICE", 6, 4)}},
        {0x7051, "CLANUPGR_INV", 464,
         {{0, F::U32, "CHAR"}, Array(4, F::U32, "ITEM", 50, 4), Array(204, F::U32, "PRICE", 50, 4),
          {456, F::U32, "TAB"}, {460, F::U32, "KIND"}}},
        {0x701C, "LOOT_DATA", 108, ContainerFields()},
        {0x701F, "STASH_DATA", 108, ContainerFields()},
        {0x7020, "RELIC_DATA", 108, ContainerFields()},
        // Row k's set parts are PART[5k] to PART[5k + 4].
        {0x7040, "AUCTION_LIST", 168,
         {{0, F::U32, "SET"}, {4, F::U8, "COUNT"}, {5, F::U8, "RESET"}, {6, F::Text, "TEXT", 40, 2, 40},
          Array(88, F::U32, "PRICE", 2, 4), Array(96, F::U32, "ITEM", 2, 4), Array(104, F::U32, "PART", 10, 4),
          Array(144, F::U32, "KEY", 2, 4), Array(152, F::U16, "VALUE_A", 2, 2), Array(156, F::U16, "VALUE_B", 2, 2),
          Array(160, F::U32, "VALUE", 2, 4)}},
        {0x702A, "ITEM_EVALUATED", 48,
         {{0, F::U32, "ITEM"}, Array(4, F::U32, "VALUE", 5, 4), {24, F::U16, "TEXT_A"}, {26, F::U16, "TEXT_B"},
          {28, F::U32, "VALUE_A"}, {32, F::U32, "VALUE_B"}, {36, F::U8, "COMP"}, {37, F::U8, "IDEN"},
          {40, F::U32, "SET_ITEM"}, {46, F::U16, "TEXT_C"}}},
        {0x7049, "IDENT_PRICE", 4, {{0, F::U32, "GOLD"}}},
        {0x704C, "BREAK_ITEM_ICON", 2, {{0, F::U8, "TYPE"}, {1, F::U8, "ON"}}},
        {0x8007, "WEATHER", 1, {{0, F::U8, "ID"}}},
        {0x8008, "GAME_TIME", 8, {{0, F::F32, "TIME"}, {4, F::F32, "SPEED"}}},
        {0x8024, "CONST_FX", 8, {{0, F::U32, "ID"}, {4, F::U32, "FLAG"}}},
        {0x6020, "CAMERA_COMMAND", 8, {{0, F::U8, "CMD"}, {4, F::F32, "PARAM1"}}},
        {0x601A, "UI_COMMAND", 8, {{0, F::U8, "CMD"}, {2, F::U8, "WINDOW"}, {3, F::U8, "SUB"}, {4, F::U32, "PARAM"}}},
        // Quest i's values are VALUE[5i] to VALUE[5i + 4].
        {0xD01B, "QUEST_DYNAMIC", 156, {Array(0, F::U16, "TEXT", 7, 2), Array(16, F::U32, "VALUE", 35, 4)}},
        {0xD01D, "QUEST_STORY", 114,
         {{0, F::U16, "COUNT"}, {2, F::U16, "IDX"}, Array(4, F::U16, "QUEST", 22, 2), Array(48, F::U16, "TEXT", 22, 2),
          Array(92, F::U8, "STATE", 22, 1)}},
        {0x8A17, "SPAWN_DETAIL", 20,
         {{0, F::U32, "SPAWN"}, {4, F::U32, "ATTRIB"}, {8, F::U16, "V696"}, {10, F::U8, "V695"}, {11, F::U8, "V694"},
          {12, F::U32, "V692"}, {16, F::U16, "V693"}}},
        {0x8A18, "SPAWN_POS", 16, {{0, F::U32, "ID"}, {4, F::F32, "X"}, {8, F::F32, "Y"}, {12, F::F32, "Z"}}},
        {0x8A19, "SERVER SPAWN", 12, {{0, F::U32, "ON"}, {4, F::U32, "MAX"}, {8, F::U32, "THIRD"}}},
        {0x8A1B, "TAG_FLAG", 8, {{0, F::U32, "ID"}, {4, F::U8, "FLAG"}}},
        {0x8A28, "GM_WARLIST", 188,
         {{0, F::U8, "COUNT"}, Array(4, F::U32, "FIRST", 10, 4), Array(44, F::U32, "SECOND", 10, 4),
          Array(84, F::U32, "A", 10, 4), Array(124, F::U8, "KIND", 10, 1), Array(134, F::U8, "STATE", 10, 1),
          Array(144, F::U32, "B", 10, 4)}},
    };
    return forms;
}

const MessageForm* FindItemMessageForm(const std::string& name)
{
    for (const MessageForm& form : ItemMessageForms())
        if (name == form.name)
            return &form;
    return nullptr;
}

Bytes EncodeItemMessage(const std::string& name, const MessageValues& fields)
{
    const MessageForm* form = FindItemMessageForm(name);
    return form ? EncodeForm(*form, fields) : Bytes{};
}


std::vector<GameMessage> AnswerItemZoneRequest(const ItemScript& script, uint16_t id, const Bytes& payload)
{
    switch (id) {
    case kTradeAccept: {
        // The request carries the client's own character at byte 0 and the partner at byte 4. The
        // answers come from the partner's side. For example, {own 7, partner 9} gives BEGIN_TRADE
        // with SRC_CHAR 9 and DEST_CHAR 7, TRADE_DATA with TRADER 9, and TRADE_AGREE with CHAR 9
        // and FLAG 1.
        const uint32_t own = ReadU32(payload, 0), partner = ReadU32(payload, 4);
        MessageValues begin;
        begin.values = {{"SRC_CHAR", partner}, {"DEST_CHAR", own}};
        // Copied so the script's offer is left unchanged. TRADER replaces any value the script put
        // there.
        MessageValues offer = script.offer;
        offer.values["TRADER"] = partner;
        MessageValues agree;
        agree.values = {{"CHAR", partner}, {"FLAG", 1}};
        return {Message("BEGIN_TRADE", begin), Message("TRADE_DATA", offer), Message("TRADE_AGREE", agree)};
    }
    case kEndTrade:
        return {Message("END_TRADE", {})};
    case kReqSidePockets:
        return {Message("SIDEPOCKET_DATA", script.sidePockets)};
    case kReqStash: {
        // The first payload byte picks the tab, and an empty payload asks for tab 0. A tab the
        // script lacks gets no answer.
        auto tab = script.stashTabs.find(payload.empty() ? 0 : payload[0]);
        if (tab == script.stashTabs.end())
            return {};
        return {Message("STASH_DATA", tab->second)};
    }
    case kReqAuctionList: {
        // Produces one AUCTION_LIST per scripted page, in script order. With no pages, the request
        // gets no answer.
        std::vector<GameMessage> pages;
        for (const MessageValues& page : script.auctionPages)
            pages.push_back(Message("AUCTION_LIST", page));
        return pages;
    }
    case kEvaluateItem: {
        MessageValues evaluation = script.evaluation;
        // ITEM comes from the request's first four bytes and overrides any scripted value.
        evaluation.values["ITEM"] = ReadU32(payload, 0);
        return {Message("ITEM_EVALUATED", evaluation)};
    }
    case kReqQuestJournal:
        return {Message("QUEST_DYNAMIC", script.dynamicQuests)};
    case kReqStoryQuest: {
        // Reads a little-endian 16-bit index from the first two bytes; a payload shorter than two
        // bytes asks for index 0. For example, {0x05, 0x01} asks for page 261, and an index the
        // script lacks gets no answer.
        const uint16_t index = static_cast<uint16_t>(payload.size() >= 2 ? payload[0] | payload[1] << 8 : 0);
        auto page = script.storyPages.find(index);
        if (page == script.storyPages.end())
            return {};
        return {Message("QUEST_STORY", page->second)};
    }
    case kServerSpawnInfo:
        // The form's name contains a space, so the lookup has to use "SERVER SPAWN" exactly as the
        // table spells it.
        return {Message("SERVER SPAWN", script.serverSpawn)};
    default:
        return {};
    }
}

} // namespace peer
