#pragma once
#include "Engine/character/CharHandle.h"
#include "Engine/engine/InputListener.h"
#include "Engine/engine/ObjectRegistry.h"
#include "Engine/world/GameObjectManager.h"
#include "renderer/Renderer.h"

#include <set>
#include <string>
#include <vector>

// A character handle as the registry sees one: made from a number, told its entry, moved, removed. It is a
// character handle without a figure, so the game's presentation finds no character behind it.
struct FakeHandle : CHandle {
    FakeHandle() : CHandle(kPC) {}
    uint32_t number = 0;
    CZPH_RegistryEntry* entry = nullptr;
};

// The character manager's side: loads succeed unless the number is listed as failing; live handles are
// counted so that a test sees every release.
class FakeCharacters : public CZPH_RegistryCharacters {
public:
    std::set<uint32_t> failing;
    std::set<FakeHandle*> live;
    std::vector<CZPH_RegistryEntry*> moved;
    int32_t loads = 0;

    ~FakeCharacters() {
        for (FakeHandle* h : live) delete h;
    }
    CHandleBase* LoadPC(uint32_t appearance, const Matrix4&, int32_t addToScene) override {
        return Load(appearance, addToScene);
    }
    CHandleBase* LoadNPC(uint32_t npcType, const Matrix4&, int32_t addToScene) override {
        return Load(npcType, addToScene);
    }
    void BindEntry(CHandleBase* handle, CZPH_RegistryEntry* entry, uint32_t id) override {
        auto* h = static_cast<FakeHandle*>(handle);
        h->entry = entry;
        h->id = id;
    }
    void RemoveHandle(CHandleBase* handle) override {
        auto* h = static_cast<FakeHandle*>(handle);
        EXPECT_EQ(live.erase(h), 1u) << "a handle the manager did not hand out";
        delete h;
    }
    void SetHandleMatrix(CHandleBase* handle, const Matrix4&) override {
        moved.push_back(static_cast<FakeHandle*>(handle)->entry);
    }

private:
    CHandleBase* Load(uint32_t number, int32_t addToScene) {
        ++loads;
        EXPECT_EQ(addToScene, 1) << "the registry's characters go into the scene";
        if (failing.count(number) != 0) return nullptr;
        auto* h = new FakeHandle;
        h->number = number;
        live.insert(h);
        return h;
    }
};

// The engine's side of the registry. Scene entities are the test's own records, told apart by address.
class FakeEngine : public CZPH_RegistryEngine {
public:
    CZPH_Renderer* renderer = nullptr;
    CZPH_InputListener listener;
    FakeCharacters characters;
    CZPH_SceneCollision* container = nullptr;
    CZPH_GameObjectManager objects;
    bool subViewportOn = false;
    plat::D3DVIEWPORT9 subViewport;
    int32_t statistics = 0;
    std::vector<std::string> log;
    CZPH_PickedEntity (*describe)(CZPH_SceneEntity*) = nullptr;

    CZPH_Renderer& Renderer() override { return *renderer; }
    CZPH_InputListener& InputListener() override { return listener; }
    CZPH_RegistryCharacters& Characters() override { return characters; }
    CZPH_GameObjectManager& GameObjects() override { return objects; }
    CZPH_SceneCollision* SceneContainer() override { return container; }
    const plat::D3DVIEWPORT9* SubViewport() override { return subViewportOn ? &subViewport : nullptr; }
    int32_t StatisticsLevel() override { return statistics; }
    void Log(const char* line) override { log.emplace_back(line); }
    CZPH_PickedEntity DescribeEntity(CZPH_SceneEntity* entity) override { return describe(entity); }
};
