#pragma once
#include "Engine/core/MathLib.h"
#include "Engine/scene/SweptEllipsoid.h"

#include <cstdint>

class CZPH_Scene;
struct CZPH_SceneBox;
class CZPH_SceneEntity;

// The spatial questions both scene kinds answer through their collision part. The engine reaches the part
// of the active scene through this interface; the scene is set when the engine makes it active.
class CZPH_SceneCollision {
public:
    CZPH_SceneCollision() = default;
    CZPH_SceneCollision(const CZPH_SceneCollision&) = delete;
    CZPH_SceneCollision& operator=(const CZPH_SceneCollision&) = delete;
    virtual ~CZPH_SceneCollision() = default;

    virtual void InsertBox(CZPH_SceneBox* box) = 0;
    virtual void RemoveBox(CZPH_SceneBox* box) = 0;
    // Moves the matrix's translation; returns 1 when the move touched something. contact may be null.
    virtual int32_t MoveEllipsoid(Matrix4& world, const Vector3& radii, const Vector3& velocity, CZPH_Contact* contact,
                                  int32_t mode, int32_t slide) = 0;
    // Writes the positions of the triangles around a sphere into 44-byte vertices, three per triangle.
    virtual void CollectTriangles(const Vector3& centre, float radius, float* vertices, uint32_t vertexCapacity,
                                  uint32_t& triangleCount) = 0;
    virtual int32_t SegmentTest(const Vector3& from, const Vector3& to, float limit, uint32_t mask) = 0;
    // The distance of the object picked, or -1.
    virtual float PickObject(CZPH_SceneEntity** picked, const Vector3& origin, const Vector3& dir, float maxDistance,
                             uint32_t mask) = 0;
    // The distance to what the ray meets first, or -1; kind tells what it met.
    virtual float RayDistance(const Vector3& origin, const Vector3& dir, float maxDistance, int32_t* kind,
                              int32_t coarse, int32_t restrict) = 0;
    // The role value of the first box holding the matrix's translation whose roles meet the mask, or 0.
    virtual int32_t BoxAtPoint(const Matrix4& m, uint32_t roleMask) = 0;

    void SetScene(CZPH_Scene* scene) { m_scene = scene; }
    CZPH_Scene* Scene() const { return m_scene; }

private:
    CZPH_Scene* m_scene = nullptr;
};
