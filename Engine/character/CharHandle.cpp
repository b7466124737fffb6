/*
 * Routes a character entity's scene callbacks: a light update goes to the character's animation,
 * drawing goes to the detail list, visibility goes to the shadow casters, and box queries read the
 * character's box.
 */
#include "Engine/character/CharHandle.h"

#include "Engine/character/CharLodList.h"

void CZPH_CharEntity::Update(float time) {
    character->UpdateAnimation(time);
}

void CZPH_CharEntity::Render(CZPH_SceneEngineServices*, float d) {
    engine->LodList().Add(character, d);
}

void CZPH_CharEntity::Shown(CZPH_SceneEngineServices*, float d) {
    engine->AddShadowCaster(character, d);
}

void CZPH_CharEntity::GetBoundingBox(Vector3& centre, Vector3& half) {
    const CZPH_CharBox& box = character->GetBoundingBox();
    centre = Vector3(box.centre[0], box.centre[1], box.centre[2]);
    half = Vector3(box.size[0], box.size[1], box.size[2]);
}
