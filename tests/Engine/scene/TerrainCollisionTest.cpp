/*
 * Exercises the landscape's collision queries on a flat terrain of 24 x 24 tiles that datagen
 * writes: segment tests, object picking, downward ray distances, lookups of role boxes at a point,
 * and ellipsoid moves. The fixture reads the terrain from a temp folder and sets a view distance
 * that loads the four chunks around the origin. Each test inserts its own entities or collision
 * boxes into the TestLandscape and removes them at the end. Two entity doubles differ in how the
 * queries test them: one by its model's mesh boxes, the other by a box it reports itself.
 */
#include "Engine/model/Model.h"
#include "Engine/scene/ModelEntity.h"
#include "tests/Engine/scene/LandscapeDoubles.h"
#include "tests/Engine/scene/SceneBoxes.h"
#include "tests/support/TempFolder.h"
#include "tools/datagen/ModelWriters.h"
#include "tools/datagen/TerrainFileWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// The translation goes in row 3 of an identity matrix, m[3][0..2].
Matrix4 At(const Vector3& p) {
    Matrix4 m(true);
    m.m[3][0] = p.x;
    m.m[3][1] = p.y;
    m.m[3][2] = p.z;
    return m;
}

// A model entity tested by its model's mesh boxes (kind 0).
class MeshEntity : public CZPH_ModelEntity {
public:
    // Drawing does nothing here, since only collision is tested.
    void Render(CZPH_SceneEngineServices*, float) override {}
};

// A model entity whose own box (kind 2) is given.
class BoxedEntity : public CZPH_ModelEntity {
public:
    // The bounding sphere reaches the box's corners: half extents of 50, 50, 50 give a radius of
    // about 86.6.
    BoxedEntity(const Vector3& at, const Vector3& half) : m_half(half) {
        kind = CZPH_TerrainCollision::kKindBoxed;
        SetWorldMatrix(At(at));
        centre = at;
        radius = std::sqrt(half.LengthSq());
    }
    void Render(CZPH_SceneEngineServices*, float) override {}
    // The box is centred on the entity's own origin, so its world place comes only from the world
    // matrix.
    void GetBoundingBox(Vector3& c, Vector3& h) override {
        c = Vector3(0.0f, 0.0f, 0.0f);
        h = m_half;
    }

private:
    Vector3 m_half;
};

} // namespace

// A 24 x 24 terrain flat at height 0, the chunks around the origin loaded.
class TerrainCollisionTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitMathTables();
        datagen::TerrainFileDesc desc;
        desc.tilesPerSide = 24;
        // The default description gives ground at height 0 everywhere.
        m_data.Write("flat.trn", datagen::TerrainFileBytes(desc));
        ASSERT_EQ(scene.ReadTerrainFile(m_data.Unix("flat.trn").c_str()), plat::S_OK);
        // 17000 keeps the smaller pool, and on a 2 x 2-chunk terrain the ring around the origin
        // covers all four chunks.
        scene.SetViewDistance(17000.0f);
        ASSERT_EQ(scene.Streamer().LoadedChunks().size(), 4u);
    }

    TempFolder m_data;
    // Lets boxed entities carry a model pointer; its content is never set.
    CZPH_Model placeholder;
    TestLandscape scene;
};

TEST_F(TerrainCollisionTest, SegmentsAreBlockedByTheGroundEvery25UnitsAndByObjectMeshes) {
    CZPH_Model limb;
    const std::vector<uint8_t> bytes = datagen::WriteModelFile(datagen::MakeLimbModel());
    // Parse answers 0 here when the model reads.
    ASSERT_EQ(limb.Parse(bytes.data(), bytes.size(), 0), 0);
    // The limb stands from its origin up to y = 3; scaled 100 times at x = 1000.
    MeshEntity post;
    post.model = &limb;
    Matrix4 world(true);
    // Scaled 100 times, the limb spans y 0 to 300 at x 1000, and the sphere at y 150 with radius
    // 200 encloses it.
    world.MakeScaling(100.0f, 100.0f, 100.0f);
    world.m[3][0] = 1000.0f;
    post.SetWorldMatrix(world);
    post.centre = Vector3(1000.0f, 150.0f, 0.0f);
    post.radius = 200.0f;
    scene.InsertObject(post);

    struct Case { const char* what; Vector3 from, to; float limit; int32_t blocked; };
    // Ground is sampled every 25 units, so a 20-unit segment ends below ground without any sample.
    // For the last case the segment crosses y 0 after 666.7 units of x and 100 of drop, about 674
    // along it, past the 600 limit. The post still blocks at limit 900, because mesh boxes test
    // the whole segment.
    const Case cases[] = {
        {"20 units, ending under the ground: no sample", {-3000, 10, 500}, {-3000, -10, 500}, 1e5f, 0},
        {"through the ground", {-3000, 100, 500}, {-2000, -50, 500}, 1e5f, 1},
        {"above the ground", {-3000, 100, 500}, {-2000, 100, 500}, 1e5f, 0},
        {"through the post", {0, 150, 0}, {2000, 150, 0}, 1e5f, 1},
        {"past the post", {0, 150, 500}, {2000, 150, 500}, 1e5f, 0},
        {"sampling stops at the limit, the meshes take the whole segment", {0, 150, 0}, {2000, 150, 0}, 900.0f, 1},
        {"the limit before the ground", {-3000, 100, 500}, {-2000, -50, 500}, 600.0f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(scene.SegmentTest(c.from, c.to, c.limit, 0), c.blocked);
    }
    // With the no-collision kind the post is skipped, although the same segment hit it above.
    post.kind = CZPH_TerrainCollision::kKindNoCollision;
    EXPECT_EQ(scene.SegmentTest({0, 150, 0}, {2000, 150, 0}, 1e5f, 0), 0) << "kind 4 is never tested";
    // The query must leave drawn at 0 on the entity it marked.
    EXPECT_EQ(post.drawn, 0u) << "the marks are cleared";
    scene.RemoveObject(post);
}

TEST_F(TerrainCollisionTest, PicksTheNearestPickableObjectOrBoxBeforeTheGround) {
    // near's face is at x 950. unpickable at 500 and never at 700 lie closer, but are skipped by
    // flag and by kind.
    BoxedEntity near({1000, 100, 0}, {50, 50, 50}), far({2000, 100, 0}, {50, 50, 50});
    BoxedEntity unpickable({500, 100, 0}, {50, 50, 50}), never({700, 100, 0}, {50, 50, 50});
    for (BoxedEntity* e : {&near, &far, &unpickable, &never}) {
        e->model = &placeholder;
        scene.InsertObject(*e);
    }
    unpickable.flags = kEntityNotPickable;
    never.kind = CZPH_TerrainCollision::kKindNoCollision;
    CZPH_SceneEntity* picked = nullptr;
    EXPECT_NEAR(scene.PickObject(&picked, {0, 100, 0}, {1, 0, 0}, 10000.0f, 0), 950.0f, 1.0f);
    EXPECT_EQ(picked, &near);

    // The wall spans x 790 to 810. The ray stops at 790, and the pick reports the wall's owner,
    // not near.
    CZPH_SceneBox wall = Box({800, 100, 0}, {10, 100, 100}, kBoxSolid);
    wall.owner = &far;
    scene.InsertCollisionBox(wall);
    picked = nullptr;
    EXPECT_NEAR(scene.PickObject(&picked, {0, 100, 0}, {1, 0, 0}, 10000.0f, 0), 790.0f, 1.0f);
    EXPECT_EQ(picked, &far) << "a solid box picks its owner";

    const float down = std::sqrt(0.5f);
    // The 45-degree ray from y 100 reaches the ground after about 141 units, and the ground coming
    // first answers -1.
    EXPECT_EQ(scene.PickObject(&picked, {0, 100, 300}, {down, -down, 0}, 10000.0f, 0), -1.0f) << "the ground first";
    scene.RemoveCollisionBox(wall);
    for (BoxedEntity* e : {&near, &far, &unpickable, &never}) scene.RemoveObject(*e);
}

TEST_F(TerrainCollisionTest, RayDistancesStepToTheGroundOrTheFirstSolidBox) {
    // The roof's top is at y 70, 30 below a start at y 100. The ghost is the same box, flagged out
    // of ray distances.
    CZPH_SceneBox roof = Box({3000, 60, 3000}, {100, 10, 100}, kBoxSolid);
    CZPH_SceneBox ghost = Box({5000, 60, 5000}, {100, 10, 100}, kBoxSolid | CZPH_TerrainCollision::kBoxNoRayDistance);
    scene.InsertCollisionBox(roof);
    scene.InsertCollisionBox(ghost);
    struct Case { const char* what; Vector3 from; int32_t coarse, groundOnly; float distance; int32_t kind; };
    // kind answers 0 for the ground and 1 for a box. Coarse steps go 25 at a time, so a ground 10
    // below is met at 25.
    const Case cases[] = {
        {"flat ground from 10 up", {0, 10, 0}, 0, 0, 10.0f, 0},
        {"coarse steps", {0, 10, 0}, 1, 0, 25.0f, 0},
        {"a roof 30 below", {3000, 100, 3000}, 0, 0, 30.0f, 1},
        {"the ground only", {3000, 100, 3000}, 0, 1, 100.0f, 0},
        {"a box left out of ray distances", {5000, 100, 5000}, 0, 0, 100.0f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int32_t kind = -1;
        EXPECT_NEAR(scene.RayDistance(c.from, {0, -1, 0}, 100000.0f, &kind, c.coarse, c.groundOnly), c.distance, 1e-3f);
        EXPECT_EQ(kind, c.kind);
    }
    int32_t kind = -1;
    // An upward ray meets nothing within its 1000 units and answers -1.
    EXPECT_EQ(scene.RayDistance({0, 10, 0}, {0, 1, 0}, 1000.0f, &kind, 0, 0), -1.0f) << "up into the sky";
    scene.RemoveCollisionBox(roof);
    scene.RemoveCollisionBox(ghost);
}

TEST_F(TerrainCollisionTest, BoxesAtAPointAnswerTheirRoleValueForTheirRoles) {
    CZPH_SceneBox fog = Box({-2000, 0, 2000}, {500, 500, 500}, kBoxFog, 17);
    CZPH_SceneBox solid = Box({2000, 0, 2000}, {500, 500, 500}, kBoxSolid, 5);
    scene.InsertCollisionBox(fog);
    scene.InsertCollisionBox(solid);
    // The point lies inside the fog box, which answers its value 17 for the fog role. Any role
    // with no box at the point answers 0.
    EXPECT_EQ(scene.FindObjectAt(At({-2100, 100, 2100}), kBoxFog), 17);
    EXPECT_EQ(scene.FindObjectAt(At({2100, 100, 2100}), kBoxFog), 0) << "a solid box is no fog box";
    EXPECT_EQ(scene.FindObjectAt(At({2100, 100, 2100}), kBoxSolid), 5);
    EXPECT_EQ(scene.FindObjectAt(At({0, 100, 0}), kBoxFog), 0);
    scene.RemoveCollisionBox(fog);
    scene.RemoveCollisionBox(solid);
}

// Radii whose ellipsoid space keeps a determinant the matrix inverse takes (it answers the identity below
// 0.00001, so three radii of 50 would not come back from ellipsoid space).
TEST_F(TerrainCollisionTest, MovesStopAtWallsInEveryDirectionAndRestOnTheGround) {
    const Vector3 radii(20, 40, 20);
    Matrix4 mover = At({0, 100, 0});
    // The velocity's squared length is 0.005, under 0.01, so the move returns 0.
    EXPECT_EQ(scene.MoveEllipsoid(mover, radii, {0.05f, 0, 0.05f}, nullptr, 0, 1), 0);
    EXPECT_EQ(mover.m[3][0], 0.0f) << "a move of squared length below 0.01 moves nothing";

    // 950 units out: beyond 1.7 x 200 of the middle of the move, within 1.7 x 1000.
    struct Case { const char* what; Vector3 wall, velocity; };
    const Case cases[] = {
        {"towards -x", {-950, 100, 0}, {-1000, 0, 0}},
        {"towards +x", {950, 100, 0}, {1000, 0, 0}},
        {"towards -z", {0, 100, -950}, {0, 0, -1000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const bool alongX = c.velocity.x != 0.0f;
        CZPH_SceneBox wall = Box(c.wall, alongX ? Vector3(10, 500, 500) : Vector3(500, 500, 10), kBoxSolid);
        scene.InsertCollisionBox(wall);
        mover = At({0, 100, 0});
        EXPECT_EQ(scene.MoveEllipsoid(mover, radii, c.velocity, nullptr, 0, 1), 1);
        const float reached = alongX ? std::fabs(mover.m[3][0]) : std::fabs(mover.m[3][2]);
        // The wall's near face is at 950 - 10 = 940, so the centre stops at most one radius, 20,
        // short of it, at 920, with one unit of slack.
        EXPECT_LE(reached, 950.0f - 10.0f - 20.0f + 1.0f);
        EXPECT_GT(reached, 800.0f);
        // The wall's collision mark is cleared again once the move is done.
        EXPECT_EQ(wall.collisionMark, 0);
        scene.RemoveCollisionBox(wall);
    }

    // A drop rests the centre a radius above the ground: stopped by the terrain short of the clamp, which
    // would leave it there too.
    const Vector3 bodies[] = {radii, {60, 90, 60}, {150, 300, 150}};
    for (const Vector3& body : bodies) {
        SCOPED_TRACE(body.y);
        // The body starts 10 above resting height and falls 20, so without the terrain it would
        // sink through.
        mover = At({-4000, body.y + 10.0f, 4000});
        EXPECT_EQ(scene.MoveEllipsoid(mover, body, {0, -20, 0}, nullptr, 1, 1), 1);
        EXPECT_GE(mover.m[3][1], body.y + 0.00001f);
        // The centre ends no lower than one y radius and within 2% above it.
        EXPECT_LT(mover.m[3][1], body.y * 1.02f);
    }
}
