/*
 * Tests CZPH_CollisionMesh, a grid of squares that lists brush triangles by brush and triangle
 * index and also links inserted scene boxes. ReadGrid checks a serialized grid body against the
 * brush array, keeps no grid on failure, and explains the failure in LastError. Queries such as
 * segment tests, ray distances, picks, triangle collection, ellipsoid moves and box lookups
 * consult only the squares their extent reaches. A subclass replaces the entity trace with a
 * recording double so that picks can be steered. A four-brush Room on a 2 x 2 grid is the shared
 * scene, and inserted boxes take nodes from the shared list-node pool until they are removed or
 * the mesh is cleared.
 */
#include "Engine/scene/CollisionMesh.h"
#include "Engine/core/ListNodePool.h"
#include "Engine/scene/SceneRecords.h"
#include "platform/core/DebugOutput.h"
#include "renderer/RenderMesh.h"
#include "renderer/Renderer.h"
#include "tests/renderer/MemoryFileLocator.h"
#include "tests/Engine/scene/TestBrush.h"
#include "tests/Engine/scene/SceneBoxes.h"
#include "tools/datagen/PortalSceneWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

using datagen::SceneCollisionGrid;
using datagen::SceneGridEntry;

// The collision part with the portal scene's entity trace played by a recording double.
class TestCollisionMesh : public CZPH_CollisionMesh {
public:
    // Counts entity traces so tests can tell which queries consult entities.
    int32_t traces = 0;
    float entityDistance = -1.0f;                        // a hit when not negative
    CZPH_SceneEntity* entity = nullptr;

protected:
    // Reports a hit only when entityDistance is set and no farther than maxDistance, handing back
    // the configured entity and distance.
    int32_t TraceEntities(const Vector3&, const Vector3&, float maxDistance, float& distance,
                          CZPH_SceneEntity*& hit) override {
        ++traces;
        if (entityDistance < 0.0f || entityDistance > maxDistance) return 0;
        distance = entityDistance;
        hit = entity;
        return 1;
    }
};

// A room on a 2 x 2 grid of 100-unit squares from the origin: a floor at y 0 over all of it (listed in every
// square), a wall at x 150 facing -x and 300 high (listed in column 1), a small ceiling facing down at y 80
// over square (0, 0), and a brush kept out of collision.
struct Room {
    TestBrush floor{{{0, 0, 0}, {0, 0, 200}, {200, 0, 0}, {200, 0, 200}}, {0, 1, 2, 2, 1, 3}};
    TestBrush wall{{{150, 0, 0}, {150, 0, 200}, {150, 300, 0}, {150, 300, 200}}, {0, 1, 2, 2, 1, 3}};
    TestBrush ceiling{{{20, 80, 20}, {80, 80, 20}, {20, 80, 80}}, {0, 1, 2}};
    TestBrush ghost{{{0, 50, 0}, {0, 50, 200}, {200, 50, 0}}, {0, 1, 2}, kBrushNotCollidable};
    // The order fixes the brush indices that grid entries name: 0 floor, 1 wall, 2 ceiling, 3
    // ghost.
    std::vector<CZPH_BrushFaces> brushes{floor.faces, wall.faces, ceiling.faces, ghost.faces};

    // Squares are indexed s = row * width + column, so 1 and 3 form column 1, which holds the wall
    // at x 150. Square 0 also lists the ceiling and the ghost brush.
    static SceneCollisionGrid Grid() {
        SceneCollisionGrid g;
        g.width = 2;
        g.depth = 2;
        const std::vector<SceneGridEntry> floor = {{0, 0}, {0, 1}};
        g.squares = {floor, floor, floor, floor};
        g.squares[0].push_back({2, 0});
        g.squares[0].push_back({3, 0});
        for (int s : {1, 3}) g.squares[s].insert(g.squares[s].end(), {{1, 0}, {1, 1}});
        return g;
    }
};

// An identity matrix with the translation written into row 3.
Matrix4 At(float x, float y, float z) {
    Matrix4 m(true);
    m.m[3][0] = x;
    m.m[3][1] = y;
    m.m[3][2] = z;
    return m;
}

class CollisionMesh : public ::testing::Test {
protected:
    // Reads against all four room brushes; on failure the message shows LastError.
    void Load(const SceneCollisionGrid& grid = Room::Grid()) {
        const std::vector<uint8_t> body = datagen::SceneCollisionGridBody(grid);
        ASSERT_EQ(mesh.ReadGrid(body.data(), body.size(), room.brushes.data(), 4), 0) << mesh.LastError();
    }

    Room room;
    TestCollisionMesh mesh;
};

struct GridCase {
    const char* what;
    std::vector<uint8_t> body;
    uint32_t brushCount;
    const char* error;                                   // part of the line, or null when accepted
};

// Cut drops n bytes from the end of a body.
std::vector<uint8_t> Body(SceneCollisionGrid g) { return datagen::SceneCollisionGridBody(g); }
std::vector<uint8_t> Cut(std::vector<uint8_t> b, size_t n) {
    b.resize(b.size() - n);
    return b;
}

// Every rejected body must fail as a whole: E_FAIL, no grid, and a message containing the expected
// phrase. A grid with no squares is accepted.
TEST_F(CollisionMesh, ReadsOnlyGridsTheBodyAndTheBrushesHold) {
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    auto with = [](auto change) {
        SceneCollisionGrid g = Room::Grid();
        change(g);
        return Body(g);
    };
    // The cut header leaves 19 bytes. Cutting one byte breaks square 3's last entry. Brush 4 is
    // one past the four brushes, and triangle 2 is past the wall's two triangles 0 and 1. A brush
    // count of 0 is refused as a read made before the brushes exist.
    const GridCase cases[] = {
        {"the room", Body(Room::Grid()), 4, nullptr},
        {"no squares: no grid", with([](SceneCollisionGrid& g) { g.width = 0; g.squares.clear(); }), 4, nullptr},
        {"a header cut short", Cut(Body(Room::Grid()), Body(Room::Grid()).size() - 19), 4, "header cut short"},
        {"the last entry cut", Cut(Body(Room::Grid()), 1), 4, "square 3 runs past the chunk"},
        {"more squares than the body", with([](SceneCollisionGrid& g) { g.width = 0x7FFFFFFF; }), 4, "more squares"},
        {"square size 0", with([](SceneCollisionGrid& g) { g.squareSize = 0; }), 4, "square size"},
        {"square size -100", with([](SceneCollisionGrid& g) { g.squareSize = -100; }), 4, "square size"},
        {"square size infinite", with([=](SceneCollisionGrid& g) { g.squareSize = inf; }), 4, "square size"},
        {"square size not a number", with([=](SceneCollisionGrid& g) { g.squareSize = nan; }), 4, "square size"},
        {"a brush beyond the brushes", with([](SceneCollisionGrid& g) { g.squares[2].push_back({4, 0}); }), 4,
         "square 2 names triangle 0 of brush 4"},
        {"a triangle beyond its brush", with([](SceneCollisionGrid& g) { g.squares[1].push_back({1, 2}); }), 4,
         "square 1 names triangle 2 of brush 1"},
        {"before the brushes", Body(Room::Grid()), 0, "read before the brushes"},
    };
    // The same mesh reads every case in turn, so a failing case must also leave HasGrid false
    // after the earlier success.
    for (const GridCase& c : cases) {
        SCOPED_TRACE(c.what);
        const plat::HRESULT result = mesh.ReadGrid(c.body.data(), c.body.size(), room.brushes.data(), c.brushCount);
        if (!c.error) {
            EXPECT_EQ(result, 0);
            continue;
        }
        EXPECT_EQ(result, plat::E_FAIL);
        EXPECT_FALSE(mesh.HasGrid());
        EXPECT_NE(mesh.LastError().find(c.error), std::string::npos) << mesh.LastError();
    }
}

// Three squares across and one deep. The expected values match the origin plus 100 times half the
// count rounded down: -50 + 100 * 1 and 10 + 100 * 0.
TEST_F(CollisionMesh, KeepsTheGridsCentre) {
    SceneCollisionGrid g = Room::Grid();
    g.originX = -50;
    g.originZ = 10;
    g.width = 3;
    g.depth = 1;
    g.squares.resize(3);
    Load(g);
    EXPECT_FLOAT_EQ(mesh.CentreX(), 100 * 1 - 50);
    EXPECT_FLOAT_EQ(mesh.CentreZ(), 100 * 0 + 10);
}

// With nothing read, every query gives its empty answer: no block, a -1 distance, no triangles, no
// box, and no move. The moved matrix is left at x 50, and no entity trace runs.
TEST_F(CollisionMesh, WithoutAGridEveryQueryAnswersNothing) {
    CZPH_SceneEntity* picked = nullptr;
    int32_t kind = 5;
    uint32_t count = 9;
    float vertices[66];
    Matrix4 m = At(50, 50, 50);
    EXPECT_EQ(mesh.SegmentTest(Vector3(0, 50, 0), Vector3(200, 50, 0), 1000, 0), 0);
    EXPECT_EQ(mesh.PickObject(&picked, Vector3(0, 50, 0), Vector3(1, 0, 0), 500, 0), -1.0f);
    EXPECT_EQ(mesh.RayDistance(Vector3(0, 50, 0), Vector3(1, 0, 0), 500, &kind, 0, 0), -1.0f);
    mesh.CollectTriangles(Vector3(50, 0, 50), 200, vertices, 6, count);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(mesh.BoxAtPoint(m, 0xFFFFFFFF), 0);
    EXPECT_EQ(mesh.MoveEllipsoid(m, Vector3(10, 10, 10), Vector3(100, 0, 0), nullptr, 0, 0), 0);
    EXPECT_EQ(m.m[3][0], 50.0f);
    EXPECT_EQ(mesh.traces, 0);
}

struct RangeCase {
    const char* what;
    float minX, minZ, maxX, maxZ;
    bool any;
    CZPH_CollisionMesh::SquareRange range;
};

// Columns and rows are clamped to 0..1. For example, x 50..150 spans columns 0 and 1 while z
// 150..160 lies in row 1. Bounds of 3e38 still clamp, and a range wholly outside the grid in x or
// z returns false.
TEST_F(CollisionMesh, SquareRangesAreClampedIntoTheGrid) {
    Load();
    const float big = 3e38f;
    const RangeCase cases[] = {
        {"inside one square", 10, 10, 90, 90, true, {0, 0, 0, 0}},
        {"across the middle", 50, 150, 150, 160, true, {0, 1, 1, 1}},
        {"past every edge", -500, -500, 500, 500, true, {0, 1, 0, 1}},
        {"huge", -big, -big, big, big, true, {0, 1, 0, 1}},
        {"wholly before the origin in x", -90, 10, -1, 90, false, {}},
        {"wholly before the origin in z", 10, -90, 90, -1, false, {}},
        {"wholly beyond the grid", 250, 10, 300, 90, false, {}},
    };
    for (const RangeCase& c : cases) {
        SCOPED_TRACE(c.what);
        CZPH_CollisionMesh::SquareRange r{};
        ASSERT_EQ(mesh.RangeOf(c.minX, c.minZ, c.maxX, c.maxZ, r), c.any);
        if (!c.any) continue;
        EXPECT_EQ(r.minColumn, c.range.minColumn);
        EXPECT_EQ(r.maxColumn, c.range.maxColumn);
        EXPECT_EQ(r.minRow, c.range.minRow);
        EXPECT_EQ(r.maxRow, c.range.maxRow);
    }
}

struct SegmentCase {
    const char* what;
    Vector3 from, to;
    float limit;
    uint32_t mask;
    int32_t blocked;
};

// The wall is 100 from (50, 50, 100) along +x; the floor 50 below (50, 50, 50).
TEST_F(CollisionMesh, SegmentTestsStopAtFrontFacesAndSolidBoxesWithinTheLimit) {
    Load();
    CZPH_SceneBox solid = Box(Vector3(50, 50, 150), Vector3(10, 10, 10), CZPH_CollisionMesh::kBoxSolid | 0x20);
    mesh.InsertBox(&solid);
    // A hit exactly at the limit blocks and one just past it does not, and back faces never block.
    // The limit reaches past the segment's end: from y -50 the ceiling at 80 is 130 away, so it
    // blocks within 1000 but not within 100.
    const SegmentCase cases[] = {
        {"the wall at exactly the limit", {50, 50, 100}, {250, 50, 100}, 100, 0, 1},
        {"the wall just past the limit", {50, 50, 100}, {250, 50, 100}, 99.9f, 0, 0},
        {"the wall from behind", {190, 50, 100}, {10, 50, 100}, 1000, 0, 0},
        {"the floor from above", {50, 50, 50}, {50, -50, 50}, 1000, 0, 1},
        {"the floor from below", {50, -50, 50}, {50, 50, 50}, 100, 0, 0},
        {"the ceiling beyond the segment, within the limit", {50, -50, 50}, {50, 50, 50}, 1000, 0, 1},
        {"a solid box", {10, 50, 150}, {100, 50, 150}, 1000, 0, 1},
        {"a solid box the mask excludes", {10, 50, 150}, {100, 50, 150}, 90, 0x20, 0},
        {"wholly before the origin", {-90, 50, 50}, {-10, 50, 50}, 1000, 0, 0},
    };
    for (const SegmentCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(mesh.SegmentTest(c.from, c.to, c.limit, c.mask), c.blocked);
        // The box's collision mark must be back to 0 after every query, or the next query could
        // skip it.
        EXPECT_EQ(solid.collisionMark, 0) << "marks are cleared";
    }
    mesh.RemoveBox(&solid);
}

// Planes are computed when a query first meets a triangle, once, however many squares list it.
TEST_F(CollisionMesh, TrianglesAreMetLazilyAndOnce) {
    // The first segment stays in square (0, 0), so only its three collidable triangles get planes.
    // The second also crosses the wall's squares, adding two planes for 5, and the ghost brush is
    // never counted. Repeating a blocking segment still blocks, which shows per-query marks do not
    // leak.
    Load();
    EXPECT_EQ(mesh.Triangles().PlanesComputed(), 0u) << "loading computes nothing";
    EXPECT_EQ(mesh.SegmentTest(Vector3(10, -50, 10), Vector3(90, -10, 90), 1000, 0), 0);
    EXPECT_EQ(mesh.Triangles().PlanesComputed(), 3u) << "square (0, 0): the floor's two and the ceiling";
    EXPECT_EQ(mesh.SegmentTest(Vector3(10, -50, 10), Vector3(190, -10, 190), 1000, 0), 0);
    EXPECT_EQ(mesh.Triangles().PlanesComputed(), 5u) << "and the wall's two; never the brush out of collision";
    EXPECT_EQ(mesh.SegmentTest(Vector3(10, 50, 10), Vector3(190, -50, 190), 1000, 0), 1);
    EXPECT_EQ(mesh.SegmentTest(Vector3(10, 50, 10), Vector3(190, -50, 190), 1000, 0), 1) << "the marks were cleared";
}

TEST_F(CollisionMesh, RayQueriesTakeTheNearestHit) {
    Load();
    // Fake pointers serve only as identities to compare.
    CZPH_SceneEntity* owner = reinterpret_cast<CZPH_SceneEntity*>(0x1234);
    CZPH_SceneBox owned = Box(Vector3(100, 50, 100), Vector3(10, 10, 10), CZPH_CollisionMesh::kBoxSolid);
    owned.owner = owner;
    CZPH_SceneBox fromFile = Box(Vector3(100, 50, 40), Vector3(10, 10, 10), CZPH_CollisionMesh::kBoxSolid);
    mesh.InsertBox(&owned);
    mesh.InsertBox(&fromFile);

    int32_t kind = -1;
    // Kind 0 is a triangle and 1 a box. The wall at x 150 is 140 from x 10. The owned box's near
    // face at x 90 is 80 away. Passing 1 in the fifth argument ignores boxes, and a miss returns
    // the maximum, 500.
    EXPECT_FLOAT_EQ(mesh.RayDistance(Vector3(10, 150, 150), Vector3(1, 0, 0), 500, &kind, 0, 0), 140.0f);
    EXPECT_EQ(kind, 0) << "the wall";
    EXPECT_FLOAT_EQ(mesh.RayDistance(Vector3(10, 50, 100), Vector3(1, 0, 0), 500, &kind, 0, 0), 80.0f);
    EXPECT_EQ(kind, 1) << "the box in front of the wall";
    EXPECT_FLOAT_EQ(mesh.RayDistance(Vector3(10, 50, 100), Vector3(1, 0, 0), 500, &kind, 1, 0), 140.0f)
        << "triangles only";
    EXPECT_FLOAT_EQ(mesh.RayDistance(Vector3(150, 100, 150), Vector3(0, 1, 0), 500, &kind, 0, 0), 500.0f)
        << "nothing: the maximum";
    EXPECT_FLOAT_EQ(mesh.RayDistance(Vector3(50, 50, 50), Vector3(0, 1, 0), 500, &kind, 0, 0), 30.0f)
        << "the ceiling facing down";
    EXPECT_EQ(mesh.traces, 0) << "the distance query never traces entities";

    CZPH_SceneEntity* picked = nullptr;
    // Each pick traces entities once, which makes two traces. The box read from the file still
    // gives a distance but no owner.
    EXPECT_FLOAT_EQ(mesh.PickObject(&picked, Vector3(10, 50, 100), Vector3(1, 0, 0), 500, 0), 80.0f);
    EXPECT_EQ(picked, owner);
    EXPECT_FLOAT_EQ(mesh.PickObject(&picked, Vector3(10, 50, 40), Vector3(1, 0, 0), 500, 0), 80.0f);
    EXPECT_EQ(picked, nullptr) << "a box read from the file has no owner";
    EXPECT_EQ(mesh.traces, 2);

    CZPH_SceneEntity* near = reinterpret_cast<CZPH_SceneEntity*>(0x5678);
    mesh.entity = near;
    mesh.entityDistance = 20.0f;
    // The nearest hit wins: an entity at 20 beats the box at 80, while one at 90 loses to it.
    EXPECT_FLOAT_EQ(mesh.PickObject(&picked, Vector3(10, 50, 100), Vector3(1, 0, 0), 500, 0), 20.0f);
    EXPECT_EQ(picked, near);
    mesh.entityDistance = 90.0f;
    EXPECT_FLOAT_EQ(mesh.PickObject(&picked, Vector3(10, 50, 100), Vector3(1, 0, 0), 500, 0), 80.0f);
    EXPECT_EQ(picked, owner) << "an entity behind the box loses";
    mesh.RemoveBox(&owned);
    mesh.RemoveBox(&fromFile);
}

struct NearCase {
    const char* what;
    Vector3 centre;
    float radius;
    uint32_t capacity;
    uint32_t kept;
};

// Floor at y 0 (2 triangles), the wall 0 to 300 high and steep (2), the ceiling facing down (never).
TEST_F(CollisionMesh, TrianglesNearASphereKeepWhatAWalkerCanMeet) {
    // Capacity counts vertices, so 3 has room for one triangle and 2 for none. A radius below 200
    // behaves as 200 here. Only floor and wall triangles may come back; the downward ceiling never
    // does.
    Load();
    const NearCase cases[] = {
        {"at floor level: the wall is too high for a steep triangle", {50, 0, 50}, 200, 60, 2},
        {"radius 50 works as 200", {50, 0, 50}, 50, 60, 2},
        {"100 up: the floor is too far below, the wall is kept", {50, 100, 50}, 200, 60, 2},
        {"near the far edge", {199, 0, 199}, 200, 60, 2},
        {"room for one triangle", {50, 0, 50}, 200, 3, 1},
        {"room for no triangle", {50, 0, 50}, 200, 2, 0},
        {"before the origin", {-300, 0, -300}, 50, 60, 0},
    };
    for (const NearCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Filled with -1 and a count of 99 so that stale values cannot pass the checks.
        std::vector<float> vertices(60 * kBrushVertexFloats, -1.0f);
        uint32_t count = 99;
        mesh.CollectTriangles(c.centre, c.radius, vertices.data(), c.capacity, count);
        EXPECT_EQ(count, c.kept);
        for (uint32_t t = 0; t < count; ++t)
            for (uint32_t k = 0; k < 3; ++k) {
                const float y = vertices[(t * 3 + k) * kBrushVertexFloats + 1];
                EXPECT_TRUE(y == 0.0f || y == 300.0f) << "positions of floor or wall corners";
            }
    }
}

// The node pool is shared, so the test compares nodes in use before and after rather than absolute
// counts.
TEST_F(CollisionMesh, BoxesAreLinkedIntoTheSquaresTheyReachAndFoundAtAPoint) {
    Load();
    ListNodePool& pool = ListNodePool::Shared();
    auto inUse = [&] { return pool.TotalCount() - pool.FreeCount(); };
    const int32_t usedBefore = inUse();
    CZPH_SceneBox light = Box(Vector3(100, 50, 100), Vector3(10, 20, 5), CZPH_CollisionMesh::kBoxLight, 77);
    mesh.InsertBox(&light);   // reach 1.7 x 20 = 34 on each side: all four squares
    EXPECT_EQ(light.gridRange[0], 0);
    EXPECT_EQ(light.gridRange[1], 1);
    // One link in each of the four squares; the loop walks column s % 2 and row s / 2.
    for (int32_t s = 0; s < 4; ++s) EXPECT_EQ(mesh.SquareBoxes(s % 2, s / 2), 1u) << s;
    EXPECT_EQ(mesh.BoxAtPoint(At(95, 60, 98), CZPH_CollisionMesh::kBoxLight), 77);
    EXPECT_EQ(mesh.BoxAtPoint(At(95, 60, 98), 0x4), 0) << "a fog mask does not find a light box";
    // z 120 is outside the box, whose half depth 5 stops it at z 105.
    EXPECT_EQ(mesh.BoxAtPoint(At(95, 60, 120), CZPH_CollisionMesh::kBoxLight), 0) << "outside the box";
    mesh.RemoveBox(&light);
    // Removing a box resets its grid range to -1, which is how a later RemoveBox knows there is
    // nothing to unlink.
    EXPECT_EQ(light.gridRange[0], -1);
    for (int32_t s = 0; s < 4; ++s) EXPECT_EQ(mesh.SquareBoxes(s % 2, s / 2), 0u) << s;
    EXPECT_EQ(inUse(), usedBefore);

    CZPH_SceneBox small = Box(Vector3(50, 0, 50), Vector3(1, 1, 1), CZPH_CollisionMesh::kBoxSolid);
    mesh.RemoveBox(&small);   // never inserted: nothing to unlink
    mesh.InsertBox(&small);
    mesh.InsertBox(&light);
    EXPECT_EQ(mesh.SquareBoxes(0, 0), 2u);
    mesh.Clear();
    EXPECT_EQ(inUse(), usedBefore) << "clearing gives every node back";
}

TEST_F(CollisionMesh, MovesStopAtTheWallAndOnTheFloor) {
    Load();
    Matrix4 mover = At(50, 50, 100);
    CZPH_Contact contact;
    // A step of 0.05 against a radius of 10 counts as no move: it returns 0 and the matrix keeps x
    // 50.
    EXPECT_EQ(mesh.MoveEllipsoid(mover, Vector3(10, 10, 10), Vector3(0.05f, 0, 0), &contact, 0, 1), 0);
    EXPECT_EQ(mover.m[3][0], 50.0f) << "too slow to move";

    // A move of 20 radii takes 40 steps of half a radius and the solver's passes run out after the seventh:
    // from then on a step that meets the wall gives back the last safe place, the start of the step before,
    // and the last steps go back and forth between 132 and 137 (the touch is at 140, never on a step's end).
    mover = At(52, 50, 100);
    EXPECT_EQ(mesh.MoveEllipsoid(mover, Vector3(10, 10, 10), Vector3(200, 0, 0), &contact, 0, 1), 1);
    EXPECT_NEAR(mover.m[3][0], 132.0f, 0.1f) << "short of the wall at 150";
    EXPECT_NEAR(contact.normal.x, -1.0f, 1e-3f);
    // Touching happens where the centre is one radius short of the wall, at 150 - 10 = 140. A
    // short move stops a tenth before that, at 139.9.
    mover = At(122, 50, 100);
    EXPECT_EQ(mesh.MoveEllipsoid(mover, Vector3(10, 10, 10), Vector3(30, 0, 0), &contact, 0, 1), 1);
    EXPECT_NEAR(mover.m[3][0], 139.9f, 0.05f) << "a short move stops a tenth short of the touch";
    EXPECT_GT(mesh.SweepTriangles(), 0u);

    // The ellipsoid is 20 high in y, so dropping onto the floor at y 0 leaves its centre near 20,
    // with an upward contact normal.
    Matrix4 dropper = At(60, 50, 150);
    EXPECT_EQ(mesh.MoveEllipsoid(dropper, Vector3(10, 20, 10), Vector3(0, -100, 0), &contact, 1, 1), 1);
    EXPECT_NEAR(dropper.m[3][1], 20.0f, 0.5f) << "the ellipsoid rests on the floor";
    EXPECT_NEAR(contact.normal.y, 1.0f, 1e-3f);
}

// A body reaches past its centre's path: a wall listed only in the next square stops a sphere whose centre
// stays in its own square while its side crosses the border.
TEST_F(CollisionMesh, AWallInTheNextSquareStopsASphereReachingIntoIt) {
    // The wall at x 105 is listed only in column 1. The sphere's centre moves from 80 to at most
    // 98, staying in column 0, but its radius of 10 reaches past 100. It stops at 105 - 10 - 0.1 =
    // 94.9.
    TestBrush wall{{{105, 0, 0}, {105, 0, 200}, {105, 300, 0}, {105, 300, 200}}, {0, 1, 2, 2, 1, 3}};
    std::vector<CZPH_BrushFaces> brushes{wall.faces};
    SceneCollisionGrid g;
    g.width = 2;
    g.depth = 2;
    g.squares = {{}, {{0, 0}, {0, 1}}, {}, {{0, 0}, {0, 1}}};
    const std::vector<uint8_t> body = datagen::SceneCollisionGridBody(g);
    ASSERT_EQ(mesh.ReadGrid(body.data(), body.size(), brushes.data(), 1), 0) << mesh.LastError();
    Matrix4 mover = At(80, 50, 100);
    CZPH_Contact contact;
    EXPECT_EQ(mesh.MoveEllipsoid(mover, Vector3(10, 10, 10), Vector3(18, 0, 0), &contact, 0, 1), 1);
    EXPECT_NEAR(mover.m[3][0], 94.9f, 0.1f) << "stopped a tenth short of touching the wall at 105";
    EXPECT_NEAR(contact.normal.x, -1.0f, 1e-3f);
}

// A renderer without a device and one stage shader, so the queued items stay listed for inspection.
TEST_F(CollisionMesh, DrawsASquaresTrianglesAsLinesAndItsBoxes) {
    const std::string list = "first.shs";
    MemoryFileLocator locator;
    locator.Use(reinterpret_cast<const uint8_t*>(list.data()), list.size());
    CZPH_Renderer renderer;
    renderer.SetFileLocator(&locator);
    ASSERT_EQ(renderer.LoadStageShaders("./Shaders/shader.shd", 0, nullptr), 0);
    renderer.PassTable().Build(1, renderer.StageShaders());
    renderer.BeginFrame(0, 0);
    Load();
    CZPH_SceneBox box = Box(Vector3(150, 50, 150), Vector3(5, 5, 5), CZPH_CollisionMesh::kBoxSolid);
    mesh.InsertBox(&box);

    plat::DebugOutputCapture log;
    // Points before the origin or past the far edge name no square, so nothing is queued or
    // logged.
    for (const Vector3& nothing : {Vector3(-1, 0, 50), Vector3(50, 0, 200), Vector3(250, 0, 50)}) mesh.DrawSquare(nothing, &renderer);
    EXPECT_EQ(renderer.PassTable().Opaque(0).size(), 0u) << "before the origin or past the grid";

    // Square (1, 1) lists four triangles, drawn as three edges each for 12 lines, plus one item
    // for the inserted box.
    mesh.DrawSquare(Vector3(150, 0, 150), &renderer);   // square (1, 1): the floor's two and the wall's two
    EXPECT_EQ(log.Text(), "Collision Triangle = 4\n");
    ASSERT_EQ(renderer.PassTable().Opaque(0).size(), 2u) << "the lines and the box";
    const ScreenItem& lines = *renderer.PassTable().Opaque(0)[0];
    EXPECT_EQ(lines.desc.primitiveType, plat::D3DPT_LINELIST);
    EXPECT_EQ(lines.desc.primitiveCount, 12u);
    EXPECT_EQ(lines.desc.freesArrays, 1);
    const auto* v = static_cast<const PlainVertex*>(lines.desc.vertices);
    EXPECT_EQ(v[0].diffuse, 0xFF0000FFu);
    // Each triangle takes six line vertices, so v[18] begins the third triangle, the wall's first;
    // v[1] ends the floor's first edge at corner 1.
    EXPECT_EQ(v[1].position[2], 200.0f) << "the floor's first edge runs from corner 0 to corner 1";
    EXPECT_EQ(v[18].position[0], 150.0f) << "the wall's first corner";
    EXPECT_EQ(static_cast<const PlainVertex*>(renderer.PassTable().Opaque(0)[1]->desc.vertices)[0].diffuse, 0xFFFFFF00u);
    mesh.RemoveBox(&box);
    // The line item was queued with freesArrays set, so its vertex arrays are released here once
    // the checks are done.
    renderer.PassTable().ReleaseOwnedArrays();
}

} // namespace
