// A portal scene's collision grid chunk as it may arrive, over two fixed brushes: the read stays inside the
// body and refuses entries the brushes do not have; whatever grid it keeps, every query stays inside it
// and leaves no mark behind.
#include "FuzzSeeds.h"
#include "Engine/core/ListNodePool.h"
#include "Engine/scene/CollisionMesh.h"
#include "Engine/scene/SceneRecords.h"
#include "tests/Engine/scene/TestBrush.h"
#include "tools/datagen/PortalSceneWriter.h"
#include <cstdlib>

namespace {

class FuzzCollisionMesh : public CZPH_CollisionMesh {
protected:
    int32_t TraceEntities(const Vector3&, const Vector3&, float, float&, CZPH_SceneEntity*&) override { return 0; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static TestBrush floor({{0, 0, 0}, {0, 0, 200}, {200, 0, 0}, {200, 0, 200}}, {0, 1, 2, 2, 1, 3});
    static TestBrush wall({{150, 0, 0}, {150, 0, 200}, {150, 300, 0}}, {0, 1, 2});
    static const CZPH_BrushFaces brushes[2] = {floor.faces, wall.faces};
    ListNodePool& pool = ListNodePool::Shared();
    const int32_t inUse = pool.TotalCount() - pool.FreeCount();
    {
        FuzzCollisionMesh mesh;
        if (mesh.ReadGrid(data, size, brushes, 2) != 0 && mesh.HasGrid()) std::abort();
        CZPH_SceneBox box;
        box.matrix.m[0][0] = box.matrix.m[1][1] = box.matrix.m[2][2] = box.matrix.m[3][3] = 1.0f;
        box.matrix.m[3][0] = box.matrix.m[3][2] = 100.0f;
        box.halfExtents = {30, 30, 30};
        box.roleFlags = 0x9;
        mesh.InsertBox(&box);
        mesh.SegmentTest(Vector3(-10, 50, -10), Vector3(400, -20, 300), 1000, 0);
        int32_t kind = 0;
        mesh.RayDistance(Vector3(10, 50, 100), Vector3(1, 0, 0), 1e6f, &kind, 0, 0);
        float vertices[30 * kBrushVertexFloats];
        uint32_t count = 0;
        mesh.CollectTriangles(Vector3(100, 0, 100), 1e4f, vertices, 30, count);
        if (count > 10) std::abort();
        Matrix4 mover(true);
        mover.m[3][0] = mover.m[3][1] = mover.m[3][2] = 50.0f;
        mesh.MoveEllipsoid(mover, Vector3(10, 10, 10), Vector3(300, -60, 20), nullptr, 0, 1);
        mesh.BoxAtPoint(mover, 0x8);
        if (box.collisionMark != 0) std::abort();
        mesh.RemoveBox(&box);
    }
    if (pool.TotalCount() - pool.FreeCount() != inUse) std::abort();
    return 0;
}

// The brushes' grid of 2 x 2 squares, and one of 3 x 1 squares from a negative origin.
std::vector<std::vector<uint8_t>> FuzzSeeds() {
    datagen::SceneCollisionGrid g;
    g.width = g.depth = 2;
    g.squares = {{{0, 0}, {0, 1}}, {{0, 1}, {1, 0}}, {{0, 0}}, {{1, 0}, {0, 1}}};
    datagen::SceneCollisionGrid h;
    h.squareSize = 80;
    h.width = 3;
    h.depth = 1;
    h.originX = h.originZ = -40;
    h.squares = {{{1, 0}}, {}, {{0, 0}, {0, 1}, {1, 0}}};
    return {datagen::SceneCollisionGridBody(g), datagen::SceneCollisionGridBody(h)};
}
