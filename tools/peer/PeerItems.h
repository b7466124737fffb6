#pragma once
#include "tools/peer/PeerCodec.h"
#include "tools/peer/PeerSocial.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

// The servers' side of the item, trade, merchant, container and auction exchanges and of the world-state,
// journal and game-master messages: the messages, from the protocol's tables (id, size, named fields; every
// byte no field names is 0; arrays named "NAME[i]"), and the zone server's answers to the client's requests
// from a script. Floats are given as their bits (FloatBits).
namespace peer {

const std::vector<MessageForm>& ItemMessageForms();
const MessageForm* FindItemMessageForm(const std::string& name);
// The named form's payload; an unknown name gives an empty payload.
Bytes EncodeItemMessage(const std::string& name, const MessageValues& fields);

struct ItemScript {
    // The trade partner's side: when the client accepts a trade offer (0x7008 {own, partner}), the partner
    // begins it, offers `offer` (TRADE_DATA's fields; TRADER is the partner) and agrees; the client's
    // END_TRADE ends it.
    MessageValues offer;
    MessageValues sidePockets;                       // SIDEPOCKET_DATA for REQ_SIDE_POCKETS
    std::map<uint8_t, MessageValues> stashTabs;      // STASH_DATA for REQ_STASH of a group
    std::vector<MessageValues> auctionPages;         // AUCTION_LIST, every page for each REQ_AUCTION_LIST
    MessageValues evaluation;                        // ITEM_EVALUATED for EVALUATE_ITEM; ITEM is the request's
    MessageValues dynamicQuests;                     // QUEST_DYNAMIC for REQ_QUEST_JOURNAL
    std::map<uint16_t, MessageValues> storyPages;    // QUEST_STORY for REQ_STORY_QUEST of an index
    MessageValues serverSpawn;                       // SERVER SPAWN for ADMIN_SERVER_SPAWN_INFO
};

// The zone server's answers to one message of the client, in order; none for the messages the script
// does not serve.
std::vector<GameMessage> AnswerItemZoneRequest(const ItemScript& script, uint16_t id, const Bytes& payload);

} // namespace peer
