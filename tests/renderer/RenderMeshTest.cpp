/*
 * Checks how a render mesh moves its vertices between the plain and tangent layouts while keeping
 * its vertex description pointed at the array in use, and checks its position snapshot, its
 * freeing of geometry and the face normal helper. TwoVertexMesh builds the shared starting mesh. A
 * conversion into the other layout fills the new array, empties the old one and updates
 * tangentFlag, VertexFormat and Stride. A conversion into the layout already in use changes
 * nothing. SavePositions and FreeGeometry are checked in both layouts.
 */
#include "renderer/RenderMesh.h"
#include "tests/Engine/core/MathTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Init comes before the plain array is filled, and vertexCount is set by hand to match the two
// entries, because nothing here derives it from the array.
CZPH_RenderMesh TwoVertexMesh() {
    CZPH_RenderMesh mesh;
    mesh.Init();
    mesh.plain = {
        {{1, 2, 3}, {0, 1, 0}, 0xFF102030u, {0.25f, 0.5f}, {7, 8}},
        {{4, 5, 6}, {0, 0, 1}, 0x80FFFFFFu, {0.75f, 1.0f}, {9, 10}},
    };
    mesh.vertexCount = 2;
    return mesh;
}

} // namespace

TEST(RenderMesh, ConversionsKeepTheSharedFieldsAndReset) {
    CZPH_RenderMesh mesh = TwoVertexMesh();
    EXPECT_EQ(mesh.VertexFormat(), 0x252u);
    EXPECT_EQ(mesh.Stride(), 44u);

    // Position, normal, diffuse and the first texture set carry over, while specular is filled
    // with 0xFFFFFFFF and the tangent starts at zero.
    mesh.ConvertToTangentVertices();
    ASSERT_EQ(mesh.tangentFlag, 1u);
    EXPECT_EQ(mesh.VertexFormat(), 0x402D2u);
    EXPECT_EQ(mesh.Stride(), 52u);
    ASSERT_EQ(mesh.tangents.size(), 2u);
    EXPECT_EQ(mesh.desc.vertices, mesh.tangents.data());   // the description follows the array
    EXPECT_EQ(mesh.desc.fvf, 0x402D2u);
    EXPECT_EQ(mesh.desc.stride, 52u);
    EXPECT_TRUE(mesh.plain.empty());
    const TangentVertex& t = mesh.tangents[1];
    EXPECT_EQ(t.position[2], 6.0f);
    EXPECT_EQ(t.normal[2], 1.0f);
    EXPECT_EQ(t.diffuse, 0x80FFFFFFu);
    EXPECT_EQ(t.specular, 0xFFFFFFFFu);
    EXPECT_EQ(t.uv0[0], 0.75f);
    EXPECT_EQ(t.tangent[0], 0.0f);

    mesh.tangents[1].tangent[0] = 5.0f;                 // a second conversion must leave this alone
    mesh.ConvertToTangentVertices();
    EXPECT_EQ(mesh.tangents[1].tangent[0], 5.0f);

    // Converting back restores the plain array and the original format and stride, and the
    // description points at the plain data again.
    mesh.ConvertToPlainVertices();
    ASSERT_EQ(mesh.tangentFlag, 0u);
    ASSERT_EQ(mesh.plain.size(), 2u);
    EXPECT_TRUE(mesh.tangents.empty());
    EXPECT_EQ(mesh.desc.vertices, mesh.plain.data());
    EXPECT_EQ(mesh.desc.fvf, 0x252u);
    EXPECT_EQ(mesh.desc.stride, 44u);
    const PlainVertex& p = mesh.plain[0];
    EXPECT_EQ(p.position[1], 2.0f);
    EXPECT_EQ(p.diffuse, 0xFF102030u);
    EXPECT_EQ(p.uv0[1], 0.5f);
    EXPECT_EQ(p.uv1[0], 0.0f);                          // the second set did not survive the tangent form
    EXPECT_EQ(p.uv1[1], 0.0f);

    mesh.plain[0].uv1[0] = 3.0f;
    mesh.ConvertToPlainVertices();                      // already plain: nothing changes
    EXPECT_EQ(mesh.plain[0].uv1[0], 3.0f);
}

// With no vertices, the conversion leaves tangentFlag at 0 and SavePositions makes no copy.
TEST(RenderMesh, AnEmptyMeshIsNotConverted) {
    CZPH_RenderMesh mesh;
    mesh.Init();
    mesh.ConvertToTangentVertices();
    EXPECT_EQ(mesh.tangentFlag, 0u);
    mesh.SavePositions();
    EXPECT_TRUE(mesh.savedPositions.empty());
}

TEST(RenderMesh, SavePositionsRefreshesOneCopyInEitherLayout) {
    CZPH_RenderMesh mesh = TwoVertexMesh();
    // Three floats per vertex: two vertices give six, and entry 3 is the second vertex's x.
    mesh.SavePositions();
    ASSERT_EQ(mesh.savedPositions.size(), 6u);
    EXPECT_EQ(mesh.savedPositions[3], 4.0f);
    const float* before = mesh.savedPositions.data();

    mesh.ConvertToTangentVertices();
    mesh.tangents[1].position[0] = -4.0f;
    // Saving after the conversion reads the tangent array and overwrites the same buffer in place,
    // so the pointer taken earlier still addresses the copy.
    mesh.SavePositions();
    EXPECT_EQ(mesh.savedPositions.data(), before);
    EXPECT_EQ(mesh.savedPositions[3], -4.0f);
    EXPECT_EQ(mesh.savedPositions[5], 6.0f);
}

TEST(RenderMesh, FreeGeometryZeroesCountsAndFlag) {
    CZPH_RenderMesh mesh = TwoVertexMesh();
    mesh.indices = {0, 1, 1};
    mesh.indexCount = 3;
    mesh.secondCount = 1;
    // Converting and saving first checks that FreeGeometry also clears the tangent array and the
    // saved copy, not just the indices.
    mesh.ConvertToTangentVertices();
    mesh.SavePositions();
    mesh.FreeGeometry();
    EXPECT_EQ(mesh.vertexCount + mesh.secondCount + mesh.indexCount + mesh.tangentFlag, 0u);
    EXPECT_TRUE(mesh.tangents.empty() && mesh.indices.empty() && mesh.savedPositions.empty());
}

TEST(RenderMesh, FaceNormals) {
    struct Case { const char* what; float p0[3], p1[3], p2[3], normal[3]; };
    // The expected signs follow (p2 - p0) x (p1 - p0) scaled to unit length: (0,0,1) x (1,0,0) =
    // (0,1,0), and swapping p0 and p2 flips it. Collinear points must give a zero vector.
    const Case cases[] = {
        {"counter-clockwise in x-z", {0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {"p0 and p2 swapped", {0, 0, 1}, {1, 0, 0}, {0, 0, 0}, {0, -1, 0}},
        {"scaled triangle still unit", {0, 0, 0}, {0, 5, 0}, {5, 5, 0}, {0, 0, 1}},
        {"no area gives zero", {1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        float n[3];
        ComputeFaceNormal(c.p0, c.p1, c.p2, n);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(n[k], c.normal[k], kFastSqrtError);
    }
}
