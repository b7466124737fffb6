/*
 * Serializes a string or tip table into one buffer: the format, a reserved zero word, the language
 * ids, then each entry's id followed by one length-prefixed UTF-16 text per language.
 */
#include "tools/datagen/StringTableWriter.h"

#include "platform/core/ByteIO.h"

namespace datagen {

std::vector<uint8_t> WriteStringTable(uint32_t format, const std::vector<uint32_t>& languages,
                                      const std::vector<StringTableEntry>& entries) {
    plat::ByteWriter w;
    w.U32(format);
    w.U32(0);
    w.U32(static_cast<uint32_t>(languages.size()));
    for (uint32_t language : languages) w.U32(language);
    w.U32(static_cast<uint32_t>(entries.size()));
    for (const auto& e : entries) {
        w.U32(e.id);
        for (size_t i = 0; i < languages.size(); ++i) {
            // Missing texts are written empty and texts beyond the language count are dropped, so
            // every entry carries exactly one text per language.
            const std::u16string text = i < e.texts.size() ? e.texts[i] : std::u16string();
            // A 70000-unit text is cut to its first 65535 units.
            const size_t n = text.size() < 0xFFFF ? text.size() : 0xFFFF;
            w.U16(static_cast<uint16_t>(n));
            for (size_t k = 0; k < n; ++k) w.U16(text[k]);
        }
    }
    return w.Data();
}

} // namespace datagen
