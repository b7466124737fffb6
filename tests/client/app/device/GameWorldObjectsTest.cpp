// The game's own engine started on the sample set with the generated character data, the sample rooms shown: the geometry functions read the
// game objects the object registry makes, the server's position messages move them, and leaving the world frees
// every registry entry and object.
#include "FrameScript.h"
#include "SampleSetGame.h"
#include "Engine/engine/ObjectRegistry.h"
#include "platform/core/ByteIO.h"
#include "Engine/scene/Scene.h"
#include "Engine/scene/SceneRecords.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class GameWorldObjects : public SampleSetGame {
protected:
    void SetUp() override {
        ASSERT_TRUE(CopyWrittenOnce<WriteSampleGameFiles>(m_folder.Path()));
        StartGame();
        if (HasFatalFailure()) return;
        m_registry = m_game->Registry();
        ASSERT_NE(m_registry, nullptr);
    }
    int32_t GameObjects() {
        int32_t untagged = 0, tagged = 0;
        m_game->m_engineObject.GameObjects().GetCounts(untagged, tagged);
        return untagged + tagged;
    }
    // A camera at the point looking along +z with a 90-degree view, near 1 and far 10000.
    void LookFrom(const Vector3& eye) {
        CMVL_Game::ScreenView view = m_game->GetScreenView();
        view.view.SetIdentity();
        view.view.m[3][0] = -eye.x;
        view.view.m[3][1] = -eye.y;
        view.view.m[3][2] = -eye.z;
        view.projection.SetIdentity();
        view.projection.m[2][2] = 10000.0f / 9999.0f;
        view.projection.m[2][3] = 1.0f;
        view.projection.m[3][2] = -10000.0f / 9999.0f;
        view.projection.m[3][3] = 0.0f;
        m_game->SetScreenView(view);
    }

    CZPH_ObjectRegistry* m_registry = nullptr;
};

// A quarter turn about y, standing at the point.
Matrix4 TurnedAt(const Vector3& at) {
    Matrix4 m(true);
    m.m[0][0] = 0.0f;
    m.m[0][2] = -1.0f;
    m.m[2][0] = 1.0f;
    m.m[2][2] = 0.0f;
    m.m[3][0] = at.x;
    m.m[3][1] = at.y;
    m.m[3][2] = at.z;
    return m;
}

} // namespace

TEST_F(GameWorldObjects, GeometryFunctionsReadARegistryGameObject) {
    const Vector3 spot(200.0f, 100.0f, 320.0f);
    const Matrix4 placed = TurnedAt(spot);
    CZPH_RegistryEntry* object = m_registry->CreateGameObject(0x20000001u, 0, placed, 1);
    ASSERT_NE(object, nullptr);

    Vector3 position(9.0f, 9.0f, 9.0f);
    m_game->GetEntityPosition(position, object);
    EXPECT_EQ(position.x, spot.x);
    EXPECT_EQ(position.y, spot.y);
    EXPECT_EQ(position.z, spot.z);
    Matrix4 matrix(true);
    position = Vector3(0.0f, 0.0f, 0.0f);
    m_game->GetEntityMatrix(object, position, matrix);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_EQ(matrix.m[r][c], placed.m[r][c]) << r << "," << c;
    EXPECT_EQ(position.z, spot.z) << "the translation once";

    struct Case {
        const char* what;
        Vector3 eye;
        int32_t inView;
    };
    const Case cases[] = {
        {"300 units before it", {spot.x, spot.y + 1.0f, spot.z - 300.0f}, 1},
        {"beside it, far off the view's edge", {spot.x + 2000.0f, spot.y, spot.z - 300.0f}, 0},
        {"past it, looking away", {spot.x, spot.y, spot.z + 300.0f}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LookFrom(c.eye);
        EXPECT_EQ(m_game->IsEntityInView(object), c.inView);
    }
    m_registry->Release(object);
}

// A character standing where it was made has never moved: its box is still the one of its mode's first
// animation, which the labels, the target marker and the frustum test stand on, not an empty box at its feet.
TEST_F(GameWorldObjects, ACharacterStandingStillHasTheBoxOfItsAnimation) {
    const Vector3 spot(200.0f, 100.0f, 320.0f);
    const Matrix4 placed = TurnedAt(spot);
    CZPH_RegistryEntry* npc = m_registry->CreateNPC(0x30000001u, 0, placed);
    ASSERT_NE(npc, nullptr);
    m_registry->SetMatrix(npc, placed);

    // The character data set's first animation: centre (0, 1, 0), half extents (1, 2, 3).
    Vector3 half;
    Matrix4 box(true);
    ASSERT_TRUE(m_game->GetEntityBox(npc, half, box));
    EXPECT_EQ(half.x, 1.0f);
    EXPECT_EQ(half.y, 2.0f);
    EXPECT_EQ(half.z, 3.0f);
    EXPECT_EQ(box.m[3][0], spot.x);
    EXPECT_EQ(box.m[3][1], spot.y + 1.0f) << "the box's centre, not the feet";
    EXPECT_EQ(box.m[3][2], spot.z);
    EXPECT_EQ(box.m[0][2], placed.m[0][2]) << "the character's turn kept";

    // The frustum test's sphere has the box's largest extent, 3, as its radius: at 300 units the view's edge
    // runs 300 units aside, and the sphere reaches in from 302 but not from 305.
    struct Case {
        const char* what;
        Vector3 eye;
        int32_t inView;
    };
    const Case cases[] = {
        {"level with the box's centre", {spot.x, spot.y + 1.0f, spot.z - 300.0f}, 1},
        {"a box's height off the view's edge", {spot.x + 305.0f, spot.y + 1.0f, spot.z - 300.0f}, 0},
        {"the box's largest extent reaches in", {spot.x + 302.0f, spot.y + 1.0f, spot.z - 300.0f}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LookFrom(c.eye);
        EXPECT_EQ(m_game->IsEntityInView(npc), c.inView);
    }
    m_registry->Release(npc);
}

TEST_F(GameWorldObjects, PositionMessagesMoveAShownObject) {
    const uint32_t id = 0x20000007u;
    MVL_EntityRecord* record = m_game->m_data.CreateGameObject(id);
    ASSERT_NE(record, nullptr);
    record->engineHandle = m_registry->CreateGameObject(id, 0, TurnedAt({200.0f, 100.0f, 320.0f}), 1);
    ASSERT_NE(record->engineHandle, nullptr);
    m_game->m_data.m_own.data.lastServerPosition = {1, 1000.0f, 100.0f, 1000.0f};
    const auto movement = [](uint32_t entity, float x, float y, float z) {
        plat::ByteWriter w;
        w.U32(entity);
        w.U32(5000);
        w.F32(x);
        w.F32(y);
        w.F32(z);
        w.U8(45);                                     // 90 degrees
        w.U8(2);
        w.Zeros(2);
        return w.Data();
    };
    const auto vector = [](uint32_t entity, int16_t x, int16_t y, int16_t z) {
        plat::ByteWriter w;
        w.U32(entity);
        w.I16(x);
        w.I16(y);
        w.I16(z);
        w.U8(45);
        w.Zeros(5);
        return w.Data();
    };
    struct Step {
        const char* what;
        uint16_t message;
        std::vector<uint8_t> payload;
        Vector3 at;
    };
    const Step steps[] = {
        {"MOVEMENT", 0x4000, movement(id, 260.0f, 100.0f, 400.0f), {260.0f, 100.0f, 400.0f}},
        {"MOVE_VECTOR from the last server position", 0x4021, vector(id, 700, 0, 500), {300.0f, 100.0f, 500.0f}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        m_game->SetReceived(step.message, step.payload.data(), static_cast<uint16_t>(step.payload.size()));
        ASSERT_EQ(m_game->ProcessGameMessage(), 1);
        Vector3 position;
        m_game->GetEntityPosition(position, record->engineHandle);
        EXPECT_FLOAT_EQ(position.x, step.at.x);
        EXPECT_FLOAT_EQ(position.z, step.at.z);
    }
    Matrix4 matrix(true);
    Vector3 position;
    m_game->GetEntityMatrix(record->engineHandle, position, matrix);
    EXPECT_NEAR(matrix.m[0][0], 0.0f, 1e-6f) << "turned by the facing";
}

TEST_F(GameWorldObjects, LeavingTheWorldEmptiesTheRegistryAndTheObjects) {
    const Vector3 spot(200.0f, 100.0f, 320.0f);
    MVL_CharacterRecord* npc = m_game->m_data.CreateCharacter(0x10000005u);
    ASSERT_NE(npc, nullptr);
    npc->engineHandle = m_registry->CreateNPC(npc->id, 0, TurnedAt(spot));
    ASSERT_NE(npc->engineHandle, nullptr);
    for (uint32_t id : {0x20000005u, 0x20000006u}) {
        MVL_EntityRecord* object = m_game->m_data.CreateGameObject(id);
        ASSERT_NE(object, nullptr);
        object->engineHandle = m_registry->CreateGameObject(id, 0, TurnedAt(spot), 1);
        ASSERT_NE(object->engineHandle, nullptr);
    }
    ASSERT_EQ(GameObjects(), 2);

    m_game->ClearWorld();
    EXPECT_EQ(m_registry->FreeCount(), m_registry->TotalCount()) << "no entry left in use";
    EXPECT_EQ(m_registry->Find(0x20000005u), nullptr);
    EXPECT_EQ(GameObjects(), 0);
    int32_t pcs = 0, pcCache = 0, npcs = 0, npcCache = 0;
    m_game->m_engineObject.Characters().CountCharacters(pcs, pcCache, npcs, npcCache);
    EXPECT_EQ(npcs, 0);
    EXPECT_EQ(m_game->m_engineObject.ActiveScene(), nullptr);
    m_game->m_data.FirstGameObject();
    EXPECT_EQ(m_game->m_data.NextGameObject(), nullptr);
}

// The area pass asks the loaded scene for the music of the place the camera is in: a music box's own music
// inside it, the scene map's music for the scene outside every box.
TEST_F(GameWorldObjects, AreaMusicIsTheMusicBoxAroundTheCamera) {
    datagen::SceneBoxRecord box;
    box.half = {500.0f, 20000.0f, 500.0f};
    box.matrix = datagen::SceneIdentity(1000.0f, 0.0f, 1000.0f);
    box.roleFlags = kBoxMusic;
    box.roleValue = 31;
    datagen::SceneBoxRecord fog = box;
    fog.matrix = datagen::SceneIdentity(5000.0f, 0.0f, 1000.0f);
    fog.roleFlags = kBoxFog;
    fog.roleValue = 2;
    m_folder.Write("Scenes/music.zsc", datagen::SampleHillsSceneBytes({}, {{CZPH_Scene::kBoxes, datagen::SceneBoxBody({box, fog})}}));
    ASSERT_EQ(m_game->m_engineObject.LoadScene("Scenes\\music.zsc", nullptr, 0), 0);
    m_game->m_data.m_scenes = {{12, 7, 0, "Scenes\\music.zsc"}};
    m_game->m_sceneId = 12;
    struct Step { const char* what; Vector3 camera; uint32_t music; };
    const Step steps[] = {
        {"inside the music box", {1100.0f, 300.0f, 900.0f}, 31},
        {"in a fog box: the scene's music", {5000.0f, 300.0f, 1000.0f}, 7},
        {"back in the music box", {1000.0f, 300.0f, 1000.0f}, 31},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        Matrix4 at(true);
        at.m[3][0] = step.camera.x;
        at.m[3][1] = step.camera.y;
        at.m[3][2] = step.camera.z;
        m_game->m_engineObject.Camera().SetWorldMatrix(at);
        m_game->UpdateAreaMusic();
        uint32_t kind = 0, track = 0, mode = 0;
        ASSERT_EQ(m_game->m_events.Count(), 1u);
        m_game->m_events.Pop(kind, track, mode);             // taken as the game update takes it: staged, then run
        ASSERT_EQ(m_game->m_events.Pop(kind, track, mode), 0);
        EXPECT_EQ(kind, static_cast<uint32_t>(kEventMusic));
        EXPECT_EQ(track, step.music);
        EXPECT_EQ(m_game->m_worldEntry.areaMusic, step.music);
        m_game->UpdateAreaMusic();
        EXPECT_EQ(m_game->m_events.Count(), 0u) << "the same music is not asked for again";
    }
}
