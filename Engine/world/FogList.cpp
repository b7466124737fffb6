/*
 * Reads fog presets from CR LF separated text into a fixed table, then blends the shown fog
 * towards the chosen target. Load borrows the file's bytes from the locator and gives them back
 * after Parse, whether or not parsing succeeded. BlendTowards is meant to run once per frame. Its
 * result accumulates in m_current, so repeated calls converge on the target.
 */
#include "Engine/world/FogList.h"

#include "Engine/core/FileLocator.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// The line's length up to its CR LF, or to the end of the data.
uint32_t LineLength(const uint8_t* data, uint32_t remaining) {
    // Stopping at i + 1 < remaining keeps data[i + 1] inside the data. For example, "1 2\r\n" with
    // 5 bytes left gives 3. A last line without CR LF counts up to the end.
    for (uint32_t i = 0; i + 1 < remaining; ++i)
        if (data[i] == '\r' && data[i + 1] == '\n') return i;
    return remaining;
}

uint8_t BlendChannel(uint32_t current, uint32_t target, float factor) {
    const float c = static_cast<float>(current) / 255.0f;
    const float t = static_cast<float>(target) / 255.0f;
    // The result truncates, not rounds. For example, current 0, target 255 and factor 0.5 give 0.5
    // * 255 = 127.5, which becomes 127.
    return static_cast<uint8_t>(static_cast<int32_t>((c + (t - c) * factor) * 255.0f));
}

} // namespace

plat::HRESULT CZPH_FogList::Load(const char* name, CZPH_FileLocator& locator) {
    uint8_t* data = nullptr;
    uint32_t size = 0;
    if (locator.LoadFile(name, data, size, 0) < 0) return plat::E_FAIL;
    const plat::HRESULT result = Parse(data, size);
    locator.ReleaseBuffer(data);
    return result;
}

plat::HRESULT CZPH_FogList::Parse(const uint8_t* data, uint32_t size) {
    uint32_t position = 0;
    for (uint32_t entry = 0; entry < kEntries && position < size; ++entry) {
        const uint32_t length = LineLength(data + position, size - position);
        // The line and its terminator must fit the kMaxLine + 1 stack buffer.
        if (length > kMaxLine) return plat::E_FAIL;
        char line[kMaxLine + 1];
        std::memcpy(line, data + position, length);
        line[length] = '\0';
        // Skips the line and its CR LF. The min stops at size for a final line without CR LF: with
        // length 3 and 3 bytes left, it advances 3, not 5.
        position += std::min(length + 2, size - position);
        unsigned red = 0, green = 0, blue = 0, unused = 0;
        float density = 0.0f;
        const int fields = std::sscanf(line, "%u %u %u %f %u", &red, &green, &blue, &density, &unused);
        // Zero fields or EOF fails. A line that scans only its first number still passes, leaving
        // green, blue and density at 0.
        if (fields <= 0 || !std::isfinite(density)) return plat::E_FAIL;
        // The alpha byte stays 0 in stored presets.
        m_entries[entry].colour.value = (red & 0xFFu) << 16 | (green & 0xFFu) << 8 | (blue & 0xFFu);
        m_entries[entry].density = density;
    }
    // Zero means success.
    return 0;
}

const CZPH_FogEntry& CZPH_FogList::BlendTowards(float factor) {
    // A long frame would carry the channels past their target and out of a byte.
    const float f = std::isfinite(factor) ? std::clamp(factor, 0.0f, 1.0f) : 0.0f;
    const uint32_t cur = m_current.colour.value;
    const uint32_t tgt = m_target.colour.value;
    const uint32_t red = BlendChannel(cur >> 16 & 0xFFu, tgt >> 16 & 0xFFu, f);
    const uint32_t green = BlendChannel(cur >> 8 & 0xFFu, tgt >> 8 & 0xFFu, f);
    const uint32_t blue = BlendChannel(cur & 0xFFu, tgt & 0xFFu, f);
    m_current.colour.value = 0xFF000000u | red << 16 | green << 8 | blue;
    // With factor 1 the colour lands on the target, but the density only covers half the gap each
    // call.
    m_current.density += f * (m_target.density - m_current.density) * 0.5f;
    return m_current;
}
