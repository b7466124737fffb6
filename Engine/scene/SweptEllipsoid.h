#pragma once
#include "Engine/core/MathLib.h"
#include "Engine/scene/SweepTriangleList.h"

#include <cstdint>

// The mover while the solver runs. Everything but the world-side inputs is in ellipsoid space, where the
// mover is a sphere of radius 1 centred at the origin when the move starts. Zero-filled before a move.
struct CZPH_SweepPacket {
    Matrix4 world;                                        // the mover's world matrix
    Vector3 radii;
    Vector3 worldVelocity;
    Matrix4 toEllipsoid;                                  // inverse world matrix, then diag(1 / radii)
    Matrix4 fromEllipsoid;
    Vector3 basePoint;                                    // where the running pass started
    Vector3 position;                                     // the sphere centre under test
    Vector3 velocity;                                     // what is left to move
    Vector3 lastSafe;
    Vector3 collisionNormal;
    int32_t embedded;
    int32_t walking;
    float surface;
    Vector3 embedNormal;
    float embedD;
    int32_t found;
    int32_t foundAny;
    float nearest;
    Vector3 hitOnSphere;
    Vector3 hitOnTriangle;
    int32_t depth;
};

// What a move touched, for its caller.
struct CZPH_Contact {
    Vector3 normal;                                       // world space
    float surface;
    int32_t embedded;
};

// Appends the 12 triangles of a box (matrix rows 0 to 2 the axes, row 3 the centre; half extents) seen in
// the packet's ellipsoid space, facing out; nothing unless more than 13 records are free.
// A packet for a move of the mover at `world` with its ellipsoid radii: the two ellipsoid-space matrices
// set, everything the passes fill cleared.
CZPH_SweepPacket StartSweep(const Matrix4& world, const Vector3& radii, const Vector3& velocity, int32_t walking);

void AddBoxTriangles(CZPH_SweepTriangleList& list, const CZPH_SweepPacket& packet, const Matrix4& box,
                     const Vector3& half, uint32_t owner);
// Finds the nearest triangle the sphere meets along its remaining velocity, and any that embeds it.
void SphereVsTriangles(CZPH_SweepPacket& packet, const CZPH_SweepTriangleList& list);
// One pass of the move and its slides; returns the new base point in ellipsoid space.
Vector3& CollideAndSlide(Vector3& out, CZPH_SweepPacket& packet, const CZPH_SweepTriangleList& list,
                         CZPH_Contact* contact, int32_t slide);
// The solver's entry point: the whole move for a walker, otherwise in steps of at most one unit.
Vector3& SweptMove(Vector3& out, CZPH_SweepPacket& packet, const CZPH_SweepTriangleList& list,
                   CZPH_Contact* contact, int32_t slide);
