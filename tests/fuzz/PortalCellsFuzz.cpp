// A portal scene's cell chunk, or its portal chunk after two fixed cells, as it may arrive: the read stays
// inside the body, every brush index it keeps names one of the four brushes, every link joins two cells,
// and the clusters' brushes come from their cell.
#include "FuzzSeeds.h"
#include "Engine/scene/PortalBrush.h"
#include "Engine/scene/PortalCells.h"
#include "tests/Engine/scene/SceneDoubles.h"
#include "tools/datagen/PortalSceneWriter.h"
#include <cstdlib>

namespace {

std::vector<datagen::SceneCellRecord> TwoCells() {
    return {{"west", 0, {{{100, 50, 100}, datagen::SceneIdentity(100, 50, 100)}}, {0, 1}},
            {"east", 1, {{{6000, 50, 6000}, datagen::SceneIdentity(300, 50, 100)}}, {3, 2}}};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    static RecordingWorld world;
    static RecordingEngine engine{world};
    static PortalBrush brushes[4];
    engine.lines.clear();
    engine.progress.clear();
    const CZPH_PortalLoad load{&engine, 1, 14};
    CZPH_PortalCells cells;
    if (data[0] % 2) {
        const std::vector<uint8_t> fixed = datagen::SceneCellBody(TwoCells());
        if (cells.ReadCells(load, fixed.data(), fixed.size(), brushes, 4) != 0) std::abort();
        cells.ReadPortals(load, data + 1, size - 1);
    } else {
        cells.ReadCells(load, data + 1, size - 1, brushes, 4);
    }
    cells.BuildClusters(brushes);
    for (uint32_t c = 0; c < cells.Count(); ++c) {
        for (int32_t b : cells[c].brushes)
            if (b < 0 || b >= 4) std::abort();
        for (const PortalLink& link : cells[c].portals)
            if (link.target < 0 || static_cast<uint32_t>(link.target) >= cells.Count()) std::abort();
        for (const BrushCluster& cluster : cells[c].clusters)
            if (cluster.brushes.size() > cells[c].brushes.size()) std::abort();
    }
    return 0;
}

// The two cells (the second large enough for clusters), and a portal chunk between them with a record
// naming a cell that does not exist.
std::vector<std::vector<uint8_t>> FuzzSeeds() {
    const datagen::ScenePortalQuad quad = {{{200, 0, 80}, {200, 100, 80}, {200, 100, 120}, {200, 0, 120}}};
    return {SeedAfter({0}, datagen::SceneCellBody(TwoCells())),
            SeedAfter({1}, datagen::ScenePortalBody({{"door", 0, quad, 1, quad}, {"gone", 1, quad, 5, quad}}))};
}
