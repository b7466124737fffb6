/*
 * Checks CZPH_PortalCells on chunk bodies made by the datagen scene writers. ReadCells checks the
 * cell count, each cell's boxes and each brush index against the body and the number of brushes,
 * printing lines and progress through a RecordingEngine. ReadPortals then links pairs of read
 * cells, and BuildClusters splits very large cells into clusters of brushes. Order matters:
 * portals need cells, and a second cell chunk is refused.
 */
#include "Engine/scene/PortalBrush.h"
#include "tests/Engine/core/MathTestSupport.h"
#include "Engine/scene/PortalCells.h"
#include "tests/Engine/scene/SceneDoubles.h"
#include "tools/datagen/PortalSceneWriter.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <string>
#include <vector>

namespace {

using namespace datagen;

// Texture pointers made from plain numbers; the tests here only compare them.
CZPH_Texture* FakeTexture(uintptr_t id) { return reinterpret_cast<CZPH_Texture*>(id); }

SceneCellRecord Cell(const std::string& name, SceneVec3 centre, SceneVec3 half, std::vector<int32_t> brushes) {
    return {name, 0, {{half, SceneIdentity(centre[0], centre[1], centre[2])}}, std::move(brushes)};
}

// Two cells side by side along x, each 200 wide, and four brushes.
std::vector<SceneCellRecord> TwoCells() {
    return {Cell("west", {100, 50, 100}, {100, 50, 100}, {0, 1}), Cell("east", {300, 50, 100}, {100, 50, 100}, {2, 3})};
}

class PortalCells : public ::testing::Test {
protected:
    PortalCells() {
        // Brushes 0 and 2 share one first texture and brushes 1 and 3 share another, which the
        // sorting test relies on.
        for (uint32_t i = 0; i < 4; ++i) brushes[i].desc.textures.textures[0] = FakeTexture(0x100 * (i % 2 + 1));
    }
    // Load step 3 of 14, shown in the progress lines as 3/14.
    CZPH_PortalLoad Load() { return {&engine, 3, 14}; }
    plat::HRESULT ReadCells(const std::vector<SceneCellRecord>& records, uint32_t brushCount = 4) {
        const std::vector<uint8_t> body = SceneCellBody(records);
        return cells.ReadCells(Load(), body.data(), body.size(), brushes, brushCount);
    }
    plat::HRESULT ReadPortals(const std::vector<uint8_t>& body) { return cells.ReadPortals(Load(), body.data(), body.size()); }

    RecordingWorld world;
    RecordingEngine engine{world};
    PortalBrush brushes[4];
    CZPH_PortalCells cells;
};

struct CellChunkCase {
    const char* what;
    std::vector<uint8_t> body;
    uint32_t brushCount;
    const char* line;                                     // the last line printed before the result
    plat::HRESULT result;
};

// Sets the body's first byte, where the cell count starts, so the body claims more cells than it
// holds.
std::vector<uint8_t> CountOver(uint8_t count, std::vector<uint8_t> b) {
    b[0] = count;
    return b;
}

std::vector<uint8_t> Cut(std::vector<uint8_t> b, size_t n) {
    b.resize(b.size() - n);
    return b;
}

// A cell whose 64-byte name field holds no terminating zero: the name ends at the field.
std::vector<uint8_t> NameFillingItsField() {
    std::vector<uint8_t> body = SceneCellBody(TwoCells());
    // The 4-byte cell count comes first, so bytes 4 to 67 are the first cell's name.
    std::fill(body.begin() + 4, body.begin() + 4 + 64, static_cast<uint8_t>('n'));
    return body;
}

TEST_F(PortalCells, RefusesCellChunksThatDoNotFitTheirBodyOrTheBrushes) {
    auto with = [](auto change) {
        std::vector<SceneCellRecord> r = TwoCells();
        change(r);
        return SceneCellBody(r);
    };
    // The cut cases drop bytes from the end of a body: 8 bytes from one where east has no brushes
    // reach into its box, and 1 byte from the full body reaches into its last brush index.
    const CellChunkCase cases[] = {
        {"no cells", SceneCellBody({}), 4, "\tERROR::Cell Chunk Empty!\n", plat::E_FAIL},
        {"before the brushes", SceneCellBody(TwoCells()), 0, "\tERROR::Cell Chunk before Brush Chunk!\n", plat::E_FAIL},
        {"a cell without boxes", with([](auto& r) { r[1].boxes.clear(); }), 4, "\tERROR::No BBox for cell (east) index 1!\n",
         plat::E_FAIL},
        {"more cells than the body holds", CountOver(2, with([](auto& r) { r.pop_back(); })), 4,
         "\tERROR::Cell count 2 runs past the chunk!\n", plat::E_FAIL},
        {"boxes past the body", Cut(with([](auto& r) { r[1].brushes.clear(); }), 8), 4,
         "\tERROR::Cell (east) index 1 runs past the chunk!\n", plat::E_FAIL},
        {"brush indices past the body", Cut(SceneCellBody(TwoCells()), 1), 4,
         "\tERROR::Cell (east) index 1 runs past the chunk!\n", plat::E_FAIL},
        {"a brush index of 4 of 4", with([](auto& r) { r[0].brushes[1] = 4; }), 4,
         "\tERROR::Brush index 4 of cell (west) index 0 is out of range!\n", plat::E_FAIL},
        {"a negative brush index", with([](auto& r) { r[1].brushes[0] = -1; }), 4,
         "\tERROR::Brush index -1 of cell (east) index 1 is out of range!\n", plat::E_FAIL},
        {"a name filling its field", NameFillingItsField(), 4, nullptr, plat::S_OK},
    };
    for (const CellChunkCase& c : cases) {
        SCOPED_TRACE(c.what);
        CZPH_PortalCells fresh;
        engine.lines.clear();
        EXPECT_EQ(fresh.ReadCells(Load(), c.body.data(), c.body.size(), brushes, c.brushCount), c.result);
        if (c.result != plat::S_OK) {
            // Whatever cells a refused chunk leaves behind must still hold only brush indices
            // below 4.
            EXPECT_EQ(engine.lines.back(), c.line);
            for (uint32_t i = 0; i < fresh.Count(); ++i)
                for (int32_t b : fresh[i].brushes) EXPECT_TRUE(b >= 0 && b < 4) << "cell " << i << " keeps index " << b;
        } else {
            // The name is read to the end of its field, so all 64 characters appear in the line.
            EXPECT_EQ(engine.lines[2], "\tCell " + std::string(64, 'n') + " (0), have 2 brush(es)\n");
        }
    }
}

TEST_F(PortalCells, ReadsCellsWithTheirLinesAndProgress) {
    std::vector<SceneCellRecord> records = TwoCells();
    // kCellSkyVisible and kCellIndoorLighting together are the flags value 3 checked below.
    records[0].flags = kCellSkyVisible | kCellIndoorLighting;
    records[1].brushes.clear();
    ASSERT_EQ(ReadCells(records), plat::S_OK);
    ASSERT_EQ(engine.lines.size(), 6u);
    EXPECT_EQ(engine.lines[0], "Reading Cell Chunk...\n");
    EXPECT_EQ(engine.lines[1], "\tThere are 2 cell(s)\n");
    EXPECT_EQ(engine.lines[2], "\tCell west (0), have 2 brush(es)\n");
    EXPECT_EQ(engine.lines[3], "\tCell east (1), have 0 brush(es)\n");
    // The missing brushes only cost an error line; ReadCells still returns S_OK.
    EXPECT_EQ(engine.lines[4], "\tERROR::No Brush for cell (east) index 1!\n");
    EXPECT_EQ(engine.lines[5].rfind("Finish Reading Cell Chunk! (", 0), 0u);
    EXPECT_EQ(engine.progress, (std::vector<std::string>{"Loading Cells 3/14 0", "Loading Cells 3/14 100"}));
    ASSERT_EQ(cells.Count(), 2u);
    EXPECT_EQ(cells[0].flags, 3u);
    EXPECT_TRUE(cells[1].brushes.empty()) << "kept without brushes";
    EXPECT_EQ(cells[1].boxes[0].cell, 1);

    engine.lines.clear();
    // The same object refuses a second cell chunk.
    EXPECT_EQ(ReadCells(records), plat::E_FAIL);
    EXPECT_EQ(engine.lines.back(), "\tERROR::Cell Chunk already Loaded!\n");
}

TEST_F(PortalCells, BrushesWithTheSameFirstTextureAreAdjacent) {
    // The textures alternate A, B, A, B, A, B over the six entries; exactly one change between
    // neighbours means every A comes before every B, or the reverse, and the duplicates stay.
    ASSERT_EQ(ReadCells({Cell("hall", {0, 0, 0}, {10, 10, 10}, {0, 1, 2, 3, 0, 1})}), plat::S_OK);
    const std::vector<int32_t>& order = cells[0].brushes;
    ASSERT_EQ(order.size(), 6u);
    int32_t changes = 0;
    for (size_t i = 1; i < order.size(); ++i)
        changes += brushes[order[i]].desc.textures.textures[0] != brushes[order[i - 1]].desc.textures.textures[0];
    EXPECT_EQ(changes, 1);
}

// A box turned a quarter about y: its x half extent lies along z and its z half along x.
TEST_F(PortalCells, BoxBoundsAreThoseOfTheTurnedCorners) {
    // The bottom row holds the translation (100, 20, 30); the x bounds come from the half extent
    // 2, the z bounds from 10 and the y bounds from 5 around 20.
    SceneMatrix turned = {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 100, 20, 30, 1};
    ASSERT_EQ(ReadCells({{"turned", 0, {{{10, 5, 2}, turned}}, {0}}}), plat::S_OK);
    const CellBox& box = cells[0].boxes[0];
    EXPECT_FLOAT_EQ(box.boundsMin.x, 98);
    EXPECT_FLOAT_EQ(box.boundsMax.x, 102);
    EXPECT_FLOAT_EQ(box.boundsMin.y, 15);
    EXPECT_FLOAT_EQ(box.boundsMax.y, 25);
    EXPECT_FLOAT_EQ(box.boundsMin.z, 20);
    EXPECT_FLOAT_EQ(box.boundsMax.z, 40);
}

// A door in the plane x = 200 between the two cells, corners seen from the west and from the east.
ScenePortalRecord Door(int32_t a, int32_t b) {
    // Each record lists cell a, the corners a sees, cell b, and the corners b sees in reverse
    // winding.
    return {"door", a, {{{200, 0, 80}, {200, 100, 80}, {200, 100, 120}, {200, 0, 120}}}, b,
            {{{200, 0, 120}, {200, 100, 120}, {200, 100, 80}, {200, 0, 80}}}};
}

TEST_F(PortalCells, PortalsLinkBothCellsBothWays) {
    ASSERT_EQ(ReadCells(TwoCells()), plat::S_OK);
    ScenePortalRecord second = Door(1, 0);
    second.quadA[0][1] = -10;   // tells the records apart
    engine.lines.clear();
    // Four records: a good door, one from cell -1, one to cell 2 of 2, and a second good door from
    // east to west; each cell ends with links from the first and fourth.
    ASSERT_EQ(ReadPortals(ScenePortalBody({Door(0, 1), Door(-1, 1), Door(0, 2), second})), plat::S_OK);
    EXPECT_EQ(engine.lines.front(), "Reading Portal Chunk...\n");
    EXPECT_EQ(engine.lines.back().rfind("Finish Reading Portal Chunk! (", 0), 0u);
    ASSERT_EQ(cells[0].portals.size(), 2u) << "a negative cell and a cell past the count add nothing";
    ASSERT_EQ(cells[1].portals.size(), 2u);
    const PortalLink& west = cells[0].portals[0];
    EXPECT_EQ(west.target, 1);
    EXPECT_FLOAT_EQ(west.centre.x, 200);
    EXPECT_FLOAT_EQ(west.centre.y, 50);
    EXPECT_FLOAT_EQ(west.centre.z, 100);
    // (c0 - c1) x (c2 - c1) = (0, -100, 0) x (0, 0, 40) = (-4000, 0, 0): towards the west cell.
    EXPECT_NEAR(west.normal.x, -1, kFastSqrtError);
    const PortalLink& east = cells[1].portals[0];
    EXPECT_EQ(east.target, 0);
    // From east's corners (200,0,120), (200,100,120), (200,100,80): (0,-100,0) x (0,0,-40) =
    // (4000,0,0), which points towards the east cell.
    EXPECT_NEAR(east.normal.x, 1, kFastSqrtError);
    EXPECT_FLOAT_EQ(east.centre.z, 100) << "the centre of the first cell's quadrilateral";
    EXPECT_FLOAT_EQ(east.corners[0].z, 120) << "the corners the east cell sees";
    EXPECT_FLOAT_EQ(cells[1].portals[1].corners[0].y, -10) << "file order";
}

TEST_F(PortalCells, PortalChunksWithoutPortalsOrCellsOrRoom) {
    EXPECT_EQ(ReadPortals(ScenePortalBody({Door(0, 1)})), plat::E_FAIL);
    EXPECT_EQ(engine.lines.back(), "\tERROR::Cell count is nil\n");
    ASSERT_EQ(ReadCells(TwoCells()), plat::S_OK);
    // An empty portal chunk is not an error, only a line.
    EXPECT_EQ(ReadPortals(ScenePortalBody({})), plat::S_OK);
    EXPECT_EQ(engine.lines.back(), "\tPortal count is nil\n");
    EXPECT_TRUE(cells[0].portals.empty());
    std::vector<uint8_t> cut = ScenePortalBody({Door(0, 1), Door(1, 0)});
    cut.pop_back();
    // A body one byte short is refused before any link is made, so even the first, complete door
    // adds nothing.
    EXPECT_EQ(ReadPortals(cut), plat::E_FAIL);
    EXPECT_EQ(engine.lines.back(), "\tERROR::Portal count 2 runs past the chunk!\n");
    EXPECT_TRUE(cells[0].portals.empty()) << "nothing linked from a refused chunk";
}

struct ClusterCase {
    const char* what;
    SceneVec3 half;
    size_t clusters;
};

TEST_F(PortalCells, CellsOver10000UnitsInXAndZSplitInto36Clusters) {
    // A cell splits only when its full size, twice the half extent, is over 10000 in both x and z:
    // 12000 by 9000 fails on z, and 10000 by 12000 is not over on x.
    const ClusterCase cases[] = {
        {"12000 x 9000", {6000, 100, 4500}, 0},
        {"12000 x 12000", {6000, 100, 6000}, 36},
        {"10000 x 12000", {5000, 100, 6000}, 0},
    };
    // Brush 0 near the west edge, brush 1 in the middle of the cell.
    brushes[0].centre = Vector3(-5500, 0, 0);
    brushes[0].half = Vector3(100, 100, 100);
    brushes[1].centre = Vector3(0, 0, 0);
    brushes[1].half = Vector3(10, 10, 10);
    for (const ClusterCase& c : cases) {
        SCOPED_TRACE(c.what);
        CZPH_PortalCells fresh;
        const std::vector<uint8_t> body = SceneCellBody({Cell("big", {0, 50, 0}, c.half, {0, 1})});
        ASSERT_EQ(fresh.ReadCells(Load(), body.data(), body.size(), brushes, 4), plat::S_OK);
        fresh.BuildClusters(brushes);
        // All three cases, split or not, end with the cell's half height at FLT_MAX.
        EXPECT_EQ(fresh[0].half.y, FLT_MAX);
        EXPECT_FLOAT_EQ(fresh[0].half.x, c.half[0]);
        ASSERT_EQ(fresh[0].clusters.size(), c.clusters);
        if (c.clusters == 0) continue;
        // Columns 2000 wide from x -6000: cluster (row 0, column 0) is centred at (-5000, 50, -5000).
        const BrushCluster& corner = fresh[0].clusters[0];
        EXPECT_FLOAT_EQ(corner.centre.x, -5000);
        EXPECT_FLOAT_EQ(corner.centre.y, 50);
        EXPECT_FLOAT_EQ(corner.half.x, 1000);
        EXPECT_EQ(corner.half.y, FLT_MAX);
        // Clusters are stored row by row, six to a row, so row r and column c sit at index r x 6 +
        // c.
        const BrushCluster& westMiddle = fresh[0].clusters[2 * 6 + 0];   // row 2 spans z -2000 to 0
        EXPECT_EQ(westMiddle.brushes, (std::vector<int32_t>{0})) << "brush 0 reaches z -100 to 100";
        const BrushCluster& middle = fresh[0].clusters[2 * 6 + 2];
        EXPECT_EQ(middle.brushes, (std::vector<int32_t>{1}));
        // Brush 1 spans -10 to 10 in x and z, so it lands in the four clusters meeting at the
        // origin, which include (row 2, column 2) and this one.
        const BrushCluster& touching = fresh[0].clusters[3 * 6 + 3];      // x 0 to 2000, z 0 to 2000
        EXPECT_EQ(touching.brushes, (std::vector<int32_t>{1}));
    }
}

} // namespace
