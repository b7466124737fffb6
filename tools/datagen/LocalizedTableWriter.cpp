/*
 * Serialises the localized tables through ByteWriter. Each string goes out as a 16-bit count of
 * UTF-16 code units followed by the units, and a language list as a 32-bit count followed by the
 * ids. Each table writes its magic or format word and then its entries. For the item table, the
 * entry layout grows with the version number.
 */
#include "tools/datagen/LocalizedTableWriter.h"

#include "platform/core/ByteIO.h"

namespace datagen {

namespace {

void CountedText(plat::ByteWriter& w, const std::u16string& text) {
    // The count is in UTF-16 code units, not characters.
    w.U16(static_cast<uint16_t>(text.size()));
    for (char16_t c : text) w.U16(c);
}

void Languages(plat::ByteWriter& w, const std::vector<uint32_t>& languages) {
    w.U32(static_cast<uint32_t>(languages.size()));
    for (uint32_t id : languages) w.U32(id);
}

} // namespace

std::vector<uint8_t> TextTableFileBytes(const TextTableFile& file) {
    plat::ByteWriter w;
    w.U32(file.format);
    // A zero word follows the format word, before the language list.
    w.U32(0);
    Languages(w, file.languages);
    w.U32(static_cast<uint32_t>(file.entries.size()));
    for (const auto& entry : file.entries) {
        w.U32(entry.id);
        // The strings are written back to back with no count of their own, and nothing here ties
        // their number to the language count.
        for (const auto& text : entry.strings) CountedText(w, text);
    }
    return w.Data();
}

std::vector<uint8_t> ItemTableFileBytes(const ItemTableFile& file) {
    plat::ByteWriter w;
    w.U32(file.magic);
    w.U32(file.version);
    Languages(w, file.languages);
    w.U32(static_cast<uint32_t>(file.entries.size()));
    for (const auto& entry : file.entries) {
        w.U32(entry.id);
        w.U32(entry.type);
        w.U32(entry.value1);
        w.U32(entry.value2);
        // Version 3 and above add value3 and a zero word after the three fixed values.
        if (file.version >= 3) {
            w.U32(entry.value3);
            w.U32(0);
        }
        for (const auto& [name, description] : entry.texts) {
            CountedText(w, name);
            CountedText(w, description);
        }
        // Version 2 and above end each entry with the extra bytes after a 16-bit length; version 1
        // entries end with their texts.
        if (file.version >= 2) {
            w.U16(static_cast<uint16_t>(entry.extra.size()));
            w.Bytes(entry.extra.data(), entry.extra.size());
        }
    }
    return w.Data();
}

std::vector<uint8_t> SetItemTableFileBytes(const SetItemTableFile& file) {
    plat::ByteWriter w;
    w.U32(file.magic);
    // A zero word sits between the magic and the entry count.
    w.U32(0);
    w.U32(static_cast<uint32_t>(file.entries.size()));
    for (const auto& entry : file.entries) {
        w.U32(entry.id);
        w.U16(entry.a);
        w.U16(entry.b);
        w.U32(entry.c);
        w.U32(entry.d);
        w.U32(entry.e);
        w.U32(static_cast<uint32_t>(entry.records.size()));
        for (const auto& record : entry.records) {
            w.U32(record.stringId);
            w.U32(record.param1);
            w.U32(record.param2);
            w.U32(record.custom);
        }
    }
    return w.Data();
}

} // namespace datagen
