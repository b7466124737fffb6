/*
 * Gives character movement tests a collision world made of oriented solid boxes. BoxCollision
 * answers MoveEllipsoid with the scene's swept-ellipsoid solver: it starts a sweep packet, gathers
 * the triangles of every box, slides in ellipsoid space and adds the resulting world displacement
 * to the matrix's translation row. Every other collision query reports nothing. AddGround and
 * AddSteepSlope place the two standard boxes.
 */
#pragma once
#include "CharFixtures.h"
#include "Engine/scene/SceneCollision.h"
#include "Engine/scene/SweptEllipsoid.h"

#include <cstring>
#include <vector>

namespace charfix {

// A collision part over a few solid boxes, moving through the scene's own swept-ellipsoid solver.
class BoxCollision : public CZPH_SceneCollision {
public:
    struct Box {
        Matrix4 matrix;                                    // rows 0 to 2 the axes, row 3 the centre
        Vector3 half;
    };

    // Boxes may be added between moves, because the triangles are rebuilt on each MoveEllipsoid.
    void AddBox(const Matrix4& matrix, const Vector3& half) { boxes.push_back({matrix, half}); }

    int32_t MoveEllipsoid(Matrix4& world, const Vector3& radii, const Vector3& velocity, CZPH_Contact* contact,
                          int32_t mode, int32_t slide) override {
        // Counts every call, including the ones that return early for a near-zero velocity.
        ++moves;
        // Below this squared length nothing moves, the contact is left untouched and no hit is
        // reported.
        if (velocity.LengthSq() < 0.00001f) return 0;
        CZPH_SweepPacket packet = StartSweep(world, radii, velocity, mode);
        m_sweep.Clear();
        for (const Box& box : boxes) AddBoxTriangles(m_sweep, packet, box.matrix, box.half, 0);
        // Overwrites the packet's velocity with the world velocity mapped into ellipsoid space,
        // where SweptMove works.
        Vector3TransformNormal(packet.velocity, packet.toEllipsoid, velocity);
        // Zeroed before the sweep, so any field the solver does not set reads as zero.
        if (contact) std::memset(contact, 0, sizeof *contact);
        Vector3 moved, displacement;
        SweptMove(moved, packet, m_sweep, contact, slide);
        // The solver's result is in ellipsoid space; it is mapped back before being added, and
        // only the translation row changes, so the orientation rows keep their values.
        Vector3TransformNormal(displacement, packet.fromEllipsoid, moved);
        world.m[3][0] += displacement.x;
        world.m[3][1] += displacement.y;
        world.m[3][2] += displacement.z;
        // Nonzero when the sweep met any triangle.
        return packet.foundAny;
    }
    void InsertBox(CZPH_SceneBox*) override {}
    void RemoveBox(CZPH_SceneBox*) override {}
    // No triangles, hits or boxes are reported; distance queries answer -1.
    void CollectTriangles(const Vector3&, float, float*, uint32_t, uint32_t& count) override { count = 0; }
    int32_t SegmentTest(const Vector3&, const Vector3&, float, uint32_t) override { return 0; }
    float PickObject(CZPH_SceneEntity**, const Vector3&, const Vector3&, float, uint32_t) override { return -1.0f; }
    float RayDistance(const Vector3&, const Vector3&, float, int32_t*, int32_t, int32_t) override { return -1.0f; }
    int32_t BoxAtPoint(const Matrix4&, uint32_t) override { return 0; }

    std::vector<Box> boxes;
    int32_t moves = 0;

private:
    CZPH_SweepTriangleList m_sweep;
};

// Flat ground with its top at y = 0 around the origin.
inline void AddGround(BoxCollision& collision) {
    Matrix4 m(true);
    m.m[3][1] = -500.0f;
    // A half height of 500 centred at y = -500 puts the top face at y = 0, and the half sizes of
    // 20000 cover x and z well beyond any test path.
    collision.AddBox(m, Vector3(20000.0f, 500.0f, 20000.0f));
}

// A slope of 70 degrees (upward normal component 0.34) whose face passes through (4698.5, 1710, 0).
inline void AddSteepSlope(BoxCollision& collision) {
    Matrix4 m(true);
    // 1.2217305 radians is the 70 degrees. The box stays centred at the origin, so the quoted face
    // point lies 5000 from the centre (4698.5² + 1710² ≈ 5000²), which is the half size.
    m.RotationZ(1.2217305f);
    collision.AddBox(m, Vector3(5000.0f, 5000.0f, 5000.0f));
}

} // namespace charfix
