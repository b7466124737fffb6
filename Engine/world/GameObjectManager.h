#pragma once
#include "Engine/core/EntryTypeLists.h"
#include "Engine/core/NodeList.h"
#include "Engine/core/RandomSource.h"
#include "Engine/world/GameObjects.h"

#include <cstdint>
#include <memory>
#include <vector>

class CZPH_EventHandler;
class CZPH_ModelLibrary;
class CZPH_ModelManager;
class CZPH_Scene;
class CZPH_SceneCollision;
class CZPH_SceneEntity;

// What the game-object manager reads of the engine.
class CZPH_GameObjectEngine {
public:
    virtual ~CZPH_GameObjectEngine() = default;
    virtual int32_t Downsample() const = 0;                // "downsample": static objects' textures
    virtual int32_t CharDownsample() const = 0;            // "chardownsample": animated objects' textures
    virtual void SetDownsampleLevel(int32_t level) = 0;
    virtual void Log(const char* line) = 0;
    // One animated object drawn this frame, for the frame statistics.
    virtual void CountAnimatedDrawn() = 0;
};

// Every game object of the engine: the props a scene file places and the objects the game makes through the
// object registry. Records and objects come from pools grown in blocks of 200 that never shrink. Objects with
// a non-zero tag are the game's, kept apart from the scene's.
class CZPH_GameObjectManager {
public:
    static constexpr uint32_t kBlock = 200;
    static constexpr float kRadiusFactor = 1.7f;          // radius = this x the largest half size
    static constexpr uint32_t kFirstPoseAtZero = 0x2;     // load flag: the first pose at time 0

    CZPH_GameObjectManager();
    ~CZPH_GameObjectManager();
    CZPH_GameObjectManager(const CZPH_GameObjectManager&) = delete;
    CZPH_GameObjectManager& operator=(const CZPH_GameObjectManager&) = delete;

    void SetServices(CZPH_GameObjectEngine* engine, CZPH_ModelManager* models, CZPH_ModelLibrary* library,
                     CZPH_EventHandler* events);
    // The active scene and its collision part; both null while no scene is loaded.
    void SetScene(CZPH_Scene* scene, CZPH_SceneCollision* collision);

    CZPH_GameObjectRecord* LoadGO(const char* name, const Matrix4& world, uint32_t tag);
    // A negative index plays random animations of the whole set; an index past the set plays the last one.
    CZPH_GameObjectRecord* LoadAnimatedGO(const char* name, const char* animationSet, const Matrix4& world,
                                          uint32_t flags, int32_t index, float timeOffset, uint32_t tag);
    void PlaceObject(CZPH_GameObjectRecord* record);
    void PlaceAll();
    void MoveObject(CZPH_GameObjectRecord* record, const Matrix4& world);
    void RemoveObject(CZPH_GameObjectRecord* record);
    void RemoveAll();
    void GetCounts(int32_t& untagged, int32_t& tagged) const;
    // The record of one of the manager's objects in use; null for any other entity (a character's, an
    // effect's, an object given back).
    CZPH_GameObjectRecord* RecordOf(const CZPH_SceneEntity* entity) const;

    CZPH_GameObjTypeList& TypeList() { return m_types; }
    RandomSource& Random() { return m_random; }
    CZPH_GameObjectEngine* Engine() const { return m_engine; }
    CZPH_Scene* Scene() const { return m_scene; }
    // Pool sizes: items made so far and items free.
    uint32_t RecordsMade() const { return static_cast<uint32_t>(m_recordBlocks.size()) * kBlock; }
    uint32_t RecordsFree() const { return m_freeRecords; }
    uint32_t StaticFree() const { return m_freeStatic; }
    uint32_t AnimatedFree() const { return m_freeAnimated; }

private:
    CZPH_GameObjectRecord* TakeRecord();
    CZPH_StaticGameObject* TakeStatic();
    CZPH_AnimatedGameObject* TakeAnimated();
    void GiveRecord(CZPH_GameObjectRecord* record);
    void GiveStatic(CZPH_StaticGameObject* object);
    void GiveAnimated(CZPH_AnimatedGameObject* object);
    // Box size, radius, list, link and collision boxes: the end of both loads.
    void Finish(CZPH_GameObjectRecord* record, CZPH_ModelEntity* object, const Vector3& half, uint32_t tag);
    void InsertBoxes(CZPH_GameObjectRecord* record);
    void RemoveBoxes(CZPH_GameObjectRecord* record);
    // Out of the scene, boxes and models given back; the record's object goes back to its pool.
    void Unload(CZPH_GameObjectRecord* record);
    void Fail(CZPH_GameObjectRecord* record, CZPH_ModelEntity* object, bool animated, const char* format,
              const char* name, const char* set);

    std::vector<std::unique_ptr<CZPH_GameObjectRecord[]>> m_recordBlocks;
    CZPH_GameObjectRecord* m_recordFree = nullptr;
    uint32_t m_freeRecords = 0;
    std::vector<std::unique_ptr<CZPH_StaticGameObject[]>> m_staticBlocks;
    CZPH_StaticGameObject* m_staticFree = nullptr;
    uint32_t m_freeStatic = 0;
    std::vector<std::unique_ptr<CZPH_AnimatedGameObject[]>> m_animatedBlocks;
    CZPH_AnimatedGameObject* m_animatedFree = nullptr;
    uint32_t m_freeAnimated = 0;
    CZPH_NodeList<CZPH_GameObjectRecord> m_untagged{false};
    CZPH_NodeList<CZPH_GameObjectRecord> m_tagged{false};
    CZPH_GameObjTypeList m_types;
    CZPH_ModelManager* m_models = nullptr;
    CZPH_ModelLibrary* m_library = nullptr;
    CZPH_SceneCollision* m_collision = nullptr;
    CZPH_Scene* m_scene = nullptr;
    CZPH_EventHandler* m_events = nullptr;
    CZPH_GameObjectEngine* m_engine = nullptr;
    RandomSource m_random;
};
