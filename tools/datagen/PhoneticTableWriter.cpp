/*
 * Builds phonetic-table bytes and a sample list of entries. PhoneticLetters pairs each letter a to
 * z with the code unit U+FF41 + (letter - 'a'), so 'c' gives U+FF43. PhoneticTableBytes writes the
 * header and then the entries in order, casting key lengths to u8 and candidate counts to u16.
 */
#include "tools/datagen/PhoneticTableWriter.h"

#include "platform/core/ByteIO.h"

namespace datagen {

std::vector<PhoneticEntry> PhoneticLetters() {
    std::vector<PhoneticEntry> letters;
    for (char c = 'a'; c <= 'z'; ++c)
        letters.push_back({std::string(1, c), std::u16string(1, static_cast<char16_t>(u'\uFF41' + (c - 'a')))});
    return letters;
}

std::vector<uint8_t> PhoneticTableBytes(const std::vector<PhoneticEntry>& entries, uint32_t version) {
    plat::ByteWriter w;
    w.Bytes("PYTB", 4);
    w.U32(version);
    w.U32(static_cast<uint32_t>(entries.size()));
    for (const PhoneticEntry& e : entries) {
        w.U8(static_cast<uint8_t>(e.key.size()));
        w.Bytes(e.key.data(), e.key.size());
        w.U16(static_cast<uint16_t>(e.candidates.size()));
        for (char16_t c : e.candidates) w.U16(c);
    }
    return w.Data();
}

} // namespace datagen
