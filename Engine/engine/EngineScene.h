#pragma once
#include "Engine/engine/FrameStatistics.h"

#include <cstdint>

class CZPH_Scene;
class CZPH_SceneCollision;
class CZPH_Renderer;

// One scene kind as the engine holds it: the scene, its collision part (the current scene container while
// the scene is shown), how many progress steps its load reports, what it drew in the last frame and its
// collision view. The landscape and the portal scene are given to the engine at construction.
class CZPH_EngineScene {
public:
    virtual CZPH_Scene& Scene() = 0;
    virtual CZPH_SceneCollision& Collision() = 0;
    virtual int32_t ProgressSteps() const = 0;
    // The kind word is the engine's (the header's kind); the rest are the scene's own counts.
    virtual CZPH_SceneCounters Counters() const = 0;
    // The collision debug view around a position: the landscape's objects within 200 units, or the
    // portal scene's collision cell under the position.
    virtual void DrawCollision(const Vector3& position, CZPH_Renderer& renderer) = 0;

protected:
    ~CZPH_EngineScene() = default;
};
