#pragma once
#include "Engine/character/CharServices.h"
#include "Engine/core/HandleBase.h"
#include "Engine/scene/SceneEntity.h"
#include "Engine/world/VFX.h"

#include <array>
#include <cstddef>
#include <cstdint>

class CZPH_Scene;
class CZPH_VFXManager;

// One pooled effect of the effect manager: its element set, the scene entity that files a world effect in
// the scene, the file name it was made from (its cache key) and the character it is attached to. The cache
// list chains instances through the handle links. A character sees an instance as its CZPH_CharEffect.
class CZPH_VFXInstance : public CHandleBase, public CZPH_CharEffect {
public:
    static constexpr size_t kMaxName = 255;
    // Where an instance is: every instance is in exactly one of these at any time.
    enum class Place { kFree, kAttached, kOneShot, kCached };

    CZPH_VFXInstance(CZPH_VFXManager* manager, int32_t handle) : m_entity(*this), m_manager(manager), m_handle(handle) {}

    CZPH_CharBase* Owner() const override { return m_owner; }
    // The character also becomes the receiver of the effect's key events.
    void SetOwner(CZPH_CharBase* owner) override;
    uint32_t Flags() const override { return m_vfx.Flags(); }
    void SetWorldMatrix(const Matrix4& world) override { m_vfx.SetWorld(world); }
    float StartTime() const override { return m_vfx.FirstStart(); }
    float Lifetime() const override { return m_vfx.Duration(); }
    void FireKeyEvents(float t) override { m_vfx.FireKeyEvents(t); }
    void Update(float t) override { m_vfx.Update(t); }
    void Restart() override { m_vfx.Restart(); }
    // The bone records of the instance's animation set; nothing without an instance, a set or bones.
    void BindToModel(CZPH_AnimInstance* instance) override;

    CZPH_VFX& Effect() { return m_vfx; }
    const CZPH_VFX& Effect() const { return m_vfx; }
    CZPH_SceneEntity& Entity() { return m_entity; }
    const CZPH_SceneEntity& Entity() const { return m_entity; }
    const char* Name() const { return m_name.data(); }
    uint32_t NameHash() const { return m_hash; }
    int32_t Lod() const { return m_lod; }
    Place Where() const { return m_place; }
    bool Live() const { return m_place == Place::kAttached || m_place == Place::kOneShot; }

private:
    friend class CZPH_VFXManager;

    // The scene's view of the effect: not drawn but near, it fires the key events; drawn, it updates the
    // elements and queues them.
    class EffectEntity final : public CZPH_SceneEntity {
    public:
        explicit EffectEntity(CZPH_VFXInstance& instance) : m_instance(instance) {}
        void Update(float time) override;
        void Render(CZPH_SceneEngineServices* engine, float distance) override;

    private:
        CZPH_VFXInstance& m_instance;
    };

    void SetName(const char* name);

    CZPH_VFX m_vfx;
    EffectEntity m_entity;
    CZPH_VFXManager* m_manager;
    int32_t m_handle;                                      // its number in the pool
    std::array<char, kMaxName + 1> m_name{};
    uint32_t m_hash = 0;
    CZPH_CharBase* m_owner = nullptr;
    int32_t m_lod = 0;
    Place m_place = Place::kFree;
    CZPH_Scene* m_scene = nullptr;                         // the scene the entity is filed in
};
