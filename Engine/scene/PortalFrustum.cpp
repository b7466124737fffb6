/*
 * Narrows a frustum to what one portal leaves visible. NarrowToPortal moves the portal's corners
 * into view space, takes their x-y bounds, and lifts that rectangle's corners back onto the
 * portal's plane. It then builds four planes through the eye and the rectangle's edges and, side
 * by side, keeps whichever of the frustum's plane and the new one the helpers judge narrower.
 */
#include "Engine/scene/PortalFrustum.h"

#include "Engine/scene/PortalCells.h"

#include <cfloat>
#include <cmath>

namespace {

constexpr float kFacingZ = 1e-5f;
constexpr float kFlatStep = 10.0f;

// Ignores d; the side planes built here are compared only by where their normals put a corner.
float Dot(const Plane& p, const Vector3& v) { return p.a * v.x + p.b * v.y + p.c * v.z; }

// The plane through the origin holding a, b and c: unit (a - b) x (c - b), offset 0.
Plane Through(const Vector3& a, const Vector3& b, const Vector3& c) {
    Vector3 n;
    TriangleNormal(a, b, c, n);
    return Plane{n.x, n.y, n.z, 0.0f};
}

Plane Negated(const Plane& p) { return Plane{-p.a, -p.b, -p.c, -p.d}; }

bool Same(const Vector3& a, const Vector3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// Left or right: a plane turned towards the view axis (z not above the threshold) is the narrower one;
// of two alike, the one whose normal leans further across.
Plane NarrowerSide(const Plane& old, const Plane& made) {
    // When exactly one plane is above the threshold, the other one wins. When both are above it,
    // the larger |a| wins; when both are at or below it, the smaller |a| wins. A tie keeps the new
    // plane.
    const bool oldAbove = old.c > kFacingZ, madeAbove = made.c > kFacingZ;
    if (oldAbove != madeAbove) return madeAbove ? old : made;
    const float o = std::fabs(old.a), m = std::fabs(made.a);
    if (o == m) return made;
    return oldAbove == (o > m) ? old : made;
}

// The cap plane with the larger |b| wins, and a tie keeps the new plane.
Plane NarrowerCap(const Plane& old, const Plane& made) { return std::fabs(old.b) > std::fabs(made.b) ? old : made; }

} // namespace

void NarrowToPortal(const CZPH_Frustum& frustum, const Matrix4& view, const PortalLink& portal, CZPH_Frustum& out,
                    Vector3 rectangle[4]) {
    Vector3 corners[4];
    float minX = FLT_MAX, maxX = -FLT_MAX, minY = FLT_MAX, maxY = -FLT_MAX, maxZ = -FLT_MAX;
    // The view-space x and y bounds give the portal's screen-aligned rectangle, and maxZ is the
    // depth of the farthest corner.
    for (int i = 0; i < 4; ++i) {
        Vector3TransformPoint(corners[i], view, portal.corners[i]);
        minX = std::fmin(minX, corners[i].x);
        maxX = std::fmax(maxX, corners[i].x);
        minY = std::fmin(minY, corners[i].y);
        maxY = std::fmax(maxY, corners[i].y);
        maxZ = std::fmax(maxZ, corners[i].z);
    }
    Vector3 n;
    Vector3TransformNormal(n, view, portal.normal);
    // k is the plane's offset through corner 0, so a point (x, y) on the plane has z = (k - nx x -
    // ny y) / nz. A normal (0, 0, -1) with corner 0 at depth 10 gives k = -10, and z = 10 for
    // every point. When nz is zero, the division uses 1 instead.
    const float k = n.x * corners[0].x + n.y * corners[0].y + n.z * corners[0].z;
    const float inverseZ = n.z == 0.0f ? 1.0f : 1.0f / n.z;
    auto onPlane = [&](float x, float y) { return Vector3(x, y, (k - n.x * x - n.y * y) * inverseZ); };

    Vector3& c0 = rectangle[0] = onPlane(minX, maxY);
    Vector3& c1 = rectangle[1] = onPlane(maxX, maxY);
    Vector3& c2 = rectangle[2] = onPlane(maxX, minY);
    Vector3& c3 = rectangle[3] = onPlane(minX, minY);
    // The top corners coincide only when minX equals maxX. In that case c0, and likewise c3 below,
    // takes the farthest corner's depth.
    if (Same(c0, c1)) c0.z = maxZ;
    if (Same(c2, c3)) c3.z = maxZ;

    const Vector3 origin(0.0f, 0.0f, 0.0f);
    Plane left = Through(origin, c3, c0), right = Through(origin, c1, c2);
    Plane top, bottom;
    // With no width, the planes through the eye and two coincident corners would be degenerate. So
    // top and bottom are built from a point 10 units across in x instead.
    if (minX == maxX) {
        top = Through(c0, c1, Vector3(c0.x + kFlatStep, c0.y, c0.z));
        bottom = Through(c2, c3, Vector3(c2.x + kFlatStep, c2.y, c2.z));
        top.d = bottom.d = 0.0f;
    } else {
        top = Through(origin, c0, c1);
        bottom = Through(origin, c2, c3);
    }
    // Each pair is flipped together so that its normals face into the rectangle: the left plane
    // must have c1 on its positive side, and the top plane c3.
    if (Dot(left, c1) < 0.0f) {
        left = Negated(left);
        right = Negated(right);
    }
    if (Dot(top, c3) < 0.0f) {
        top = Negated(top);
        bottom = Negated(bottom);
    }

    // The near and far planes are copied unchanged. The four sides are chosen in view space and
    // only afterwards passed through TransformPlanes with the view matrix.
    out = frustum;
    out.SetViewPlane(CZPH_Frustum::kLeft, NarrowerSide(frustum.ViewPlane(CZPH_Frustum::kLeft), left));
    out.SetViewPlane(CZPH_Frustum::kRight, NarrowerSide(frustum.ViewPlane(CZPH_Frustum::kRight), right));
    out.SetViewPlane(CZPH_Frustum::kTop, NarrowerCap(frustum.ViewPlane(CZPH_Frustum::kTop), top));
    out.SetViewPlane(CZPH_Frustum::kBottom, NarrowerCap(frustum.ViewPlane(CZPH_Frustum::kBottom), bottom));
    out.TransformPlanes(view);
}
