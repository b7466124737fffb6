/*
 * Builds a per-vertex tangent-space matrix from a 16-bit triangle list and then uses it for bump
 * lighting. ComputeTangentSpace sums each triangle's texture-space tangent and binormal
 * (TriangleTangent, called through AccumulateTriangleTangents) into per-vertex totals. It turns
 * the totals into unit axes oriented by the vertex normal and, when asked, merges the matrices of
 * vertices whose normals nearly match. TangentSpaceLight then reads those matrices by vertex
 * index, so it needs the array ComputeTangentSpace filled for the same vertices.
 * RefractionCoordinates does not use the matrices and overwrites each vertex's tangent field.
 */
#include "renderer/TangentSpace.h"

#include <cmath>

namespace {

// Two normals count as shared when their difference has squared length below this, that is, when
// they lie less than about 0.0032 apart.
constexpr float kSameNormalDistanceSq = 0.00001f;
// Stops the inner scan once a vertex has collected this many later matches.
constexpr size_t kMaxNormalMatches = 50;
// A vertex with more matches than this does not lead a merge.
constexpr size_t kMaxMergedMatches = 4;

// Scales v to unit length; a zero vector stays zero instead of turning into NaN.
Vector3 Unit(const Vector3& v) {
    const float lengthSq = v.LengthSq();
    // k is the reciprocal length, so any non-zero input comes out with length 1.
    const float k = lengthSq > 0.0f ? InvSqrt(lengthSq) : 0.0f;
    return Vector3(v.x * k, v.y * k, v.z * k);
}

float Dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

Vector3 FromArray(const float v[3]) { return Vector3(v[0], v[1], v[2]); }

// The first three elements of each of the first three rows made unit length; zero rows stay zero.
void NormalizeAxesKeepingZero(Matrix4& m) {
    for (int r = 0; r < 3; ++r) {
        const Vector3 axis = Unit(Vector3(m.m[r][0], m.m[r][1], m.m[r][2]));
        m.m[r][0] = axis.x;
        m.m[r][1] = axis.y;
        m.m[r][2] = axis.z;
    }
}

// Merges the matrices of vertices that share a normal; see ComputeTangentSpace.
void SmoothSharedNormals(std::vector<Matrix4>& matrices, const TangentVertex* vertices, uint32_t count) {
    // matches[i] holds only indices greater than i, so each pair is tested once.
    std::vector<std::vector<uint32_t>> matches(count);
    for (uint32_t i = 0; i < count; ++i) {
        const float* ni = vertices[i].normal;
        for (uint32_t j = i + 1; j < count && matches[i].size() < kMaxNormalMatches; ++j) {
            const float* nj = vertices[j].normal;
            const float d[3] = {nj[0] - ni[0], nj[1] - ni[1], nj[2] - ni[2]};
            if (d[0] * d[0] + d[1] * d[1] + d[2] * d[2] < kSameNormalDistanceSq) matches[i].push_back(j);
        }
    }
    for (uint32_t i = 0; i < count; ++i) {
        const std::vector<uint32_t>& own = matches[i];
        // Example: six vertices sharing one normal give vertex 0 five matches, so it is skipped
        // and keeps its own matrix; vertex 1 has four (2 to 5) and merges all of 1 to 5.
        if (own.empty() || own.size() > kMaxMergedMatches) continue;
        // All sixteen elements are summed, but only the upper 3x3 is rescaled afterwards, so the
        // fourth row and column keep the plain sum.
        Matrix4 sum = matrices[i];
        for (uint32_t j : own)
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 4; ++c) sum.m[r][c] += matrices[j].m[r][c];
        NormalizeAxesKeepingZero(sum);
        matrices[i] = sum;
        for (uint32_t j : own) {
            matrices[j] = sum;
            // Clearing the members' lists stops them from leading a second merge that would add
            // the already merged matrix again.
            matches[j].clear();
        }
    }
}

} // namespace

// Solves e1 = du1·T + dv1·B and e2 = du2·T + dv2·B for T and B by Cramer's rule, one position
// component at a time. Example: uvs (0,0), (1,0), (0,1) give det 1, so the tangent is the edge b−a
// and the binormal the edge c−a.
bool TriangleTangent(float tangent[3], float binormal[3], const TangentVertex& a, const TangentVertex& b,
                     const TangentVertex& c) {
    const float du1 = b.uv0[0] - a.uv0[0], dv1 = b.uv0[1] - a.uv0[1];
    const float du2 = c.uv0[0] - a.uv0[0], dv2 = c.uv0[1] - a.uv0[1];
    const float det = du1 * dv2 - du2 * dv1;
    // The negated comparison also rejects a NaN determinant.
    if (!(std::fabs(det) > 1e-12f)) return false;
    for (int k = 0; k < 3; ++k) {
        const float e1 = b.position[k] - a.position[k], e2 = c.position[k] - a.position[k];
        tangent[k] = (dv2 * e1 - dv1 * e2) / det;
        binormal[k] = (du1 * e2 - du2 * e1) / det;
    }
    return true;
}

void AccumulateTriangleTangents(const TangentVertex* vertices, uint32_t vertexCount, const uint16_t* indices,
                                uint32_t indexCount, Vector3* tangentSums, Vector3* binormalSums) {
    for (uint32_t first = 0; first + 3 <= indexCount; first += 3) {
        const uint16_t* tri = indices + first;
        if (tri[0] >= vertexCount || tri[1] >= vertexCount || tri[2] >= vertexCount) continue;
        float t[3], b[3];
        if (!TriangleTangent(t, b, vertices[tri[0]], vertices[tri[1]], vertices[tri[2]])) continue;
        for (int k = 0; k < 3; ++k) {
            // Every corner gets the same face vectors, with no weighting by area or angle.
            Vector3Add(tangentSums[tri[k]], tangentSums[tri[k]], FromArray(t));
            Vector3Add(binormalSums[tri[k]], binormalSums[tri[k]], FromArray(b));
        }
    }
}

void ComputeTangentSpace(std::vector<Matrix4>& matrices, const TangentVertex* vertices, uint32_t vertexCount,
                         const uint16_t* indices, uint32_t indexCount, bool smooth) {
    // On these inputs matrices is left as it was.
    if (vertexCount == 0 || !vertices || !indices) return;
    // Resizing to vertexCount discards all previous contents, so no stale matrix survives.
    matrices.assign(vertexCount, Matrix4(false));
    std::vector<Vector3> tangentSums(vertexCount, Vector3(0, 0, 0));
    std::vector<Vector3> binormalSums(vertexCount, Vector3(0, 0, 0));
    AccumulateTriangleTangents(vertices, vertexCount, indices, indexCount, tangentSums.data(), binormalSums.data());
    for (uint32_t i = 0; i < vertexCount; ++i) {
        const Vector3 t = Unit(tangentSums[i]), b = Unit(binormalSums[i]);
        // n = t × b; if either sum was zero, n is zero as well.
        Vector3 n(t.y * b.z - t.z * b.y, t.z * b.x - t.x * b.z, t.x * b.y - t.y * b.x);
        // Flips n onto the same side as the vertex normal; a zero n gives a dot of 0 and stays
        // zero.
        if (Dot(Unit(FromArray(vertices[i].normal)), n) < 0.0f) n = Vector3(-n.x, -n.y, -n.z);
        Matrix4& m = matrices[i];
        // Identity first, so the fourth row and column stay identity while the upper 3x3 is
        // overwritten.
        m.SetIdentity();
        const float columns[3][3] = {{t.x, t.y, t.z}, {n.x, n.y, n.z}, {-b.x, -b.y, -b.z}};
        // columns[c] goes into column c: m[r][0] is the tangent, m[r][1] is n and m[r][2] is the
        // negated binormal.
        for (int c = 0; c < 3; ++c)
            for (int r = 0; r < 3; ++r) m.m[r][c] = columns[c][r];
    }
    if (smooth) SmoothSharedNormals(matrices, vertices, vertexCount);
}

void TangentSpaceLight(const Matrix4* matrices, TangentVertex* vertices, uint32_t vertexCount, const Vector3& light) {
    for (uint32_t i = 0; i < vertexCount; ++i) {
        TangentVertex& v = vertices[i];
        const Vector3 d = Unit(Vector3(light.x - v.position[0], light.y - v.position[1], light.z - v.position[2]));
        const Matrix4& m = matrices[i];
        // x, y and z are the dot products of d with columns 0, 1 and 2, so the direction is
        // expressed along the tangent, n and −binormal; matrices must hold at least vertexCount
        // entries.
        const float x = d.x * m.m[0][0] + d.y * m.m[1][0] + d.z * m.m[2][0];
        const float y = d.x * m.m[0][1] + d.y * m.m[1][1] + d.z * m.m[2][1];
        const float z = d.x * m.m[0][2] + d.y * m.m[1][2] + d.z * m.m[2][2];
        // Unit axes keep each product in [-1, 1]; rounding just past either end is masked like any other value,
        // and a light position that is not finite gives channels of 0 rather than an undefined conversion.
        const auto channel = [](float f) {
            // Maps [0, 2] onto [0, 255] by truncation: a component of 0 gives 127, 1 gives 255 and
            // −1 gives 0, so a vertex sitting on the light gets 0xFF7F7F7F.
            const float scaled = f * 127.5f;
            return std::fabs(scaled) < 1e9f ? static_cast<uint32_t>(static_cast<int64_t>(scaled)) & 0xFFu : 0u;
        };
        // 1 − z undoes the reversed third axis, so green grows along the binormal itself.
        v.specular = 0xFF000000u | channel(x + 1.0f) << 16 | channel(1.0f - z) << 8 | channel(y + 1.0f);
    }
}

void RefractionCoordinates(TangentVertex* vertices, uint32_t vertexCount, const Vector3& eye, float strength) {
    for (uint32_t i = 0; i < vertexCount; ++i) {
        TangentVertex& v = vertices[i];
        const Vector3 d(eye.x - v.position[0], eye.y - v.position[1], eye.z - v.position[2]);
        const Vector3 n = FromArray(v.normal);
        // Multiplied out, the result is (N·N) times the same formula with N made unit, so a
        // non-unit normal only scales the output; D is not normalised, so the length also grows
        // with distance to the eye.
        const float g = strength * Dot(d, n), h = Dot(n, n);
        // The result overwrites the vertex's tangent field.
        v.tangent[0] = g * n.x - h * d.x;
        v.tangent[1] = g * n.y - h * d.y;
        v.tangent[2] = g * n.z - h * d.z;
    }
}
