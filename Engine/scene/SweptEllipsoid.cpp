/*
 * Moves a collision ellipsoid through triangles by working in a space where it is a unit sphere.
 * StartSweep zeroes a packet and builds the matrices into and out of that space, leaving position,
 * base point and velocity at zero for the caller to set before SweptMove. AddBoxTriangles turns
 * boxes into outward-facing triangles in that space. SweptMove drives CollideAndSlide, which calls
 * SphereVsTriangles to find the nearest touch or an embedding, stops short of it and recurses
 * along the slide plane, carrying position, velocity, depth and last safe point in the packet.
 */
#include "Engine/scene/SweptEllipsoid.h"

#include "Engine/core/Geometry.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

namespace {

constexpr float kThrough = 0.1f;                          // how far a sphere may reach through a plane and still touch
constexpr float kFlatY = 0.702f;                          // normals steeper than this are ground a walker can stand on
// Normals whose y magnitude is below this are vertical walls, which a walker never takes as a hit.
constexpr float kWallY = 0.0001f;
constexpr float kKeepOff = 0.01f;                         // distance kept from what the sphere touched
// Cap on CollideAndSlide passes, counted in packet.depth, which StartSweep zeroes. At the cap the
// move returns the last safe point.
constexpr int32_t kMaxDepth = 7;

float Dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vector3 Add(const Vector3& a, const Vector3& b) { return Vector3(a.x + b.x, a.y + b.y, a.z + b.z); }
Vector3 Sub(const Vector3& a, const Vector3& b) { return Vector3(a.x - b.x, a.y - b.y, a.z - b.z); }
Vector3 Mul(const Vector3& a, float k) { return Vector3(a.x * k, a.y * k, a.z * k); }

Vector3 Normalized(Vector3 v) {
    v.Normalize();
    return v;
}

Vector3 ToWorldDirection(const CZPH_SweepPacket& packet, const Vector3& v) {
    Vector3 out;
    return Normalized(Vector3TransformNormal(out, packet.fromEllipsoid, v));
}

// True when, on some axis, all three corners lie beyond centre ± reach on the same side; for
// example, corner x values 5, 6, 7 with centre x 0 and reach 3 are out, since 5 > 3.
bool OutOfReach(const Vector3 corners[3], const Vector3& c, float reach) {
    const auto beyond = [&](float a, float b, float e, float centre) {
        return std::min(a, std::min(b, e)) > centre + reach || std::max(a, std::max(b, e)) < centre - reach;
    };
    return beyond(corners[0].x, corners[1].x, corners[2].x, c.x) ||
           beyond(corners[0].y, corners[1].y, corners[2].y, c.y) ||
           beyond(corners[0].z, corners[1].z, corners[2].z, c.z);
}

// Zeroes the record first so the other fields read 0. The centre passed in is the mean of the box
// corners and lies inside the box, so the flip keeps each normal outward and n . p + d positive
// outside.
void SetTriangle(CZPH_SweepTriangle& t, const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& centre,
                 uint32_t owner) {
    t = CZPH_SweepTriangle{};
    t.plane.corners[0] = a;
    t.plane.corners[1] = b;
    t.plane.corners[2] = c;
    TriangleNormal(a, b, c, t.plane.normal);
    if (Dot(t.plane.normal, Sub(a, centre)) < 0.0f)       // faces always point away from the box
        t.plane.normal = Mul(t.plane.normal, -1.0f);
    t.plane.d = -Dot(t.plane.normal, a);
    t.plane.surface = 1.0f;
    t.source = kSweepSourceBox;
    t.owner = owner;
}

} // namespace

CZPH_SweepPacket StartSweep(const Matrix4& world, const Vector3& radii, const Vector3& velocity, int32_t walking) {
    CZPH_SweepPacket packet;
    std::memset(&packet, 0, sizeof packet);
    packet.world = world;
    packet.radii = radii;
    packet.worldVelocity = velocity;
    Matrix4 inverse, shrink, grow;
    world.Inverse(inverse);
    shrink.MakeScaling(1.0f / radii.x, 1.0f / radii.y, 1.0f / radii.z);
    MatrixMultiply(packet.toEllipsoid, inverse, shrink);
    // Built directly, not inverted: once the radii multiply to more than 100000, ellipsoid space's determinant
    // is below the inversion's threshold and its inverse would come out as the identity.
    grow.MakeScaling(radii.x, radii.y, radii.z);
    MatrixMultiply(packet.fromEllipsoid, grow, world);
    packet.walking = walking;
    return packet;
}

void AddBoxTriangles(CZPH_SweepTriangleList& list, const CZPH_SweepPacket& packet, const Matrix4& box,
                     const Vector3& half, uint32_t owner) {
    // The twelve triangles go in whole or not at all: with capacity 1200, a count of 1187 or more
    // skips the box, and the margin leaves every Append below with a record to return.
    if (list.Count() + 13 >= list.Capacity())
        return;
    Vector3 corners[8];
    GetBoxCorners(box, half, corners);
    Vector3 centre(0, 0, 0);
    for (Vector3& c : corners) {
        Vector3TransformPoint(c, packet.toEllipsoid, c);
        centre = Add(centre, Mul(c, 0.125f));
    }
    // Corner i has +x for bit 0, +y for bit 1, -z for bit 2: each face is the four corners sharing one bit.
    static const uint8_t kFaces[6][4] = {
        {0, 2, 6, 4}, {1, 3, 7, 5},                       // -x, +x
        {0, 1, 5, 4}, {2, 3, 7, 6},                       // -y, +y
        {0, 1, 3, 2}, {4, 5, 7, 6},                       // +z, -z
    };
    for (const auto& f : kFaces) {
        // Each quad is split along its f[0]-f[2] diagonal into two triangles.
        SetTriangle(*list.Append(), corners[f[0]], corners[f[1]], corners[f[2]], centre, owner);
        SetTriangle(*list.Append(), corners[f[0]], corners[f[2]], corners[f[3]], centre, owner);
    }
}

void SphereVsTriangles(CZPH_SweepPacket& packet, const CZPH_SweepTriangleList& list) {
    const Vector3 c = packet.position;
    const float length = packet.velocity.Length();
    const Vector3 dir = Mul(packet.velocity, 1.0f / length);
    // A triangle counts only through a point of it within 1 + length of the centre (a touch along the way,
    // or an embedding); one whose box lies farther on some axis is passed over unexamined.
    const float reach = 1.0f + length + kKeepOff;
    float bestEmbedding = FLT_MAX;
    for (uint32_t i = 0; i < list.Count(); ++i) {
        const CZPH_TrianglePlane& tri = list[i].plane;
        const Vector3& n = tri.normal;
        const float nd = Dot(n, dir);
        // Triangles the move does not approach (n . dir at least 0.1) are skipped, and a NaN nd
        // fails the test and is skipped too.
        if (!(nd < 0.1f) || OutOfReach(tri.corners, c, reach))
            continue;
        const Vector3 p0 = Sub(c, n);                     // the sphere's point nearest the plane
        const float s = Dot(n, p0) + tri.d;
        Vector3 touch, onSphere = p0;
        float t;
        // That point is already more than kThrough behind the plane: touch is its projection onto
        // the plane, and the negative t keeps it from counting as a hit.
        if (s < -kThrough) {
            touch = Sub(p0, Mul(n, s));
            t = s;
        } else if (std::fabs(nd) >= 0.1f) {
            const float k = -(tri.d + Dot(n, p0)) / nd;
            touch = Add(p0, Mul(dir, k));
            t = std::fabs(k);
        } else {
            touch = Sub(p0, dir);
            t = -1.0f;
        }
        if (!PointInTriangle(touch, tri.corners)) {
            Vector3 edge;
            ClosestPointOnTriangleEdges(tri.corners, touch, edge);
            touch = edge;
            const Vector3 w = Sub(touch, c);
            // Sweeps the unit sphere against the edge point, where under is 1 minus the squared
            // distance from the path and a negative value means the path misses. For example, w
            // (0,0,3) with dir (0,0,1) gives along 3, under 1 and t 2.
            const float along = Dot(w, dir);
            const float under = 1.0f - (w.LengthSq() - along * along);
            t = under < 0.0f ? -1.0f : along - std::sqrt(under);
            onSphere = Sub(touch, Mul(dir, t));
        }
        const float q = Sub(touch, c).LengthSq();
        // Embedded when the touch lies within sqrt 0.95 of the centre while the centre is at least
        // 0.25 in front. The score adds 10 x (1 - |n.y|), so a wall scores 10 more than a floor at
        // the same distance.
        if (q < 0.95f && Dot(n, c) + tri.d >= 0.25f) {
            const float score = q + (1.0f - std::fabs(n.y)) * 10.0f;
            if (score < bestEmbedding) {
                bestEmbedding = score;
                packet.embedded = 1;
                packet.embedNormal = n;
                packet.embedD = tri.d;
                packet.collisionNormal = n;
            }
        }
        const bool wallForWalker = packet.walking && std::fabs(n.y) < kWallY;
        // A hit must lie within this step, from 0 to length, and the smallest t wins. Unlike
        // found, foundAny is not cleared between passes.
        if (!packet.embedded && t >= 0.0f && t <= length && !wallForWalker && (!packet.found || t < packet.nearest)) {
            packet.nearest = t;
            packet.hitOnSphere = onSphere;
            packet.hitOnTriangle = touch;
            packet.collisionNormal = n;
            packet.surface = tri.surface;
            packet.found = 1;
            packet.foundAny = 1;
        }
    }
    if (packet.walking && !packet.found && std::fabs(packet.collisionNormal.y) < kWallY)
        packet.embedded = 0;                              // only a wall: a walker is not held by it
}

Vector3& CollideAndSlide(Vector3& out, CZPH_SweepPacket& packet, const CZPH_SweepTriangleList& list,
                         CZPH_Contact* contact, int32_t slide) {
    // Nothing left to move (the slide ran out, or the move was empty) ends here: no direction to divide by.
    if (packet.worldVelocity.LengthSq() < 0.00001f || packet.velocity.LengthSq() == 0.0f) {
        out = packet.basePoint;
        return out;
    }
    // Per-pass state is reset here, but depth is not, so it counts every pass since StartSweep.
    packet.found = 0;
    packet.embedded = 0;
    packet.nearest = FLT_MAX;
    ++packet.depth;
    if (list.Count() == 0) {
        out = Add(packet.position, packet.velocity);
        return out;
    }
    SphereVsTriangles(packet, list);
    if (!packet.found && !packet.embedded) {
        // A clear path records this pass's start as the fallback for when the passes run out.
        packet.lastSafe = packet.position;
        out = Add(packet.position, packet.velocity);
        return out;
    }
    if (packet.embedded) {
        // This is the signed distance to the plane minus 1, so moving back by it leaves the centre
        // one radius off; for example, 0.4 in front gives -0.6 and pushes out by 0.6.
        const float depth = Dot(packet.embedNormal, packet.position) + packet.embedD - 1.0f;
        packet.position = Sub(packet.position, Mul(packet.embedNormal, depth));
        if (contact)
            contact->embedded = packet.embedded;
        out = packet.position;
        return out;
    }

    const Vector3 destination = Add(packet.position, packet.velocity);
    Vector3 newBase = packet.basePoint;
    // Advances to kKeepOff short of contact: a velocity of length 2 with nearest 1.01 moves by
    // 1.0, and anything closer than kKeepOff stays put.
    if (packet.nearest >= kKeepOff)
        newBase = Add(newBase, Mul(packet.velocity, (packet.nearest - kKeepOff) / packet.velocity.Length()));
    const Vector3 slideNormal = Normalized(Sub(newBase, packet.hitOnTriangle));
    const float slideD = -Dot(slideNormal, packet.hitOnTriangle);
    if (!slide) {
        out = newBase;
        return out;
    }

    // From here on collisionNormal is a world direction, which is what contact receives and what
    // the ground test reads.
    packet.collisionNormal = ToWorldDirection(packet, packet.collisionNormal);
    if (contact) {
        contact->normal = packet.collisionNormal;
        contact->surface = packet.surface;
        contact->embedded = packet.embedded;
    }
    // A walker stops instead of sliding when both the surface normal and the slide plane tilt up
    // more than kFlatY.
    if (packet.walking && packet.collisionNormal.y > kFlatY && ToWorldDirection(packet, slideNormal).y > kFlatY) {
        out = newBase;                                    // standing on ground
        return out;
    }

    // Projects the intended destination onto the slide plane; the remaining velocity runs from the
    // touch point to it.
    const Vector3 newDestination = Sub(destination, Mul(slideNormal, Dot(slideNormal, destination) + slideD));
    Vector3 newVelocity = Sub(newDestination, packet.hitOnTriangle);
    const float cosine = Dot(newVelocity, packet.velocity) / (newVelocity.Length() * packet.velocity.Length());
    // A slide nearly parallel to the old velocity gains nothing, so the move ends at newBase.
    if (cosine >= 0.99999f && cosine <= 1.00001f) {
        out = newBase;
        return out;
    }
    // The next pass starts where this one stopped.
    packet.position = newBase;
    packet.basePoint = newBase;
    // Walkers scale the slide by 2.5 times the surface value, while other movers halve it on
    // anything not flat enough to stand on.
    if (packet.walking)
        newVelocity = Mul(newVelocity, 2.5f * packet.surface);
    else if (packet.collisionNormal.y < kFlatY)
        newVelocity = Mul(newVelocity, 0.5f);
    packet.velocity = newVelocity;
    // Recursive passes get no contact, so only the first pass writes it.
    if (packet.depth < kMaxDepth)
        return CollideAndSlide(out, packet, list, nullptr, 1);
    out = packet.lastSafe;
    return out;
}

Vector3& SweptMove(Vector3& out, CZPH_SweepPacket& packet, const CZPH_SweepTriangleList& list,
                   CZPH_Contact* contact, int32_t slide) {
    const float length = packet.velocity.Length();
    if (length == 0.0f || !std::isfinite(length)) {     // an endless velocity would step forever
        out = Vector3(0, 0, 0);
        return out;
    }
    if (packet.walking)
        return CollideAndSlide(out, packet, list, contact, slide);
    const Vector3 dir = Mul(packet.velocity, 1.0f / length);
    // Non-walkers step 0.5 at a time when the move is longer than 0.6, and otherwise take one
    // step; for example, 1.2 runs as 0.5, 0.5 and 0.2.
    const float stepLength = length > 0.6f ? 0.5f : 1.0f;
    out = packet.position;
    for (float left = length; left > 0.0f; left -= stepLength) {
        packet.velocity = Mul(dir, left < stepLength ? left : stepLength);
        CollideAndSlide(out, packet, list, contact, slide);
        packet.position = out;
        packet.basePoint = out;
    }
    return out;
}
