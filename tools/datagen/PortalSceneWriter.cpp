#include "tools/datagen/PortalSceneWriter.h"

#include "platform/core/ByteIO.h"

namespace datagen {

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

} // namespace datagen
