#pragma once
#include <cstdint>

// What the own-character and movement messages keep: per character its motion, and the own character's
// items, lists, attributes and last server position.

struct MVL_MotionState {
    bool motionBlur = false;                 // sprinting with its trail on
};

// An action the server asked of the own character, played by the next frame's own movement.
struct MVL_PendingAction {
    bool pending = false;
    bool started = false;
    uint16_t action = 0;
    uint32_t target = 0;
};

// The newest position the server reported for the player; MOVE_VECTOR offsets count from it.
struct MVL_ServerPosition {
    uint32_t time = 0;
    float x = 0.0f, y = 0.0f, z = 0.0f;
};

struct MVL_ItemEntry {
    uint32_t item = 0;
    uint8_t count = 0;
    uint8_t identified = 0;
};

// Equipment entries 1..9: Armour, Amulet, Shoulder Pads, Bracer, Footwear, Mask, Ring 1, Ring 2, Weapon.
inline constexpr uint32_t kEquipmentEntries = 10;
inline constexpr uint32_t kOwnInventoryGroups = 3;
inline constexpr uint32_t kOwnInventorySlots = 16;

struct MVL_AbilityEntry {
    uint32_t id = 0;
    uint32_t values[2] = {};                 // the item table's values for the id
    uint8_t level = 0;
};

// A skill, power or stance list as its pages filled it.
template <uint32_t N>
struct MVL_AbilityList {
    static constexpr uint32_t kCapacity = N;
    MVL_AbilityEntry entries[N];
    uint16_t count = 0;                      // entries in the whole list, as the server said
    int32_t points = 0;                      // unspent, from the list messages and the stat messages
    uint32_t firstShown = 0;                 // the page position of its window
};

inline constexpr uint32_t kChainRows = 10;
inline constexpr uint32_t kChainRowIds = 5;

struct MVL_ChainPowerTable {
    uint32_t ids[kChainRows][kChainRowIds] = {};
    uint8_t rowIds[kChainRows] = {};         // ids before the first 0 of each row
    uint8_t count = 0;                       // as sent: the unlocked cells
    int32_t firstShown = 0;
};

inline constexpr uint32_t kResistances = 5;  // Fire, Cold, Poison, Lightning, Physical
inline constexpr uint32_t kOwnAttributes = 5;   // STR, PER, AGL, MIN, CON
inline constexpr uint32_t kDamageKinds = 5;  // Physical, Fire, Cold, Poison, Lightning

struct MVL_OwnAttributes {
    int64_t xp = -1;                         // -1 until the first value, which so announces no gain
    int16_t resistances[kResistances] = {};
    uint16_t current[kOwnAttributes] = {};
    uint16_t base[kOwnAttributes] = {};
    uint16_t damage[kDamageKinds][2] = {};   // low, high
    uint32_t ar = 0;
    uint32_t dr = 0;
    uint16_t statistic2013 = 0;
    uint16_t level = 0;
    uint32_t faction = 0;
    uint32_t status = 0;
    uint32_t attributePoints = 0;
    uint32_t shownValues[4] = {};            // three the character window shows, then a word kept at 0
};

struct MVL_OwnData {
    MVL_PendingAction pendingAction;         // its follow-on actions wait in the own record's queue
    MVL_ServerPosition lastServerPosition;
    uint32_t hitPoints = 0, maxHitPoints = 0;
    uint32_t chiPoints = 0, maxChiPoints = 0;
    uint8_t levelGauge = 0;
    uint8_t attackMode = 0;
    MVL_ItemEntry equipment[kEquipmentEntries];
    MVL_ItemEntry inventory[kOwnInventoryGroups][kOwnInventorySlots];
    uint32_t carriedGold = 0;
    uint32_t stashedGold = 0;
    uint16_t weight = 0;
    uint16_t maxWeight = 0;
    MVL_AbilityList<20> skills;
    MVL_AbilityList<100> powers;
    MVL_AbilityList<10> stances;
    MVL_ChainPowerTable chainPowers;
    MVL_OwnAttributes attributes;
    // Combat, stance and stat messages
    uint16_t weaponRange = 0;                // of the drawn weapon
    uint8_t weaponSlot = 0;
};
