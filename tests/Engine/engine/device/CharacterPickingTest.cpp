#include "Engine/character/CharHandle.h"
#include "Engine/engine/Engine.h"
#include "tests/Engine/engine/device/SampleScenesEngine.h"
#include "Engine/engine/EngineScenes.h"
#include "Engine/engine/RegistryEntry.h"
#include "Engine/model/Model.h"
#include "Engine/scene/Scene.h"
#include "Engine/scene/SceneCollision.h"
#include "platform/core/Clock.h"
#include "platform/gfx/StandaloneWindow.h"
#include "platform/window/Input.h"
#include "platform/window/Window.h"
#include "tests/Engine/engine/EngineDoubles.h"
#include "tests/support/TempFolder.h"
#include "tools/datagen/CharacterDataSet.h"
#include "tools/datagen/ModelWriters.h"
#include "tools/datagen/SampleClientData.h"
#include "tools/datagen/SampleLandscape.h"
#include "tools/datagen/SceneFileWriter.h"
#include "tools/datagen/TerrainFileWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// What the pick writes into the engine log at a statistics level for the data set's plain NPC: the body
// "body0.zpm" is the generated limb, one mesh of 48 faces and 28 vertices. A character's entity has no name.
const std::vector<std::string> kBodyLines = {"Model Name = '', mesh file = 'body0.zpm'",
                                             "   mesh count=1, material count=1",
                                             "   face count = 48, vertex count = 28"};

// The sample scenes with the generated character data in place of the sample's character lists.
bool WriteSampleScenesAndCharacters(const std::string& folder) {
    return WriteSampleScenesFiles(folder) && datagen::WriteCharacterDataSet(folder);
}

// A model entity of a game object's kinds that the game-object manager did not make.
struct ObjectProbe final : CZPH_ModelEntity {
    void Render(CZPH_SceneEngineServices*, float) override {}
};

// The engine started on the sample set, with the generated character data in place of the sample's
// character lists, over the game's real scene kinds: the sample rooms and the sample hills. Characters are
// made through the engine's object registry and picked with its cursor ray through the shown scene.
class CharacterPicking : public SampleScenesEngine {
protected:
    void SetUp() override {
        ASSERT_TRUE(CopyWrittenOnce<WriteSampleScenesAndCharacters>(m_folder.Path()));
        StartEngine();
    }

    // The camera at the point, looking along +z; a drawn frame hands its view to the renderer.
    void LookFrom(const Vector3& at) {
        Matrix4 camera(true);
        camera.MakeTranslationXYZ(at.x, at.y, at.z);
        m_engine->Camera().SetWorldMatrix(camera);
        ASSERT_EQ(m_engine->RenderFrame(nullptr, nullptr), 0);
    }
    // The cursor at a fraction of the back buffer's width and height from its top-left corner.
    CZPH_RegistryEntry* PickAt(float across, float down) {
        const plat::D3DSURFACE_DESC& back = m_engine->RendererObject().BackBufferDesc();
        plat::POINT p{static_cast<plat::LONG>(static_cast<float>(back.Width) * across),
                      static_cast<plat::LONG>(static_cast<float>(back.Height) * down)};
        const plat::POINT client = p;
        plat::ClientToScreen(m_window->Handle(), &p);
        plat::SetCursorPos(p.x, p.y);
        int32_t x = -1, y = -1;
        m_engine->InputListener().GetCursorPos(x, y);
        EXPECT_EQ(x, client.x);
        EXPECT_EQ(y, client.y);
        CZPH_RegistryEntry* out = reinterpret_cast<CZPH_RegistryEntry*>(this);   // must be overwritten
        m_engine->Registry().PickAtCursor(out);
        return out;
    }
    // The scene's own answer for the ray through the centre of the view.
    CZPH_SceneEntity* EntityAhead(const Vector3& camera) {
        CZPH_SceneEntity* hit = nullptr;
        m_engine->SceneContainer()->PickObject(&hit, camera, Vector3(0.0f, 0.0f, 1.0f), 10000.0f, 0);
        return hit;
    }
    void Statistics(uint32_t level) {
        CZPH_EngineEvent event;
        event.type = 11;
        event.arg1 = CZPH_EventArg::FromU32(level);
        m_engine->ExecuteEvent(&event, kEventModeSet, nullptr);
    }
    // The engine log written since the last call; each of its lines begins with "->" and carries no line end
    // of its own.
    std::string NewLog() {
        const std::string log = m_folder.Read("ZPHEngineLog.txt");
        std::string fresh = log.substr(std::min(m_logRead, log.size()));
        m_logRead = log.size();
        return fresh;
    }
    static std::string Joined(const std::vector<std::string>& lines) {
        std::string text;
        for (const std::string& line : lines) text += "->" + line;
        return text;
    }

    size_t m_logRead = 0;
};

Matrix4 Placed(const Vector3& at) {
    Matrix4 m(true);
    m.MakeTranslationXYZ(at.x, at.y, at.z);
    return m;
}

} // namespace

// A non-player character made through the registry in each sample scene, 300 units ahead of the camera: the
// cursor in the middle of the view gives its entry and the statistics lines name its body; a quarter of the
// view to the side the ray passes it and gives nothing.
TEST_F(CharacterPicking, TheCharacterUnderTheCursorIsPickedInTheSampleScenes) {
    struct Case {
        const char* what;
        const char* file;
        Vector3 character;                                    // standing there; its box is 1 unit above its feet
    };
    const Case cases[] = {
        {"in the first of the sample rooms", datagen::kSampleSceneFile, {200.0f, 100.0f, 320.0f}},
        {"over the sample hills", "hills.zsc", {0.0f, 2000.0f, 300.0f}},
    };
    Statistics(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(m_engine->LoadScene(c.file, nullptr, 0), 0);
        CZPH_RegistryEntry* npc = m_engine->Registry().CreateNPC(77, 0, Placed(c.character));
        ASSERT_NE(npc, nullptr);
        LookFrom({c.character.x, c.character.y + 1.0f, c.character.z - 300.0f});
        NewLog();

        EXPECT_EQ(PickAt(0.5f, 0.5f), npc);
        EXPECT_EQ(NewLog(), Joined(kBodyLines));

        EXPECT_EQ(PickAt(0.75f, 0.5f), nullptr) << "beside it";
        EXPECT_EQ(NewLog(), "");

        m_engine->Registry().Release(npc);
        EXPECT_EQ(PickAt(0.5f, 0.5f), nullptr) << "released";
    }
}

// What the entity the ray hits leads to: a character's entity through its handle to the registry entry
// holding it; a character without an entry, or an entity without an owner, to nothing, though the statistics
// still name the body; entities of game objects' kinds that the manager did not make to nothing, whatever
// holds them.
TEST_F(CharacterPicking, TheHitEntityLeadsThroughItsOwnerToTheEntry) {
    const Vector3 spot{200.0f, 100.0f, 320.0f};
    const Vector3 camera{spot.x, spot.y + 1.0f, spot.z - 300.0f};
    ASSERT_EQ(m_engine->LoadScene(datagen::kSampleSceneFile, nullptr, 0), 0);
    CZPH_Scene& scene = *m_engine->ActiveScene();
    LookFrom(camera);
    Statistics(1);

    CZPH_RegistryEntry* registered = m_engine->Registry().CreateNPC(5, 0, Placed({spot.x, spot.y, spot.z + 2000.0f}));
    ASSERT_NE(registered, nullptr);
    CHandle& handle = *static_cast<CHandle*>(registered->object);
    const std::vector<uint8_t> limbBytes = datagen::WriteModelFile(datagen::MakeLimbModel());
    CZPH_Model limb;
    ASSERT_EQ(limb.Parse(limbBytes.data(), limbBytes.size(), 0), 0);

    // Each case puts one entity on the spot and takes it away again.
    struct Case {
        const char* what;
        std::function<CZPH_SceneEntity*()> place;
        std::function<void(CZPH_SceneEntity*)> remove;
        bool leadsToEntry;
        bool logged;
    };
    const auto moveRegistered = [&](const Vector3& to) { m_engine->Registry().SetMatrix(registered, Placed(to)); };
    CHandle* unregistered = nullptr;
    CZPH_CharEntity ownerless;
    ObjectProbe object;
    const auto probe = [&](CZPH_ModelEntity& e, uint32_t kind, void* owner) {
        e.Reset();
        e.kind = kind;
        e.owner = owner;
        e.model = &limb;
        e.ownMeshes = kind == 1 ? &limb : nullptr;
        e.SetWorldMatrix(Placed(spot));
        e.centre = Vector3(spot.x, spot.y + 1.5f, spot.z);
        e.halfExtents = Vector3(0.1f, 1.5f, 0.1f);
        e.radius = 5.0f;
        scene.InsertObject(e);
        return &e;
    };
    const Case cases[] = {
        {"the registry's character",
         [&] {
             moveRegistered(spot);
             return &handle.entity;
         },
         [&](CZPH_SceneEntity*) { moveRegistered({spot.x, spot.y, spot.z + 2000.0f}); }, true, true},
        {"a character loaded without the registry",
         [&] {
             unregistered = m_engine->Characters().LoadNPC(3, Placed(spot), 1);
             return unregistered ? &unregistered->entity : nullptr;
         },
         [&](CZPH_SceneEntity*) { m_engine->Characters().RemoveHandle(unregistered); }, false, true},
        {"a character's entity without an owner",
         [&] {
             ownerless.character = handle.character;
             probe(ownerless, CZPH_CharEntity::kCharacterKind, nullptr);
             ownerless.model = handle.character->Model;
             return &ownerless;
         },
         [&](CZPH_SceneEntity* e) { scene.RemoveObject(*e); }, false, true},
        {"a static game object held by a character's handle", [&] { return probe(object, 0, &handle); },
         [&](CZPH_SceneEntity* e) { scene.RemoveObject(*e); }, false, false},
        {"an animated game object held by a character's handle", [&] { return probe(object, 1, &handle); },
         [&](CZPH_SceneEntity* e) { scene.RemoveObject(*e); }, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CZPH_SceneEntity* placed = c.place();
        ASSERT_NE(placed, nullptr);
        ASSERT_EQ(EntityAhead(camera), placed) << "the scene's ray meets it";
        NewLog();
        EXPECT_EQ(PickAt(0.5f, 0.5f), c.leadsToEntry ? registered : nullptr);
        EXPECT_EQ(NewLog(), c.logged ? Joined(kBodyLines) : "");
        c.remove(placed);
        EXPECT_EQ(EntityAhead(camera), nullptr);
    }
    m_engine->Registry().Release(registered);
}

// A game object made through the registry 300 units ahead of the camera: the cursor in the middle of the view
// gives its entry and the statistics name the object and its model file; beside it and once released the ray
// gives nothing. An object the manager holds without an entry is named as well but leads to nothing.
TEST_F(CharacterPicking, AGameObjectUnderTheCursorLeadsToItsEntry) {
    const Vector3 spot{200.0f, 100.0f, 320.0f};
    const std::vector<std::string> haloLines = {"Model Name = 'halo.zms', mesh file = 'halo.zms'",
                                                "   mesh count=1, material count=1",
                                                "   face count = 48, vertex count = 28"};
    ASSERT_EQ(m_engine->LoadScene(datagen::kSampleSceneFile, nullptr, 0), 0);
    LookFrom({spot.x, spot.y + 1.0f, spot.z - 300.0f});
    Statistics(1);
    CZPH_RegistryEntry* entry = m_engine->Registry().CreateGameObject(9, 0, Placed(spot), 1);
    ASSERT_NE(entry, nullptr);
    NewLog();
    EXPECT_EQ(PickAt(0.5f, 0.5f), entry);
    EXPECT_EQ(NewLog(), Joined(haloLines));
    EXPECT_EQ(PickAt(0.75f, 0.5f), nullptr) << "beside it";
    m_engine->Registry().Release(entry);
    EXPECT_EQ(PickAt(0.5f, 0.5f), nullptr) << "released";
    NewLog();

    CZPH_GameObjectManager& objects = m_engine->GameObjects();
    CZPH_GameObjectRecord* own = objects.LoadGO("halo.zms", Placed(spot), 0);
    ASSERT_NE(own, nullptr);
    objects.PlaceObject(own);
    EXPECT_EQ(PickAt(0.5f, 0.5f), nullptr) << "no entry holds it";
    EXPECT_EQ(NewLog(), Joined(haloLines));
    objects.RemoveObject(own);
}
