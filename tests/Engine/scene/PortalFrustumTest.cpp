#include "Engine/scene/PortalCells.h"
#include "Engine/scene/PortalFrustum.h"
#include "renderer/RenderMatrices.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A 90-degree view from the origin along +z.
CZPH_Frustum Straight() {
    Matrix4 projection;
    BuildPerspectiveOffset(projection, 3.14159265f / 2, 1.0f, 1.0f, 10000.0f, 0, 0, 100, 100);
    CZPH_Frustum f;
    f.Setup(90.0f, 1.0f, 10000.0f);
    f.Update(Matrix4(true), projection);
    return f;
}

// A portal across z = 100 from x0 to x1 and y0 to y1, facing away from the viewer.
PortalLink Across(float x0, float x1, float y0, float y1) {
    PortalLink link{};
    link.corners[0] = Vector3(x0, y0, 100);
    link.corners[1] = Vector3(x0, y1, 100);
    link.corners[2] = Vector3(x1, y1, 100);
    link.corners[3] = Vector3(x1, y0, 100);
    link.normal = Vector3(0, 0, 1);
    return link;
}

// Normals come through the engine's fast reciprocal square root (about 11 bits).
void ExpectPlane(const Plane& p, const Plane& expected) {
    EXPECT_NEAR(p.a, expected.a, 1e-3f);
    EXPECT_NEAR(p.b, expected.b, 1e-3f);
    EXPECT_NEAR(p.c, expected.c, 1e-3f);
    EXPECT_NEAR(p.d, expected.d, 1e-3f);
}

struct NarrowCase {
    const char* what;
    PortalLink portal;
    Plane left, right, top, bottom;                        // view space, normals inward
    std::vector<Vector3> inside, outside;
};

} // namespace

// The planes through the eye and the rectangle's edges, worked by hand: a portal off to the upper right
// replaces all four side planes (its left plane leans past the view axis, so the merge keeps it over the
// view's own); one wider than the view keeps the view's planes.
TEST(PortalFrustum, NarrowsTheViewToThePortalsRectangle) {
    const CZPH_Frustum view = Straight();
    const Plane straight[4] = {view.ViewPlane(CZPH_Frustum::kLeft), view.ViewPlane(CZPH_Frustum::kRight),
                               view.ViewPlane(CZPH_Frustum::kTop), view.ViewPlane(CZPH_Frustum::kBottom)};
    const NarrowCase cases[] = {
        {"off-centre portal: x 20 to 60, y -10 to 30",
         Across(20, 60, -10, 30),
         {4000 / 4079.216f, 0, -800 / 4079.216f, 0},
         {-4000 / 4664.762f, 0, 2400 / 4664.762f, 0},
         {0, -4000 / 4176.123f, 1200 / 4176.123f, 0},
         {0, 4000 / 4019.950f, 400 / 4019.950f, 0},
         {{40, 10, 200}, {22, 0, 100}, {58, 28, 100}},
         {{10, 10, 200}, {130, 10, 200}, {40, 70, 200}, {40, -30, 200}}},
        {"portal wider than the view", Across(-500, 500, -500, 500), straight[0], straight[1], straight[2], straight[3],
         {{0, 0, 50}, {45, 45, 50}},
         {{60, 0, 50}, {0, -60, 50}}},
    };
    for (const NarrowCase& c : cases) {
        SCOPED_TRACE(c.what);
        CZPH_Frustum narrowed;
        Vector3 rectangle[4];
        NarrowToPortal(view, Matrix4(true), c.portal, narrowed, rectangle);
        ExpectPlane(narrowed.ViewPlane(CZPH_Frustum::kLeft), c.left);
        ExpectPlane(narrowed.ViewPlane(CZPH_Frustum::kRight), c.right);
        ExpectPlane(narrowed.ViewPlane(CZPH_Frustum::kTop), c.top);
        ExpectPlane(narrowed.ViewPlane(CZPH_Frustum::kBottom), c.bottom);
        ExpectPlane(narrowed.ViewPlane(CZPH_Frustum::kNear), view.ViewPlane(CZPH_Frustum::kNear));
        for (const Vector3& p : c.inside) EXPECT_EQ(narrowed.TestSphere(p, 0.0f), 1) << p.x << " " << p.y << " " << p.z;
        for (const Vector3& p : c.outside) EXPECT_EQ(narrowed.TestSphere(p, 0.0f), 0) << p.x << " " << p.y << " " << p.z;
    }
}

// The rectangle lies on the portal's plane: for a portal turned about y its corners take their depth from
// the plane, and a portal seen as a vertical line keeps its top and bottom planes upright.
TEST(PortalFrustum, RectangleCornersLieOnThePortalsPlane) {
    PortalLink slanted{};
    slanted.corners[0] = Vector3(-10, -10, 90);
    slanted.corners[1] = Vector3(-10, 10, 90);
    slanted.corners[2] = Vector3(10, 10, 110);
    slanted.corners[3] = Vector3(10, -10, 110);
    slanted.normal = Vector3(-0.70710678f, 0, 0.70710678f);
    CZPH_Frustum narrowed;
    Vector3 rectangle[4];
    NarrowToPortal(Straight(), Matrix4(true), slanted, narrowed, rectangle);
    const Vector3 expected[4] = {{-10, 10, 90}, {10, 10, 110}, {10, -10, 110}, {-10, -10, 90}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(rectangle[i].x, expected[i].x, 1e-3f);
        EXPECT_NEAR(rectangle[i].y, expected[i].y, 1e-3f);
        EXPECT_NEAR(rectangle[i].z, expected[i].z, 1e-3f);
    }

    PortalLink edgeOn = Across(30, 30, -10, 10);
    edgeOn.normal = Vector3(1, 0, 0);
    NarrowToPortal(Straight(), Matrix4(true), edgeOn, narrowed, rectangle);
    EXPECT_NEAR(narrowed.ViewPlane(CZPH_Frustum::kTop).a, 0.0f, 1e-6f);
    EXPECT_NEAR(narrowed.ViewPlane(CZPH_Frustum::kBottom).a, 0.0f, 1e-6f);
}
