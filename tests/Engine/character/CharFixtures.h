/*
 * Shared fixtures for the character tests. CharacterWorld writes a limb model, an animation set
 * and an action list into a temporary folder that its file locator searches. Its Load wires a
 * character to the recording engine, the real model manager, the recording effect service and the
 * recording sink, then loads the three files and resets the character. The recording doubles keep
 * what they receive in public vectors, so tests read the calls back in order.
 * RecordingEffects::PlayById returns null, so the character never gets an effect object from it.
 */
#pragma once
#include "Engine/character/CharBase.h"
#include "Engine/core/FileLocator.h"
#include "Engine/model/AnimInstance.h"
#include "Engine/model/AnimSet.h"
#include "Engine/model/ModelManager.h"
#include "tests/support/TempFolder.h"
#include "tools/datagen/ActionListWriters.h"
#include "tools/datagen/AnimWriters.h"
#include "tools/datagen/ModelWriters.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Characters over the datagen limb: the model manager reads the files from a temporary folder, and the
// engine, its event receiver and the effect manager are recording doubles.
namespace charfix {

// Engine double: the clock fields are set by tests, Print and AddWaterRipple are recorded, and
// locator and renderer are handed out as CharacterWorld sets them.
class RecordingEngine : public CZPH_EngineContext {
public:
    void Print(const char* text) override { lines.emplace_back(text); }
    CZPH_FileLocator* FileLocator() override { return locator; }
    CZPH_Renderer* Renderer() override { return renderer; }
    uint32_t FrameCounter() const override { return frame; }
    float EngineTime() const override { return time; }
    void AddWaterRipple(const Vector3& at, float size, float strength) override {
        ripples.push_back({at, size, strength});
    }

    CZPH_FileLocator* locator = nullptr;
    CZPH_Renderer* renderer = nullptr;
    uint32_t frame = 0;
    float time = 0.0f;
    std::vector<std::string> lines;
    struct Ripple {
        Vector3 at;
        float size, strength;
    };
    std::vector<Ripple> ripples;
};

struct SentEvent {
    uint32_t type;
    int32_t arg1;
    uint32_t arg2;
    const void* target;                                   // the third argument as a pointer
    const void* object;
};

class RecordingSink : public CZPH_EventHandler {
public:
    void OnEvent(CZPH_EngineEvent* event, float, void* object) override {
        // Each event is flattened into a SentEvent, with arg1 read as signed, arg2 as unsigned and
        // arg3 as a pointer, plus the object the character passed alongside.
        events.push_back({event->type, event->arg1.I32(), event->arg2.U32(), event->arg3.Ptr<const void>(), object});
    }
    std::vector<SentEvent> events;
};

class RecordingEffect : public CZPH_CharEffect {
public:
    // Flags, start time and lifetime are fixed at construction; every call the character makes
    // afterwards is recorded so tests can check owner, binding, world matrix and the times it was
    // fired or updated.
    RecordingEffect(uint32_t flags, float start, float lifetime) : flags(flags), start(start), lifetime(lifetime) {}
    CZPH_CharBase* Owner() const override { return owner; }
    void SetOwner(CZPH_CharBase* o) override { owner = o; }
    uint32_t Flags() const override { return flags; }
    void SetWorldMatrix(const Matrix4& m) override { world = m; }
    float StartTime() const override { return start; }
    float Lifetime() const override { return lifetime; }
    void FireKeyEvents(float t) override { fired.push_back(t); }
    void Update(float t) override { updated.push_back(t); }
    void Restart() override { ++restarts; }
    void BindToModel(CZPH_AnimInstance* instance) override { bound = instance; }

    CZPH_CharBase* owner = nullptr;
    uint32_t flags;
    float start, lifetime;
    Matrix4 world{true};
    std::vector<float> fired, updated;
    int restarts = 0;
    CZPH_AnimInstance* bound = nullptr;
};

class RecordingEffects : public CZPH_CharEffectService {
public:
    // Only the id and owner are kept; returning null means a character asking for a default effect
    // ends up holding nothing, so tests check played instead of VFXList.
    CZPH_CharEffect* PlayById(uint32_t id, const Matrix4&, CZPH_CharBase* owner, float) override {
        played.push_back({static_cast<int32_t>(id), owner});
        return nullptr;
    }
    void Release(CZPH_CharEffect* effect) override { released.push_back(effect); }
    void QueueRender(CZPH_CharEffect* effect, int32_t lod) override { queued.push_back({effect, lod}); }

    struct Play {
        int32_t id;
        CZPH_CharBase* owner;
    };
    std::vector<Play> played;
    std::vector<CZPH_CharEffect*> released;
    struct Queued {
        CZPH_CharEffect* effect;
        int32_t lod;
    };
    std::vector<Queued> queued;
};

// Animations of the set: nine of 31 keys at 33 ms (0.99 s), except 6 (0.15 s) and 7 (0.21 s); animation 4
// sends key event 300 at 0.1 s.
inline constexpr int32_t kAnimations = 9;
inline constexpr float kLongLength = 0.99f;
inline constexpr uint32_t kKeyEvent = 300;

inline datagen::AnimFileDesc CharacterSkeleton() {
    // With 31 keys there are 30 intervals, so 5 and 7 ms per frame give 0.15 s and 0.21 s for
    // animations 6 and 7, against 30 × 33 ms = 0.99 s for the rest.
    datagen::AnimFileDesc set = datagen::MakeSkeleton(3, kAnimations, 31);
    set.animations[6].msPerFrame = 5;
    set.animations[7].msPerFrame = 7;
    // Clearing every animation's events first leaves the one on animation 4 as the only key event
    // in the set, which lets the frame tests count exactly one kKeyEvent.
    for (auto& events : set.events) events.clear();
    set.events[4] = {{kKeyEvent, 4, 0, 0, 0.1f}};
    return set;
}

inline datagen::ActionLineDesc Line(std::vector<int32_t> anims, int32_t blend = 0, int32_t vfx = 0) {
    datagen::ActionLineDesc line;
    line.anims = std::move(anims);
    // The tail fields are written only when blend or effect is non-zero, so Line({1}) writes the
    // animation list alone.
    line.withTail = blend != 0 || vfx != 0;
    line.blend = blend;
    line.vfx = vfx;
    return line;
}

// Mode 0: idles 0 to 2; 3 plays 3, 4, 5; 4 plays 1 with effect 55; 5 and 6 name animations the set does
// not have (99, -1); 7 fades from 6 into 7; 8 plays 8. Mode 1: three idles on 8.
inline datagen::ActionListDesc CharacterActions() {
    datagen::ActionListDesc list;
    // An action's index is its line's position within the mode, so action 3 of "peace" is Line({3,
    // 4, 5}) and action 0 of "battle" is Line({8}).
    list.modes = {{"peace",
                   {Line({0}), Line({1}), Line({2}), Line({3, 4, 5}), Line({1}, 0, 55), Line({99}), Line({-1}),
                    Line({6, 7}, 1), Line({8})}},
                  {"battle", {Line({8}), Line({8}), Line({8})}}};
    return list;
}

class CharacterWorld {
public:
    // locator is declared before manager, so it exists when its address is handed over; its search
    // folder is added in the body, still before any file is read.
    explicit CharacterWorld(CZPH_Renderer* renderer = nullptr) : manager(&locator, renderer) {
        locator.AddSearchDir(folder.Path().c_str());
        engine.locator = &locator;
        engine.renderer = renderer;
        // Files go straight into the searched folder, so Load and the tests name them without a
        // path.
        folder.Write("body.zpm", datagen::WriteModelFile(datagen::MakeLimbModel()));
        folder.Write("body.zpa", datagen::WriteAnimFile(CharacterSkeleton()));
        folder.Write("body.txt", datagen::ActionListText(CharacterActions()));
    }

    // A character with the body, its set and its actions, reset at time 0.
    void Load(CZPH_CharBase& c) {
        // Services are set before the loads because loading goes through the manager. A failed
        // ASSERT returns from Load only, leaving the test marked failed with a partly loaded
        // character.
        c.SetServices(&engine, &manager, &effects, &sink);
        ASSERT_EQ(c.LoadModel("body.zpm"), plat::S_OK);
        ASSERT_EQ(c.LoadAnimSet("body.zpa"), plat::S_OK);
        ASSERT_EQ(c.LoadActionList("body.txt", nullptr), plat::S_OK);
        c.Reset();
    }

    TempFolder folder;
    CZPH_FileLocator locator;
    RecordingEngine engine;
    CZPH_ModelManager manager;
    RecordingSink sink;
    RecordingEffects effects;
};

} // namespace charfix
