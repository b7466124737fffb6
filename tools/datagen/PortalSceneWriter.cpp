#include "tools/datagen/PortalSceneWriter.h"

#include "platform/core/ByteIO.h"
#include "tools/datagen/LightmapWriter.h"

namespace datagen {

namespace {

void Vec3(plat::ByteWriter& o, const SceneVec3& v) {
    for (float f : v) o.F32(f);
}

} // namespace

std::vector<uint8_t> SceneBrushBody(const SceneBrushChunk& chunk) {
    int32_t total = 0;
    for (const SceneBrushObject& object : chunk.objects) total += static_cast<int32_t>(object.brushes.size());
    plat::ByteWriter o;
    o.I32(chunk.total >= 0 ? chunk.total : total);
    o.I32(static_cast<int32_t>(chunk.objects.size()));
    for (const SceneBrushObject& object : chunk.objects) {
        o.FixedString(object.name, 64);
        o.U32(0);
        o.I32(static_cast<int32_t>(object.brushes.size()));
        for (const SceneBrushRecord& b : object.brushes) {
            o.FixedString(b.name, 64);
            o.I32(static_cast<int32_t>(b.vertices.size()));
            for (const SceneBrushVertex& v : b.vertices) {
                Vec3(o, v.position);
                Vec3(o, v.normal);
                o.U32(v.colour);
                for (float f : {v.u0, v.v0, v.u1, v.v1}) o.F32(f);
            }
            o.I32(static_cast<int32_t>(b.indices.size()));
            for (uint16_t i : b.indices) o.U16(i);
            o.U32(b.stageShader);
            for (const std::string& t : b.textures) o.FixedString(t, 256);
            o.FixedString(b.userShader, 256);
            o.I32(b.lightmap);
            Vec3(o, b.half);
            Vec3(o, b.centre);
            o.U32(b.flags);
            o.F32(b.surface);
        }
        o.Zeros(24);
    }
    return o.Data();
}

SceneBrushRecord SceneBoxBrush(const SceneVec3& c, const SceneVec3& h, bool facingIn, const std::string& texture) {
    SceneBrushRecord b;
    b.name = texture;
    b.textures[0] = texture;
    b.half = h;
    b.centre = c;
    // Corner k has +x for bit 0, +y for bit 1 and +z for bit 2.
    for (uint32_t k = 0; k < 8; ++k) {
        SceneBrushVertex v;
        v.position = {c[0] + (k & 1 ? h[0] : -h[0]), c[1] + (k & 2 ? h[1] : -h[1]), c[2] + (k & 4 ? h[2] : -h[2])};
        v.u0 = v.u1 = k & 1 ? 1.0f : 0.0f;
        v.v0 = v.v1 = k & 2 ? 1.0f : 0.0f;
        b.vertices.push_back(v);
    }
    // Each face's corners wound so that (c1 - c0) x (c2 - c0) points out of the box; facing in reverses them.
    const uint16_t faces[6][4] = {{0, 4, 6, 2}, {1, 3, 7, 5}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 2, 3, 1}, {4, 5, 7, 6}};
    for (const auto& f : faces) {
        const uint16_t tri[6] = {f[0], f[1], f[2], f[0], f[2], f[3]};
        for (int i = 0; i < 6; i += 3) {
            b.indices.push_back(tri[i]);
            b.indices.push_back(facingIn ? tri[i + 2] : tri[i + 1]);
            b.indices.push_back(facingIn ? tri[i + 1] : tri[i + 2]);
        }
    }
    return b;
}

std::vector<uint8_t> SceneCellBody(const std::vector<SceneCellRecord>& cells) {
    plat::ByteWriter o;
    o.I32(static_cast<int32_t>(cells.size()));
    for (const SceneCellRecord& c : cells) {
        o.FixedString(c.name, 64);
        o.U32(c.flags);
        o.Zeros(12);
        o.I32(static_cast<int32_t>(c.boxes.size()));
        for (const SceneCellBox& box : c.boxes) {
            Vec3(o, box.half);
            for (float f : box.matrix) o.F32(f);
        }
        o.I32(static_cast<int32_t>(c.brushes.size()));
        for (int32_t b : c.brushes) o.I32(b);
    }
    return o.Data();
}

std::vector<uint8_t> ScenePortalBody(const std::vector<ScenePortalRecord>& portals) {
    plat::ByteWriter o;
    o.I32(static_cast<int32_t>(portals.size()));
    for (const ScenePortalRecord& p : portals) {
        o.FixedString(p.name, 64);
        o.I32(p.cellA);
        for (const SceneVec3& v : p.quadA) Vec3(o, v);
        o.I32(p.cellB);
        for (const SceneVec3& v : p.quadB) Vec3(o, v);
    }
    return o.Data();
}

std::vector<uint8_t> SceneCollisionGridBody(const SceneCollisionGrid& grid) {
    plat::ByteWriter o;
    o.F32(grid.squareSize);
    o.I32(grid.width);
    o.I32(grid.depth);
    o.F32(grid.originX);
    o.F32(grid.originZ);
    for (const auto& square : grid.squares) {
        o.U16(static_cast<uint16_t>(square.size()));
        for (const SceneGridEntry& e : square) {
            o.U16(e.brush);
            o.U16(e.triangle);
        }
    }
    return o.Data();
}

PortalSample MakePortalSample() {
    constexpr float kRoom = 400.0f, kHalfHeight = 100.0f;
    constexpr uint16_t kBoxTriangles = 12;
    PortalSample sample;
    sample.textures = {"stone.tga", "wood.tga", "stone.tga"};
    SceneBrushObject rooms{"rooms", {}};
    std::vector<SceneCellRecord> cells;
    SceneCollisionGrid grid;
    grid.squareSize = kRoom;
    grid.width = 3;
    grid.depth = 1;
    std::vector<LightmapImage> lightmaps;
    for (int32_t i = 0; i < 3; ++i) {
        const SceneVec3 centre = {kRoom * static_cast<float>(i) + kRoom / 2, kHalfHeight, kRoom / 2};
        const SceneVec3 half = {kRoom / 2, kHalfHeight, kRoom / 2};
        SceneBrushRecord brush = SceneBoxBrush(centre, half, true, sample.textures[static_cast<size_t>(i)]);
        brush.lightmap = i + 1;
        brush.textures[1] = brush.textures[0];
        brush.userShader = "lmap.ush";
        rooms.brushes.push_back(brush);
        cells.push_back({"room" + std::to_string(i), 0, {{half, SceneIdentity(centre[0], centre[1], centre[2])}}, {i}});
        std::vector<SceneGridEntry> square;
        for (uint16_t t = 0; t < kBoxTriangles; ++t) square.push_back({static_cast<uint16_t>(i), t});
        grid.squares.push_back(square);
        lightmaps.push_back(SolidLightmap(16, 0xFF000000u | 0x404040u * static_cast<uint32_t>(i + 1)));
    }
    std::vector<ScenePortalRecord> portals;
    for (int32_t i = 0; i < 2; ++i) {
        const float x = kRoom * static_cast<float>(i + 1);
        const ScenePortalQuad fromWest = {{{x, 0, 150}, {x, 150, 150}, {x, 150, 250}, {x, 0, 250}}};
        const ScenePortalQuad fromEast = {{{x, 0, 250}, {x, 150, 250}, {x, 150, 150}, {x, 0, 150}}};
        portals.push_back({"door" + std::to_string(i), i, fromWest, i + 1, fromEast});
    }
    sample.chunks = {{kSceneChunkBrushes, SceneBrushBody({-1, {rooms}})},
                     {kSceneChunkCells, SceneCellBody(cells)},
                     {kSceneChunkPortals, ScenePortalBody(portals)},
                     {kSceneChunkCollisionGrid, SceneCollisionGridBody(grid)}};
    sample.scene = SceneFileBytes(15, 2, sample.chunks, {0, 0, 0, 3 * kRoom, 2 * kHalfHeight, kRoom});
    sample.lightmaps = LightmapFile(lightmaps, 0);
    return sample;
}

} // namespace datagen
