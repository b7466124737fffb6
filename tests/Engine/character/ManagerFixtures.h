/*
 * Sets up the character manager over the generated character data set for tests, with fakes that
 * record what the manager does. ManagerWorld writes the data into a temporary folder and points a
 * counting locator at it. It wires a ManagerEngine that hands the manager that locator, a model
 * manager and a recording scene, then loads the PC, NPC and item lists. The engine keeps every
 * value the manager reads (frame, time, downsample, load timing) as a plain field that tests set.
 * It appends prints, log lines, downsample requests and shadow casters to vectors that tests
 * inspect. Members are declared in the order they are built: the folder, then the locator, then
 * the models that take the locator, with the scene and engine before the manager.
 */
#pragma once
#include "CharFixtures.h"
#include "Engine/character/CharLodList.h"
#include "Engine/character/CharacterManager.h"
#include "Engine/core/UsageHistory.h"
#include "Engine/scene/Scene.h"
#include "tests/Engine/scene/QuietScene.h"
#include "tools/datagen/CharacterDataSet.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

// The character manager on the generated character data set, with a scene that writes down what is done to
// the entities filed in it and an engine that records what the manager tells it.
namespace charfix {

// Counts the files the manager has read.
class CountingLocator : public CZPH_FileLocator {
public:
    // Counts before delegating, so a failed load is counted too.
    plat::HRESULT LoadFile(const char* name, uint8_t*& buffer, uint32_t& size, int32_t plain) override {
        ++loads;
        return CZPH_FileLocator::LoadFile(name, buffer, size, plain);
    }
    // Total LoadFile calls since the world was built; the fixture never resets it.
    int32_t loads = 0;
};

class EntityScene : public QuietScene {
public:
    void SetLoaded(int32_t loaded) { m_loaded = loaded; }

    // Insert and remove record the entity's centre at the time of the call, while a move records
    // the target position rather than where the entity was.
    void InsertObject(CZPH_SceneEntity& e) override { Note("insert", e, e.centre); }
    void RemoveObject(CZPH_SceneEntity& e) override { Note("remove", e, e.centre); }
    void MoveObject(CZPH_SceneEntity& e, const Vector3& to) override { Note("move", e, to); }

    struct Call {
        std::string what;
        // Kept only as an address to compare entities by; it is never dereferenced here.
        const CZPH_SceneEntity* entity;
        Vector3 at;
    };
    std::vector<Call> calls;

private:
    void Note(const char* what, CZPH_SceneEntity& e, const Vector3& at) { calls.push_back({what, &e, at}); }
};

class ManagerEngine : public CZPH_CharManagerContext {
public:
    void Print(const char* text) override { lines.emplace_back(text); }
    CZPH_FileLocator* FileLocator() override { return locator; }
    // The manager runs with no renderer in these tests, so any renderer work has to tolerate a
    // null here.
    CZPH_Renderer* Renderer() override { return nullptr; }
    uint32_t FrameCounter() const override { return frame; }
    float EngineTime() const override { return time; }
    void AddWaterRipple(const Vector3&, float, float) override {}
    CZPH_ModelManager* MeshManager() override { return models; }
    CZPH_CharEffectService* VFXManager() override { return &effects; }
    CZPH_EventHandler* EventReceiver() override { return &sink; }
    CZPH_Scene* CurrentScene() override { return scene; }
    CZPH_UsageHistory& NpcHistory() override { return history; }
    int32_t CharDownsample() const override { return charDownsample; }
    // Each request is appended, so tests can check both the order and the number of downsample
    // changes.
    void SetDownsampleLevel(int32_t level) override { downsample.push_back(level); }
    int32_t LoadTiming() const override { return loadTiming; }
    void Log(const char* line) override { log.emplace_back(line); }
    CZPH_CharLodList& LodList() override { return lodList; }
    // One entry per call, in call order.
    void AddShadowCaster(CZPH_CharBase* character, float distance) override { casters.push_back({character, distance}); }

    CZPH_FileLocator* locator = nullptr;
    CZPH_ModelManager* models = nullptr;
    CZPH_Scene* scene = nullptr;
    uint32_t frame = 0;
    float time = 0.0f;
    int32_t charDownsample = 0;
    int32_t loadTiming = 0;
    std::vector<std::string> lines, log;
    std::vector<int32_t> downsample;
    RecordingEffects effects;
    RecordingSink sink;
    CZPH_UsageHistory history;
    CZPH_CharLodList lodList;
    struct Caster {
        CZPH_CharBase* character;
        float distance;
    };
    std::vector<Caster> casters;
};

class ManagerWorld {
public:
    // The model manager is built from the locator member, which is declared earlier and so already
    // constructed.
    ManagerWorld() : models(&locator, nullptr) {
        EXPECT_TRUE(datagen::WriteCharacterDataSet(folder.Path()));
        locator.AddSearchDir(folder.Path().c_str());
        engine.locator = &locator;
        engine.models = &models;
        engine.scene = &scene;
        // Set before the engine is attached and the lists are loaded, so loading sees a loaded
        // scene.
        scene.SetLoaded(1);
        manager.SetEngine(&engine);
        EXPECT_EQ(manager.Load("PCList.txt", locator), plat::S_OK);
        EXPECT_EQ(manager.NPCTypes().Load("NPCList.txt", locator), plat::S_OK);
        manager.LoadItemLists("NPCItemL.txt", locator);
        // Clears what loading printed, so tests see only the lines their own calls cause.
        engine.lines.clear();
    }
    // The destructor body runs before any member is destroyed, so the engine, scene and locator
    // still exist while the characters are torn down.
    ~ManagerWorld() { manager.DestroyAll(1); }

    // The lines printed since the last call, as one text.
    std::string TakeLines() {
        std::string text;
        // Each line is followed by a bar, so lines "a" and "b" come back as "a|b|".
        for (const std::string& line : engine.lines) text += line + "|";
        engine.lines.clear();
        return text;
    }

    TempFolder folder;
    CountingLocator locator;
    CZPH_ModelManager models;
    EntityScene scene;
    ManagerEngine engine;
    CZPH_CharacterManager manager;
};

struct CharacterCounts {
    int32_t pcs, pcCache, npcs, npcCache;
};
// The counts are zero-initialised before CountCharacters fills them through its out parameters.
inline CharacterCounts CountOf(const CZPH_CharacterManager& manager) {
    CharacterCounts c{};
    manager.CountCharacters(c.pcs, c.pcCache, c.npcs, c.npcCache);
    return c;
}

// The packed appearance number.
inline uint32_t Appearance(uint32_t type, uint32_t head, uint32_t body, uint32_t hair = 0, uint32_t headSkin = 0,
                           uint32_t bodySkin = 0, uint32_t hairSkin = 0) {
    // The fields pack low to high as type in bits 0 to 3, head from 4, head skin from 9, body from
    // 14, body skin from 19, hair skin from 24 and hair from 27. For example, Appearance(1, 2, 3)
    // is 1 + (2 << 4) + (3 << 14) = 49185. Nothing is masked, so a value wider than its slot
    // spills into the next field.
    return type | head << 4 | headSkin << 9 | body << 14 | bodySkin << 19 | hairSkin << 24 | hair << 27;
}

} // namespace charfix
