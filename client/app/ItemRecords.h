#pragma once
#include "client/app/MVL_DataTypes.h"

#include <cstdint>
#include <optional>

// The item places and dealings the item, trade and container messages keep.
inline constexpr uint32_t kSidePockets = 6;
inline constexpr uint32_t kTradeOffers = 6;
inline constexpr uint32_t kContainerPlaces = 16;

// One item place: the mouse cursor, a side pocket, a container place or a partner's offer; item 0 when empty.
struct MVL_ItemPlace {
    uint32_t item = 0;
    uint8_t count = 0;
    uint8_t identified = 0;
};

// A trade or wager with another player, from its begin to its end. The player's own offer is the side pockets.
struct MVL_TradeRecord {
    uint32_t wager = 0;                      // 0 trade, 1 wager
    uint32_t partner = 0;
    MVL_ItemPlace offer[kTradeOffers];       // the partner's
    uint32_t partnerGold = 0;
    uint32_t ownGold = 0;
    uint32_t partnerAgrees = 0;
    uint32_t ownAgrees = 0;
};

// The loot, stash or relic vault last opened.
struct MVL_ContainerRecord {
    static constexpr uint32_t kLoot = 0, kStash = 3, kRelicVault = 5;

    uint32_t label = 0;                      // text id of its name; 0 none
    uint32_t type = kLoot;
    char16_t name[kNameFieldChars] = {};
    uint32_t nameLength = 0;
    uint8_t containerByte = 0;
    uint32_t gold = 0;
    MVL_ItemPlace places[kContainerPlaces];
    MVL_Vec3 openedAt;                       // the player's position when it opened
    int32_t shownTab = 0;                    // the stash tab; -1 for a vault without tabs
};

struct MVL_ItemDealings {
    MVL_ItemPlace sidePockets[kSidePockets];
    int32_t heldIcon = 0;                    // the icon the cursor holds, 0 for none
    std::optional<MVL_TradeRecord> trade;    // none while no trade or wager is open
    MVL_ContainerRecord container;
};
