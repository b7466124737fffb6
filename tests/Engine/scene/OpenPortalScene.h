#pragma once
#include "Engine/scene/PortalScene.h"

// The portal scene with the members its tests set or read open to them.
class OpenPortalScene : public CZPH_PortalScene {
public:
    using CZPH_PortalScene::m_cells;
    using CZPH_PortalScene::m_indoorLight;
    using CZPH_PortalScene::TraceEntities;
};
