/*
 * Checks segment-against-box picking in three parts: SegmentHitsBox on one box through an inverse
 * object matrix, SegmentHitsMeshBoxes over an array of mesh boxes, and the MeshBoxMin/MeshBoxMax
 * corner helpers. Each case gives a world segment, the expected hit flag and the entry distance.
 * The tests expect that distance in object space and expect a miss to leave it untouched.
 */
#include "Engine/scene/SegmentTests.h"

#include "Engine/model/Model.h"

#include <gtest/gtest.h>

TEST(SegmentHitsBox, ReportsTheEntryDistanceInTheObjectsSpace) {
    // The box: centre (10, 0, 0), half extents 1, in an object placed at x = 100 (inverse: move by -100).
    Matrix4 inverse;
    inverse.MakeTranslationXYZ(-100, 0, 0);
    Matrix4 scaledInverse;
    scaledInverse.MakeScaling(2, 2, 2);
    Matrix4 halfInverse;
    halfInverse.MakeScaling(0.5f, 0.5f, 0.5f);
    // The matrix carries world points into the object's space, while a and b are world points.
    struct Case { const char* what; const Matrix4* m; Vector3 a, b; int32_t hit; float distance; };
    // With the -100 move, 100..120 becomes 0..20 and meets the face at x 9, but ending at 108.9
    // stops at 8.9, short of it. Scaling by 2 turns world 0..10 into 0..20, and halving turns
    // 0..40 into 0..20, so both report 9 rather than the world distance.
    const Case cases[] = {
        {"enters the near face", &inverse, Vector3(100, 0, 0), Vector3(120, 0, 0), 1, 9.0f},
        {"starts inside", &inverse, Vector3(110, 0.5f, 0), Vector3(130, 0, 0), 1, 0.0f},
        {"passes above", &inverse, Vector3(100, 2, 0), Vector3(120, 2, 0), 0, 0.0f},
        {"stops short", &inverse, Vector3(100, 0, 0), Vector3(108.9f, 0, 0), 0, 0.0f},
        {"doubled in object space, 4.5 in the world", &scaledInverse, Vector3(0, 0, 0), Vector3(10, 0, 0), 1, 9.0f},
        {"halved in object space, 18 in the world", &halfInverse, Vector3(0, 0, 0), Vector3(40, 0, 0), 1, 9.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Seeded with -1 so a miss can be seen to leave it unwritten.
        float distance = -1.0f;
        EXPECT_EQ(SegmentHitsBox(*c.m, Vector3(10, 0, 0), Vector3(1, 1, 1), c.a, c.b, distance), c.hit);
        if (c.hit) {
            EXPECT_NEAR(distance, c.distance, 0.01f);     // the engine's fast square root
        } else {
            EXPECT_EQ(distance, -1.0f) << "a miss leaves the distance alone";
        }
    }
}

namespace {

// Fills only the box centre and half extents; other members keep their default construction.
CZPH_ModelMesh MeshWithBox(Vector3 centre, Vector3 half) {
    CZPH_ModelMesh mesh;
    mesh.boxCentre[0] = centre.x;
    mesh.boxCentre[1] = centre.y;
    mesh.boxCentre[2] = centre.z;
    mesh.boxHalf[0] = half.x;
    mesh.boxHalf[1] = half.y;
    mesh.boxHalf[2] = half.z;
    return mesh;
}

} // namespace

TEST(SegmentHitsMeshBoxes, TheLastMeshWhoseBoxIsEnteredAnswers) {
    // Along +x from the origin: a near box at x 4..6 and a far one at x 9..11, in an object at x = 100.
    Matrix4 inverse;
    inverse.MakeTranslationXYZ(-100, 0, 0);
    const CZPH_ModelMesh nearFar[] = {MeshWithBox({5, 0, 0}, {1, 1, 1}), MeshWithBox({10, 0, 0}, {1, 1, 1})};
    const CZPH_ModelMesh farNear[] = {MeshWithBox({10, 0, 0}, {1, 1, 1}), MeshWithBox({5, 0, 0}, {1, 1, 1})};
    // Overlapping: a wide box x 2..12 first, a small one x 7..9 last.
    const CZPH_ModelMesh overlapping[] = {MeshWithBox({7, 0, 0}, {5, 1, 1}), MeshWithBox({8, 0, 0}, {1, 1, 1})};
    const CZPH_ModelMesh offset[] = {MeshWithBox({5, 3, 0}, {1, 1, 1})};
    struct Case { const char* what; const CZPH_ModelMesh* meshes; size_t count; Vector3 b; int32_t hit; float distance; };
    // Every segment starts at x 100, which is object 0. The overlapping boxes are entered at 2 and
    // 7, and the later one's 7 answers. Ending at 108 stops before the far box at 9, so the near
    // box's 4 stands.
    const Case cases[] = {
        {"the far box is last: it wins", nearFar, 2, Vector3(120, 0, 0), 1, 9.0f},
        {"the near box is last", farNear, 2, Vector3(120, 0, 0), 1, 4.0f},
        {"last box wins where boxes overlap", overlapping, 2, Vector3(120, 0, 0), 1, 7.0f},
        {"the last box is not reached: the first answers", nearFar, 2, Vector3(108, 0, 0), 1, 4.0f},
        {"no box on the way", offset, 1, Vector3(120, 0, 0), 0, 0.0f},
        {"no meshes", nullptr, 0, Vector3(120, 0, 0), 0, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        float distance = -1.0f;
        EXPECT_EQ(SegmentHitsMeshBoxes(inverse, c.meshes, c.count, Vector3(100, 0, 0), c.b, distance), c.hit);
        // On a miss the seeded -1 must survive.
        EXPECT_NEAR(distance, c.hit ? c.distance : -1.0f, 0.01f);
    }
}

TEST(SegmentHitsMeshBoxes, StartingInsideABoxIsDistanceZero) {
    const Matrix4 identity(true);
    const CZPH_ModelMesh meshes[] = {MeshWithBox({0, 0, 0}, {2, 2, 2})};
    float distance = -1.0f;
    // The start at x 0.5 lies within -2..2, so the entry distance is 0.
    EXPECT_EQ(SegmentHitsMeshBoxes(identity, meshes, 1, Vector3(0.5f, 0, 0), Vector3(10, 0, 0), distance), 1);
    EXPECT_NEAR(distance, 0.0f, 0.01f);
}

TEST(MeshBox, CornersAreCentreMinusAndPlusHalf) {
    const CZPH_ModelMesh mesh = MeshWithBox({1, 2, 3}, {0.5f, 1, 2});
    Vector3 mn, mx;
    MeshBoxMin(mesh, mn);
    MeshBoxMax(mesh, mx);
    // Min is centre minus half (1 - 0.5, 2 - 1, 3 - 2), and max adds half instead.
    EXPECT_EQ(mn.x, 0.5f);
    EXPECT_EQ(mn.y, 1.0f);
    EXPECT_EQ(mn.z, 1.0f);
    EXPECT_EQ(mx.x, 1.5f);
    EXPECT_EQ(mx.y, 3.0f);
    EXPECT_EQ(mx.z, 5.0f);
}
