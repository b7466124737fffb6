/*
 * Serializes three per-character file structs into byte vectors through a ByteWriter. Each file
 * starts with a tag word and the struct's version, then writes its fields in a fixed order. The
 * version alone decides which optional groups appear, so any field combination can be produced.
 * Counts and name lengths are derived from the vectors and strings at write time, while names go
 * through Units as raw UTF-16 units.
 */
#include "tools/datagen/UserDataFileWriter.h"

#include "platform/core/ByteIO.h"

namespace datagen {

namespace {

// Writes only the code units, with no length or terminator; each caller writes the length first.
void Units(plat::ByteWriter& w, const std::u16string& text) {
    for (char16_t c : text) w.U16(c);
}

} // namespace

std::vector<uint8_t> PlayerDataFileBytes(const PlayerDataFile& file) {
    plat::ByteWriter w;
    w.U32(0x54414450u);                      // "PDAT"
    w.U32(file.version);
    // Every slot in the vector is written and no slot count is stored, so a reader's slot count
    // must match the vector's size (40 by default).
    for (const auto& slot : file.slots) {
        w.U32(slot.id);
        w.U8(slot.kind);
    }
    w.I32(file.slotGroup);
    if (file.version >= 4)
        for (uint32_t mask : file.chatTabMasks) w.U32(mask);
    w.I32(file.chatTab);
    for (uint32_t mask : file.filterMasks) w.U32(mask);
    w.U32(static_cast<uint32_t>(file.partners.size()));
    for (const auto& partner : file.partners) {
        // The length is the low 8 bits of the unit count, but all units are written: a 300-unit
        // name stores 44.
        w.U8(static_cast<uint8_t>(partner.name.size()));
        Units(w, partner.name);
        w.U32(partner.tick);
    }
    if (file.version >= 2) {
        w.U32(file.auctionSet);
        w.U32(file.characterFlags);
    }
    return w.Data();
}

std::vector<uint8_t> WindowLayoutFileBytes(const WindowLayoutFile& file) {
    // Slot numbers in file order, 1-based: slot 2 reads positions[layout][1]. Slot 6 does not
    // appear, and slot 19 (index 18) is appended below only from version 2.
    static const int kOrder[] = {2, 1, 4, 5, 3, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18};
    plat::ByteWriter w;
    w.U32(0x49554350u);                      // "PCUI"
    w.U32(file.version);
    w.U32(file.layoutValue);
    w.U32(file.openFlags1);
    w.U32(file.openFlags2);
    for (uint32_t value : file.values) w.U32(value);
    // Each layout writes 17 positions, plus slot 19 from version 2, then its chat word: 17 × 8 + 8
    // + 4 = 148 bytes per layout at version 2.
    for (int layout = 0; layout < 2; ++layout) {
        for (int slot : kOrder) {
            w.I32(file.positions[layout][slot - 1].x);
            w.I32(file.positions[layout][slot - 1].y);
        }
        if (file.version >= 2) {
            w.I32(file.positions[layout][18].x);
            w.I32(file.positions[layout][18].y);
        }
        w.U32(file.chatLayouts[layout]);
    }
    return w.Data();
}

std::vector<uint8_t> NameCacheFileBytes(const NameCacheFile& file) {
    plat::ByteWriter w;
    w.U32(0x4E47564Du);                      // "MVGN"
    w.U32(file.version);
    if (file.version >= 3) {
        w.U32(file.cacheVersion);
        w.U32(file.reserved);
    }
    w.U32(static_cast<uint32_t>(file.records.size()));
    for (const auto& record : file.records) {
        w.U32(record.id);
        if (file.version >= 2) w.U32(record.kind);
        // The length is stored in 16 bits, the low 16 bits of the unit count.
        w.U16(static_cast<uint16_t>(record.name.size()));
        Units(w, record.name);
    }
    return w.Data();
}

} // namespace datagen
