#pragma once
#include "Engine/core/MathLib.h"

#include <cstddef>
#include <cstdint>

struct CZPH_ModelMesh;

// Segment a-b (world space) against a box given in an object's space by centre and half extents; m is the
// object's inverse world matrix. 1 and the distance from a to where the segment enters the box, measured in
// the object's space (m's scale is not undone), or 0.
int32_t SegmentHitsBox(const Matrix4& m, const Vector3& centre, const Vector3& half, const Vector3& a,
                       const Vector3& b, float& distance);

// The same against the boxes of a model's meshes, tried from the last mesh to the first: the first box the
// segment enters answers, so where boxes overlap the last mesh's box wins, not the nearest.
int32_t SegmentHitsMeshBoxes(const Matrix4& m, const CZPH_ModelMesh* meshes, size_t count, const Vector3& a,
                             const Vector3& b, float& distance);

void MeshBoxMin(const CZPH_ModelMesh& mesh, Vector3& out);
void MeshBoxMax(const CZPH_ModelMesh& mesh, Vector3& out);
