/*
 * Builds and applies Direct3D gamma ramps whose three channels always get the same values, with
 * the identity entry i at i × 257, so entry 255 reaches 65535.
 */
#include "Engine/engine/GammaRamps.h"

#include "Engine/core/Console.h"

#include <algorithm>
#include <cmath>

void CZPH_GammaRamps::Reset() {
    for (int i = 0; i < 256; ++i) {
        const auto v = static_cast<plat::WORD>(i * 257);
        m_identity.red[i] = m_identity.green[i] = m_identity.blue[i] = v;
    }
    m_value = 0.5f;
}

int32_t CZPH_GammaRamps::Set(float gamma, plat::IDirect3DDevice9* device, CZPH_Console& console) {
    for (int i = 0; i < 256; ++i) {
        // At gamma 0.6 every entry rises by 2000: entry 0 becomes 2000 and entry 255 clamps to
        // 65535.
        const float v = std::clamp((gamma - 0.5f) * 20000.0f + static_cast<float>(i * 257), 0.0f, 65535.0f);
        const auto entry = static_cast<plat::WORD>(std::lround(v));
        m_applied.red[i] = m_applied.green[i] = m_applied.blue[i] = entry;
    }
    m_value = gamma;
    if (device) device->SetGammaRamp(0, 0, &m_applied);
    return console.Printf("->Current gamma change to = %f", gamma);
}
