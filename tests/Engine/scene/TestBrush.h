#pragma once
#include "Engine/scene/BrushFaces.h"
#include "Engine/core/MathLib.h"

#include <cstdint>
#include <utility>
#include <vector>

// A brush built from plain arrays: positions become 44-byte vertices, the rest of each vertex is noise.
struct TestBrush {
    std::vector<float> vertices;
    std::vector<uint16_t> indices;
    CZPH_BrushFaces faces;

    TestBrush(std::vector<Vector3> positions, std::vector<uint16_t> triangleIndices, uint32_t flags = 0,
              float surface = 1.0f)
        : indices(std::move(triangleIndices)) {
        for (const Vector3& p : positions) {
            vertices.insert(vertices.end(), {p.x, p.y, p.z});
            vertices.insert(vertices.end(), kBrushVertexFloats - 3, -999.0f);
        }
        faces.flags = flags;
        faces.faceCount = static_cast<uint32_t>(indices.size() / 3);
        faces.vertices = vertices.data();
        faces.indices = indices.data();
        faces.surface = surface;
    }
};
