#pragma once
#include "platform/gfx/D3D9.h"

#include <cstdint>

class CZPH_Console;

// The engine's gamma: the value last set and two ramps, the identity made at start-up and the one last
// sent to the device. 0.5 is the identity; each step of 0.05 moves every entry by 1000.
class CZPH_GammaRamps {
public:
    // The identity ramp and the value 0.5; the device is not told.
    void Reset();
    // Every entry of red, green and blue: (g - 0.5) x 20000 + i x 257 clamped to 0 ... 65535 and rounded.
    // Sends the ramp to the device's swap chain 0 when there is a device, then prints
    // "->Current gamma change to = %f" and returns what the console's print returned.
    int32_t Set(float gamma, plat::IDirect3DDevice9* device, CZPH_Console& console);

    float Value() const { return m_value; }
    const plat::D3DGAMMARAMP& Identity() const { return m_identity; }
    const plat::D3DGAMMARAMP& Applied() const { return m_applied; }

private:
    float m_value = 0.0f;
    plat::D3DGAMMARAMP m_identity;
    plat::D3DGAMMARAMP m_applied;
};
