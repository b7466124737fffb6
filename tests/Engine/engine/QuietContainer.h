/*
 * Gives tests a scene collision container whose queries report no contact, no triangle, no box and
 * no hit.
 */
#pragma once
#include "Engine/scene/SceneCollision.h"

// A scene container that finds nothing; tests override the ray they answer.
class QuietContainer : public CZPH_SceneCollision {
public:
    void InsertBox(CZPH_SceneBox*) override {}
    void RemoveBox(CZPH_SceneBox*) override {}
    int32_t MoveEllipsoid(Matrix4&, const Vector3&, const Vector3&, CZPH_Contact*, int32_t, int32_t) override { return 0; }
    // count is set to 0, so the caller's buffer is read as empty.
    void CollectTriangles(const Vector3&, float, float*, uint32_t, uint32_t& count) override { count = 0; }
    int32_t SegmentTest(const Vector3&, const Vector3&, float, uint32_t) override { return 0; }
    // The picked entity is cleared as well as -1 returned, so a caller reading it finds no entity.
    float PickObject(CZPH_SceneEntity** picked, const Vector3&, const Vector3&, float, uint32_t) override {
        *picked = nullptr;
        return -1.0f;
    }
    float RayDistance(const Vector3&, const Vector3&, float, int32_t*, int32_t, int32_t) override { return -1.0f; }
    int32_t BoxAtPoint(const Matrix4&, uint32_t) override { return 0; }
};
