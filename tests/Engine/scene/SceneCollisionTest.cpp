/*
 * Checks that every collision operation can be reached through a CZPH_SceneCollision reference. A
 * recording subclass logs each call's name and gives a fixed answer, and the test makes the calls
 * in a set order and compares the log. It also checks that the scene pointer starts null and reads
 * back what SetScene was given.
 */
#include "Engine/scene/SceneCollision.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Records which operation the engine reached through the interface.
class RecordingCollision : public CZPH_SceneCollision {
public:
    // Names of the operations in the order they were called; the test compares this against the
    // full expected sequence.
    std::vector<std::string> calls;

    void InsertBox(CZPH_SceneBox*) override { calls.push_back("insert"); }
    void RemoveBox(CZPH_SceneBox*) override { calls.push_back("remove"); }
    int32_t MoveEllipsoid(Matrix4& world, const Vector3&, const Vector3& velocity, CZPH_Contact*, int32_t,
                          int32_t) override {
        calls.push_back("move");
        // Shifts the world translation x by the velocity x, so a move of (3, 0, 0) from the
        // identity leaves m[3][0] at 3.
        world.m[3][0] += velocity.x;
        return 1;
    }
    void CollectTriangles(const Vector3&, float, float*, uint32_t, uint32_t& count) override {
        calls.push_back("collect");
        count = 2;
    }
    int32_t SegmentTest(const Vector3&, const Vector3&, float, uint32_t) override {
        calls.push_back("segment");
        return 1;
    }
    float PickObject(CZPH_SceneEntity** picked, const Vector3&, const Vector3&, float, uint32_t) override {
        calls.push_back("pick");
        *picked = nullptr;
        return -1.0f;
    }
    float RayDistance(const Vector3&, const Vector3&, float maxDistance, int32_t* kind, int32_t, int32_t) override {
        calls.push_back("ray");
        *kind = 0;
        // Half the limit, so a limit of 100 reads back as 50, which proves the argument was passed
        // through.
        return maxDistance / 2;
    }
    int32_t BoxAtPoint(const Matrix4&, uint32_t) override {
        calls.push_back("box");
        return 7;
    }
};

} // namespace

TEST(SceneCollision, EngineReachesEveryOperationThroughTheInterface) {
    RecordingCollision recording;
    CZPH_SceneCollision& collision = recording;
    EXPECT_EQ(collision.Scene(), nullptr) << "no scene until the engine makes one active";
    // Any distinct address serves here; the check is only that Scene returns the pointer SetScene
    // stored.
    CZPH_Scene* scene = reinterpret_cast<CZPH_Scene*>(&recording);
    collision.SetScene(scene);
    EXPECT_EQ(collision.Scene(), scene);

    Matrix4 world(true);
    uint32_t count = 0;
    int32_t kind = -1;
    CZPH_SceneEntity* picked = nullptr;
    collision.InsertBox(nullptr);
    collision.RemoveBox(nullptr);
    EXPECT_EQ(collision.MoveEllipsoid(world, Vector3(1, 2, 1), Vector3(3, 0, 0), nullptr, 0, 1), 1);
    EXPECT_EQ(world.m[3][0], 3.0f);
    collision.CollectTriangles(Vector3(0, 0, 0), 5.0f, nullptr, 0, count);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(collision.SegmentTest(Vector3(0, 0, 0), Vector3(1, 0, 0), 10.0f, 0), 1);
    EXPECT_EQ(collision.PickObject(&picked, Vector3(0, 0, 0), Vector3(1, 0, 0), 100.0f, 0), -1.0f);
    EXPECT_EQ(collision.RayDistance(Vector3(0, 0, 0), Vector3(1, 0, 0), 100.0f, &kind, 0, 0), 50.0f);
    EXPECT_EQ(collision.BoxAtPoint(world, 0xFF), 7);
    const std::vector<std::string> order = {"insert", "remove", "move", "collect", "segment", "pick", "ray", "box"};
    EXPECT_EQ(recording.calls, order);
}
