#pragma once
#include "Engine/core/UsageHistory.h"

#include <cstdint>

class CZPH_FileLocator;

// The usage histories of the scene in play: which sounds ("sound.bhv"), effects ("vfx.bhv") and non-player
// characters ("npc.bhv") the player met there. Bound to a scene after it loaded, counted while it runs,
// written when it is removed, unless the engine's disableprecache setting is on. A visit under two minutes
// leaves the files as they were.
class CZPH_SceneHistories {
public:
    // After a successful scene load, in the order sound, effects, characters.
    void Load(CZPH_FileLocator& locator, const char* scenePath, int32_t disablePrecache);
    // When the scene is removed, in the same order.
    void Save(CZPH_FileLocator& locator, int32_t disablePrecache);

    CZPH_UsageHistory& Sound() { return m_sound; }
    CZPH_UsageHistory& Vfx() { return m_vfx; }
    CZPH_UsageHistory& Npc() { return m_npc; }

private:
    CZPH_UsageHistory m_sound;
    CZPH_UsageHistory m_vfx;
    CZPH_UsageHistory m_npc;
};
