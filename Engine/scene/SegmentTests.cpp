#include "Engine/scene/SegmentTests.h"

#include "Engine/core/Geometry.h"

int32_t SegmentHitsBox(const Matrix4& m, const Vector3& centre, const Vector3& half, const Vector3& a,
                       const Vector3& b, float& distance) {
    Vector3 from, to, entry;
    Vector3TransformPoint(from, m, a);
    Vector3TransformPoint(to, m, b);
    const Vector3 mn(centre.x - half.x, centre.y - half.y, centre.z - half.z);
    const Vector3 mx(centre.x + half.x, centre.y + half.y, centre.z + half.z);
    if (!ClipSegmentToBox(mn, mx, from, to, entry))
        return 0;
    distance = Vector3(entry.x - from.x, entry.y - from.y, entry.z - from.z).Length();
    return 1;
}
