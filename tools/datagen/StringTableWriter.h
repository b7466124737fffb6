#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace datagen {

inline constexpr uint32_t kStringTableFormat = 1;     // "string.bin"
inline constexpr uint32_t kTipTableFormat = 7620;     // "tip.bin"

// One entry: its id and its text in each language, in the order of the table's language ids.
struct StringTableEntry {
    uint32_t id = 0;
    std::vector<std::u16string> texts;
};

// A string or tip table: format, a reserved word, the language ids, then the entries, each text a u16 count
// of UTF-16 units followed by the units.
std::vector<uint8_t> WriteStringTable(uint32_t format, const std::vector<uint32_t>& languages,
                                      const std::vector<StringTableEntry>& entries);

} // namespace datagen
