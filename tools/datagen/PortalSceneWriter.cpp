/*
 * Serialises the bodies of the brush, cell, portal and collision-grid chunks of a portal scene,
 * and builds sample scenes from them. SceneBoxBrush and SceneRoomBrush make brush records whose
 * triangles face out of or into an axis-aligned box. MakePortalSample and MakePortalGrid build the
 * bodies into chunk lists and pass them to SceneFileBytes to form a whole file.
 */
#include "tools/datagen/PortalSceneWriter.h"

#include "platform/core/ByteIO.h"
#include "tools/datagen/LightmapWriter.h"

namespace datagen {

namespace {

void Vec3(plat::ByteWriter& o, const SceneVec3& v) {
    for (float f : v) o.F32(f);
}

} // namespace

// A negative total is replaced by the number of brushes across all objects: objects with 3 and 2
// brushes give 5. A non-negative total is written as given.
std::vector<uint8_t> SceneBrushBody(const SceneBrushChunk& chunk) {
    int32_t total = 0;
    for (const SceneBrushObject& object : chunk.objects) total += static_cast<int32_t>(object.brushes.size());
    plat::ByteWriter o;
    o.I32(chunk.total >= 0 ? chunk.total : total);
    o.I32(static_cast<int32_t>(chunk.objects.size()));
    for (const SceneBrushObject& object : chunk.objects) {
        o.FixedString(object.name, 64);
        // Each object's name is followed by a zero word, and its brushes are followed by 24 zero
        // bytes.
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
            // Every entry of textures gets a 256-byte field, followed by the user shader name.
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

// The box has eight shared corners and twelve triangles. u follows the x bit and v the y bit, so
// only the two faces across z span the full 0..1 square.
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
    // Example: face {0, 4, 6, 2} lies at -x, and (0, 0, 2hz) x (0, 2hy, 2hz) = (-4hy·hz, 0, 0),
    // which points out through -x.
    for (const auto& f : faces) {
        const uint16_t tri[6] = {f[0], f[1], f[2], f[0], f[2], f[3]};
        for (int i = 0; i < 6; i += 3) {
            b.indices.push_back(tri[i]);
            // Facing in swaps each triangle's second and third index, which reverses its winding.
            b.indices.push_back(facingIn ? tri[i + 2] : tri[i + 1]);
            b.indices.push_back(facingIn ? tri[i + 1] : tri[i + 2]);
        }
    }
    return b;
}

namespace {

// A quad whose triangles face along the inward direction, uv 0 to 1 across it.
void AddQuad(SceneBrushRecord& b, const std::array<SceneVec3, 4>& q, const SceneVec3& inward) {
    // The four new vertices share the inward normal, and their uv corners run (0,1), (0,0), (1,0),
    // (1,1).
    const uint16_t first = static_cast<uint16_t>(b.vertices.size());
    const float uv[4][2] = {{0, 1}, {0, 0}, {1, 0}, {1, 1}};
    for (int k = 0; k < 4; ++k) {
        SceneBrushVertex v;
        v.position = q[static_cast<size_t>(k)];
        v.normal = inward;
        v.u0 = v.u1 = uv[k][0];
        v.v0 = v.v1 = uv[k][1];
        b.vertices.push_back(v);
    }
    // (q1 - q0) x (q2 - q0) against the inward direction decides the winding.
    const SceneVec3 e1 = {q[1][0] - q[0][0], q[1][1] - q[0][1], q[1][2] - q[0][2]};
    const SceneVec3 e2 = {q[2][0] - q[0][0], q[2][1] - q[0][1], q[2][2] - q[0][2]};
    const SceneVec3 n = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
    // Example: for the floor, q0 (x0,y0,z0), q1 (x1,y0,z0) and q2 (x1,y0,z1) give n = (0, -4hx·hz,
    // 0). Against an inward +y the dot is negative, so the last two indices of each triangle swap,
    // giving 0,2,1 and 0,3,2.
    const bool along = n[0] * inward[0] + n[1] * inward[1] + n[2] * inward[2] > 0.0f;
    const uint16_t order[6] = {0, 1, 2, 0, 2, 3};
    for (int i = 0; i < 6; i += 3) {
        b.indices.push_back(static_cast<uint16_t>(first + order[i]));
        b.indices.push_back(static_cast<uint16_t>(first + order[along ? i + 1 : i + 2]));
        b.indices.push_back(static_cast<uint16_t>(first + order[along ? i + 2 : i + 1]));
    }
}

// The wall x = const over z0..z1 and y0..y1.
std::array<SceneVec3, 4> XWall(float x, float z0, float z1, float y0, float y1) {
    // Corners run (y0,z0), (y1,z0), (y1,z1), (y0,z1); AddQuad works out the winding from this
    // order.
    return {{{x, y0, z0}, {x, y1, z0}, {x, y1, z1}, {x, y0, z1}}};
}

} // namespace

// The floor, the ceiling and the two z walls are whole quads facing into the room. Each x wall is
// whole unless a doorway names its side.
SceneBrushRecord SceneRoomBrush(const SceneVec3& c, const SceneVec3& h, const std::vector<SceneDoorway>& doorways,
                                const std::string& texture) {
    SceneBrushRecord b;
    b.name = texture;
    b.textures[0] = texture;
    b.half = h;
    b.centre = c;
    const float x0 = c[0] - h[0], x1 = c[0] + h[0], y0 = c[1] - h[1], y1 = c[1] + h[1], z0 = c[2] - h[2], z1 = c[2] + h[2];
    AddQuad(b, {{{x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}, {x0, y0, z1}}}, {0, 1, 0});
    AddQuad(b, {{{x0, y1, z0}, {x1, y1, z0}, {x1, y1, z1}, {x0, y1, z1}}}, {0, -1, 0});
    AddQuad(b, {{{x0, y0, z0}, {x0, y1, z0}, {x1, y1, z0}, {x1, y0, z0}}}, {0, 0, 1});
    AddQuad(b, {{{x0, y0, z1}, {x0, y1, z1}, {x1, y1, z1}, {x1, y0, z1}}}, {0, 0, -1});
    for (bool east : {false, true}) {
        const float x = east ? x1 : x0;
        const SceneVec3 inward = {east ? -1.0f : 1.0f, 0, 0};
        const SceneDoorway* door = nullptr;
        // When several doorways name the same side, the last one is the one used.
        for (const SceneDoorway& d : doorways)
            if (d.east == east) door = &d;
        if (!door) {
            AddQuad(b, XWall(x, z0, z1, y0, y1), inward);
            continue;
        }
        // Doorway z values are absolute. A door leaves three quads: the wall before zMin, the wall
        // after zMax, and a lintel over the gap from y0 + height up to y1. For example, a room
        // spanning z 0..400 and y 0..200 with a door at 150..250 of height 150 gets walls over z
        // 0..150 and 250..400, and a lintel over 150..250 at y 150..200.
        AddQuad(b, XWall(x, z0, door->zMin, y0, y1), inward);
        AddQuad(b, XWall(x, door->zMax, z1, y0, y1), inward);
        AddQuad(b, XWall(x, door->zMin, door->zMax, y0 + door->height, y1), inward);
    }
    return b;
}

// Writes each cell as a 64-byte name, its flags and 12 zero bytes, then its boxes (half extents
// and matrix floats) and its brush indices, each list after its count.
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

// Writes each portal as its name, then for each side the cell index followed by its four corners.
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

// The squares follow the grid header in the order held, with no count of their own. Each square is
// its entry count followed by (brush, triangle) pairs, both cast to u16.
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

// Builds three rooms in a row along x, each 400 square and 200 high, room i spanning x 400i to
// 400(i + 1). They are joined by doorways 100 wide and 150 high over z 150..250; room 0 has only
// an east door and room 2 only a west one.
PortalSample MakePortalSample() {
    constexpr float kRoom = 400.0f, kHalfHeight = 100.0f;
    constexpr float kDoorFrom = 150.0f, kDoorTo = 250.0f, kDoorHeight = 150.0f;
    constexpr uint32_t kLightmapStageShader = 2;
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
        std::vector<SceneDoorway> doorways;
        if (i > 0) doorways.push_back({false, kDoorFrom, kDoorTo, kDoorHeight});
        if (i < 2) doorways.push_back({true, kDoorFrom, kDoorTo, kDoorHeight});
        SceneBrushRecord brush = SceneRoomBrush(centre, half, doorways, sample.textures[static_cast<size_t>(i)]);
        // Each room brush uses the lightmap stage shader, lightmap i + 1, lmap.ush, and its own
        // texture repeated in the second texture slot.
        brush.stageShader = kLightmapStageShader;
        brush.lightmap = i + 1;
        brush.textures[1] = brush.textures[0];
        brush.userShader = "lmap.ush";
        rooms.brushes.push_back(brush);
        // Cell i holds one box matching room i, placed by its matrix at the room's centre, and
        // brush i.
        cells.push_back({"room" + std::to_string(i), 0, {{half, SceneIdentity(centre[0], centre[1], centre[2])}}, {i}});
        std::vector<SceneGridEntry> square;
        // Collision square i is the 400-unit square under room i and lists every triangle of brush
        // i. That is 16 triangles for each end room (eight quads) and 20 for the middle room (ten
        // quads).
        for (size_t t = 0; t < brush.indices.size() / 3; ++t) square.push_back({static_cast<uint16_t>(i), static_cast<uint16_t>(t)});
        grid.squares.push_back(square);
        // The lightmap colours step by 0x404040, giving 0x404040, 0x808080 and 0xC0C0C0 for rooms
        // 0 to 2, each with a top byte of 0xFF.
        lightmaps.push_back(SolidLightmap(16, 0xFF000000u | 0x404040u * static_cast<uint32_t>(i + 1)));
    }
    std::vector<ScenePortalRecord> portals;
    for (int32_t i = 0; i < 2; ++i) {
        // Portal i lies on x = 400(i + 1), the wall between rooms i and i + 1, and covers the
        // doorway's opening.
        const float x = kRoom * static_cast<float>(i + 1);
        // Each side's quadrilateral is wound so that its normal points on into the other room.
        const ScenePortalQuad intoEast = {{{x, 0, kDoorTo}, {x, kDoorHeight, kDoorTo}, {x, kDoorHeight, kDoorFrom}, {x, 0, kDoorFrom}}};
        const ScenePortalQuad intoWest = {{{x, 0, kDoorFrom}, {x, kDoorHeight, kDoorFrom}, {x, kDoorHeight, kDoorTo}, {x, 0, kDoorTo}}};
        portals.push_back({"door" + std::to_string(i), i, intoEast, i + 1, intoWest});
    }
    sample.chunks = {{kSceneChunkBrushes, SceneBrushBody({-1, {rooms}})},
                     {kSceneChunkCells, SceneCellBody(cells)},
                     {kSceneChunkPortals, ScenePortalBody(portals)},
                     {kSceneChunkCollisionGrid, SceneCollisionGridBody(grid)}};
    // The six floats given are the corners (0, 0, 0) and (1200, 200, 400) of the three rooms
    // together.
    sample.scene = SceneFileBytes(15, 2, sample.chunks, {0, 0, 0, 3 * kRoom, 2 * kHalfHeight, kRoom});
    sample.lightmaps = LightmapFile(lightmaps, 0);
    return sample;
}

// Lays out columns × rows cells, each kPortalGridCell on a side, with cell j * columns + i at
// column i and row j. Each cell gets four prop boxes, 100 units across, placed 250 units off its
// centre on the diagonals and resting on y 0.
PortalGrid MakePortalGrid(int32_t columns, int32_t rows, uint32_t version, int32_t kind) {
    constexpr float kHalf = kPortalGridCell / 2, kDoorHalf = 200.0f, kDoorHeight = 300.0f;
    constexpr float kBrushHalf = 50.0f, kBrushOffset = 250.0f;
    SceneBrushObject props{"props", {}};
    std::vector<SceneCellRecord> cells;
    std::vector<ScenePortalRecord> portals;
    for (int32_t j = 0; j < rows; ++j)
        for (int32_t i = 0; i < columns; ++i) {
            const int32_t cell = j * columns + i;
            const float x = kPortalGridCell * static_cast<float>(i) + kHalf, z = kPortalGridCell * static_cast<float>(j) + kHalf;
            SceneCellRecord record{"cell" + std::to_string(cell), 0,
                                   {{{kHalf, kPortalGridHeight / 2, kHalf}, SceneIdentity(x, kPortalGridHeight / 2, z)}}, {}};
            for (float dx : {-kBrushOffset, kBrushOffset})
                for (float dz : {-kBrushOffset, kBrushOffset}) {
                    // Cell c's brushes are 4c to 4c + 3, because each cell appends its four boxes
                    // in turn.
                    record.brushes.push_back(static_cast<int32_t>(props.brushes.size()));
                    props.brushes.push_back(SceneBoxBrush({x + dx, kBrushHalf, z + dz}, {kBrushHalf, kBrushHalf, kBrushHalf},
                                                          false, "grid.tga"));
                }
            cells.push_back(record);
            // Each side's quadrilateral is wound so that its normal points on into the other cell.
            if (i + 1 < columns) {
                const float wall = x + kHalf, from = z - kDoorHalf, to = z + kDoorHalf;
                portals.push_back({"east" + std::to_string(cell), cell,
                                   {{{wall, 0, to}, {wall, kDoorHeight, to}, {wall, kDoorHeight, from}, {wall, 0, from}}},
                                   cell + 1,
                                   {{{wall, 0, from}, {wall, kDoorHeight, from}, {wall, kDoorHeight, to}, {wall, 0, to}}}});
            }
            if (j + 1 < rows) {
                const float wall = z + kHalf, from = x - kDoorHalf, to = x + kDoorHalf;
                portals.push_back({"north" + std::to_string(cell), cell,
                                   {{{from, 0, wall}, {from, kDoorHeight, wall}, {to, kDoorHeight, wall}, {to, 0, wall}}},
                                   cell + columns,
                                   {{{to, 0, wall}, {to, kDoorHeight, wall}, {from, kDoorHeight, wall}, {from, 0, wall}}}});
            }
        }
    PortalGrid grid;
    // This scene has no collision-grid chunk, only brushes, cells and portals.
    grid.chunks = {{kSceneChunkBrushes, SceneBrushBody({-1, {props}})},
                   {kSceneChunkCells, SceneCellBody(cells)},
                   {kSceneChunkPortals, ScenePortalBody(portals)}};
    // version and kind are passed to SceneFileBytes unchanged, together with the corners (0, 0, 0)
    // and (columns × cell size, kPortalGridHeight, rows × cell size).
    grid.scene = SceneFileBytes(version, kind, grid.chunks,
                                {0, 0, 0, kPortalGridCell * static_cast<float>(columns), kPortalGridHeight,
                                 kPortalGridCell * static_cast<float>(rows)});
    return grid;
}

} // namespace datagen
