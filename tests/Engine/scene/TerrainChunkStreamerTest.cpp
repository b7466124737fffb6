#include "Engine/scene/TerrainChunkStreamer.h"
#include "Engine/scene/TerrainTileMesh.h"
#include "tests/Engine/scene/TerrainDoubles.h"
#include "tools/datagen/TerrainFileWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace {

// A terrain whose ground height names its chunk: 100 x chunk index + 1 everywhere inside it.
float ChunkHeight(uint32_t side, float x, float z) {
    const float origin = -static_cast<float>(side / 12) * 12000.0f;
    const int column = std::clamp(static_cast<int>((x - origin) / 24000.0f), 0, static_cast<int>(side / 12) - 1);
    const int row = std::clamp(static_cast<int>(side / 12) - 1 - static_cast<int>((z - origin) / 24000.0f), 0,
                               static_cast<int>(side / 12) - 1);
    return 100.0f * (row * (side / 12) + column) + 1.0f;
}

const std::vector<uint8_t>& TerrainBytes(uint32_t side) {
    static std::map<uint32_t, std::vector<uint8_t>> files;
    std::vector<uint8_t>& bytes = files[side];
    if (bytes.empty()) {
        datagen::TerrainFileDesc desc;
        desc.tilesPerSide = side;
        // Vertices on a chunk's edge take the height of the chunk inside which they stand, nudged inwards.
        desc.height = [side](float x, float z) { return ChunkHeight(side, x, z); };
        desc.tiles.resize(size_t{side} * side);
        desc.tiles[1].orientation = 0x181;
        // Chunk 0's first tile row turned every way, so reused meshes must set their UV grids again.
        for (uint32_t c = 2; c < 12; ++c) desc.tiles[c].orientation = static_cast<uint16_t>(c % 4);
        bytes = datagen::TerrainFileBytes(desc);
    }
    return bytes;
}

// Counts the chunk blocks read; refuses those of one chunk when asked.
class CountingTerrain : public MemoryTerrain {
public:
    CountingTerrain(std::vector<uint8_t> bytes, int64_t refused) : MemoryTerrain(std::move(bytes)), m_refused(refused) {}
    bool ReadAt(uint64_t offset, void* out, size_t size) override {
        if (size == CZPH_TerrainFile::kChunkBlockSize) {
            const int64_t chunk = static_cast<int64_t>((offset - 16) / size);
            if (chunk == m_refused) return false;
        }
        return MemoryTerrain::ReadAt(offset, out, size);
    }

private:
    int64_t m_refused;
};

struct Landscape {
    CZPH_TerrainFile file;
    CZPH_TerrainGrid grid;
    CZPH_TerrainChunkStreamer streamer{file, grid};

    explicit Landscape(uint32_t side, int64_t refused = -1) {
        EXPECT_EQ(file.Open(std::make_unique<CountingTerrain>(TerrainBytes(side), refused)), plat::S_OK);
        grid.Reset(side);
        streamer.BuildMeshes();
    }
    std::vector<int32_t> Loaded() const {
        std::vector<int32_t> chunks = streamer.LoadedChunks();
        std::sort(chunks.begin(), chunks.end());
        return chunks;
    }
};

// The centre of chunk (column, row) of a 5 x 5-chunk terrain.
Vector3 ChunkCentre(int column, int row) {
    return Vector3(-60000.0f + (column + 0.5f) * 24000.0f, 0.0f, -60000.0f + (5 - row - 0.5f) * 24000.0f);
}

} // namespace

TEST(TerrainChunkStreamer, LoadsTheRingAroundTheCameraOnce) {
    Landscape land(60);
    EXPECT_EQ(land.streamer.Budget(), 12u);
    land.streamer.StreamChunks(ChunkCentre(2, 2));
    EXPECT_EQ(land.Loaded(), (std::vector<int32_t>{6, 7, 8, 11, 12, 13, 16, 17, 18}));
    EXPECT_EQ(land.streamer.LoadCount(), 9u);
    EXPECT_EQ(land.streamer.FreeCount(), 3u);
    // The ring's order: the camera's chunk first, then row -1, the row itself, row +1.
    EXPECT_EQ(land.streamer.LoadedChunks(), (std::vector<int32_t>{12, 6, 7, 8, 11, 13, 16, 17, 18}));

    // Moves inside the chunk read nothing.
    Vector3 p = ChunkCentre(2, 2);
    for (float dx : {-11000.0f, 0.0f, 11999.0f}) {
        p.x = ChunkCentre(2, 2).x + dx;
        land.streamer.StreamChunks(p);
    }
    EXPECT_EQ(land.streamer.LoadCount(), 9u);

    EXPECT_TRUE(land.streamer.JustLoaded().empty());

    // Crossing into chunk (3, 2) reads only column 4; the three free meshes take it.
    land.streamer.StreamChunks(ChunkCentre(3, 2));
    EXPECT_EQ(land.streamer.LoadCount(), 12u);
    EXPECT_EQ(land.streamer.FreeCount(), 0u);
    ASSERT_EQ(land.streamer.JustLoaded().size(), 3u);
    for (uint32_t mesh : land.streamer.JustLoaded())
        EXPECT_EQ(land.streamer.MeshOfChunk(land.streamer.MeshAt(mesh).index), static_cast<int32_t>(mesh));
    EXPECT_EQ(land.streamer.MeshOfChunk(0), -1) << "not loaded";
    // Crossing again into (4, 2) reads nothing new: column 5 is off the terrain.
    land.streamer.StreamChunks(ChunkCentre(4, 2));
    EXPECT_EQ(land.streamer.LoadCount(), 12u);
    // Down into (4, 3): row 4 of columns 3 and 4 is read into the meshes of the farthest chunks.
    land.streamer.StreamChunks(ChunkCentre(4, 3));
    EXPECT_EQ(land.streamer.LoadCount(), 14u);
    const std::vector<int32_t> loaded = land.Loaded();
    EXPECT_EQ(loaded.size(), 12u);
    for (int32_t chunk : {13, 14, 18, 19, 23, 24}) EXPECT_TRUE(std::count(loaded.begin(), loaded.end(), chunk)) << chunk;
}

TEST(TerrainChunkStreamer, LoadedChunksGiveTheGridTheirVertices) {
    Landscape land(60);
    land.streamer.StreamChunks(ChunkCentre(0, 0));
    EXPECT_EQ(land.Loaded(), (std::vector<int32_t>{0, 1, 5, 6}));
    int32_t tile = -1;
    EXPECT_FLOAT_EQ(land.grid.HeightAt(ChunkCentre(1, 1).x, ChunkCentre(1, 1).z, tile), 601.0f);
    EXPECT_FLOAT_EQ(land.grid.HeightAt(ChunkCentre(2, 2).x, ChunkCentre(2, 2).z, tile), 0.0f);
    // The tile's orientation comes from its record; the chunk-wide coordinates from its place.
    const CZPH_TerrainRenderVertex* first = land.grid.TileVertices(1);
    ASSERT_NE(first, nullptr);
    EXPECT_FLOAT_EQ(first[0].u0, 0.0f);
    EXPECT_FLOAT_EQ(first[0].v0, 1.0f);
    EXPECT_FLOAT_EQ(first[0].u1, 1.0f / 12.0f);
    // Released, the tiles have no vertices and the next stream reads again.
    land.streamer.ReleaseChunks();
    EXPECT_EQ(land.grid.TileVertices(1), nullptr);
    EXPECT_EQ(land.streamer.FreeCount(), 12u);
    land.streamer.StreamChunks(ChunkCentre(0, 0));
    EXPECT_EQ(land.streamer.LoadCount(), 8u);
}

TEST(TerrainChunkStreamer, ReusedMeshesTakeTheirNewTilesOrientations) {
    Landscape land(60);
    const auto check = [&] {
        for (uint32_t t = 0; t < 60 * 60; ++t) {
            const CZPH_TerrainRenderVertex* v = land.grid.TileVertices(t);
            if (!v) continue;
            CZPH_TerrainRenderVertex expected[121];
            CZPH_TerrainTileMesh::SetTileUVs(expected, land.file.Tiles()[t].orientation);
            for (uint32_t k : {0u, 10u, 57u, 120u}) {
                ASSERT_EQ(v[k].u0, expected[k].u0) << "tile " << t;
                ASSERT_EQ(v[k].v0, expected[k].v0) << "tile " << t;
            }
        }
    };
    // Chunk 0 loaded, then its mesh handed to chunks far away, then back.
    for (int step = 0; step < 3; ++step) {
        land.streamer.StreamChunks(ChunkCentre(0, 0));
        check();
        land.streamer.StreamChunks(ChunkCentre(4, 4));
        check();
        land.streamer.StreamChunks(ChunkCentre(2, 4));
        check();
    }
}

TEST(TerrainChunkStreamer, AOneChunkTerrainLoadsItsChunkAlone) {
    Landscape land(12);
    land.streamer.StreamChunks(Vector3(100.0f, 0.0f, -100.0f));
    EXPECT_EQ(land.Loaded(), (std::vector<int32_t>{0}));
    // Far outside, the nearest chunk is the same one: nothing more.
    land.streamer.StreamChunks(Vector3(1.0e6f, 0.0f, 1.0e6f));
    EXPECT_EQ(land.streamer.LoadCount(), 1u);
}

TEST(TerrainChunkStreamer, AChunkReadShortLeavesItsMeshFree) {
    Landscape land(60, 12);
    land.streamer.StreamChunks(ChunkCentre(2, 2));
    EXPECT_EQ(land.Loaded(), (std::vector<int32_t>{6, 7, 8, 11, 13, 16, 17, 18}));
    EXPECT_EQ(land.streamer.FreeCount(), 4u);
    int32_t tile = -1;
    EXPECT_EQ(land.grid.HeightAt(0.0f, 0.0f, tile), 0.0f);
}

struct ViewCase {
    const char* what;
    float distance;
    float range;
    uint32_t budget;
    bool extended;
    size_t loaded;              // around the centre of the 5 x 5 chunks
};

TEST(TerrainChunkStreamer, ViewDistanceSetsTheBudgetAndTheRing) {
    const ViewCase cases[] = {
        {"17000", 17000.0f, 18000.0f, 12, false, 9},
        {"24000", 24000.0f, 25000.0f, 12, false, 9},
        {"24001", 24001.0f, 25001.0f, 20, true, 20},
        {"34001", 34001.0f, 35001.0f, 25, true, 25},
    };
    for (const ViewCase& c : cases) {
        SCOPED_TRACE(c.what);
        Landscape land(60);
        land.streamer.SetViewDistance(c.distance);
        EXPECT_FLOAT_EQ(land.streamer.ViewRange(), c.range);
        EXPECT_EQ(land.streamer.Budget(), c.budget);
        EXPECT_EQ(land.streamer.ExtendedRing(), c.extended);
        land.streamer.StreamChunks(ChunkCentre(2, 2));
        EXPECT_EQ(land.streamer.LoadedChunks().size(), c.loaded);
        EXPECT_EQ(land.streamer.LoadCount(), c.extended ? 25u : 9u);
    }
}

TEST(TerrainChunkStreamer, BudgetsFollowTheViewAcrossChanges) {
    Landscape land(60);
    land.streamer.SetViewDistance(24001.0f);
    land.streamer.StreamChunks(ChunkCentre(2, 2));
    // With 20 meshes the last five of the 5 x 5 order evict the farthest loaded chunks; the camera's stays.
    const std::vector<int32_t> loaded = land.streamer.LoadedChunks();
    EXPECT_EQ(loaded.size(), 20u);
    EXPECT_TRUE(std::count(loaded.begin(), loaded.end(), 12));
    EXPECT_EQ(land.streamer.LoadedChunks().back(), 24);
    // Between 25000 and 35000 the pool keeps the size it was built with; on a 5 x 5 terrain 35 becomes 25.
    EXPECT_FALSE(land.streamer.SetViewDistance(30000.0f)) << "the pool is not rebuilt";
    EXPECT_EQ(land.streamer.Budget(), 20u);
    EXPECT_TRUE(land.streamer.LoadedChunks().empty());
    EXPECT_TRUE(land.streamer.SetViewDistance(17000.0f));
    EXPECT_EQ(land.streamer.Budget(), 12u);
    EXPECT_FALSE(land.streamer.ExtendedRing());
    land.streamer.SetViewDistance(40000.0f);
    EXPECT_EQ(land.streamer.Budget(), 25u);
}
