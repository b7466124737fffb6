#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The phonetic composer's table ("pysimp.bin", "pytrad.bin"): "PYTB", u32 version, u32 entry count, then per
// entry u8 key length, the key's bytes, u16 candidate count and the candidates as UTF-16 units. Entries are
// written as given, in the order given, so a test can also write a table that breaks the layout.
namespace datagen {

struct PhoneticEntry {
    std::string key;
    std::u16string candidates;
};

// The 26 single-letter entries a to z, each showing its letter in full width (U+FF41 on).
std::vector<PhoneticEntry> PhoneticLetters();
std::vector<uint8_t> PhoneticTableBytes(const std::vector<PhoneticEntry>& entries, uint32_t version = 1);

} // namespace datagen
