/*
 * A fixture for the game-object manager, with recording doubles in place of the scene, the
 * collision part and the engine services. SetUp writes a house with three collision boxes, a tree,
 * a limb with five levels of detail and two animation sets into the data folder. It then hands the
 * manager the model manager, the library and the recording engine, and then the scene and part.
 * The members are built in declaration order, each one before the members that use it, and
 * TearDown resets the manager, the library and the model manager in that order before the base
 * class tears down.
 */
#pragma once
#include "Engine/model/ModelManager.h"
#include "Engine/scene/SceneCollision.h"
#include "Engine/world/GameObjectManager.h"
#include "Engine/world/ModelLibrary.h"
#include "tests/Engine/scene/QuietScene.h"
#include "tests/Engine/scene/SceneDoubles.h"
#include "tests/Engine/world/device/WorldFixture.h"
#include "tools/datagen/AnimWriters.h"
#include "tools/datagen/ModelWriters.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

// A scene that writes down the objects put in and taken out.
class ObjectScene : public QuietScene {
public:
    // Name casts each entity to CZPH_ModelEntity, so only model entities may pass through this
    // scene.
    void InsertObject(CZPH_SceneEntity& e) override { calls.push_back("insert " + Name(e)); }
    void RemoveObject(CZPH_SceneEntity& e) override { calls.push_back("remove " + Name(e)); }
    static std::string Name(const CZPH_SceneEntity& e) { return static_cast<const CZPH_ModelEntity&>(e).name; }
    std::vector<std::string> calls;
};

// A collision part that keeps the boxes it holds, with their matrices as they were put in.
class BoxPart : public CZPH_SceneCollision {
public:
    // The matrix is copied when the box goes in, so the test sees where a box was placed even if
    // the box changes later.
    void InsertBox(CZPH_SceneBox* box) override {
        boxes.push_back(box);
        matrices.push_back(box->matrix);
    }
    // Only the first matching box is taken out and counted in removed; a box not held is ignored.
    void RemoveBox(CZPH_SceneBox* box) override {
        for (size_t i = 0; i < boxes.size(); ++i)
            if (boxes[i] == box) {
                boxes.erase(boxes.begin() + static_cast<ptrdiff_t>(i));
                matrices.erase(matrices.begin() + static_cast<ptrdiff_t>(i));
                ++removed;
                return;
            }
    }
    // Every collision query answers that nothing was hit or found.
    int32_t MoveEllipsoid(Matrix4&, const Vector3&, const Vector3&, CZPH_Contact*, int32_t, int32_t) override { return 0; }
    void CollectTriangles(const Vector3&, float, float*, uint32_t, uint32_t& count) override { count = 0; }
    int32_t SegmentTest(const Vector3&, const Vector3&, float, uint32_t) override { return 0; }
    float PickObject(CZPH_SceneEntity** picked, const Vector3&, const Vector3&, float, uint32_t) override {
        *picked = nullptr;
        return -1.0f;
    }
    float RayDistance(const Vector3&, const Vector3&, float, int32_t*, int32_t, int32_t) override { return -1.0f; }
    int32_t BoxAtPoint(const Matrix4&, uint32_t) override { return 0; }

    std::vector<CZPH_SceneBox*> boxes;
    std::vector<plat::D3DMATRIX> matrices;
    int32_t removed = 0;
};

// Downsample values come from the fields the test sets, and each level set and each log line is
// recorded for the test to compare.
struct ObjectEngine : CZPH_GameObjectEngine {
    int32_t Downsample() const override { return downsample; }
    int32_t CharDownsample() const override { return charDownsample; }
    void SetDownsampleLevel(int32_t level) override { levels.push_back(level); }
    void Log(const char* line) override { lines.emplace_back(line); }
    void CountAnimatedDrawn() override { ++animatedDrawn; }

    int32_t downsample = 0, charDownsample = 0, animatedDrawn = 0;
    std::vector<int32_t> levels;
    std::vector<std::string> lines;
};

// Turns the bytes a writer produces into the string that m_data.Write takes.
inline std::string FileBytes(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

// The offscreen renderer, a model manager and library over its data folder, and a manager with a recording
// scene and collision part. The data: "house.zpm" (a box with three collision boxes), "tree.zpm", the limb
// "limb.zms" (five levels of detail) with "limb3.zpa" (rest, bend and wave) and "still.zpa" (one animation of no length).
class GameObjectsTest : public WorldDeviceTest {
protected:
    void SetUp() override {
        WorldDeviceTest::SetUp();
        datagen::ModelFileDesc house = datagen::MakeBoxModel({40.0f, 30.0f, 20.0f});
        for (int i = 0; i < 3; ++i) {
            datagen::ModelFrameDesc frame;
            // Index 12 is the frame's x translation, matching m[3][0] in At, so the boxes sit at x
            // 10, 20 and 30 with half-extents x of 1, 2 and 3.
            frame.matrix[12] = 10.0f * static_cast<float>(i + 1);
            frame.half = {1.0f + static_cast<float>(i), 2.0f, 3.0f};
            house.frames.push_back(frame);
        }
        m_data.Write("house.zpm", FileBytes(datagen::WriteModelFile(house)));
        m_data.Write("tree.zpm", FileBytes(datagen::WriteModelFile(datagen::MakeBoxModel({10.0f, 60.0f, 10.0f}))));
        datagen::ModelFileDesc limb = datagen::MakeLimbModel();
        // The levels vector is filled to five entries, each a copy of the first level.
        limb.meshes[0].levels.resize(5, limb.meshes[0].levels[0]);   // room for the levels distance picks
        // The limb's skins get no textures and an empty user shader.
        for (auto& skin : limb.materials[0]) {
            skin.textures.clear();
            skin.userShader = "";
        }
        m_data.Write("limb.zms", FileBytes(datagen::WriteModelFile(limb)));
        // limb3.zpa is the bending limb with a third animation "wave", a copy of animation 1, and
        // each bone gets a copy of its track 1 for it.
        datagen::AnimFileDesc three = datagen::MakeBendingLimb();
        three.animations.push_back(three.animations[1]);
        three.animations.back().name = "wave";
        for (auto& bone : three.bones) bone.tracks.push_back(bone.tracks[1]);
        m_data.Write("limb3.zpa", FileBytes(datagen::WriteAnimFile(three)));
        // still.zpa keeps only the first animation, at 0 ms per frame, with one track per bone.
        datagen::AnimFileDesc still = datagen::MakeBendingLimb();
        still.animations.resize(1);
        still.animations[0].msPerFrame = 0;
        for (auto& bone : still.bones) bone.tracks.resize(1);
        m_data.Write("still.zpa", FileBytes(datagen::WriteAnimFile(still)));
        m_manager->SetServices(&m_engine, m_models.get(), m_library.get(), nullptr);
        m_manager->SetScene(&m_scene, &m_part);
        m_sceneEngine.renderer = m_renderer.get();
    }
    void TearDown() override {
        m_manager.reset();
        m_library.reset();
        m_models.reset();
        WorldDeviceTest::TearDown();
    }

    static Matrix4 At(float x, float y, float z) {
        Matrix4 m(true);
        m.m[3][0] = x;
        m.m[3][1] = y;
        m.m[3][2] = z;
        return m;
    }
    size_t MeshesQueued() { return m_renderer->MeshItemCount(); }

    ObjectEngine m_engine;
    ObjectScene m_scene;
    BoxPart m_part;
    RecordingWorld m_sceneWorld;
    // m_sceneWorld is declared first, so it is built before the engine that takes it.
    RecordingEngine m_sceneEngine{m_sceneWorld};
    // The model manager is declared before the library, which takes it by reference, and the
    // manager is declared last.
    std::unique_ptr<CZPH_ModelManager> m_models = std::make_unique<CZPH_ModelManager>(&m_locator, m_renderer.get());
    std::unique_ptr<CZPH_ModelLibrary> m_library =
        std::make_unique<CZPH_ModelLibrary>(*m_models, &m_locator, m_renderer.get());
    std::unique_ptr<CZPH_GameObjectManager> m_manager = std::make_unique<CZPH_GameObjectManager>();
};
