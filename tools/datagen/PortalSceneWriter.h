#pragma once
#include "tools/datagen/SceneFileWriter.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// The chunks only a portal scene reads, as bodies for SceneFileBytes (SceneFileWriter.h).
namespace datagen {

inline constexpr int32_t kSceneChunkBrushes = 4;
inline constexpr int32_t kSceneChunkCells = 5;
inline constexpr int32_t kSceneChunkPortals = 7;

// Chunk 4: brush objects, each a run of brushes: 44-byte vertices, a triangle list of 16-bit indices and
// the brush's look. A brush record is 2416 + 44 V + 2 I bytes.
struct SceneBrushVertex {
    SceneVec3 position{}, normal{0.0f, 1.0f, 0.0f};
    uint32_t colour = 0xFFFFFFFF;
    float u0 = 0.0f, v0 = 0.0f, u1 = 0.0f, v1 = 0.0f;
};
struct SceneBrushRecord {
    std::string name;
    std::vector<SceneBrushVertex> vertices;
    std::vector<uint16_t> indices;
    uint32_t stageShader = 0;                                 // the reader takes the low 16 bits
    std::array<std::string, 8> textures;                      // texture slots 0 to 7; empty leaves a slot empty
    std::string userShader;
    int32_t lightmap = 0;                                     // 1-based; 0 for none
    SceneVec3 half{}, centre{};
    uint32_t flags = 0;
    float surface = 1.0f;
};
struct SceneBrushObject {
    std::string name;
    std::vector<SceneBrushRecord> brushes;
};
struct SceneBrushChunk {
    int32_t total = -1;                                       // the total brush count; -1 writes the true total
    std::vector<SceneBrushObject> objects;
};
std::vector<uint8_t> SceneBrushBody(const SceneBrushChunk& chunk);
// A box-shaped brush: the 8 corners of an axis-aligned box and its 12 triangles facing in (a room's walls,
// floor and ceiling seen from inside) or out.
SceneBrushRecord SceneBoxBrush(const SceneVec3& centre, const SceneVec3& half, bool facingIn, const std::string& texture);
// A room: the inside of an axis-aligned box, each face a quad (uv 0 to 1 across it in both sets), with a
// doorway cut into its west (-x) or east (+x) wall from the floor up to a height between two z values.
struct SceneDoorway {
    bool east = false;
    float zMin = 0.0f, zMax = 0.0f, height = 0.0f;
};
SceneBrushRecord SceneRoomBrush(const SceneVec3& centre, const SceneVec3& half, const std::vector<SceneDoorway>& doorways,
                                const std::string& texture);

// Chunk 5: cells, each the union of its boxes, with the indices of the brushes it holds.
struct SceneCellBox {
    SceneVec3 half{};
    SceneMatrix matrix = SceneIdentity();
};
struct SceneCellRecord {
    std::string name;
    uint32_t flags = 0;                                       // 1 sky visible, 2 indoor lighting
    std::vector<SceneCellBox> boxes;
    std::vector<int32_t> brushes;
};
std::vector<uint8_t> SceneCellBody(const std::vector<SceneCellRecord>& cells);

// Chunk 7: portals, each a quadrilateral seen from both of the cells it joins.
using ScenePortalQuad = std::array<SceneVec3, 4>;
struct ScenePortalRecord {
    std::string name;
    int32_t cellA = 0;
    ScenePortalQuad quadA{};
    int32_t cellB = 0;
    ScenePortalQuad quadB{};
};
std::vector<uint8_t> ScenePortalBody(const std::vector<ScenePortalRecord>& portals);

// Chunk 11: the collision grid over the x-z plane; each square lists the brush triangles over it.
struct SceneGridEntry {
    uint16_t brush;
    uint16_t triangle;
};
struct SceneCollisionGrid {
    float squareSize = 100.0f;
    int32_t width = 0, depth = 0;
    float originX = 0.0f, originZ = 0.0f;
    std::vector<std::vector<SceneGridEntry>> squares;         // row by row, x fastest; as many as written
};
inline constexpr int32_t kSceneChunkCollisionGrid = 11;
std::vector<uint8_t> SceneCollisionGridBody(const SceneCollisionGrid& grid);

// The sample portal scene: three rooms of 400 x 200 x 400 in a row along x, each a cell of one box
// holding one room brush, joined by two doorways (z 150 to 250, 150 high) at x 400 and x 800 with a portal
// in each whose normal points into the room it leads to; one lightmap per room, drawn by stage shader 2 of
// the sample set (texture times lightmap), and a collision grid of one 400-unit square per room. Textures
// and the shader are named by file name alone, as the file index finds them.
struct PortalSample {
    std::vector<SceneChunk> chunks;                           // brushes, cells, portals, collision grid
    std::vector<uint8_t> scene;                               // the whole "ZPSC" file, version 15, enclosed
    std::vector<uint8_t> lightmaps;                           // its "ZPLM" file
    std::vector<std::string> textures;                        // the brushes' texture names, one per room
};
PortalSample MakePortalSample();

// A generated scene of columns x rows square cells of 1000 units (400 high) over the x-z plane from the
// origin, cell (i, j) numbered j x columns + i; each cell holds four box brushes (half size 50, standing on
// the floor 250 units from the cell's centre along both axes, texture "grid.tga", stage shader 0) and
// every two neighbours share a doorway portal 400 wide and 300 high in the middle of their wall.
inline constexpr float kPortalGridCell = 1000.0f;
inline constexpr float kPortalGridHeight = 400.0f;
struct PortalGrid {
    std::vector<SceneChunk> chunks;                           // brushes, cells, portals
    std::vector<uint8_t> scene;                               // the whole "ZPSC" file
};
PortalGrid MakePortalGrid(int32_t columns, int32_t rows, uint32_t version = 15, int32_t kind = 2);

} // namespace datagen
