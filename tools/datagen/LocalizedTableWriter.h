#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The localized tables: string and tip tables ("string.bin", "tip.bin"), the item table ("map.bin") and
// the set-item table ("setitem.bin"). Every count is written from the data given; the magic or format
// word can be set to make a file the client refuses.
namespace datagen {

inline constexpr uint32_t kStringTableFormat = 1;
inline constexpr uint32_t kTipTableFormat = 7620;
inline constexpr uint32_t kItemTableMagic = 3911;
inline constexpr uint32_t kSetItemTableMagic = 1139;

struct TextTableEntry {
    uint32_t id = 0;
    std::vector<std::u16string> strings;     // one per language, in the order of the language ids
};

struct TextTableFile {
    uint32_t format = kStringTableFormat;
    std::vector<uint32_t> languages;
    std::vector<TextTableEntry> entries;
};
std::vector<uint8_t> TextTableFileBytes(const TextTableFile& file);

struct ItemTableEntry {
    uint32_t id = 0;
    uint32_t type = 0;
    uint32_t value1 = 0, value2 = 0, value3 = 0;                // value 3 from version 3
    std::vector<std::pair<std::u16string, std::u16string>> texts; // (name, description) per language
    std::vector<uint8_t> extra;                                 // from version 2
};

struct ItemTableFile {
    uint32_t magic = kItemTableMagic;
    uint32_t version = 3;
    std::vector<uint32_t> languages;
    std::vector<ItemTableEntry> entries;
};
std::vector<uint8_t> ItemTableFileBytes(const ItemTableFile& file);

struct SetItemRecord { uint32_t stringId = 0, param1 = 0, param2 = 0, custom = 0; };

struct SetItemEntry {
    uint32_t id = 0;
    uint16_t a = 0, b = 0;
    uint32_t c = 0, d = 0, e = 0;
    std::vector<SetItemRecord> records;
};

struct SetItemTableFile {
    uint32_t magic = kSetItemTableMagic;
    std::vector<SetItemEntry> entries;
};
std::vector<uint8_t> SetItemTableFileBytes(const SetItemTableFile& file);

} // namespace datagen
