/*
 * Builds and queries a bounding-volume tree over triangles stored as a corner and two edges. Build
 * copies each indexed triangle and its centre. BuildNode then reorders triangle ranges in place
 * and appends nodes depth-first, so each inner node's left child sits right after it and the index
 * of its right child is kept in first. RayNearest walks the tree with a fixed stack. It prunes
 * boxes with HitBox against the nearest distance found so far and tests leaf triangles with
 * HitTriangle. RayNearestBruteForce applies the same triangle test to every triangle.
 */
#include "Engine/world/TriangleBVH.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace {

float Axis(const Vector3& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

Vector3 Sub(const Vector3& a, const Vector3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

Vector3 Cross(const Vector3& a, const Vector3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float Dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

} // namespace

void CZPH_TriangleBVH::Clear() {
    m_triangles.clear();
    m_nodes.clear();
}

bool CZPH_TriangleBVH::Build(const float* vertices, uint32_t strideFloats, uint32_t vertexCount,
                             const uint32_t* indices, uint32_t triangleCount) {
    Clear();
    std::vector<Vector3> centres;
    m_triangles.reserve(triangleCount);
    centres.reserve(triangleCount);
    for (uint32_t t = 0; t < triangleCount; ++t) {
        Vector3 p[3];
        for (uint32_t k = 0; k < 3; ++k) {
            const uint32_t index = indices[3 * t + k];
            // A bad index clears what was built so far, so a failed build leaves no partial tree.
            if (index >= vertexCount) {
                Clear();
                return false;
            }
            const float* v = vertices + static_cast<size_t>(index) * strideFloats;
            p[k] = {v[0], v[1], v[2]};
        }
        m_triangles.push_back({p[0], Sub(p[1], p[0]), Sub(p[2], p[0])});
        centres.push_back({(p[0].x + p[1].x + p[2].x) / 3.0f, (p[0].y + p[1].y + p[2].y) / 3.0f,
                           (p[0].z + p[1].z + p[2].z) / 3.0f});
    }
    // With no triangles no node is made, and RayNearest then answers false at once.
    if (!m_triangles.empty()) {
        m_nodes.reserve(2 * m_triangles.size() / kLeafTriangles + 1);
        BuildNode(0, triangleCount, centres);
    }
    return true;
}

uint32_t CZPH_TriangleBVH::BuildNode(uint32_t first, uint32_t count, std::vector<Vector3>& centres) {
    // The slot is taken before the children are built, so this node keeps its index and the left
    // child, built next, lands at index + 1. The node is filled in a local copy and written last
    // because the children's push_back can move m_nodes.
    const uint32_t index = static_cast<uint32_t>(m_nodes.size());
    m_nodes.push_back({});
    Node node{};
    for (int a = 0; a < 3; ++a) {
        node.low[a] = std::numeric_limits<float>::infinity();
        node.high[a] = -std::numeric_limits<float>::infinity();
    }
    for (uint32_t i = first; i < first + count; ++i) {
        const Triangle& t = m_triangles[i];
        const Vector3 corners[3] = {t.p0, {t.p0.x + t.e1.x, t.p0.y + t.e1.y, t.p0.z + t.e1.z},
                                    {t.p0.x + t.e2.x, t.p0.y + t.e2.y, t.p0.z + t.e2.z}};
        for (const Vector3& c : corners)
            for (int a = 0; a < 3; ++a) {
                node.low[a] = std::min(node.low[a], Axis(c, a));
                node.high[a] = std::max(node.high[a], Axis(c, a));
            }
    }
    if (count <= kLeafTriangles) {
        node.first = first;
        node.count = count;
        m_nodes[index] = node;
        return index;
    }
    int axis = 0;
    for (int a = 1; a < 3; ++a)
        if (node.high[a] - node.low[a] > node.high[axis] - node.low[axis]) axis = a;
    // Sort the range's triangles and centres together by the centre on the axis, split at the median.
    std::vector<uint32_t> order(count);
    std::iota(order.begin(), order.end(), first);
    const uint32_t half = count / 2;
    // nth_element only puts the triangles with the smaller centres before position half; neither
    // side is sorted. Example: 10 triangles give half 5, and each half of 5 splits again into 2
    // and 3, which are leaves.
    std::nth_element(order.begin(), order.begin() + half, order.end(),
                     [&](uint32_t a, uint32_t b) { return Axis(centres[a], axis) < Axis(centres[b], axis); });
    std::vector<Triangle> triangles(count);
    std::vector<Vector3> movedCentres(count);
    // The new order is applied through copies because the range is read through order while it is
    // rewritten. The centres move with the triangles so later splits read the right centres.
    for (uint32_t i = 0; i < count; ++i) {
        triangles[i] = m_triangles[order[i]];
        movedCentres[i] = centres[order[i]];
    }
    std::copy(triangles.begin(), triangles.end(), m_triangles.begin() + first);
    std::copy(movedCentres.begin(), movedCentres.end(), centres.begin() + first);

    BuildNode(first, half, centres);
    node.first = BuildNode(first + half, count - half, centres);
    node.count = 0;
    m_nodes[index] = node;
    return index;
}

bool CZPH_TriangleBVH::HitTriangle(const Triangle& t, const Vector3& origin, const Vector3& direction, float& distance) {
    // Möller–Trumbore test: u and v are the hit point's weights along e1 and e2. The sign of det
    // is not checked, so both faces are hit.
    const Vector3 p = Cross(direction, t.e2);
    const float det = Dot(t.e1, p);
    if (std::fabs(det) < 1e-12f) return false;              // parallel, or a triangle of no area
    const float inverse = 1.0f / det;
    const Vector3 s = Sub(origin, t.p0);
    const float u = Dot(s, p) * inverse;
    if (u < 0.0f || u > 1.0f) return false;
    const Vector3 q = Cross(s, t.e1);
    const float v = Dot(direction, q) * inverse;
    if (v < 0.0f || u + v > 1.0f) return false;
    // The distance is in lengths of direction, and a hit behind the origin fails.
    distance = Dot(t.e2, q) * inverse;
    return distance >= 0.0f;
}

bool CZPH_TriangleBVH::HitBox(const Node& n, const Vector3& origin, const float inverse[3], float maxLength) {
    float near = 0.0f, far = maxLength;
    for (int a = 0; a < 3; ++a) {
        const float o = Axis(origin, a);
        // Slab test: each axis narrows [near, far], starting from [0, maxLength]. Example: origin
        // x 0 and direction x 2 (inverse 0.5) against a box from 4 to 6 give 2 to 3. A zero
        // component makes the inverse infinite, so an origin outside that slab gives an empty
        // range.
        float t0 = (n.low[a] - o) * inverse[a], t1 = (n.high[a] - o) * inverse[a];
        if (std::isnan(t0) || std::isnan(t1)) {                // parallel to the slab and on its plane
            if (o < n.low[a] || o > n.high[a]) return false;
            continue;
        }
        if (t0 > t1) std::swap(t0, t1);
        near = std::max(near, t0);
        far = std::min(far, t1);
        if (near > far) return false;
    }
    return true;
}

bool CZPH_TriangleBVH::RayNearest(const Vector3& origin, const Vector3& direction, float maxLength,
                                  float& distance) const {
    if (m_nodes.empty()) return false;
    const float inverse[3] = {1.0f / direction.x, 1.0f / direction.y, 1.0f / direction.z};
    float best = maxLength;
    bool hit = false;
    uint32_t stack[64];
    uint32_t depth = 0;
    stack[depth++] = 0;
    while (depth > 0) {
        const Node& n = m_nodes[stack[--depth]];
        // Passing best as the length prunes any box that starts beyond the nearest hit found so
        // far.
        if (!HitBox(n, origin, inverse, best)) continue;
        if (n.count == 0) {
            // An inner node's left child was built right after it; the right child is pushed first
            // so the left is popped first.
            const uint32_t left = static_cast<uint32_t>(&n - m_nodes.data()) + 1;
            if (depth + 2 > std::size(stack)) continue;        // deeper than a median split of 2^32 triangles
            stack[depth++] = n.first;
            stack[depth++] = left;
            continue;
        }
        for (uint32_t i = n.first; i < n.first + n.count; ++i) {
            float d = 0.0f;
            // d <= best keeps each hit within maxLength and the nearest so far.
            if (HitTriangle(m_triangles[i], origin, direction, d) && d <= best) {
                best = d;
                hit = true;
            }
        }
    }
    // distance is left untouched when nothing is hit.
    if (hit) distance = best;
    return hit;
}

bool CZPH_TriangleBVH::RayNearestBruteForce(const Vector3& origin, const Vector3& direction, float maxLength,
                                            float& distance) const {
    float best = maxLength;
    bool hit = false;
    for (const Triangle& t : m_triangles) {
        float d = 0.0f;
        if (HitTriangle(t, origin, direction, d) && d <= best) {
            best = d;
            hit = true;
        }
    }
    if (hit) distance = best;
    return hit;
}
