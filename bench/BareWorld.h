/*
 * Gives the benchmarks a registry engine whose renderer, input listener and game object manager
 * are plain members. Scene collision, viewport, logging and entity description are answered with
 * nothing. Players and non-players are new handles that get their world matrix and are listed in
 * m_live; the destructor deletes whatever is still listed.
 */
#pragma once
// The engine side of the object registry for the benchmarks that need characters without models.
#include "Engine/character/CharHandle.h"
#include "Engine/engine/InputListener.h"
#include "Engine/engine/ObjectRegistry.h"
#include "Engine/world/GameObjectManager.h"
#include "renderer/Renderer.h"

#include <vector>

// A registry whose characters are bare handles, placed by their matrices.
class BareWorld final : public CZPH_RegistryEngine, public CZPH_RegistryCharacters {
public:
    // Removed handles are nulled in the list, and deleting null does nothing, so no handle is
    // deleted twice.
    ~BareWorld() {
        for (CHandleBase* h : m_live) delete h;
    }
    CZPH_Renderer& Renderer() override { return m_renderer; }
    CZPH_InputListener& InputListener() override { return m_listener; }
    CZPH_RegistryCharacters& Characters() override { return *this; }
    CZPH_GameObjectManager& GameObjects() override { return m_objects; }
    CZPH_SceneCollision* SceneContainer() override { return nullptr; }
    const plat::D3DVIEWPORT9* SubViewport() override { return nullptr; }
    int32_t StatisticsLevel() override { return 0; }
    void Log(const char*) override {}
    CZPH_PickedEntity DescribeEntity(CZPH_SceneEntity*) override { return {}; }
    CHandleBase* LoadPC(uint32_t, const Matrix4& world, int32_t) override { return Keep(new CHandlePC, world); }
    CHandleBase* LoadNPC(uint32_t, const Matrix4& world, int32_t) override { return Keep(new CHandleNPC, world); }
    void BindEntry(CHandleBase*, CZPH_RegistryEntry*, uint32_t) override {}
    // The slot is nulled rather than erased, so the list only grows. The handle is deleted even
    // when it is not in the list.
    void RemoveHandle(CHandleBase* handle) override {
        for (CHandleBase*& h : m_live)
            if (h == handle) h = nullptr;
        delete handle;
    }
    void SetHandleMatrix(CHandleBase* handle, const Matrix4& world) override {
        // Assumes the handle came from LoadPC or LoadNPC, so it is a CHandle with a character.
        static_cast<CHandle*>(handle)->character->SetWorldMatrix(world);
    }

private:
    // The matrix is set before the handle is listed and returned.
    CHandleBase* Keep(CHandle* handle, const Matrix4& world) {
        handle->character->SetWorldMatrix(world);
        m_live.push_back(handle);
        return handle;
    }
    CZPH_Renderer m_renderer;
    CZPH_InputListener m_listener;
    CZPH_GameObjectManager m_objects;
    std::vector<CHandleBase*> m_live;
};
