#pragma once
#include "RecordingInputPorts.h"

#include "client/app/MVL_Game.h"
#include "client/app/ProgramEntry.h"
#include "Engine/character/CharHandle.h"
#include "Engine/engine/Engine.h"
#include "Engine/world/GameObjectManager.h"
#include "platform/window/MessageQueue.h"
#include "platform/window/Window.h"
#include "tests/client/protocol/RecordingPorts.h"
#include "tests/Engine/engine/QuietContainer.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

// The world the input handlers click into: an object registry over real character handles, placed by their
// matrices, and a scene whose entity ray hits whichever entry a test puts under the cursor and whose ground
// lies at the distance the test gives, or is a flat plane at the height it gives.
class MadeUpWorld : public CZPH_RegistryEngine, public CZPH_RegistryCharacters, public QuietContainer {
public:
    CZPH_RegistryEntry* underCursor = nullptr;
    float groundDistance = -1.0f;
    std::optional<float> groundHeight;       // the plane instead: each ray meets it where it goes down to it
    int32_t picks = 0;
    int32_t groundRays = 0;
    float rayLength = 0.0f;

    ~MadeUpWorld() {
        for (CHandle* h : m_live) delete h;
    }

    CZPH_Renderer& Renderer() override { return m_renderer; }
    CZPH_InputListener& InputListener() override { return m_listener; }
    CZPH_RegistryCharacters& Characters() override { return *this; }
    CZPH_GameObjectManager& GameObjects() override { return m_objects; }
    CZPH_SceneCollision* SceneContainer() override { return this; }
    const plat::D3DVIEWPORT9* SubViewport() override { return nullptr; }
    int32_t StatisticsLevel() override { return 0; }
    void Log(const char*) override {}
    CZPH_PickedEntity DescribeEntity(CZPH_SceneEntity* entity) override {
        return {reinterpret_cast<CZPH_RegistryEntry*>(entity), 0, nullptr, "", ""};
    }

    CHandleBase* LoadPC(uint32_t, const Matrix4& world, int32_t) override { return Place(new CHandlePC, world); }
    CHandleBase* LoadNPC(uint32_t, const Matrix4& world, int32_t) override { return Place(new CHandleNPC, world); }
    void BindEntry(CHandleBase* handle, CZPH_RegistryEntry* entry, uint32_t id) override {
        auto* h = static_cast<CHandle*>(handle);
        h->registryEntry = entry;
        h->registryId = id;
    }
    void RemoveHandle(CHandleBase* handle) override {
        m_live.erase(static_cast<CHandle*>(handle));
        delete handle;
    }
    void SetHandleMatrix(CHandleBase* handle, const Matrix4& world) override {
        static_cast<CHandle*>(handle)->character->SetWorldMatrix(world);
    }

    float PickObject(CZPH_SceneEntity** picked, const Vector3&, const Vector3&, float, uint32_t) override {
        ++picks;
        *picked = reinterpret_cast<CZPH_SceneEntity*>(underCursor);
        return underCursor ? 1.0f : -1.0f;
    }
    float RayDistance(const Vector3& origin, const Vector3& direction, float limit, int32_t*, int32_t, int32_t) override {
        ++groundRays;
        rayLength = limit;
        if (!groundHeight) return groundDistance;
        if (direction.y >= 0.0f) return -1.0f;
        const float t = (*groundHeight - origin.y) / direction.y;
        return t <= limit ? t : -1.0f;
    }

private:
    CZPH_GameObjectManager m_objects;
    CHandle* Place(CHandle* handle, const Matrix4& world) {
        handle->character->SetWorldMatrix(world);
        m_live.insert(handle);
        return handle;
    }

    CZPH_Renderer m_renderer;
    CZPH_InputListener m_listener;
    std::set<CHandle*> m_live;
};

// The application object in the world, ready, with the follow camera on its engine (not started), the
// made-up world's registry, recording ports and a key state the test holds keys in. Requests show as
// their send traces on the console.
class InputTest : public ::testing::Test {
protected:
    using UI = CMVL_InputUIPort;

    void SetUp() override {
        game->AttachInputPorts(&ports);
        game->AttachWorldPort(&ports);
        ports.selectedTarget = &game->m_data.m_stateWords[CMVL_Data::kSelectedTarget];
        game->AttachPorts(&protocol);
        game->AttachLogs(&console, nullptr);
        game->SetEngineLinks(game->Engine(), &registry);   // the game's own engine, the made-up registry
        game->SetKeyStateReader([this](int32_t key) -> int16_t { return held.count(key) ? int16_t(0x8000) : 0; });
        game->SetSendLogLevel(1);
        Engine().Camera().SetSceneContainer(&world);
        CMVL_Game::ScreenView view;
        view.backBufferWidth = view.screenWidth = 800;
        view.backBufferHeight = view.screenHeight = 600;
        game->SetScreenView(view);
        game->m_inWorld = true;
        game->m_worldReady = true;
        game->m_control.followCamera = 1;
        game->m_data.m_own.record.id = 0x10000001;
        Sent();
    }

    // The context menus the UI controller showed since the last call, taken out of its calls.
    std::vector<std::string> MenusShown() {
        std::vector<std::string> shown;
        std::vector<std::string> rest;
        for (const std::string& c : protocol.calls) (c.rfind("ShowPopupMenu", 0) == 0 ? shown : rest).push_back(c);
        protocol.calls.swap(rest);
        return shown;
    }
    // The send traces since the last call.
    std::vector<std::string> Sent() {
        std::vector<std::string> lines;
        for (size_t i = 0; i < console.OutputCount(); ++i) {
            const std::string line = console.OutputLine(i);
            if (line.find("CLIENT:: Sent") != std::string::npos) lines.push_back(line.substr(0, line.find_last_not_of(' ') + 1));
        }
        console.Clear();
        return lines;
    }
    // The client events in the queue, oldest first, as "kind,a,b"; the queue is emptied.
    std::vector<std::string> Events() {
        std::vector<std::string> events;
        uint32_t kind = 0, a = 0, b = 0;
        // A pop delivers what the previous one staged: two empty pops in a row leave nothing behind.
        for (int empty = 0; empty < 2;) {
            if (game->m_events.Pop(kind, a, b) == 0) {
                events.push_back(std::to_string(kind) + "," + std::to_string(a) + "," + std::to_string(b));
                empty = 0;
            } else {
                ++empty;
            }
        }
        return events;
    }
    // A character of the kind (2 or 3) at the point, known to the client data; its entry.
    CZPH_RegistryEntry* Character(uint32_t id, uint32_t kind, const Vector3& at) {
        Matrix4 world(true);
        world.m[3][0] = at.x;
        world.m[3][1] = at.y;
        world.m[3][2] = at.z;
        CZPH_RegistryEntry* entry = kind == CZPH_RegistryEntry::kPlayerCharacter ? registry.CreatePC(id, 1, world)
                                                                                  : registry.CreateNPC(id, 1, world);
        game->m_data.CreateCharacter(id);
        return entry;
    }
    CZPH_Engine& Engine() { return *game->Engine(); }

    WorkFolder folder;                       // the engine's log and the settings written at the end
    MadeUpWorld world;
    CZPH_ObjectRegistry registry{world};
    RecordingInputPorts ports;
    RecordingPorts protocol;
    CZPH_Console console;
    std::set<int32_t> held;
    std::unique_ptr<CMVL_Game> game = std::make_unique<CMVL_Game>();
};

// The same game with its main window made by the start-up's own call and running, so input reaches the
// handlers. The engine's input listener has the window, as the engine's start-up gives it when windowed:
// cursor positions are read in client coordinates. The screen the handlers use is the window's client area.
class WindowInputTest : public InputTest {
protected:
    void SetUp() override {
        InputTest::SetUp();
        g_application = game.get();
        window = game->CreateMainWindow(MainWndProc);
        ASSERT_NE(window, nullptr);
        Engine().InputListener().SetWindow(window);
        plat::RECT client{};
        plat::GetClientRect(window, &client);
        CMVL_Game::ScreenView view = game->GetScreenView();
        view.backBufferWidth = view.screenWidth = client.right;
        view.backBufferHeight = view.screenHeight = client.bottom;
        game->SetScreenView(view);
        game->m_running = true;
        Pump();
        ports.Take();
    }
    void TearDown() override {
        // Closed without the procedure: no logout to wait for.
        g_application = nullptr;
        plat::DestroyWindow(window);
        plat::UnregisterClassA(kMainWindowClass);
        Pump();
    }
    // Dispatches what waits, as the main loop does.
    void Pump() {
        plat::MSG message;
        for (int i = 0; i < 1000 && plat::PeekMessageA(&message, nullptr, 0, 0, plat::PM_REMOVE); ++i) {
            plat::TranslateMessage(&message);
            plat::DispatchMessageA(&message);
        }
    }

    plat::HWND window = nullptr;
};
