/*
 * Writes the sample data set to disk and then feeds each chunk of the sample scene through its own
 * reader. Lightmaps are read first, then brushes, then cells and portals, then the cell grid and
 * the collision grid. The order matters because each step takes the one before it as input. The
 * brushes take the lightmaps through their looks, the cells take the brush array, the grid takes
 * the cells and the collision grid takes the brushes' faces. Each step is checked against the
 * counts and positions of the three-room sample.
 */
#include "Engine/scene/CollisionMesh.h"
#include "Engine/scene/LightmapFile.h"
#include "Engine/scene/PortalBrushes.h"
#include "Engine/scene/PortalCellGrid.h"
#include "Engine/scene/PortalCells.h"
#include "tests/Engine/scene/SceneDoubles.h"
#include "tests/renderer/device/TextureFixture.h"
#include "tools/datagen/PortalSceneWriter.h"
#include "tools/datagen/SampleData.h"

#include <gtest/gtest.h>

namespace {

// The entity trace is stubbed to return 0 without writing its outputs. The ray and segment checks
// below therefore depend only on the grid read from the fourth chunk.
class SampleCollision : public CZPH_CollisionMesh {
protected:
    int32_t TraceEntities(const Vector3&, const Vector3&, float, float&, CZPH_SceneEntity*&) override { return 0; }
};

class PortalSample : public TextureTest {};

// The demo's sample scene, written as the data set has it, read back chunk by chunk.
TEST_F(PortalSample, ReadsBackThroughEveryPortalReader) {
    Start();
    ASSERT_TRUE(datagen::WriteSampleData(m_data.Path()));
    for (const char* sub : {"Scenes", "Textures", "Shaders"}) m_locator.AddSearchDir(m_data.Unix(sub).c_str());
    m_renderer->UserShaders().SetFileLocator(&m_locator);
    RecordingWorld world;
    RecordingEngine engine{world};
    // One load context is shared by every chunk reader in this test.
    const CZPH_PortalLoad load{&engine, 0, 14};

    CZPH_LightmapFile lightmaps;
    lightmaps.SetRenderer(m_renderer.get());
    ASSERT_EQ(lightmaps.Read("rooms.LMP"), 0);
    EXPECT_EQ(lightmaps.Count(), 3u);

    const datagen::PortalSample sample = datagen::MakePortalSample();
    const auto& chunks = sample.chunks;
    CZPH_PortalBrushes brushes;
    const CZPH_PortalBrushes::Looks looks{&lightmaps, nullptr, nullptr};
    // The brushes take the lightmap file through their looks, so the lightmaps must be read before
    // this call. The last argument is the scene version the chunk is read as.
    ASSERT_EQ(brushes.Read(load, m_renderer.get(), looks, chunks[0].body.data(), chunks[0].body.size(), 15), 0);
    ASSERT_EQ(brushes.Count(), 3u);
    for (uint32_t b = 0; b < 3; ++b) {
        SCOPED_TRACE(b);
        EXPECT_NE(brushes[b].desc.textures.textures[0], nullptr) << "its texture";
        // Brush b is paired with lightmap b, so the second texture slot holds the very pointer the
        // lightmap file hands out.
        EXPECT_EQ(brushes[b].desc.textures.textures[1], lightmaps.GetLightmap(b)) << "its own lightmap";
        EXPECT_NE(brushes[b].desc.userShader, nullptr) << "lmap.ush";
    }
    EXPECT_EQ(brushes.BuildBatches(m_renderer.get(), false, looks), 0);
    EXPECT_EQ(brushes.BatchCount(), 1u);

    CZPH_PortalCells cells;
    // The cells are read against the brush array, so this call needs the brushes loaded. The
    // portals chunk follows and fills each cell's portal list.
    ASSERT_EQ(cells.ReadCells(load, chunks[1].body.data(), chunks[1].body.size(), brushes.Brushes(), brushes.Count()), 0);
    ASSERT_EQ(cells.ReadPortals(load, chunks[2].body.data(), chunks[2].body.size()), 0);
    EXPECT_EQ(cells[0].portals.size(), 1u);
    EXPECT_EQ(cells[1].portals.size(), 2u);
    EXPECT_EQ(cells[2].portals.size(), 1u);
    EXPECT_EQ(cells[1].portals[1].target, 2);

    CZPH_PortalCellGrid grid;
    // Minimum corner then maximum corner. This gives 1200 by 200 by 400, which holds three rooms
    // each 400 wide along x.
    const float bounds[6] = {0, 0, 0, 1200, 200, 400};
    grid.SetBounds(bounds);
    ASSERT_EQ(grid.Build(cells), 0);
    // x 1000 falls in the third room (x 800-1200), so the first cell is index 2.
    EXPECT_EQ(grid.FirstCell(cells, Vector3(1000, 50, 200), true), 2);

    // Each room is a closed box: from the middle room, looking west, its own west wall at x 400 is met first.
    SampleCollision collision;
    ASSERT_EQ(collision.ReadGrid(chunks[3].body.data(), chunks[3].body.size(), brushes.Faces().data(), brushes.Count()), 0);
    int32_t kind = -1;
    // The ray starts at x 600 and runs toward -x, reaching the wall at x 400 after 600 - 400 = 200
    // units.
    EXPECT_FLOAT_EQ(collision.RayDistance(Vector3(600, 100, 50), Vector3(-1, 0, 0), 5000, &kind, 1, 0), 200.0f);
    // The segment runs from y 100 down to y -50, so it crosses the floor plane and reports a hit.
    EXPECT_EQ(collision.SegmentTest(Vector3(600, 100, 200), Vector3(600, -50, 200), 1000, 0), 1) << "the floor";

    // The brushes are released before the lightmaps whose textures they point at.
    brushes.Release(m_renderer.get());
    lightmaps.Release();
}

} // namespace
