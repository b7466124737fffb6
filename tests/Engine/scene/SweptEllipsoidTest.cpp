#include "Engine/scene/SweptEllipsoid.h"
#include "tests/Engine/core/MathTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// A big triangle in the plane through `point` with unit normal n, reaching 50 units around it.
CZPH_SweepTriangle BigTriangle(const Vector3& n, const Vector3& point) {
    Vector3 u = std::fabs(n.y) < 0.9f ? Vector3(0, 1, 0) : Vector3(1, 0, 0);
    Vector3 a(u.y * n.z - u.z * n.y, u.z * n.x - u.x * n.z, u.x * n.y - u.y * n.x);   // in the plane
    a.Normalize();
    const Vector3 b(n.y * a.z - n.z * a.y, n.z * a.x - n.x * a.z, n.x * a.y - n.y * a.x);
    const auto at = [&](float s, float t) {
        return Vector3(point.x + a.x * s + b.x * t, point.y + a.y * s + b.y * t, point.z + a.z * s + b.z * t);
    };
    CZPH_SweepTriangle tri{};
    tri.plane.normal = n;
    tri.plane.corners[0] = at(-50, -50);
    tri.plane.corners[1] = at(100, -50);
    tri.plane.corners[2] = at(-50, 100);
    tri.plane.d = -(n.x * point.x + n.y * point.y + n.z * point.z);
    tri.plane.surface = 1.0f;
    return tri;
}

CZPH_SweepTriangle Explicit(const Vector3& n, const Vector3& a, const Vector3& b, const Vector3& c) {
    CZPH_SweepTriangle tri{};
    tri.plane.normal = n;
    tri.plane.corners[0] = a;
    tri.plane.corners[1] = b;
    tri.plane.corners[2] = c;
    tri.plane.d = -(n.x * a.x + n.y * a.y + n.z * a.z);
    tri.plane.surface = 1.0f;
    return tri;
}

CZPH_SweepTriangleList ListOf(const std::vector<CZPH_SweepTriangle>& triangles) {
    CZPH_SweepTriangleList list;
    for (const auto& t : triangles)
        *list.Append() = t;
    return list;
}

// A unit sphere at the origin of a world that is its own ellipsoid space.
CZPH_SweepPacket Mover(const Vector3& velocity, bool walking = false) {
    CZPH_SweepPacket p{};
    p.world.SetIdentity();
    p.toEllipsoid.SetIdentity();
    p.fromEllipsoid.SetIdentity();
    p.radii = Vector3(1, 1, 1);
    p.worldVelocity = velocity;
    p.velocity = velocity;
    p.walking = walking ? 1 : 0;
    return p;
}

void ExpectNear(const Vector3& a, const Vector3& b, float tolerance) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

} // namespace

TEST(SweptEllipsoid, SphereFindsTheNearestTriangleItCanReach) {
    struct Case {
        const char* what;
        CZPH_SweepTriangle tri; Vector3 velocity; bool walking;
        int32_t found; float nearest; int32_t embedded; Vector3 onTriangle;
    };
    const Vector3 up(0, 1, 0);
    const Case cases[] = {
        {"floor two below, falling three", BigTriangle(up, Vector3(0, -2, 0)), Vector3(0, -3, 0), false, 1, 1.0f, 0,
         Vector3(0, -2, 0)},
        {"floor out of reach", BigTriangle(up, Vector3(0, -5, 0)), Vector3(0, -1, 0), false, 0, 0, 0, Vector3(0, 0, 0)},
        {"moving away is not tested", BigTriangle(up, Vector3(0, -0.8f, 0)), Vector3(0, 1, 0), false, 0, 0, 0,
         Vector3(0, 0, 0)},
        // Reaching 0.02 through the plane: touched at once, at the size of the negative travel.
        {"sphere 0.02 through the plane", BigTriangle(up, Vector3(0, -0.98f, 0)), Vector3(0, -1, 0), false, 1, 0.02f, 0,
         Vector3(0, -0.98f, 0)},
        {"sphere 0.2 through the plane embeds", BigTriangle(up, Vector3(0, -0.8f, 0)), Vector3(0, -1, 0), false,
         0, 0, 1,
         Vector3(0, 0, 0)},
        {"wall ahead of a flyer", BigTriangle(Vector3(-1, 0, 0), Vector3(2, 0, 0)), Vector3(3, 0, 0), false, 1, 1.0f, 0,
         Vector3(2, 0, 0)},
        {"wall ahead of a walker is not a stop", BigTriangle(Vector3(-1, 0, 0), Vector3(2, 0, 0)), Vector3(3, 0, 0),
         true,
         0, 0, 0, Vector3(0, 0, 0)},
        // The edge x = 0.5 passes beside the centre: the surface meets it after 2 - sqrt(0.75).
        {"edge beside the path", Explicit(up, Vector3(0.5f, -2, -5), Vector3(0.5f, -2, 5), Vector3(5, -2, 0)),
         Vector3(0, -3, 0), false, 1, 2.0f - std::sqrt(0.75f), 0, Vector3(0.5f, -2, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const CZPH_SweepTriangleList list = ListOf({c.tri});
        CZPH_SweepPacket p = Mover(c.velocity, c.walking);
        p.nearest = 1e30f;
        SphereVsTriangles(p, list);
        EXPECT_EQ(p.found, c.found);
        EXPECT_EQ(p.embedded, c.embedded);
        if (c.found) {
            EXPECT_NEAR(p.nearest, c.nearest, 1e-5f);
            ExpectNear(p.hitOnTriangle, c.onTriangle, 1e-5f);
            EXPECT_NEAR(Vector3(p.hitOnSphere.x, p.hitOnSphere.y, p.hitOnSphere.z).LengthSq(), 1.0f, 1e-4f)
                << "the touching point lies on the sphere";
        }
        if (c.embedded) {
            EXPECT_EQ(p.embedNormal.y, 1.0f);
        }
    }
}

TEST(SweptEllipsoid, CollideStopsShortOfTheTouchAndEndsWhenNothingIsLeftToMove) {
    const CZPH_SweepTriangleList floor = ListOf({BigTriangle(Vector3(0, 1, 0), Vector3(0, -2, 0))});
    CZPH_SweepPacket p = Mover(Vector3(0, -3, 0));
    Vector3 out;
    CollideAndSlide(out, p, floor, nullptr, 0);
    ExpectNear(out, Vector3(0, -0.99f, 0), kFastSqrtError);   // 0.01 short of the touch one unit down

    // Sliding straight into the floor leaves no velocity: the next pass ends at once instead of dividing by 0.
    CZPH_SweepPacket q = Mover(Vector3(0, -3, 0));
    CZPH_Contact contact{};
    CollideAndSlide(out, q, floor, &contact, 1);
    ExpectNear(out, Vector3(0, -0.99f, 0), kFastSqrtError);
    EXPECT_TRUE(std::isfinite(out.x) && std::isfinite(out.y) && std::isfinite(out.z));
    EXPECT_EQ(q.depth, 1);
    ExpectNear(contact.normal, Vector3(0, 1, 0), kFastSqrtError);
    EXPECT_EQ(contact.surface, 1.0f);

    CZPH_SweepPacket still = Mover(Vector3(0, 0, 0));
    still.basePoint = Vector3(4, 5, 6);
    CollideAndSlide(out, still, floor, nullptr, 1);
    ExpectNear(out, Vector3(4, 5, 6), 0.0f);
    EXPECT_EQ(still.depth, 0);

    CZPH_SweepPacket free = Mover(Vector3(0, 1, 0));
    CollideAndSlide(out, free, ListOf({}), nullptr, 1);
    ExpectNear(out, Vector3(0, 1, 0), 0.0f);
}

TEST(SweptEllipsoid, SlidesHalveOnWallsAndKeepOnGround) {
    // The sphere touches the surface (0.005 away) and moves half into it, one unit along it. The slide keeps
    // about 0.995 along the surface; on a wall the next pass gets half of that.
    struct Case { const char* what; Vector3 normal; Vector3 point; Vector3 velocity; float along; };
    const Case cases[] = {
        {"wall", Vector3(-1, 0, 0), Vector3(1.005f, 0, 0), Vector3(0.5f, 0, 1), 0.4975f},
        {"ground", Vector3(0, 1, 0), Vector3(0, -1.005f, 0), Vector3(0, -0.5f, 1), 0.9949f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CZPH_SweepPacket p = Mover(c.velocity);
        Vector3 out;
        CollideAndSlide(out, p, ListOf({BigTriangle(c.normal, c.point)}), nullptr, 1);
        EXPECT_NEAR(out.z, c.along, 0.001f);
        EXPECT_EQ(p.depth, 2);
    }
}

TEST(SweptEllipsoid, WalkersStopOnlyOnFlatGround) {
    const Vector3 up(0, 1, 0);
    // Flat ground 0.005 below: touched after 0.005 / (0.5 / |v|) = 0.01118; the walker stays 0.01 short of
    // it, as the slide normal towards the touch is as flat as the ground.
    CZPH_SweepPacket ground = Mover(Vector3(0, -0.5f, 1), true);
    Vector3 out;
    CollideAndSlide(out, ground, ListOf({BigTriangle(up, Vector3(0, -1.005f, 0))}), nullptr, 1);
    const float k = (0.01118034f - 0.01f) / 1.118034f;
    ExpectNear(out, Vector3(0, -0.5f * k, k), 1e-5f);
    EXPECT_EQ(ground.depth, 1);

    // The edge of a step 0.7 up, 1.5 ahead: the touch is met at 1.5 - sqrt(0.91); the slide normal leans
    // forward, so the walker slides on, up over the edge.
    CZPH_SweepPacket step = Mover(Vector3(0, 0, 2), true);
    const CZPH_SweepTriangleList stepList =
        ListOf({Explicit(up, Vector3(-5, -0.3f, 1.5f), Vector3(5, -0.3f, 1.5f), Vector3(0, -0.3f, 9))});
    CollideAndSlide(out, step, stepList, nullptr, 1);
    const float stop = 1.5f - std::sqrt(0.91f) - 0.01f;
    EXPECT_GT(step.depth, 1);
    EXPECT_GT(out.y, 0.0f);
    EXPECT_GT(out.z, stop);
}

TEST(SweptEllipsoid, SlidingEndsAtDepthSevenOnTheLastSafePosition) {
    // A walker in a steep trough: every slide meets the other side and grows by 2.5.
    const CZPH_SweepTriangleList trough = ListOf({BigTriangle(Vector3(0.866f, 0.5f, 0), Vector3(-0.866f, -0.5f, 0)),
                                                  BigTriangle(Vector3(-0.866f, 0.5f, 0), Vector3(0.866f, -0.5f, 0))});
    CZPH_SweepPacket p = Mover(Vector3(0.01f, -1, 0), true);
    p.lastSafe = Vector3(9, 9, 9);
    Vector3 out;
    CollideAndSlide(out, p, trough, nullptr, 1);
    EXPECT_EQ(p.depth, 7);
    ExpectNear(out, Vector3(9, 9, 9), 0.0f);
}

TEST(SweptEllipsoid, MovesInStepsOfHalfAUnitAboveSixTenths) {
    struct Case { const char* what; Vector3 velocity; bool walking; int32_t passes; Vector3 end; };
    const Case cases[] = {
        {"0.6 in one step", Vector3(0.6f, 0, 0), false, 1, Vector3(0.6f, 0, 0)},
        {"0.61 in 0.5 and 0.11", Vector3(0.61f, 0, 0), false, 2, Vector3(0.61f, 0, 0)},
        {"1.2 in 0.5, 0.5 and 0.2", Vector3(0, 0, -1.2f), false, 3, Vector3(0, 0, -1.2f)},
        {"a walker in one pass", Vector3(0, 0, -1.2f), true, 1, Vector3(0, 0, -1.2f)},
        {"no velocity, no pass", Vector3(0, 0, 0), false, 0, Vector3(0, 0, 0)},
        {"endless velocity, no pass", Vector3(INFINITY, 0, 0), false, 0, Vector3(0, 0, 0)},
    };
    const CZPH_SweepTriangleList far = ListOf({BigTriangle(Vector3(0, 1, 0), Vector3(0, -50, 0))});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CZPH_SweepPacket p = Mover(c.velocity, c.walking);
        Vector3 out;
        SweptMove(out, p, far, nullptr, 1);
        EXPECT_EQ(p.depth, c.passes);
        ExpectNear(out, c.end, 1e-6f);
    }
}

TEST(SweptEllipsoid, BoxFacesStopAMoverAndAFullListTakesNoBox) {
    CZPH_SweepPacket p = Mover(Vector3(1.5f, 0, 0));
    Matrix4 box;
    box.MakeTranslationXYZ(3.2f, 0, 0);   // the touch at 1.2 lies inside the third step, not at its end
    CZPH_SweepTriangleList list;
    AddBoxTriangles(list, p, box, Vector3(1, 1, 1), 77);
    ASSERT_EQ(list.Count(), 12u);
    for (uint32_t i = 0; i < 12; ++i) {
        const CZPH_SweepTriangle& t = list[i];
        EXPECT_EQ(t.source, kSweepSourceBox);
        EXPECT_EQ(t.owner, 77u);
        EXPECT_EQ(t.plane.surface, 1.0f);
        // Outward: the box centre lies one half extent behind every face.
        EXPECT_NEAR(t.plane.normal.x * 3.2f + t.plane.d, -1.0f, kFastSqrtError);
    }
    Vector3 out;
    CZPH_Contact contact{};
    SweptMove(out, p, list, &contact, 1);
    EXPECT_NEAR(out.x, 1.19f, kFastSqrtError);
    ExpectNear(contact.normal, Vector3(-1, 0, 0), kFastSqrtError);

    CZPH_SweepTriangleList small;
    small.Reserve(26);
    AddBoxTriangles(small, p, box, Vector3(1, 1, 1), 1);
    EXPECT_EQ(small.Count(), 12u);
    small.Append();
    AddBoxTriangles(small, p, box, Vector3(1, 1, 1), 1);
    EXPECT_EQ(small.Count(), 13u) << "a box needs more than 13 free records";
    EXPECT_EQ(small.Last(), &small[12]);
    small.Free();
    EXPECT_EQ(small.Capacity(), 0u);
    EXPECT_EQ(small.Append(), nullptr);
}

TEST(SweptEllipsoid, EllipsoidSpaceLeadsBackToTheWorldForBodiesOfAnySize) {
    Matrix4 world;
    world.RotationY(0.6f);
    world.m[3][0] = 1200.0f;
    world.m[3][1] = 35.0f;
    world.m[3][2] = -800.0f;
    const Vector3 sizes[] = {{1, 1, 1}, {20, 40, 20}, {60, 90, 60}, {300, 600, 300}};
    for (const Vector3& radii : sizes) {
        SCOPED_TRACE(radii.y);
        const CZPH_SweepPacket p = StartSweep(world, radii, Vector3(0, -20, 0), 1);
        Vector3 centre, there, back;
        Vector3TransformPoint(centre, p.toEllipsoid, Vector3(1200.0f, 35.0f, -800.0f));
        ExpectNear(centre, Vector3(0, 0, 0), 0.001f);
        // One radius up from the centre is the top of the unit sphere, and back again.
        const Vector3 top(1200.0f, 35.0f + radii.y, -800.0f);
        Vector3TransformPoint(there, p.toEllipsoid, top);
        ExpectNear(there, Vector3(0, 1, 0), 0.001f);
        Vector3TransformPoint(back, p.fromEllipsoid, there);
        ExpectNear(back, top, 0.01f);
        Vector3TransformNormal(back, p.fromEllipsoid, Vector3(0, -0.5f, 0));
        ExpectNear(back, Vector3(0, -0.5f * radii.y, 0), 0.001f * radii.y);
    }
}
