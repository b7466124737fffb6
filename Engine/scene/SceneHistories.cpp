#include "Engine/scene/SceneHistories.h"

void CZPH_SceneHistories::Load(CZPH_FileLocator& locator, const char* scenePath, int32_t disablePrecache) {
    if (disablePrecache) return;
    // A missing or foreign file only means nothing to precache; the next save writes it anew.
    m_sound.Load(locator, "sound.bhv", scenePath);
    m_vfx.Load(locator, "vfx.bhv", scenePath);
    m_npc.Load(locator, "npc.bhv", scenePath);
}

void CZPH_SceneHistories::Save(CZPH_FileLocator& locator, int32_t disablePrecache) {
    if (disablePrecache) return;
    m_sound.Save(locator);
    m_vfx.Save(locator);
    m_npc.Save(locator);
}
