#pragma once
#include "Engine/model/AnimPlayer.h"
#include "Engine/scene/ModelEntity.h"
#include "Engine/scene/SceneRecords.h"

#include <cstdint>
#include <memory>

class CZPH_AnimInstance;
class CZPH_GameObjectManager;
class CZPH_ModelLibrary;
struct CZPH_ModelFrame;
struct CZPH_ModelLibraryEntry;

inline constexpr uint32_t kObjectAnimates = 0x2;          // scene flag: an animated object plays when drawn
inline constexpr uint32_t kObjectWaterSurface = 0x10;     // scene flag: loaded, never put into the scene
inline constexpr uint32_t kObjectRandomPlay = 0x40;       // load flag: random animations of the set

// The box both kinds answer is their model's (ModelEntity): the entry's first model, or the instance.

// A prop drawn from a model-library entry, with its levels and imposter.
class CZPH_StaticGameObject : public CZPH_ModelEntity {
public:
    void Render(CZPH_SceneEngineServices* engine, float distance) override;

    CZPH_ModelLibraryEntry* entry = nullptr;
    CZPH_ModelLibrary* library = nullptr;
    CZPH_StaticGameObject* nextFree = nullptr;
};

// A prop with its own posed model instance and animation player. It animates only near the camera, at most
// once a frame, and is not drawn at all far away: both limits grow with its radius.
class CZPH_AnimatedGameObject : public CZPH_ModelEntity {
public:
    static constexpr float kAnimateFactor = 0.027f;        // animates while distance x this < radius
    static constexpr float kDrawFactor = 0.019f;           // drawn while distance x this < radius
    static constexpr float kLevelFactor = 0.0011667f;      // the model's level of detail per unit of distance

    void Update(float time) override;
    void Render(CZPH_SceneEngineServices* engine, float distance) override;

    CZPH_AnimPlayer player;
    CZPH_AnimInstance* instance = nullptr;
    int32_t animation = 0;
    float startOffset = 0.0f;                              // seconds
    uint32_t lastFrame = 0;                                // the frame of its last animation step
    bool updatedOnce = false;                              // lastFrame holds a frame
    CZPH_GameObjectManager* manager = nullptr;
    CZPH_AnimatedGameObject* nextFree = nullptr;
};

// One game object as the manager and its holders know it.
struct CZPH_GameObjectRecord {
    void* handle = nullptr;                                // the registry entry that owns it, or none
    CZPH_GameObjectRecord* nextFree = nullptr;
    CZPH_ModelEntity* object = nullptr;
    int32_t index = -1;                                    // in the scene's model chunk
    uint32_t tag = 0;                                      // 0 for scene objects
    const CZPH_ModelFrame* boxEntries = nullptr;           // the model's collision-box list
    int32_t boxCount = 0;
    std::unique_ptr<CZPH_SceneBox[]> boxes;                // one per box entry while loaded
    uint32_t animated = 0;

    CZPH_StaticGameObject* Static() const { return animated ? nullptr : static_cast<CZPH_StaticGameObject*>(object); }
    CZPH_AnimatedGameObject* Animated() const {
        return animated ? static_cast<CZPH_AnimatedGameObject*>(object) : nullptr;
    }
};
