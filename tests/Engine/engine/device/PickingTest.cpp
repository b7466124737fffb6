/*
 * Tests the registry's cursor picking against a fake engine. A real window and renderer supply the
 * cursor position and camera, the registry turns the cursor into a world-space ray, and a sphere
 * container answers that ray while recording it. Each sphere carries the picked-entity facts that
 * Describe hands back; the owner entry inside those facts is what PickAtCursor returns. The tests
 * check the ray's origin, direction and limit, the mapping inside a sub viewport, and the
 * statistics log of the picked model. SetUp sets the perspective and view before any pick, and
 * TearDown resets the registry before releasing the renderer and destroying the window.
 */
#include "Engine/engine/ObjectRegistry.h"
#include "Engine/model/Model.h"
#include "platform/window/Input.h"
#include "platform/window/MessageQueue.h"
#include "platform/window/Window.h"
#include "tests/Engine/core/MathTestSupport.h"
#include "tests/Engine/engine/QuietContainer.h"
#include "tests/Engine/engine/RegistryDoubles.h"
#include "tests/support/TempFolder.h"
#include "tools/datagen/ModelWriters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace plat;

namespace {

// A scene entity of the test: a sphere with what picking reads of it.
struct Sphere {
    Vector3 centre;
    float radius;
    // Describe returns this value unchanged; its first field is the registry entry that owns the
    // entity, or null.
    CZPH_PickedEntity facts;
};

// Both casts rely on the container handing back only the pointers AsEntity made, so Describe must
// never receive any other entity.
CZPH_SceneEntity* AsEntity(Sphere* s) { return reinterpret_cast<CZPH_SceneEntity*>(s); }
CZPH_PickedEntity Describe(CZPH_SceneEntity* e) { return reinterpret_cast<Sphere*>(e)->facts; }

// A scene container whose entity ray answers from spheres and remembers the last ray it was given.
class SphereContainer : public QuietContainer {
public:
    // The spheres are not owned here, and a test may move them between picks.
    std::vector<Sphere*> spheres;
    // Counts casts, so a test can show that no ray was cast at all.
    int32_t picks = 0;
    Vector3 origin{0, 0, 0}, dir{0, 0, 0};
    float maxDistance = 0;

    // Normalises d, projects the centre's offset onto it (along), and takes the squared distance
    // of the centre from the ray (off). The ray misses if off exceeds r², and otherwise enters at
    // t = along − sqrt(r² − off). Example: from (10, 20, 30) along −x, a sphere at (−490, 20, 30)
    // with radius 40 gives along 500, off 0, t 460.
    float PickObject(CZPH_SceneEntity** picked, const Vector3& o, const Vector3& d, float limit, uint32_t mask) override {
        ++picks;
        origin = o;
        dir = d;
        maxDistance = limit;
        // The registry is expected to pick with an empty mask.
        EXPECT_EQ(mask, 0u);
        const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        const Vector3 u(d.x / length, d.y / length, d.z / length);
        // −1 means nothing has been hit yet, and it is also what a miss returns.
        float best = -1.0f;
        *picked = nullptr;
        for (Sphere* s : spheres) {
            const Vector3 oc(s->centre.x - o.x, s->centre.y - o.y, s->centre.z - o.z);
            const float along = oc.x * u.x + oc.y * u.y + oc.z * u.z;
            const float off = oc.x * oc.x + oc.y * oc.y + oc.z * oc.z - along * along;
            if (off > s->radius * s->radius) continue;
            const float t = along - std::sqrt(s->radius * s->radius - off);
            // A negative entry point (the origin inside the sphere, or the sphere behind it) is
            // skipped, as is any hit past the limit. On equal distances the earlier sphere is
            // kept.
            if (t < 0 || t > limit || (best >= 0 && t >= best)) continue;
            best = t;
            *picked = AsEntity(s);
        }
        return best;
    }
};

// The bound of 100 stops a queue that keeps refilling from hanging the test.
void DrainMessages() {
    MSG msg;
    for (int i = 0; i < 100 && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {}
}

// A 200 x 100 renderer on a window whose client area starts at (30, 40) on the screen; the camera at
// (10, 20, 30) looks along -x (its X axis is +z), the projection has a 90-degree vertical angle and the
// aspect 0.5, so P[0][0] is 0.5 and P[1][1] is 1.
class Picking : public ::testing::Test {
protected:
    void SetUp() override {
        WNDCLASSA wc;
        wc.lpfnWndProc = [](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT { return DefWindowProcA(w, m, wp, lp); };
        wc.lpszClassName = "picking test window";
        RegisterClassA(&wc);
        m_window = CreateWindowExA(0, "picking test window", "picking", WS_POPUP, 30, 40, 200, 100);
        ASSERT_NE(m_window, nullptr);
        CZPH_EngineSettings settings;
        settings.windowed = 1;
        settings.width = 200;
        settings.height = 100;
        settings.viewportFar = 1.0f;
        settings.window = m_window;
        ASSERT_EQ(m_renderer.Init(settings, m_logs.Unix("ZPHLog.txt").c_str()), 0);
        // 1.5707964 is π/2 radians. The far plane of 10000 is also the ray limit the first test
        // expects the pick to use.
        ASSERT_EQ(m_renderer.SetPerspective(1.5707964f, 0.5f, 1.0f, 10000.0f), 0);
        Matrix4 camera;
        // A quarter turn about y makes the camera look along −x; the view matrix is the camera's
        // inverse.
        camera.RotationY(1.5707964f);
        camera.m[3][0] = 10;
        camera.m[3][1] = 20;
        camera.m[3][2] = 30;
        Matrix4 view;
        camera.Inverse(view);
        m_renderer.SetViewMatrix(view);

        // The registry reaches the renderer, window, container and describe hook through m_engine,
        // so these are wired before the registry is built.
        m_engine.renderer = &m_renderer;
        m_engine.listener.SetWindow(m_window);
        m_engine.container = &m_container;
        m_engine.describe = Describe;
        m_registry = std::make_unique<CZPH_ObjectRegistry>(m_engine);
    }

    void TearDown() override {
        m_registry.reset();
        m_renderer.Release();
        DestroyWindow(m_window);
        UnregisterClassA("picking test window");
        DrainMessages();
    }

    // Screen position is the client origin (30, 40) plus the pixel. out starts non-null, so a pick
    // that leaves it untouched fails every null expectation.
    CZPH_RegistryEntry* PickAt(int x, int y) {
        SetCursorPos(30 + x, 40 + y);
        DrainMessages();
        CZPH_RegistryEntry* out = reinterpret_cast<CZPH_RegistryEntry*>(&m_container);   // must be overwritten
        m_registry->PickAtCursor(out);
        return out;
    }

    TempFolder m_logs;
    HWND m_window = nullptr;
    CZPH_Renderer m_renderer;
    FakeEngine m_engine;
    SphereContainer m_container;
    std::unique_ptr<CZPH_ObjectRegistry> m_registry;
};

} // namespace

TEST_F(Picking, TheCharacterUnderTheCursorGivesItsEntry) {
    CZPH_RegistryEntry* entry = m_registry->CreatePC(5, 1, Matrix4(true));
    // The sphere is 500 ahead along −x with radius 40, so the centre ray enters it at 460.
    Sphere character{{-490, 20, 30}, 40, {entry, 0, nullptr, "", ""}};   // 500 ahead of the camera
    Sphere ownerless{{10, 20, -470}, 40, {nullptr, 0, nullptr, "", ""}};
    m_container.spheres = {&character, &ownerless};

    EXPECT_EQ(PickAt(100, 50), entry) << "the centre of the view";
    ExpectVectorNear(m_container.origin, {10, 20, 30}, 1e-4f);
    ExpectVectorNear(m_container.dir, {-1, 0, 0}, 1e-4f);
    EXPECT_EQ(m_container.maxDistance, 10000.0f);

    // Pixel (0, 0) is NDC (−1, 1), which in view space is (−1/0.5, 1/1, 1) = (−2, 1, 1). With X as
    // +z and Z as −x that becomes (−1, 1, −2), unnormalised. Neither sphere lies on it.
    EXPECT_EQ(PickAt(0, 0), nullptr) << "empty ground in the top-left corner";
    ExpectVectorNear(m_container.dir, {-1, 1, -2}, 1e-4f);

    // The left edge at mid-height: (-2, 0, 1) in view space, (-1, 0, -2) in the world; an entity without an
    // owner 300 units along it is hit and gives nothing.
    const float k = 300.0f / std::sqrt(5.0f);
    // The sphere's centre sits 300 along the left-edge ray, so the ray enters it at 260, well
    // inside the limit.
    ownerless.centre = Vector3(10 - k, 20, 30 - 2 * k);
    EXPECT_EQ(PickAt(0, 50), nullptr);
    ExpectVectorNear(m_container.dir, {-1, 0, -2}, 1e-4f);
    EXPECT_EQ(m_engine.log.size(), 0u) << "statistics are off";

    // Without a container the pick returns null without casting any ray.
    m_engine.container = nullptr;
    const int32_t picks = m_container.picks;
    EXPECT_EQ(PickAt(100, 50), nullptr) << "no scene";
    EXPECT_EQ(m_container.picks, picks);
}

TEST_F(Picking, TheSubViewportsCornerIsWhereItsRayGoes) {
    // Picks inside the sub viewport map over its own rectangle: its top-left pixel (100, 50) gives
    // the whole view's corner ray, and (150, 75), its centre, looks straight ahead.
    m_engine.subViewportOn = true;
    m_engine.subViewport.X = 100;
    m_engine.subViewport.Y = 50;
    m_engine.subViewport.Width = 100;
    m_engine.subViewport.Height = 50;
    PickAt(100, 50);
    ExpectVectorNear(m_container.origin, {10, 20, 30}, 1e-4f);
    ExpectVectorNear(m_container.dir, {-1, 1, -2}, 1e-4f);   // the same ray as the whole view's top-left corner
    PickAt(150, 75);
    ExpectVectorNear(m_container.dir, {-1, 0, 0}, 1e-4f);   // its centre looks straight ahead
}

TEST_F(Picking, AtAStatisticsLevelThePickedModelIsLogged) {
    // The limb model is parsed so that the log lines can report its mesh, material, face and
    // vertex counts.
    const std::vector<uint8_t> bytes = datagen::WriteModelFile(datagen::MakeLimbModel());
    CZPH_Model model;
    ASSERT_EQ(model.Parse(bytes.data(), bytes.size(), 0), 0);
    CZPH_RegistryEntry* entry = m_registry->CreateNPC(9, 1, Matrix4(true));
    Sphere character{{-490, 20, 30}, 40, {entry, 0, &model, "limb", "Models\\limb.zpm"}};
    m_container.spheres = {&character};
    const std::vector<std::string> lines{"Model Name = 'limb', mesh file = 'Models\\limb.zpm'",
                                         "   mesh count=1, material count=1", "   face count = 48, vertex count = 28"};
    struct Case {
        const char* what;
        int32_t level;
        uint32_t flags;
        bool withModel;
        bool logged;
    };
    // Logging needs a nonzero statistics level, a model and no 0x20 flag; only these cases are
    // tried.
    const Case cases[] = {
        {"statistics off", 0, 0, true, false},
        {"level 1", 1, 0, true, true},
        {"level 2", 2, 0, true, true},
        {"a flag set on the entity", 1, 0x20, true, false},
        {"an entity without a model", 1, 0, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_engine.statistics = c.level;
        m_engine.log.clear();
        character.facts.flags = c.flags;
        character.facts.model = c.withModel ? &model : nullptr;
        // The pick returns the entry in every case; only the log differs.
        EXPECT_EQ(PickAt(100, 50), entry);
        EXPECT_EQ(m_engine.log, c.logged ? lines : std::vector<std::string>{});
    }
}
