/*
 * Draws and steps the manager's props. A static object hands its world matrix and library entry to
 * the model library, which picks its level. An animated object draws its posed instance through an
 * identity matrix and advances its animation only when it is close, at most once a frame.
 */
#include "Engine/world/GameObjects.h"

#include "Engine/model/AnimInstance.h"
#include "Engine/scene/SceneLoadServices.h"
#include "Engine/world/GameObjectManager.h"
#include "Engine/world/ModelLibrary.h"
#include "renderer/Renderer.h"

#include <cmath>

void CZPH_StaticGameObject::Render(CZPH_SceneEngineServices*, float distance) {
    if (library && entry) library->Render(world, *entry, distance);
}

// Only asks the player whether the animation has finished; the result is not kept, and posing
// happens in Render.
void CZPH_AnimatedGameObject::Update(float time) { player.HasFinished(time); }

void CZPH_AnimatedGameObject::Render(CZPH_SceneEngineServices* engine, float distance) {
    CZPH_Renderer* renderer = engine->Renderer();
    if (!renderer || !instance) return;
    if (manager && manager->Engine()) manager->Engine()->CountAnimatedDrawn();
    renderer->PushMatrix(Matrix4(true));                   // skinned vertices are in world space already
    if (flags & kObjectAnimates) {
        const uint32_t frame = engine->FrameNumber();
        // A frame counter that has gone back is pulled down to it, so the once-a-frame test below
        // still works.
        if (lastFrame > frame) lastFrame = frame;
        const bool updatedThisFrame = updatedOnce && lastFrame == frame;
        // For radius 100 it animates below distance 3704 and is queued below 5263; at distance
        // 3000 the level is lround(3.5001) = 4.
        if (distance * kAnimateFactor < radius && !updatedThisFrame) {
            instance->SetLevel(static_cast<int32_t>(std::lround(distance * kLevelFactor)));
            player.Update(engine->EngineTime(), world);
            lastFrame = frame;
            updatedOnce = true;
        }
    }
    if (distance * kDrawFactor < radius) instance->QueueMeshes();
}
