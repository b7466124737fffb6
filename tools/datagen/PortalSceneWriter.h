#pragma once
#include <cstdint>
#include <vector>

// The chunks only a portal scene reads, as bodies for SceneFileBytes (SceneFileWriter.h).
namespace datagen {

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

} // namespace datagen
