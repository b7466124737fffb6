#pragma once
#include "Engine/core/ColorArgb.h"
#include "platform/core/Result.h"

#include <cstdint>

class CZPH_FileLocator;

// A fog colour (red, green, blue; alpha 0 in the presets) and its density.
struct CZPH_FogEntry {
    ColorArgb colour;
    float density = 0.0f;
};

// The engine's fog presets read from "FogList.txt", the fog a scene wants and the fog it shows. The current
// fog moves towards the target a step per frame, so fog changes fade in.
class CZPH_FogList {
public:
    static constexpr uint32_t kEntries = 100;
    static constexpr uint32_t kMaxLine = 1023;

    // One preset per CR LF line, "%u %u %u %f %u" (only the low byte of each colour counts, the fifth number
    // is not kept). A missing file, a line that does not scan, is longer than kMaxLine or has a density that
    // is not finite gives E_FAIL; the presets read before it stay. Lines past the 100th are not read.
    plat::HRESULT Load(const char* name, CZPH_FileLocator& locator);
    // Load's reading of the file's bytes.
    plat::HRESULT Parse(const uint8_t* data, uint32_t size);
    // The caller keeps the index below kEntries.
    void SetTargetByIndex(uint32_t index) { m_target = m_entries[index]; }
    void SetTarget(ColorArgb colour, float density) { m_target = {colour, density}; }
    // Each colour channel moves by the factor (held to 0..1) and is truncated to a byte, the alpha becomes
    // 255; the density moves half as far.
    const CZPH_FogEntry& BlendTowards(float factor);

    const CZPH_FogEntry& Entry(uint32_t index) const { return m_entries[index]; }
    const CZPH_FogEntry& Target() const { return m_target; }
    const CZPH_FogEntry& Current() const { return m_current; }

private:
    CZPH_FogEntry m_entries[kEntries];
    CZPH_FogEntry m_target;
    CZPH_FogEntry m_current;
};
