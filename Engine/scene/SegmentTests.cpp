/*
 * Tests a world-space segment against axis-aligned boxes in an object's space. Both entry points
 * move the segment ends through the given matrix, then EntersBox clips the segment to each box and
 * measures from the moved start to the entry point. The mesh variant builds each box's corners
 * from its stored centre and half extents through MeshBoxMin and MeshBoxMax.
 */
#include "Engine/scene/SegmentTests.h"

#include "Engine/core/Geometry.h"
#include "Engine/model/Model.h"

namespace {

// 1 and the entry distance when the object-space segment from-to enters the box mn-mx.
int32_t EntersBox(const Vector3& mn, const Vector3& mx, const Vector3& from, const Vector3& to, float& distance) {
    Vector3 entry;
    if (!ClipSegmentToBox(mn, mx, from, to, entry))
        return 0;
    // Measured from the segment start: start (0,0,0) and entry (3,4,0) give 5. On a miss, distance
    // is left as it was.
    distance = Vector3(entry.x - from.x, entry.y - from.y, entry.z - from.z).Length();
    return 1;
}

} // namespace

int32_t SegmentHitsBox(const Matrix4& m, const Vector3& centre, const Vector3& half, const Vector3& a,
                       const Vector3& b, float& distance) {
    Vector3 from, to;
    Vector3TransformPoint(from, m, a);
    Vector3TransformPoint(to, m, b);
    const Vector3 mn(centre.x - half.x, centre.y - half.y, centre.z - half.z);
    const Vector3 mx(centre.x + half.x, centre.y + half.y, centre.z + half.z);
    return EntersBox(mn, mx, from, to, distance);
}

int32_t SegmentHitsMeshBoxes(const Matrix4& m, const CZPH_ModelMesh* meshes, size_t count, const Vector3& a,
                             const Vector3& b, float& distance) {
    Vector3 from, to;
    Vector3TransformPoint(from, m, a);
    Vector3TransformPoint(to, m, b);
    // Counts down from count - 1 to 0, so a count of 0 runs no pass and returns 0.
    for (size_t i = count; i-- > 0;) {
        Vector3 mn, mx;
        MeshBoxMin(meshes[i], mn);
        MeshBoxMax(meshes[i], mx);
        if (EntersBox(mn, mx, from, to, distance))
            return 1;
    }
    return 0;
}

void MeshBoxMin(const CZPH_ModelMesh& mesh, Vector3& out) {
    out = Vector3(mesh.boxCentre[0] - mesh.boxHalf[0], mesh.boxCentre[1] - mesh.boxHalf[1],
                  mesh.boxCentre[2] - mesh.boxHalf[2]);
}

void MeshBoxMax(const CZPH_ModelMesh& mesh, Vector3& out) {
    out = Vector3(mesh.boxCentre[0] + mesh.boxHalf[0], mesh.boxCentre[1] + mesh.boxHalf[1],
                  mesh.boxCentre[2] + mesh.boxHalf[2]);
}
