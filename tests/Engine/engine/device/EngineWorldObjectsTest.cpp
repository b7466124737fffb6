// The engine's world objects as the game reaches them: registry game objects placed into the shown scene and
// moved and released, the shadow and object-distance events, the view distance's far distance for objects, the
// resource report's object counts and a scene removal that frees every object.
#include "Engine/engine/ObjectRegistry.h"
#include "tests/Engine/engine/device/EngineFixture.h"
#include "tools/datagen/ModelWriters.h"
#include "tools/datagen/SceneFileWriter.h"

// Fixture over EngineTest that starts the engine on a loaded scene and wraps the object count and
// the event call the tests repeat.
class EngineWorldObjectsTest : public EngineTest {
protected:
    // Start must succeed before anything is written; the box model goes into the work folder as
    // tree.zms, and the scene is loaded from memory. The closing Take drains the calls recorded
    // while loading, so a test's first Take sees only what that test caused.
    void StartWithScene() {
        Start();
        ASSERT_EQ(m_init, 0);
        const std::vector<uint8_t> tree = datagen::WriteModelFile(datagen::MakeBoxModel({10.0f, 40.0f, 10.0f}));
        m_folder.Write("tree.zms", std::string(tree.begin(), tree.end()));
        const std::vector<uint8_t> file = datagen::SceneFileBytes(12, 1, {});
        ASSERT_EQ(m_engine->LoadScene("rooms.zsc", file.data(), static_cast<uint32_t>(file.size())), 0);
        Take();
    }
    // Sums both kinds, so a leftover object of either kind fails a check for zero.
    int32_t Objects() {
        int32_t untagged = 0, tagged = 0;
        m_engine->GameObjects().GetCounts(untagged, tagged);
        return untagged + tagged;
    }
    // Fills only the type and first argument. In set mode the event changes a setting; in query
    // mode it prints the current value instead.
    void Event(uint32_t type, CZPH_EventArg arg, float mode = kEventModeSet) {
        CZPH_EngineEvent event;
        event.type = type;
        event.arg1 = arg;
        m_engine->ExecuteEvent(&event, mode, nullptr);
    }
};

TEST_F(EngineWorldObjectsTest, RegistryGameObjectsArePlacedAndReleased) {
    StartWithScene();
    CZPH_ObjectRegistry& registry = m_engine->Registry();
    Matrix4 at(true);
    // The translation sits in row 3, so this places the object at x = 300, as the centre check
    // shows.
    at.m[3][0] = 300.0f;
    // Type 0 exists in the loaded data; type 5 does not, and creating one returns null instead of
    // an entry.
    CZPH_RegistryEntry* entry = registry.CreateGameObject(0x20000001u, 0, at, 1);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->kind, CZPH_RegistryEntry::kGameObject);
    EXPECT_EQ(registry.Find(0x20000001u), entry);
    ASSERT_NE(entry->gameObject, nullptr);
    EXPECT_EQ(entry->gameObject->handle, entry);
    EXPECT_FLOAT_EQ(entry->gameObject->object->centre.x, 300.0f) << "placed at once";
    // Creating the object inserts it into the portal scene exactly once.
    EXPECT_EQ(Take(), std::vector<std::string>{"portal.Insert kind 0"});
    EXPECT_EQ(registry.CreateGameObject(2, 5, at, 1), nullptr) << "no such type";
    Matrix4 moved(true);
    moved.m[3][0] = 500.0f;
    // A move is a remove followed by an insert, so the scene re-places the object under its new
    // matrix.
    registry.SetMatrix(entry, moved);
    EXPECT_FLOAT_EQ(entry->gameObject->object->world.m[3][0], 500.0f);
    EXPECT_FLOAT_EQ(entry->gameObject->object->centre.x, 500.0f) << "the scene holds it where it went";
    EXPECT_EQ(Take(), (std::vector<std::string>{"portal.Remove kind 0", "portal.Insert kind 0"}));
    // Release removes the object from the scene and frees it, so no object is left counted.
    registry.Release(entry);
    EXPECT_EQ(Take(), std::vector<std::string>{"portal.Remove kind 0"});
    EXPECT_EQ(Objects(), 0);

    registry.CreateGameObject(3, 0, at, 1);
    // The resulting report counts registry-made objects on the scripted line, not on the plain
    // MeshObject line.
    Event(35, CZPH_EventArg::FromU32(0));
    EXPECT_TRUE(Printed("......Scripted MeshObject = 1"));
    EXPECT_TRUE(Printed("......MeshObject = 0"));
    // Clear releases every entry, and the game objects they made go with them.
    registry.Clear();
    EXPECT_EQ(Objects(), 0) << "the registry's release frees the object";
    registry.CreateGameObject(4, 0, at, 1);
    // Removing the scene frees objects the registry still holds and empties the model library.
    m_engine->RemoveScene();
    EXPECT_EQ(Objects(), 0);
    EXPECT_EQ(m_engine->ModelLibrary().Count(), 0);
}

TEST_F(EngineWorldObjectsTest, ShadowAndObjectDistanceEvents) {
    StartWithScene();
    // Blob is the mode the engine starts with.
    EXPECT_EQ(m_engine->Shadows().Mode(), CZPH_ShadowRenderer::kBlob);
    Event(83, CZPH_EventArg::FromU32(2));
    EXPECT_EQ(m_engine->Shadows().Mode(), CZPH_ShadowRenderer::kOff);
    // 3 falls outside 0-2: the engine prints the range and leaves the mode as it was.
    Event(83, CZPH_EventArg::FromU32(3));
    EXPECT_TRUE(Printed("->Parameter Range is (0-2)"));
    EXPECT_EQ(m_engine->Shadows().Mode(), CZPH_ShadowRenderer::kOff);
    // The query prints the last accepted value, 2, not the rejected 3.
    Event(83, CZPH_EventArg::FromU32(0), kEventModeQuery);
    EXPECT_TRUE(Printed("->Shadow LOD = 2"));
    // The argument carries the float's raw bits in a u32.
    Event(86, CZPH_EventArg::FromU32(0x45FA0000u));           // 8000
    EXPECT_FLOAT_EQ(m_engine->ModelLibrary().FarDistance(), 8000.0f);
    Event(86, CZPH_EventArg::FromU32(0), kEventModeQuery);
    EXPECT_TRUE(Printed("->Objects render distance = 8000.000000"));
    // The view distance caps the objects' far distance at view distance minus 2000. Here 20000
    // gives 18000, which replaces the 8000 the event set.
    m_engine->SetViewDistance(20000.0f);
    EXPECT_FLOAT_EQ(m_engine->ModelLibrary().FarDistance(), 18000.0f) << "view distance - 2000";
    // 0 selects projected shadows, whose render targets exist only after frames are rendered.
    Event(83, CZPH_EventArg::FromU32(0));
    RunFrames(100);
    EXPECT_TRUE(m_engine->Shadows().HasTargets()) << "projected shadows make their targets in the frame";
}

// Projected shadows keep two render targets in the device's own memory: the engine lets them go when it
// resets a lost device, and the next frame makes them again.
TEST_F(EngineWorldObjectsTest, ProjectedShadowTargetsGoWithALostDeviceAndComeBack) {
    StartWithScene();
    Event(83, CZPH_EventArg::FromU32(0));
    // One frame is enough to create the two targets.
    ASSERT_EQ(m_engine->RenderFrame(nullptr, nullptr), 0);
    ASSERT_TRUE(m_engine->Shadows().HasTargets());
    plat::IDirect3DDevice9* device = m_engine->RendererObject().Device();

    // While the device is lost, frames fail and nothing is released.
    plat::gfx::LoseDevice(device);
    EXPECT_EQ(m_engine->RenderFrame(nullptr, nullptr), plat::E_FAIL);
    EXPECT_TRUE(m_engine->Shadows().HasTargets()) << "nothing is released while the device is lost";
    // After the restore, the next frame still returns E_FAIL but performs the reset, which drops
    // the targets. Only the frame after that recreates them, and the projected mode survives the
    // reset.
    plat::gfx::RestoreDevice(device);
    EXPECT_EQ(m_engine->RenderFrame(nullptr, nullptr), plat::E_FAIL);   // the frame that resets
    EXPECT_EQ(device->TestCooperativeLevel(), plat::D3D_OK) << "the reset went through";
    EXPECT_FALSE(m_engine->Shadows().HasTargets());
    EXPECT_EQ(m_engine->RenderFrame(nullptr, nullptr), 0);
    EXPECT_TRUE(m_engine->Shadows().HasTargets()) << "made again by the next frame";
    EXPECT_EQ(m_engine->Shadows().Mode(), CZPH_ShadowRenderer::kProjected);
}
