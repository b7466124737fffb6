/*
 * Keeps a mesh's vertices in one of two layouts and moves them between the two. Each conversion
 * builds the other array, frees the old one, flips tangentFlag and then calls SyncDescription, so
 * the draw description follows the array in use. ComputeTangents works only on the tangent layout.
 * SavePositions reads positions through whichever layout is current. Init and FreeGeometry leave
 * an empty plain mesh.
 */
#include "renderer/RenderMesh.h"

#include "Engine/core/MathLib.h"
#include "renderer/TangentSpace.h"

#include <algorithm>
#include <cstring>

void CZPH_RenderMesh::Init() {
    // FreeGeometry also zeroes tangentFlag, so after Init the accessors report the plain layout.
    FreeGeometry();
    desc = DrawDesc{};
    lightPosition[0] = lightPosition[1] = lightPosition[2] = 0.0f;
}

void CZPH_RenderMesh::FreeGeometry() {
    plain = {};
    tangents = {};
    savedPositions = {};
    indices = {};
    tangentSpace = {};
    vertexCount = 0;
    secondCount = 0;
    indexCount = 0;
    tangentFlag = 0;
}

void CZPH_RenderMesh::ConvertToTangentVertices() {
    // An empty mesh keeps its flag, so converting a mesh with no vertices leaves it plain. The
    // loop reads plain[0] to plain[vertexCount - 1], so plain must hold at least vertexCount
    // entries.
    if (tangentFlag || vertexCount == 0) return;
    std::vector<TangentVertex> out(vertexCount);
    for (uint32_t i = 0; i < vertexCount; ++i) {
        const PlainVertex& p = plain[i];
        TangentVertex& t = out[i];
        std::memcpy(t.position, p.position, sizeof t.position);
        std::memcpy(t.normal, p.normal, sizeof t.normal);
        t.diffuse = p.diffuse;
        t.specular = 0xFFFFFFFFu;
        std::memcpy(t.uv0, p.uv0, sizeof t.uv0);
        t.tangent[0] = t.tangent[1] = t.tangent[2] = 0.0f;
    }
    tangents = std::move(out);
    // The second coordinate set uv1 has no place in the tangent layout and is lost here.
    plain = {};
    tangentFlag = 1;
    // This must follow the flag change: VertexData, VertexFormat and Stride all choose by
    // tangentFlag.
    SyncDescription();
}

void CZPH_RenderMesh::ConvertToPlainVertices() {
    if (!tangentFlag || vertexCount == 0) return;
    std::vector<PlainVertex> out(vertexCount);
    for (uint32_t i = 0; i < vertexCount; ++i) {
        const TangentVertex& t = tangents[i];
        PlainVertex& p = out[i];
        std::memcpy(p.position, t.position, sizeof p.position);
        std::memcpy(p.normal, t.normal, sizeof p.normal);
        p.diffuse = t.diffuse;
        std::memcpy(p.uv0, t.uv0, sizeof p.uv0);
        p.uv1[0] = p.uv1[1] = 0.0f;
    }
    plain = std::move(out);
    tangents = {};
    // The tangent axes describe tangent vertices only, so they are dropped with them.
    tangentSpace = {};
    tangentFlag = 0;
    SyncDescription();
}

void CZPH_RenderMesh::SyncDescription() {
    desc.vertices = VertexData();
    desc.fvf = VertexFormat();
    desc.stride = Stride();
}

void CZPH_RenderMesh::ComputeTangents() {
    // The arrays bound what is read whatever the counts say.
    if (!tangentFlag || tangents.size() < vertexCount) return;
    // If the two disagree, the smaller count wins. For example, indexCount 300 with 240 stored
    // indices passes 240.
    const uint32_t usableIndices = std::min<uint32_t>(indexCount, static_cast<uint32_t>(indices.size()));
    ComputeTangentSpace(tangentSpace, tangents.data(), vertexCount, indices.empty() ? nullptr : indices.data(),
                        usableIndices, true);
}

void CZPH_RenderMesh::SavePositions() {
    if (vertexCount == 0) return;
    // The product is taken in size_t, so a large vertexCount cannot wrap a 32-bit multiply. For
    // example, 1000 vertices give 3000 floats.
    savedPositions.resize(size_t{vertexCount} * 3);
    // The 12 bytes are the three position floats.
    for (uint32_t i = 0; i < vertexCount; ++i) std::memcpy(&savedPositions[size_t{i} * 3], VertexPosition(i), 12);
}

void ComputeFaceNormal(const float p0[3], const float p1[3], const float p2[3], float out[3]) {
    const float a[3] = {p0[0] - p1[0], p0[1] - p1[1], p0[2] - p1[2]};
    const float b[3] = {p2[0] - p1[0], p2[1] - p1[1], p2[2] - p1[2]};
    // This is the cross product a x b. For example, p0 (1,0,0), p1 (0,0,0) and p2 (0,1,0) give a
    // (1,0,0), b (0,1,0) and n (0,0,1).
    const float n[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    const float lengthSq = n[0] * n[0] + n[1] * n[1] + n[2] * n[2];
    const float scale = lengthSq > 0.0f ? InvSqrt(lengthSq) : 0.0f;
    for (int k = 0; k < 3; ++k) out[k] = n[k] * scale;
}
