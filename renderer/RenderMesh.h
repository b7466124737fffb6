#pragma once
#include "Engine/core/MathLib.h"
#include "renderer/DrawItems.h"

#include <cstdint>
#include <vector>

// The renderer's own vertex layouts. Both are packed exactly as the device reads them.
struct PlainVertex {
    static constexpr uint32_t kFVF = 0x252;                // position, normal, diffuse, two coordinate sets
    static constexpr uint32_t kStride = 44;
    float position[3];
    float normal[3];
    uint32_t diffuse;                                      // ARGB
    float uv0[2];
    float uv1[2];
};

struct TangentVertex {
    static constexpr uint32_t kFVF = 0x402D2;              // position, normal, diffuse, specular, uv, tangent
    static constexpr uint32_t kStride = 52;
    float position[3];
    float normal[3];
    uint32_t diffuse;
    uint32_t specular;
    float uv0[2];
    float tangent[3];                                      // sent as the second coordinate set
};

static_assert(sizeof(PlainVertex) == PlainVertex::kStride);
static_assert(sizeof(TangentVertex) == TangentVertex::kStride);

// The geometry of one drawable part of a model or scene object. It holds its vertices in one of the two
// layouts (the tangent flag says which), 16-bit indices, and a copy of the positions that deformation works
// from. The description handed to the mesh queue takes its vertex format and stride from VertexFormat()
// and Stride().
struct CZPH_RenderMesh {
    std::vector<PlainVertex> plain;                        // used while tangentFlag is 0
    std::vector<TangentVertex> tangents;                   // used while tangentFlag is 1
    std::vector<float> savedPositions;                     // three floats per vertex, or empty
    std::vector<uint16_t> indices;
    std::vector<Matrix4> tangentSpace;                     // per-vertex tangent axes for bump lighting
    uint32_t vertexCount = 0;
    uint32_t secondCount = 0;                              // kept for the owner; the renderer never reads it
    uint32_t indexCount = 0;
    uint32_t tangentFlag = 0;
    DrawDesc desc;                                         // what QueueMesh copies; the conversions keep
                                                           // its vertex array, format and stride current
    float lightPosition[3] = {};                           // the bump effect's last light, cleared by Init

    void Init();
    void FreeGeometry();

    uint32_t VertexFormat() const { return tangentFlag ? TangentVertex::kFVF : PlainVertex::kFVF; }
    uint32_t Stride() const { return tangentFlag ? TangentVertex::kStride : PlainVertex::kStride; }
    void* VertexData() { return tangentFlag ? static_cast<void*>(tangents.data()) : plain.data(); }
    const float* VertexPosition(uint32_t i) const {
        return tangentFlag ? tangents[i].position : plain[i].position;
    }

    // Both keep position, normal, diffuse colour and the first coordinates; the tangent form starts with a
    // white specular colour and a zero tangent, the plain form with zero second coordinates.
    void ConvertToTangentVertices();
    void ConvertToPlainVertices();
    // Points the description at the vertex array in use, with its format and stride.
    void SyncDescription();
    // Rebuilds tangentSpace, smoothed across shared normals, when the mesh holds tangent vertices.
    void ComputeTangents();
    // Copies every vertex position into savedPositions, allocating it on first use.
    void SavePositions();
};

// The unit normal of the triangle p0 p1 p2: (p0 - p1) x (p2 - p1), normalised. A triangle of no area has no
// direction; it gives the zero vector rather than the NaN a division by its zero length would give.
void ComputeFaceNormal(const float p0[3], const float p1[3], const float p2[3], float out[3]);
