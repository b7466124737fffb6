/*
 * Packs a click mask into bytes: the header words, then each row from top to bottom as ceil(width
 * / 8) bytes. isSet is asked once for each pixel inside the width, and the padding bits of a row's
 * last byte stay 0.
 */
#include "tools/datagen/MaskWriter.h"

#include "platform/core/ByteIO.h"

namespace datagen {

std::vector<uint8_t> WriteMask(uint32_t width, uint32_t height, const std::function<bool(uint32_t, uint32_t)>& isSet) {
    plat::ByteWriter w;
    w.Bytes("MASK", 4);
    w.U32(100);
    w.U32(width);
    w.U32(height);
    // Example: width 10 gives a stride of 2. Pixel x = 9 falls in byte 1 at bit 1, mask 0x40, and
    // the six bits after it stay 0.
    const uint32_t stride = (width + 7) / 8;
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t bx = 0; bx < stride; ++bx) {
            uint8_t byte = 0;
            for (uint32_t bit = 0; bit < 8; ++bit) {
                const uint32_t x = bx * 8 + bit;
                if (x < width && isSet(x, y)) byte |= static_cast<uint8_t>(0x80u >> bit);
            }
            w.U8(byte);
        }
    }
    return w.Data();
}

} // namespace datagen
