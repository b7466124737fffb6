#pragma once
#include "Engine/scene/SceneCollision.h"

#include <cstdint>
#include <vector>

// A collision part whose ground is the plane y = 0 cut in squares of 50 units: the triangle query gives the
// two triangles of every square whose centre lies within the radius (in the scene's 11-float vertices), the
// ray query where a ray down meets the plane.
class DecalTestCollision : public CZPH_SceneCollision {
public:
    static constexpr float kCell = 50.0f;

    void InsertBox(CZPH_SceneBox*) override {}
    void RemoveBox(CZPH_SceneBox*) override {}
    int32_t MoveEllipsoid(Matrix4&, const Vector3&, const Vector3&, CZPH_Contact*, int32_t, int32_t) override { return 0; }
    void CollectTriangles(const Vector3& centre, float radius, float* vertices, uint32_t capacity,
                          uint32_t& triangleCount) override {
        ++queries;
        triangleCount = 0;
        const int32_t reach = static_cast<int32_t>(radius / kCell) + 1;
        const float baseX = kCell * static_cast<float>(static_cast<int32_t>(centre.x / kCell));
        const float baseZ = kCell * static_cast<float>(static_cast<int32_t>(centre.z / kCell));
        for (int32_t i = -reach; i <= reach; ++i)
            for (int32_t k = -reach; k <= reach; ++k) {
                const float x0 = baseX + static_cast<float>(i) * kCell, z0 = baseZ + static_cast<float>(k) * kCell;
                const float cx = x0 + kCell / 2 - centre.x, cz = z0 + kCell / 2 - centre.z;
                if (cx * cx + cz * cz > radius * radius) continue;
                const float corners[6][2] = {{x0, z0}, {x0, z0 + kCell}, {x0 + kCell, z0},
                                             {x0 + kCell, z0}, {x0, z0 + kCell}, {x0 + kCell, z0 + kCell}};
                for (uint32_t t = 0; t < 2; ++t) {
                    if ((triangleCount + 1) * 3 > capacity) return;
                    for (uint32_t c = 0; c < 3; ++c) {
                        float* v = vertices + (triangleCount * 3 + c) * 11;
                        v[0] = corners[t * 3 + c][0];
                        v[1] = 0.0f;
                        v[2] = corners[t * 3 + c][1];
                    }
                    ++triangleCount;
                }
            }
    }
    int32_t SegmentTest(const Vector3&, const Vector3&, float, uint32_t) override { return 0; }
    float PickObject(CZPH_SceneEntity**, const Vector3&, const Vector3&, float, uint32_t) override { return -1.0f; }
    // Where a ray going down meets the ground within its length, else -1.
    float RayDistance(const Vector3& origin, const Vector3& direction, float length, int32_t* kind, int32_t,
                      int32_t) override {
        if (kind) *kind = 0;
        if (!(direction.y < 0.0f) || origin.y < 0.0f) return -1.0f;
        const float distance = origin.y / -direction.y;
        return distance <= length ? distance : -1.0f;
    }
    int32_t BoxAtPoint(const Matrix4&, uint32_t) override { return 0; }

    uint32_t queries = 0;
};
