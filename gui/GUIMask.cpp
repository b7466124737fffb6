/*
 * Reads a one-bit-per-pixel mask, from a located file or from memory, and answers per-pixel
 * queries on it. Load reads the whole file and passes its bytes to LoadFromMemory, which checks a
 * header of four 32-bit values and copies the packed rows. Each load clears first, so a failed
 * load leaves an empty mask on which IsSet and IsClear answer 0.
 */
#include "gui/GUIMask.h"

#include "Engine/core/FileLocator.h"
#include "platform/core/ByteIO.h"
#include "platform/core/Files.h"

#include <string>

int32_t CGUIMask::Load(const char* fileName, CZPH_FileLocator& locator) {
    Clear();
    std::string path;
    uint32_t size = 0;
    std::vector<uint8_t> data;
    if (!fileName || plat::FAILED(locator.FindFile(fileName, path, size)) || !plat::ReadWholeFile(path.c_str(), data))
        return 0;
    return LoadFromMemory(data.data(), data.size());
}

int32_t CGUIMask::LoadFromMemory(const uint8_t* data, size_t size) {
    Clear();
    plat::ByteReader r(data, size);
    const uint32_t magic = r.U32();
    const uint32_t version = r.U32();
    const uint32_t width = r.U32();
    const uint32_t height = r.U32();
    if (!r.Ok() || magic != kMagic || version != kVersion) return 0;
    // Rows are padded to whole bytes, so a width of 10 gives (10 + 7) / 8 = 2 bytes per row; the
    // 64-bit math keeps stride * height from wrapping.
    const uint64_t stride = (static_cast<uint64_t>(width) + 7) / 8;
    // The size check comes before the allocation, so a header cannot ask for more memory than the file holds.
    if (stride * height > r.Remaining()) return 0;
    m_bits.assign(r.Here(), r.Here() + stride * height);
    m_stride = static_cast<uint32_t>(stride);
    m_width = width;
    m_height = height;
    return 1;
}

bool CGUIMask::Bit(uint32_t x, uint32_t y) const {
    // Callers check Inside first; x = 9 reads bit 7 - 1 = 6 of the row's second byte.
    const uint8_t byte = m_bits[static_cast<size_t>(y) * m_stride + x / 8];
    return (byte >> (7 - x % 8)) & 1;
}

int32_t CGUIMask::IsSet(uint32_t x, uint32_t y) const { return Inside(x, y) && Bit(x, y) ? 1 : 0; }

int32_t CGUIMask::IsClear(uint32_t x, uint32_t y) const { return Inside(x, y) && !Bit(x, y) ? 1 : 0; }

void CGUIMask::Clear() {
    m_stride = m_width = m_height = 0;
    m_bits.clear();
    m_bits.shrink_to_fit();
}
