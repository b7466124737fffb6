#pragma once
#include "Engine/core/MathLib.h"

#include <cstdint>
#include <vector>

// A bounding-volume tree over a fixed set of triangles for ray queries: boxes split on their longest axis at
// the median triangle centre. Triangles count from both sides, so a ray meets a surface from below as well.
class CZPH_TriangleBVH {
public:
    static constexpr uint32_t kLeafTriangles = 4;

    // Positions are the first three floats of each vertex, strideFloats apart; three indices per triangle.
    // Indices at or past vertexCount make the build fail (false) and leave the tree empty.
    bool Build(const float* vertices, uint32_t strideFloats, uint32_t vertexCount, const uint32_t* indices,
               uint32_t triangleCount);
    // The distance to the nearest triangle the ray meets within maxLength (the direction need not be unit:
    // distances are in its lengths); false when it meets none.
    bool RayNearest(const Vector3& origin, const Vector3& direction, float maxLength, float& distance) const;
    // The same answer by testing every triangle: what the tree must match.
    bool RayNearestBruteForce(const Vector3& origin, const Vector3& direction, float maxLength, float& distance) const;

    uint32_t TriangleCount() const { return static_cast<uint32_t>(m_triangles.size()); }
    void Clear();

private:
    struct Triangle {
        Vector3 p0, e1, e2;                                    // a corner and the two edges from it
    };
    struct Node {
        float low[3];
        float high[3];
        uint32_t first;                                        // leaf: first triangle; inner: right child
        uint32_t count;                                        // 0 for an inner node (its left child follows it)
    };

    uint32_t BuildNode(uint32_t first, uint32_t count, std::vector<Vector3>& centres);
    static bool HitTriangle(const Triangle& t, const Vector3& origin, const Vector3& direction, float& distance);
    static bool HitBox(const Node& n, const Vector3& origin, const float inverse[3], float maxLength);

    std::vector<Triangle> m_triangles;
    std::vector<Node> m_nodes;
};
