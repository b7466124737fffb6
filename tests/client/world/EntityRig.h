#pragma once
// The game in a world of made-up characters with real handles, its effects played by a recording effect
// manager, so that tests see which effects a character shows.
#include "tests/client/app/FrameRig.h"
#include "tests/client/app/InputFixture.h"

#include "Engine/character/CharHandle.h"
#include "Engine/engine/RegistryEntry.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

// An effect of the recording effect manager: it knows its id and stays with the manager.
class RecordedEffect final : public CZPH_CharEffect {
public:
    explicit RecordedEffect(uint32_t effectId) : id(effectId) {}
    CZPH_CharBase* Owner() const override { return m_owner; }
    void SetOwner(CZPH_CharBase* owner) override { m_owner = owner; }
    uint32_t Flags() const override { return kLooping; }
    void SetWorldMatrix(const Matrix4&) override {}
    float StartTime() const override { return 0.0f; }
    float Lifetime() const override { return 0.0f; }
    void FireKeyEvents(float) override {}
    void Update(float) override {}
    void Restart() override {}
    void BindToModel(CZPH_AnimInstance*) override {}

    const uint32_t id;

private:
    CZPH_CharBase* m_owner = nullptr;
};

// It also keeps where the effects without an owner were put and which effects came back.
class RecordingEffects final : public CZPH_CharEffectService {
public:
    CZPH_CharEffect* PlayById(uint32_t id, const Matrix4& world, CZPH_CharBase* owner, float) override {
        m_made.push_back(std::make_unique<RecordedEffect>(id));
        if (owner)
            owner->AddEffect(m_made.back().get());
        else
            placed.push_back({id, Vector3(world.m[3][0], world.m[3][1], world.m[3][2])});
        return m_made.back().get();
    }
    void QueueRender(CZPH_CharEffect*, int32_t) override {}
    void Release(CZPH_CharEffect* effect) override { released.push_back(static_cast<RecordedEffect*>(effect)->id); }

    std::vector<std::pair<uint32_t, Vector3>> placed;
    std::vector<uint32_t> released;

private:
    std::vector<std::unique_ptr<RecordedEffect>> m_made;
};

// The effect ids a character shows, in the order they were put on.
inline std::vector<uint32_t> EffectsOn(CZPH_CharBase& character) {
    std::vector<uint32_t> ids;
    for (character.VFXList.MoveFirst(); CZPH_CharEffect* e = character.VFXList.GetCursorItem(); character.VFXList.MoveNext())
        ids.push_back(static_cast<RecordedEffect*>(e)->id);
    return ids;
}

// The game in a world with the made-up world's registry and characters, effects played by the recording
// manager; the clock is driven.
struct EntityRig : FrameRig {
    EntityRig() {
        game->SetEngineLinks(game->Engine(), &registry);
        game->AttachEffects(&effects);
        game->m_frontEnd.sceneEntry.scene = 0;
    }
    ~EntityRig() { game->m_worldEntry.avatar = nullptr; }

    // A character at the point with a record the update plays back.
    MVL_CharacterRecord& Character(uint32_t id, bool player, const Vector3& at) {
        Matrix4 world(true);
        world.m[3][0] = at.x;
        world.m[3][1] = at.y;
        world.m[3][2] = at.z;
        MVL_CharacterRecord& r = *game->m_data.CreateCharacter(id);
        r.engineHandle = player ? registry.CreatePC(id, 1, world) : registry.CreateNPC(id, 1, world);
        r.kind = player ? 1 : 2;
        r.x = at.x, r.y = at.y, r.z = at.z;
        r.lastUpdateTick = clock.Now();
        return r;
    }
    CZPH_CharBase& Shown(const MVL_CharacterRecord& r) {
        return *static_cast<CHandle*>(r.engineHandle->object)->character;
    }
    // The player's own character, a player character of the made-up world.
    CZPH_CharBase& Avatar() {
        auto* handle = static_cast<CHandle*>(world.LoadPC(1, Matrix4(true), 1));
        game->m_worldEntry.avatar = handle;
        return *handle->character;
    }
    std::vector<std::string> Frame() {
        game->m_lastReceiveTick = clock.Now();
        game->Update(1);
        return Take();
    }
    bool Live(uint32_t id) { return game->m_data.FindCharacter(id) != nullptr; }

    plat::DrivenClock clock{50000};
    RecordingEffects effects;
    MadeUpWorld world;
    CZPH_ObjectRegistry registry{world};
};
