#include "renderer/RenderMesh.h"
#include "renderer/TangentSpace.h"
#include "tests/Engine/core/MathTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

TangentVertex Vertex(Vector3 position, float u, float v, Vector3 normal = Vector3(0, 0, 1)) {
    TangentVertex out{};
    out.position[0] = position.x;
    out.position[1] = position.y;
    out.position[2] = position.z;
    out.normal[0] = normal.x;
    out.normal[1] = normal.y;
    out.normal[2] = normal.z;
    out.uv0[0] = u;
    out.uv0[1] = v;
    return out;
}

// A unit quad in z = 0 with u along x and v along y; triangles 0 1 2 and 0 2 3 each give tangent (1, 0, 0)
// and binormal (0, 1, 0).
std::vector<TangentVertex> Quad() {
    return {Vertex({0, 0, 0}, 0, 0), Vertex({1, 0, 0}, 1, 0), Vertex({1, 1, 0}, 1, 1), Vertex({0, 1, 0}, 0, 1)};
}

// The upper 3x3 of m, row by row.
void ExpectAxes(const Matrix4& m, std::initializer_list<float> rows, const char* what) {
    int i = 0;
    for (float expected : rows) {
        EXPECT_NEAR(m.m[i / 3][i % 3], expected, kFastSqrtError) << what << " element " << i / 3 << "," << i % 3;
        ++i;
    }
}

constexpr float kS2 = 0.70710678f;   // 1 / sqrt 2
constexpr float kS3 = 0.57735027f;   // 1 / sqrt 3

} // namespace

TEST(TangentSpace, TriangleTangentsByHand) {
    struct Case {
        const char* what;
        TangentVertex a, b, c;
        bool yields;
        Vector3 tangent, binormal;
    };
    const Case cases[] = {
        {"u along x, v along y", Vertex({0, 0, 0}, 0, 0), Vertex({2, 0, 0}, 1, 0), Vertex({0, 3, 0}, 0, 1), true,
         {2, 0, 0}, {0, 3, 0}},
        {"mirrored coordinates", Vertex({0, 0, 0}, 0, 0), Vertex({2, 0, 0}, 0, 1), Vertex({0, 3, 0}, 1, 0), true,
         {0, 3, 0}, {2, 0, 0}},
        {"sheared coordinates", Vertex({0, 0, 0}, 0, 0), Vertex({4, 0, 0}, 2, 0), Vertex({4, 4, 0}, 2, 2), true,
         {2, 0, 0}, {0, 2, 0}},
        {"equal coordinates", Vertex({0, 0, 0}, 0.5f, 0.5f), Vertex({1, 0, 0}, 0.5f, 0.5f),
         Vertex({0, 1, 0}, 0.5f, 0.5f), false, {}, {}},
        {"area 1e-13", Vertex({0, 0, 0}, 0, 0), Vertex({1, 0, 0}, 1e-6f, 0), Vertex({0, 1, 0}, 0, 1e-7f), false, {}, {}},
    };
    for (const Case& c : cases) {
        float t[3] = {-7, -7, -7}, b[3] = {-7, -7, -7};
        ASSERT_EQ(TriangleTangent(t, b, c.a, c.b, c.c), c.yields) << c.what;
        const Vector3 wantT = c.yields ? c.tangent : Vector3(-7, -7, -7);
        const Vector3 wantB = c.yields ? c.binormal : Vector3(-7, -7, -7);
        EXPECT_FLOAT_EQ(t[0], wantT.x) << c.what;
        EXPECT_FLOAT_EQ(t[1], wantT.y) << c.what;
        EXPECT_FLOAT_EQ(t[2], wantT.z) << c.what;
        EXPECT_FLOAT_EQ(b[0], wantB.x) << c.what;
        EXPECT_FLOAT_EQ(b[1], wantB.y) << c.what;
        EXPECT_FLOAT_EQ(b[2], wantB.z) << c.what;
    }
}

TEST(TangentSpace, OnlyWholeUsableTrianglesAreAccumulated) {
    std::vector<TangentVertex> vertices = Quad();
    vertices.push_back(Vertex({5, 5, 5}, 0, 0));      // 4 and 5 share vertex 0's coordinates
    vertices.push_back(Vertex({6, 5, 5}, 0, 0));
    struct Case {
        const char* what;
        std::vector<uint16_t> indices;             // exactly as long as the count, so a read past it is caught
        float tangentX[4];                         // the binormal's y sums alike
    };
    const Case cases[] = {
        {"two triangles", {0, 1, 2, 0, 2, 3}, {2, 1, 2, 1}},
        {"trailing partial triangle", {0, 1, 2, 0, 2}, {1, 1, 1, 0}},
        {"index at the vertex count", {0, 1, 2, 0, 2, 6}, {1, 1, 1, 0}},
        {"equal texture coordinates", {0, 1, 2, 0, 4, 5}, {1, 1, 1, 0}},
        {"no triangles", {}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        std::vector<Vector3> t(6, Vector3(0, 0, 0)), b(6, Vector3(0, 0, 0));
        AccumulateTriangleTangents(vertices.data(), 6, c.indices.data(), static_cast<uint32_t>(c.indices.size()),
                                   t.data(), b.data());
        for (int i = 0; i < 4; ++i) {
            EXPECT_FLOAT_EQ(t[i].x, c.tangentX[i]) << c.what << " vertex " << i;
            EXPECT_FLOAT_EQ(b[i].y, c.tangentX[i]) << c.what << " vertex " << i;
            EXPECT_EQ(t[i].y, 0.0f) << c.what;
            EXPECT_EQ(b[i].x, 0.0f) << c.what;
        }
        for (int i = 4; i < 6; ++i) EXPECT_EQ(t[i].LengthSq() + b[i].LengthSq(), 0.0f) << c.what << " vertex " << i;
    }
}

TEST(TangentSpace, QuadAxesAreTangentNormalSideAndNegatedBinormal) {
    ExactRoutines exact;
    std::vector<TangentVertex> vertices = Quad();
    vertices[3].normal[2] = -1;                        // facing away from T x B: the middle axis turns over
    vertices.push_back(Vertex({9, 9, 9}, 0, 0));      // in no triangle: zero axes, not NaN
    const std::vector<uint16_t> indices = {0, 1, 2, 0, 2, 3};
    std::vector<Matrix4> m;
    ComputeTangentSpace(m, vertices.data(), 5, indices.data(), 6, false);
    ASSERT_EQ(m.size(), 5u);
    for (int i = 0; i < 3; ++i) ExpectAxes(m[i], {1, 0, 0, 0, 0, -1, 0, 1, 0}, "front vertex");
    ExpectAxes(m[3], {1, 0, 0, 0, 0, -1, 0, -1, 0}, "back-facing vertex");
    ExpectAxes(m[4], {0, 0, 0, 0, 0, 0, 0, 0, 0}, "unused vertex");
    for (const Matrix4& one : m) {
        EXPECT_EQ(one.m[3][3], 1.0f);
        EXPECT_EQ(one.m[0][3] + one.m[1][3] + one.m[2][3] + one.m[3][0] + one.m[3][1] + one.m[3][2], 0.0f);
    }

    std::vector<Matrix4> untouched(2, Matrix4(true));
    ComputeTangentSpace(untouched, vertices.data(), 5, nullptr, 6, true);
    ComputeTangentSpace(untouched, vertices.data(), 0, indices.data(), 6, true);
    ComputeTangentSpace(untouched, nullptr, 5, indices.data(), 6, true);
    EXPECT_EQ(untouched.size(), 2u);
}

TEST(TangentSpace, SmoothingMergesVerticesSharingANormal) {
    ExactRoutines exact;
    // Pairs of triangles whose first vertices differ in tangent: each triangle's own vertices are unshared.
    // Triangle k: vertex 3k at the origin with normal n(k), the others along its texture axes.
    struct Tri { Vector3 normal; bool turned; };     // turned: u along y and v along -x
    const auto build = [](const std::vector<Tri>& tris, std::vector<TangentVertex>& v, std::vector<uint16_t>& idx) {
        for (const Tri& t : tris) {
            const uint16_t base = static_cast<uint16_t>(v.size());
            v.push_back(Vertex({0, 0, 0}, 0, 0, t.normal));
            v.push_back(t.turned ? Vertex({0, 1, 0}, 1, 0, {0, 0, 7}) : Vertex({1, 0, 0}, 1, 0, {0, 0, 7}));
            v.push_back(t.turned ? Vertex({-1, 0, 0}, 0, 1, {0, 7, 0}) : Vertex({0, 1, 0}, 0, 1, {0, 7, 0}));
            idx.insert(idx.end(), {base, static_cast<uint16_t>(base + 1), static_cast<uint16_t>(base + 2)});
        }
    };
    // Plain: rows (1,0,0) (0,0,-1) (0,1,0). Turned: T (0,1,0), B (-1,0,0), N' (0,0,1): rows (0,0,1) (1,0,0) (0,1,0).
    const std::initializer_list<float> plain = {1, 0, 0, 0, 0, -1, 0, 1, 0};
    const std::initializer_list<float> merged = {kS2, 0, kS2, kS2, 0, -kS2, 0, 1, 0};
    {
        std::vector<TangentVertex> v;
        std::vector<uint16_t> idx;
        build({{{0, 0, 1}, false}, {{0, 0, 1}, true}, {{0, 0.004f, 1}, true}}, v, idx);
        std::vector<Matrix4> m;
        ComputeTangentSpace(m, v.data(), static_cast<uint32_t>(v.size()), idx.data(), static_cast<uint32_t>(idx.size()), true);
        ExpectAxes(m[0], merged, "first of a shared normal");
        ExpectAxes(m[3], merged, "its match");
        ExpectAxes(m[6], {0, 0, 1, 1, 0, 0, 0, 1, 0}, "a normal 0.000016 away keeps its own");
    }
    {
        // Six vertices share a normal: the first has five matches and keeps its own; the second has four and
        // merges with them (four turned triangles and one plain one).
        std::vector<TangentVertex> v;
        std::vector<uint16_t> idx;
        build({{{1, 0, 0}, false}, {{1, 0, 0}, false}, {{1, 0, 0}, true}, {{1, 0, 0}, true}, {{1, 0, 0}, true},
               {{1, 0, 0}, true}}, v, idx);
        std::vector<Matrix4> m;
        ComputeTangentSpace(m, v.data(), static_cast<uint32_t>(v.size()), idx.data(), static_cast<uint32_t>(idx.size()), true);
        // N' (0,0,1) or its turn meets the normal (1,0,0) at 0: neither is negated.
        ExpectAxes(m[0], plain, "five matches");
        // Sum of one plain and four turned: rows (1,0,4) (4,0,-1) (0,5,0).
        const float a = 1 / std::sqrt(17.0f), b = 4 / std::sqrt(17.0f);
        for (int k = 1; k < 6; ++k) ExpectAxes(m[3 * k], {a, 0, b, b, 0, -a, 0, 1, 0}, "four matches");
    }
}

TEST(TangentSpace, SmoothedCubeCorner) {
    ExactRoutines exact;
    // Three faces of a cube meet at (1, 1, 1); its vertex on each carries the corner's averaged normal.
    // +Z: u along x, v along y. +X: u along y, v along z. +Y: u along z, v along x.
    const Vector3 corner(kS3, kS3, kS3);
    const std::vector<TangentVertex> v = {
        Vertex({1, 1, 1}, 1, 1, corner), Vertex({0, 1, 1}, 0, 1, {0, 0, 1}), Vertex({1, 0, 1}, 1, 0, {0, 0, 1}),
        Vertex({1, 1, 1}, 1, 1, corner), Vertex({1, 0, 1}, 0, 1, {1, 0, 0}), Vertex({1, 1, 0}, 1, 0, {1, 0, 0}),
        Vertex({1, 1, 1}, 1, 1, corner), Vertex({1, 1, 0}, 0, 1, {0, 1, 0}), Vertex({0, 1, 1}, 1, 0, {0, 1, 0}),
    };
    const std::vector<uint16_t> idx = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    std::vector<Matrix4> unsmoothed, smoothed;
    ComputeTangentSpace(unsmoothed, v.data(), 9, idx.data(), 9, false);
    ExpectAxes(unsmoothed[0], {1, 0, 0, 0, 0, -1, 0, 1, 0}, "+Z face");
    ExpectAxes(unsmoothed[3], {0, 1, 0, 1, 0, 0, 0, 0, -1}, "+X face");
    ExpectAxes(unsmoothed[6], {0, 0, -1, 0, 1, 0, 1, 0, 0}, "+Y face");
    ComputeTangentSpace(smoothed, v.data(), 9, idx.data(), 9, true);
    // Every row of the sum is (1, 1, -1).
    for (int k : {0, 3, 6}) ExpectAxes(smoothed[k], {kS3, kS3, -kS3, kS3, kS3, -kS3, kS3, kS3, -kS3}, "corner");
    ExpectAxes(smoothed[1], {1, 0, 0, 0, 0, -1, 0, 1, 0}, "face vertex");
}

TEST(TangentSpace, LightDirectionsAsSpecularColours) {
    ExactRoutines exact;
    // The quad's axes: tangent (1,0,0), normal side (0,0,1), negated binormal (0,-1,0).
    const Matrix4 quad = MatrixOf({1, 0, 0, 0, 0, 0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1});
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case { const char* what; Matrix4 axes; Vector3 light; uint32_t specular; };
    const Case cases[] = {
        {"along the normal", quad, {1, 2, 8}, 0xFF7F7FFFu},
        {"behind", quad, {1, 2, 1}, 0xFF7F7F00u},
        {"along the tangent", quad, {4, 2, 3}, 0xFFFF7F7Fu},
        {"along the binormal", quad, {1, 6, 3}, 0xFF7FFF7Fu},
        {"against the binormal", quad, {1, -2, 3}, 0xFF7F007Fu},
        {"on the vertex", quad, {1, 2, 3}, 0xFF7F7F7Fu},
        {"no tangent axes", Matrix4(false), {1, 2, 8}, 0xFF7F7F7Fu},
        {"light not a number", quad, {nan, 2, 3}, 0xFF000000u},
    };
    for (const Case& c : cases) {
        TangentVertex v = Vertex({1, 2, 3}, 0, 0);
        TangentSpaceLight(&c.axes, &v, 1, c.light);
        EXPECT_EQ(v.specular, c.specular) << c.what;
    }
}

TEST(TangentSpace, RefractionCoordinatesByHand) {
    struct Case { const char* what; Vector3 position, normal, eye; float strength; Vector3 coordinates; };
    const Case cases[] = {
        {"reflection about a unit normal", {0, 0, 0}, {0, 0, 1}, {1, 0, 1}, 2, {-1, 0, 1}},
        {"strength 1", {0, 0, 0}, {0, 0, 1}, {1, 0, 1}, 1, {-1, 0, 0}},
        {"normal of length 2", {0, 0, 0}, {0, 0, 2}, {1, 0, 1}, 2, {-4, 0, 4}},
        {"away from the origin", {2, 3, 4}, {0, 0, 1}, {3, 3, 5}, 2, {-1, 0, 1}},
        {"eye on the vertex", {2, 3, 4}, {0, 0, 1}, {2, 3, 4}, 2, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        TangentVertex v = Vertex(c.position, 0, 0, c.normal);
        RefractionCoordinates(&v, 1, c.eye, c.strength);
        EXPECT_FLOAT_EQ(v.tangent[0], c.coordinates.x) << c.what;
        EXPECT_FLOAT_EQ(v.tangent[1], c.coordinates.y) << c.what;
        EXPECT_FLOAT_EQ(v.tangent[2], c.coordinates.z) << c.what;
    }
}

TEST(TangentSpace, MeshKeepsItsAxesOnlyWhileItHasTangentVertices) {
    CZPH_RenderMesh mesh;
    mesh.Init();
    for (const TangentVertex& t : Quad()) mesh.plain.push_back({{t.position[0], t.position[1], t.position[2]},
                                                                {0, 0, 1}, 0xFFFFFFFFu, {t.uv0[0], t.uv0[1]}, {0, 0}});
    mesh.vertexCount = 4;
    mesh.indices = {0, 1, 2, 0, 2, 3};
    mesh.indexCount = 9;                               // more than the array holds: only what it holds is read
    mesh.ComputeTangents();
    EXPECT_TRUE(mesh.tangentSpace.empty());            // plain vertices carry no tangent space

    mesh.ConvertToTangentVertices();
    mesh.ComputeTangents();
    ASSERT_EQ(mesh.tangentSpace.size(), 4u);
    ExpectAxes(mesh.tangentSpace[2], {1, 0, 0, 0, 0, -1, 0, 1, 0}, "mesh vertex");

    mesh.ConvertToPlainVertices();
    EXPECT_TRUE(mesh.tangentSpace.empty());
    mesh.ConvertToTangentVertices();
    mesh.ComputeTangents();
    mesh.FreeGeometry();
    EXPECT_TRUE(mesh.tangentSpace.empty());
}
