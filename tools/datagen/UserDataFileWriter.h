#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The per-character files of "userdata": player data ("pdat_%u_%u.dat"), window layout ("%u_%u.ui") and
// the name cache ("gnames_%u.dat"). Every field is written as given, so older versions and inconsistent
// files can be made as well.
namespace datagen {

struct PlayerDataSlot { uint32_t id = 0; uint8_t kind = 0; };       // kind 2, 3 or 100; 0 empty
struct PlayerDataPartner { std::u16string name; uint32_t tick = 0; };

struct PlayerDataFile {
    uint32_t version = 4;
    std::vector<PlayerDataSlot> slots = std::vector<PlayerDataSlot>(40);
    int32_t slotGroup = 0;
    uint32_t chatTabMasks[6] = {0xFFFFFFFFu, 80, 96, 72, 576, 320};   // written from version 4
    int32_t chatTab = 0;
    uint32_t filterMasks[3] = {31, 0, 7};
    std::vector<PlayerDataPartner> partners;
    uint32_t auctionSet = 1;                                            // from version 2
    uint32_t characterFlags = 0;                                        // from version 2
};
std::vector<uint8_t> PlayerDataFileBytes(const PlayerDataFile& file);

struct LayoutPosition { int32_t x = 0; int32_t y = 0; };

struct WindowLayoutFile {
    uint32_t version = 2;
    uint32_t layoutValue = 1;
    uint32_t openFlags1 = 0x1F;
    uint32_t openFlags2 = 0x3;
    uint32_t values[6] = {};                 // raw words; the last five are floats in memory
    // Per layout (800, 1024), the positions of slots 1..19 by slot number; slot 6 is never written and
    // slot 19 only from version 2.
    LayoutPosition positions[2][19] = {};
    uint32_t chatLayouts[2] = {1, 1};        // after each layout's positions
};
std::vector<uint8_t> WindowLayoutFileBytes(const WindowLayoutFile& file);

struct NameCacheRecord { uint32_t id = 0; uint32_t kind = 0; std::u16string name; };

struct NameCacheFile {
    uint32_t version = 3;
    uint32_t cacheVersion = 0;               // from version 3
    uint32_t reserved = 0;                   // from version 3
    std::vector<NameCacheRecord> records;    // the kind is written from version 2
};
std::vector<uint8_t> NameCacheFileBytes(const NameCacheFile& file);

} // namespace datagen
