/*
 * Serialises a MotdFile field by field: the four header words and the line count, then each line
 * as a u16 unit count followed by its UTF-16 units. Both counts are cast down without a check.
 */
#include "tools/datagen/MotdFileWriter.h"

#include "platform/core/ByteIO.h"

namespace datagen {

std::vector<uint8_t> MotdFileBytes(const MotdFile& file) {
    plat::ByteWriter w;
    w.U32(file.magic);
    w.U32(file.fileVersion);
    w.U32(file.messageVersion);
    w.U32(file.language);
    w.U32(static_cast<uint32_t>(file.lines.size()));
    for (const auto& line : file.lines) {
        w.U16(static_cast<uint16_t>(line.size()));
        for (char16_t c : line) w.U16(c);
    }
    return w.Data();
}

} // namespace datagen
