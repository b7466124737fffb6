/*
 * Single billboards draw nothing here; a group passes itself and its distance to the world
 * objects.
 */
#include "Engine/scene/Billboard.h"

#include "Engine/scene/SceneLoadServices.h"

void CZPH_Billboard::Render(CZPH_SceneEngineServices*, float) {}

void CZPH_BillboardGroup::Render(CZPH_SceneEngineServices* engine, float distance) {
    engine->World().RenderBillboardGroup(*this, distance);
}
