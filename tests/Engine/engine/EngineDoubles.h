/*
 * Test doubles for the engine. RecordingScene stands in for a loaded scene and its collision, and
 * RecordingOwner stands in for the game. Both append to one shared vector of strings, so a test
 * can check the order of engine calls across them; scene entries read name.call and owner entries
 * owner.call. Tests steer the engine through steps, loadResult, clearColour, device and
 * sceneCheck, while every collision query reports nothing hit.
 */
#pragma once
#include "Engine/engine/Engine.h"
#include "Engine/scene/Scene.h"
#include "Engine/scene/SceneCollision.h"

#include <string>
#include <vector>

// A scene kind that writes down the engine's calls on it in order; its load succeeds unless told otherwise.
struct RecordingScene final : CZPH_Scene, CZPH_SceneCollision, CZPH_EngineScene {
    // Prefix of every entry, so calls on two scenes can be told apart.
    std::string name;
    // Held by reference, so the vector must outlive the scene.
    std::vector<std::string>& calls;
    // Returned by ProgressSteps.
    int32_t steps = 4;
    // Returned by Load; 0 lets the load succeed.
    plat::HRESULT loadResult = 0;
    uint32_t clearColour = 0xFF204060u;
    // When given, the calls around a device reset say whether the device was reset by then.
    plat::IDirect3DDevice9* device = nullptr;
    std::vector<CZPH_SceneEntity*> inserted;               // in order, for the test to drive as the scene does

    RecordingScene(const char* n, std::vector<std::string>& c) : name(n), calls(c) {}
    void Call(const std::string& what) { calls.push_back(name + "." + what); }
    void DeviceCall(const std::string& what) {
        // Without a device the call is written plain.
        if (!device) return Call(what);
        // Queried at call time, so the entry records the device state at the moment the engine
        // made this call.
        const plat::HRESULT level = device->TestCooperativeLevel();
        Call(what + (level == plat::D3D_OK                  ? " (device ready)"
                     : level == plat::D3DERR_DEVICENOTRESET ? " (device not reset)"
                                                            : " (device lost)"));
    }

    // Scene queries report no hit.
    int32_t TestSegment(const Vector3&, const Vector3&, float) override { return 0; }
    int32_t FindObjectAt(const Matrix4&, uint32_t) override { return 0; }
    int32_t GetPassCount() override { return 4; }
    // Records the call, then lets the base class do the unloading.
    int32_t Unload() override {
        Call("Unload");
        return CZPH_Scene::Unload();
    }
    // The distance is cut to a whole number in the entry.
    void SetViewDistance(float d) override { Call("SetViewDistance " + std::to_string(static_cast<int>(d))); }
    void OnDeviceLost() override { DeviceCall("OnDeviceLost"); }
    void OnDeviceReset() override { DeviceCall("OnDeviceReset"); }
    void Update() override { DeviceCall("Update"); }
    // Hands back clearColour and the fixed flags 3.
    void GetPasses(uint32_t& colour, uint32_t& flags) override {
        Call("GetPasses");
        colour = clearColour;
        flags = 3;
    }
    void Cull(CZPH_Camera*, CZPH_Frustum*, int32_t mode, const Vector3*) override { Call("Cull " + std::to_string(mode)); }
    void Render() override { Call("Render"); }
    plat::HRESULT Load(const char* path, const uint8_t*, size_t) override {
        Call(std::string("Load ") + path);
        return loadResult;
    }
    void PlaceLight(CZPH_SceneLight&) override {}
    void InsertObject(CZPH_SceneEntity& entity) override {
        Call("Insert kind " + std::to_string(entity.kind));
        // Only the address is kept, so each entity must live as long as the test uses inserted.
        inserted.push_back(&entity);
    }
    void RemoveObject(CZPH_SceneEntity& entity) override { Call("Remove kind " + std::to_string(entity.kind)); }
    void MoveObject(CZPH_SceneEntity&, const Vector3&) override {}
    void InsertBillboard(CZPH_Billboard&) override {}
    void InsertSound(CZPH_SceneSound&) override {}
    void InsertSpawner(CZPH_AmbientSpawner&) override {}
    void InsertCollisionBox(CZPH_SceneBox&) override {}
    void RemoveCollisionBox(CZPH_SceneBox&) override {}

    void InsertBox(CZPH_SceneBox*) override {}
    void RemoveBox(CZPH_SceneBox*) override {}
    int32_t MoveEllipsoid(Matrix4&, const Vector3&, const Vector3&, CZPH_Contact*, int32_t, int32_t) override { return 0; }
    void CollectTriangles(const Vector3&, float, float*, uint32_t, uint32_t& count) override { count = 0; }
    int32_t SegmentTest(const Vector3&, const Vector3&, float, uint32_t) override { return 0; }
    // Picks and ray tests return -1, and segment and box tests 0.
    float PickObject(CZPH_SceneEntity**, const Vector3&, const Vector3&, float, uint32_t) override { return -1.0f; }
    float RayDistance(const Vector3&, const Vector3&, float, int32_t*, int32_t, int32_t) override { return -1.0f; }
    int32_t BoxAtPoint(const Matrix4&, uint32_t) override { return 0; }

    // The same object serves as both the scene and its collision.
    CZPH_Scene& Scene() override { return *this; }
    CZPH_SceneCollision& Collision() override { return *this; }
    int32_t ProgressSteps() const override { return steps; }
    CZPH_SceneCounters Counters() const override { return {}; }
    void DrawCollision(const Vector3&, CZPH_Renderer&) override { Call("DrawCollision"); }
};

// The game as the engine's owner: its hooks write themselves into the same call list.
struct RecordingOwner final : CZPH_Application {
    // The same vector as the scenes', so one list shows how owner and scene calls interleave.
    std::vector<std::string>& calls;
    int32_t sceneCheck = 0;
    // commands and senders run in parallel: entry i of each comes from the same console command.
    std::vector<uint32_t> commands;
    std::vector<CZPH_EventSender> senders;

    explicit RecordingOwner(std::vector<std::string>& c) : calls(c) {}
    void Update(int32_t rendered) override { calls.push_back("owner.Update " + std::to_string(rendered)); }
    void Render(int32_t layer) override { calls.push_back("owner.Render " + std::to_string(layer)); }
    void OnDeviceReset() override { calls.push_back("owner.OnDeviceReset"); }
    void OnConsoleCommand(CZPH_EngineEvent* event, float, void*) override {
        commands.push_back(event->type);
        senders.push_back(event->sender);
    }
    // Writes the text in quotes, or null, then step/steps and the percent cut to an integer; text
    // Loading at step 1 of 4 and 25.9 percent gives owner.Progress "Loading" 1/4 25.
    void OnLoadProgress(const char* text, int32_t step, int32_t steps, float percent) override {
        calls.push_back("owner.Progress " + std::string(text ? "\"" + std::string(text) + "\"" : "null") + " " +
                        std::to_string(step) + "/" + std::to_string(steps) + " " +
                        std::to_string(static_cast<int>(percent)));
    }
    // Returns sceneCheck whatever the file bytes.
    int32_t CheckSceneFile(const uint8_t*, uint32_t) override { return sceneCheck; }
};
