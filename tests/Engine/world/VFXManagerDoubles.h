/*
 * Each class here records what it is asked so that tests can check it afterwards. The locator
 * counts requests by name and then reads through its base. The scene keeps the entities filed in
 * it and counts inserts, removals and removals of entities it does not hold. The engine answers
 * each query from a public field that the test sets. The tests set the engine's locator and scene
 * pointers before handing the engine to the manager, and Counts gathers the manager's three
 * counters into one value compared with ==.
 */
#pragma once
#include "Engine/core/FileLocator.h"
#include "Engine/core/UsageHistory.h"
#include "Engine/scene/Scene.h"
#include "tests/Engine/scene/QuietScene.h"
#include "Engine/world/VFXEngine.h"
#include "Engine/world/VFXManager.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// Recording stand-ins for what the effect manager uses of the engine: a locator that counts the files it
// reads, a scene that writes down what is filed in it and taken out, the engine with its log, console,
// clocks, usage history and event receiver.
namespace vfxfix {

class CountingLocator : public CZPH_FileLocator {
public:
    // The request is counted by name before it is passed on, so a name that fails to load still
    // counts. Tests read these counts to tell a file read from an effect taken from the cache or
    // copied.
    plat::HRESULT LoadFile(const char* name, uint8_t*& buffer, uint32_t& size, int32_t plain) override {
        ++loads[name];
        return CZPH_FileLocator::LoadFile(name, buffer, size, plain);
    }
    std::map<std::string, int> loads;
};

class EffectScene : public QuietScene {
public:
    void InsertObject(CZPH_SceneEntity& entity) override {
        filed.push_back(&entity);
        ++inserts;
        centres.push_back(entity.centre);
    }
    // Only the first matching entry is taken out. Removing an entity that is not filed changes
    // nothing but strayRemoves, which tests expect to stay 0.
    void RemoveObject(CZPH_SceneEntity& entity) override {
        for (size_t i = 0; i < filed.size(); ++i) {
            if (filed[i] != &entity) continue;
            filed.erase(filed.begin() + static_cast<std::ptrdiff_t>(i));
            ++removes;
            return;
        }
        ++strayRemoves;
    }

    bool Holds(const CZPH_SceneEntity& entity) const {
        for (const CZPH_SceneEntity* e : filed)
            if (e == &entity) return true;
        return false;
    }

    std::vector<CZPH_SceneEntity*> filed;
    std::vector<Vector3> centres;                          // at each insert
    int inserts = 0, removes = 0, strayRemoves = 0;
};

struct HeardEvent {
    uint32_t type;
    void* object;
};

class RecordingSink : public CZPH_EventHandler {
public:
    // Only the event type and the object are kept, and the time argument is dropped.
    void OnEvent(CZPH_EngineEvent* event, float, void* object) override { heard.push_back({event->type, object}); }
    std::vector<HeardEvent> heard;
};

class RecordingVFXEngine : public CZPH_VFXEngine {
public:
    void Log(const char* text) override { log.emplace_back(text); }
    void Print(const char* text) override { console.emplace_back(text); }
    int32_t ShowStatistics() const override { return statistics; }
    uint32_t FrameCounter() const override { return frame; }
    float EngineTime() const override { return time; }
    CZPH_FileLocator* FileLocator() override { return locator; }
    CZPH_ModelManager* ModelManager() override { return models; }
    CZPH_Scene* ActiveScene() override { return scene; }
    CZPH_UsageHistory* EffectHistory() override { return &history; }
    CZPH_EventHandler* EventSink() override { return &sink; }

    bool Logged(const std::string& line) const {
        for (const std::string& l : log)
            if (l == line) return true;
        return false;
    }

    std::vector<std::string> log, console;
    int32_t statistics = 0;
    uint32_t frame = 0;
    float time = 0.0f;
    CZPH_FileLocator* locator = nullptr;
    CZPH_ModelManager* models = nullptr;
    CZPH_Scene* scene = nullptr;
    CZPH_UsageHistory history;
    RecordingSink sink;
};

struct Counts {
    int32_t attached = 0, oneShot = 0, cached = 0;
    bool operator==(const Counts&) const = default;
};

// Reads the manager's three counters in the order attached, one-shot, cached, so that a test can
// check all three in one expectation.
inline Counts CountsOf(const CZPH_VFXManager& manager) {
    Counts c;
    manager.GetCounts(c.attached, c.oneShot, c.cached);
    return c;
}

} // namespace vfxfix
