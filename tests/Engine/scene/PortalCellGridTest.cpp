/*
 * Checks CZPH_PortalCellGrid over cells read by CZPH_PortalCells::ReadCells from generated bodies.
 * SetBounds takes minimum x, y, z and then maximum x, y, z, and Build divides the x-z area into
 * 1500-unit squares, each listing the cells whose boxes reach it. SquareOf clamps a point to a
 * square, and FirstCell and NextCell step through the cells that hold a point.
 */
#include "Engine/scene/PortalBrush.h"
#include "Engine/scene/PortalCellGrid.h"
#include "Engine/scene/PortalCells.h"
#include "tests/Engine/scene/SceneDoubles.h"
#include "tools/datagen/PortalSceneWriter.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace {

using namespace datagen;

SceneCellRecord Cell(SceneVec3 centre, SceneVec3 half) {
    return {"cell", 0, {{half, SceneIdentity(centre[0], centre[1], centre[2])}}, {0}};
}

class PortalCellGrid : public ::testing::Test {
protected:
    void Read(const std::vector<SceneCellRecord>& records) {
        const std::vector<uint8_t> body = SceneCellBody(records);
        // Progress step 0 of 14, with the one brush that every test cell lists.
        ASSERT_EQ(cells.ReadCells({&engine, 0, 14}, body.data(), body.size(), brushes, 1), plat::S_OK);
    }
    plat::HRESULT Build(std::array<float, 6> bounds) {
        grid.SetBounds(bounds.data());
        return grid.Build(cells);
    }

    RecordingWorld world;
    RecordingEngine engine{world};
    PortalBrush brushes[1];
    CZPH_PortalCells cells;
    CZPH_PortalCellGrid grid;
};

struct BoundsCase {
    const char* what;
    std::array<float, 6> bounds;
    plat::HRESULT result;
    int32_t width, depth;
};

TEST_F(PortalCellGrid, SquaresCoverTheBoundsOrThereIsNoGrid) {
    Read({Cell({100, 0, 100}, {10, 10, 10})});
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    // 3000 / 1500 gives 2 columns and 3001 needs a third; bounds with no area, a NaN or an
    // infinity succeed with no grid, while 1e7 units each way would need about 6667 x 6667
    // squares, over 2^24, and fail.
    const BoundsCase cases[] = {
        {"3000 by 1500", {0, 0, 0, 3000, 10, 1500}, plat::S_OK, 2, 1},
        {"3001 by 1500", {0, 0, 0, 3001, 10, 1500}, plat::S_OK, 3, 1},
        {"from a negative corner", {-1500, 0, -4500, 0, 10, 0}, plat::S_OK, 1, 3},
        {"inverted", {3000, 0, 0, 0, 10, 1500}, plat::S_OK, 0, 0},
        {"flat", {0, 0, 0, 3000, 10, 0}, plat::S_OK, 0, 0},
        {"not a number", {0, 0, 0, nan, 10, 1500}, plat::S_OK, 0, 0},
        {"infinite", {-inf, 0, 0, 3000, 10, 1500}, plat::S_OK, 0, 0},
        {"more than 2^24 squares", {0, 0, 0, 1e7f, 10, 1e7f}, plat::E_FAIL, 0, 0},
    };
    for (const BoundsCase& c : cases) {
        SCOPED_TRACE(c.what);
        // One grid is rebuilt for every case, so each Build must also replace the size left by the
        // one before.
        EXPECT_EQ(Build(c.bounds), c.result);
        EXPECT_EQ(grid.Width(), c.width);
        EXPECT_EQ(grid.Depth(), c.depth);
    }
}

// Square 0 spans x 0 to 1500 and its test box reaches 760 into square 1 (to 2260); square 1's reaches back to 740.
TEST_F(PortalCellGrid, ABoxNearASquaresEdgeIsListedInBoth) {
    Read({Cell({100, 0, 100}, {10, 10, 10}), Cell({1400, 0, 100}, {50, 10, 50}), Cell({2900, 0, 100}, {10, 10, 10})});
    ASSERT_EQ(Build({0, 0, 0, 3000, 10, 1500}), plat::S_OK);
    // Square 0 lists cells 0 and 1 and square 1 lists cells 1 and 2; each box also records the
    // index of its cell.
    EXPECT_EQ(grid.Square(0, 0).GetCount(), 2);
    EXPECT_EQ(grid.Square(1, 0).GetCount(), 2);
    EXPECT_EQ(cells[1].boxes[0].cell, 1);
}

struct SquareCase {
    const char* what;
    Vector3 point;
    int32_t column, row;
};

TEST_F(PortalCellGrid, PointsFallInClampedSquares) {
    Read({Cell({100, 0, 100}, {10, 10, 10})});
    // Four columns from x -3000 and two rows from z 0; points outside, even near the float limit,
    // are clamped to the edge squares.
    ASSERT_EQ(Build({-3000, 0, 0, 3000, 10, 3000}), plat::S_OK);
    const SquareCase cases[] = {
        {"on the minimum x", {-3000, 0, 10}, 0, 0},
        {"just before the second column", {-1500.1f, 0, 10}, 0, 0},
        {"on the second column", {-1500, 0, 1500}, 1, 1},
        {"past the maximum", {5000, 0, 9000}, 3, 1},
        {"before the minimum", {-9000, 0, -10}, 0, 0},
        {"far away", {3e38f, 0, -3e38f}, 3, 0},
    };
    for (const SquareCase& c : cases) {
        SCOPED_TRACE(c.what);
        int32_t column = -1, row = -1;
        grid.SquareOf(c.point, column, row);
        EXPECT_EQ(column, c.column);
        EXPECT_EQ(row, c.row);
    }
}

// Cell 0 (the outdoors under an open sky) and cell 3 both hold the point (50, 0, 50).
TEST_F(PortalCellGrid, TheFirstCellHoldingAPointSkipsTheOutdoorsUnderAnOpenSky) {
    Read({Cell({0, 0, 0}, {500, 500, 500}), Cell({900, 0, 0}, {10, 10, 10}), Cell({0, 0, 900}, {10, 10, 10}),
          Cell({50, 0, 50}, {20, 20, 20})});
    const Vector3 p(50, 0, 50), nowhere(5000, 0, 5000);
    // Cell 0 comes first and is wide enough to hold the point, but it is passed over when the flag
    // is false and returned when it is true; 0 is also the answer when no cell holds the point.
    EXPECT_EQ(grid.FirstCell(cells, p, false), 3);
    EXPECT_EQ(grid.FirstCell(cells, p, true), 0);
    EXPECT_EQ(grid.NextCell(cells, p, 0), 3);
    EXPECT_EQ(grid.NextCell(cells, p, 3), -1);
    EXPECT_EQ(grid.FirstCell(cells, nowhere, false), 0) << "none holds it";
    EXPECT_EQ(grid.NextCell(cells, nowhere, -1), -1);
}

} // namespace
