/*
 * Device tests for CZPH_PortalBrushes. Each test builds brush chunks with the datagen writers,
 * reads them through the fixture's Read, and then checks textures, lightmaps, surfaces, refusals,
 * logging, progress, vertex pooling, batching and fade descriptions. The fixture writes the
 * textures and user shaders, loads the fade shader, and records the texture manager's hashed count
 * so a test can prove every texture taken was given back. A loaded chunk refuses a second read, so
 * tests that read more than once call Release between reads.
 */
#include "Engine/scene/LightmapFile.h"
#include "Engine/scene/PortalBrushes.h"
#include "renderer/UserShader.h"
#include "tests/Engine/scene/SceneDoubles.h"
#include "tests/renderer/device/TextureFixture.h"
#include "tools/datagen/LightmapWriter.h"
#include "tools/datagen/PortalSceneWriter.h"
#include "tools/datagen/UserShaderWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace datagen;

// A flat strip of v vertices (at least 3) and its triangles, relative to its first vertex.
SceneBrushRecord Strip(uint32_t v, const std::string& texture = "stone.tga") {
    // Vertex i lies at x = i / 2, z = i % 2, a zigzag. For v = 4 that gives (0,0,0), (0,0,1),
    // (1,0,0), (1,0,1) and triangles 0 1 2 and 1 2 3, so 3 * (v - 2) indices.
    SceneBrushRecord b;
    for (uint32_t i = 0; i < v; ++i) {
        SceneBrushVertex vertex;
        vertex.position = {static_cast<float>(i / 2), 0.0f, static_cast<float>(i % 2)};
        b.vertices.push_back(vertex);
    }
    // Writing the test as i + 2 < v rather than i < v - 2 keeps unsigned v below 2 from wrapping,
    // so such a strip gets no triangles.
    for (uint32_t i = 0; i + 2 < v; ++i)
        b.indices.insert(b.indices.end(), {static_cast<uint16_t>(i), static_cast<uint16_t>(i + 1), static_cast<uint16_t>(i + 2)});
    b.textures[0] = texture;
    // With these halves the first test expects a radius of 3 * 1.7, and a centre y of 20 from the
    // line below.
    b.half = {1, 2, 3};
    b.centre = {10, 20, 30};
    return b;
}

std::vector<uint8_t> Chunk(std::vector<SceneBrushRecord> brushes, const std::string& object = "hall") {
    // The first field is the chunk's brush count, which the refusal cases set to 0, 1 or 3 to
    // provoke errors. Every well-formed body in these tests passes -1.
    return SceneBrushBody({-1, {{object, std::move(brushes)}}});
}

class PortalBrushes : public TextureTest {
protected:
    void SetUp() override {
        TextureTest::SetUp();
        // The renderer exists only after Start, so the engine and lightmap set are wired to it
        // afterwards.
        Start();
        engine.renderer = m_renderer.get();
        for (const char* t : {"stone.tga", "moss.tga", "wood.tga"}) m_data.Write(t, Tga(4, 4));
        m_data.Write("blend.ush", UserShaderWriter().Blend("SRCALPHA", "INVSRCALPHA").Text());
        m_data.Write("plain.ush", UserShaderWriter().NoBlend().Text());
        m_data.Write("fadeout.ush", UserShaderWriter().Blend("SRCALPHA", "INVSRCALPHA").Text());
        m_renderer->UserShaders().SetFileLocator(&m_locator);
        lightmaps.SetRenderer(m_renderer.get());
        // The fixture owns this reference and gives it back in TearDown. It is skipped there if
        // loading failed.
        fadeShader = m_renderer->UserShaders().Get("fadeout.ush");
        // Taken after the fixture's own loads, so later comparisons count only textures the
        // brushes took.
        baseline = Manager().HashedCount();
    }
    void TearDown() override {
        // Brushes are released first, as their descriptions may hold the set's lightmap in texture
        // slot 1.
        brushes.Release(m_renderer.get());
        lightmaps.Release();
        if (fadeShader) m_renderer->UserShaders().Release(fadeShader);
        TextureTest::TearDown();
    }
    CZPH_PortalBrushes::Looks Looks() { return {&lightmaps, fadeTexture, fadeShader}; }
    plat::HRESULT Read(const std::vector<uint8_t>& body, uint32_t version = 15) {
        // The 2 and 14 reappear in the progress lines as "Loading Brushes 2/14".
        return brushes.Read({&engine, 2, 14}, m_renderer.get(), Looks(), body.data(), body.size(), version);
    }
    void LoadLightmaps(uint32_t n) {
        std::vector<LightmapImage> images(n, SolidLightmap(4, 0xFF808080u));
        m_data.Write("room.lmp", LightmapFile(images, 0));
        ASSERT_EQ(lightmaps.Read("room.lmp"), 0);
    }

    RecordingWorld world;
    RecordingEngine engine{world};
    CZPH_LightmapFile lightmaps;
    // A marker pointer that the tests only compare by identity and never dereference.
    CZPH_Texture* fadeTexture = reinterpret_cast<CZPH_Texture*>(0xFADE);
    CZPH_UserShader* fadeShader = nullptr;
    CZPH_PortalBrushes brushes;
    int32_t baseline = 0;
};

struct LookCase {
    const char* what;
    uint32_t lightmapsInSet;
    int32_t lightmap;
    uint32_t version;
    uint16_t textureCount;
    bool slot1IsLightmap;
    float surface;
};

TEST_F(PortalBrushes, TexturesLightmapsAndSurfacesAsTheFileAndTheSetAllow) {
    // The lightmap number counts from 1, with 0 meaning none. Number 1 with a set of one takes
    // lightmap 0 into slot 1, displacing moss and leaving 2 textures. Number 2 with that set, or
    // any number with no set, keeps all three names.
    const LookCase cases[] = {
        {"three names and a lightmap", 1, 1, 15, 2, true, 0.5f},
        {"three names, no lightmap number", 1, 0, 15, 3, false, 0.5f},
        {"a lightmap number without a lightmap file", 0, 1, 15, 3, false, 0.5f},
        {"a lightmap number past the set", 1, 2, 15, 3, false, 0.5f},
        {"version 8 takes surface 1", 1, 0, 8, 3, false, 1.0f},
        {"version 9 reads the surface", 1, 0, 9, 3, false, 0.5f},
    };
    for (const LookCase& c : cases) {
        SCOPED_TRACE(c.what);
        brushes.Release(m_renderer.get());
        lightmaps.Release();
        // A case with 0 lightmaps leaves the set empty after the Release above.
        if (c.lightmapsInSet) LoadLightmaps(c.lightmapsInSet);
        SceneBrushRecord b = Strip(4);
        b.textures[1] = "moss.tga";
        b.textures[2] = "wood.tga";
        b.lightmap = c.lightmap;
        b.surface = 0.5f;
        // The check below expects the brush to keep 5 from this value.
        b.stageShader = 0x12340005;
        ASSERT_EQ(Read(Chunk({b}), c.version), plat::S_OK);
        const PortalBrush& brush = brushes[0];
        EXPECT_EQ(brush.desc.textures.count, c.textureCount);
        // The second operand stops an empty set from passing: a null slot would otherwise equal a
        // null lightmap.
        EXPECT_EQ(brush.desc.textures.textures[1] == lightmaps.GetLightmap(0) && lightmaps.GetLightmap(0), c.slot1IsLightmap);
        if (!c.slot1IsLightmap) {
            ASSERT_NE(brush.desc.textures.textures[1], nullptr);
            EXPECT_STREQ(brush.desc.textures.textures[1]->name, "moss.tga");
        }
        // Version 8 ignores the record's 0.5 and takes surface 1, while version 9 and later read
        // it. The face copy must match the brush.
        EXPECT_FLOAT_EQ(brush.surface, c.surface);
        EXPECT_FLOAT_EQ(brushes.Faces()[0].surface, c.surface);
        EXPECT_EQ(brush.desc.stageShader, 5);
        EXPECT_FLOAT_EQ(brush.radius, 3 * 1.7f);
        EXPECT_FLOAT_EQ(brush.desc.centre.y, 20);
        // The fade description is the same in every case: two textures, the fade texture in slot 1
        // and the fade shader.
        EXPECT_EQ(brush.fadeDesc.textures.count, 2);
        EXPECT_EQ(brush.fadeDesc.textures.textures[1], fadeTexture);
        EXPECT_EQ(brush.fadeDesc.userShader, fadeShader);
        EXPECT_EQ(brush.fadeDesc.stageShader, CZPH_PortalBrushes::kFadeStageShader);
    }
    brushes.Release(m_renderer.get());
    lightmaps.Release();
    // The moss texture displaced by the lightmap must still be released, or the count stays above
    // baseline.
    EXPECT_EQ(Manager().HashedCount(), baseline) << "every texture given back, the displaced moss too";
}

struct RefusedCase {
    const char* what;
    std::vector<uint8_t> body;
    const char* line;
};

TEST_F(PortalBrushes, RefusesChunksThatDoNotFitTheirBody) {
    SceneBrushRecord odd = Strip(4);
    // Five indices is not a whole number of triangles.
    odd.indices.pop_back();
    SceneBrushRecord far = Strip(4);
    // This is the second triangle's middle index. With 4 vertices only 0 to 3 are valid.
    far.indices[4] = 4;
    std::vector<uint8_t> cutTail = Chunk({Strip(4), Strip(4)}), cutBrush = cutTail;
    // Ten bytes off the end cut into the object's tail and 25 cut into its last brush, as the
    // expected messages show.
    cutTail.resize(cutTail.size() - 10);
    cutBrush.resize(cutBrush.size() - 25);
    const RefusedCase cases[] = {
        {"no brushes", SceneBrushBody({0, {}}), "\tERROR::Brush Chunk Empty!\n"},
        {"more brushes than the body holds", SceneBrushBody({3, {{"hall", {Strip(4)}}}}), "\tERROR::Brush count 3 runs past the chunk!\n"},
        {"an object past the count", SceneBrushBody({1, {{"hall", {Strip(3), Strip(3)}}}}),
         "\tERROR::Brush object (hall) holds more brushes than the chunk!\n"},
        {"indices not whole triangles", Chunk({Strip(4), odd}), "\tERROR::Brush 1 of object (hall) has 5 indices, not whole triangles!\n"},
        {"a vertex index of 4 of 4", Chunk({far}), "\tERROR::Brush 0 of object (hall) names vertex 4 of 4!\n"},
        {"the object's tail cut", cutTail, "\tERROR::Brush object (hall) runs past the chunk!\n"},
        {"the last brush cut", cutBrush, "\tERROR::Brush 1 of object (hall) runs past the chunk!\n"},
    };
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Clearing the lines makes back() this case's own error.
        engine.lines.clear();
        EXPECT_EQ(Read(c.body), plat::E_FAIL);
        ASSERT_FALSE(engine.lines.empty());
        EXPECT_EQ(engine.lines.back(), c.line);
        // A refused read leaves no brushes and holds no textures.
        EXPECT_EQ(brushes.Count(), 0u);
        EXPECT_EQ(Manager().HashedCount(), baseline);
    }
    ASSERT_EQ(Read(Chunk({Strip(3)})), plat::S_OK);
    // The first read succeeded and was not released, so this one is refused as already loaded.
    EXPECT_EQ(Read(Chunk({Strip(3)})), plat::E_FAIL);
    EXPECT_EQ(engine.lines.back(), "\tERROR::Brush Chunk already Loaded!\n");
}

TEST_F(PortalBrushes, MissingTexturesAndShadersAreLoggedAndLeftOut) {
    SceneBrushRecord b = Strip(3, "missing.tga");
    b.userShader = "nowhere.ush";
    // The failing brush is index 1 of object tower. The logged names and index must match.
    ASSERT_EQ(Read(Chunk({Strip(3), b}, "tower")), plat::S_OK);
    EXPECT_TRUE(engine.Printed("\tERROR:: Cannot load texture (missing.tga) for object (tower), index 1\n"));
    EXPECT_TRUE(engine.Printed("\tERROR:: Cannot load user shader (nowhere.ush) for object (tower), index 1\n"));
    EXPECT_EQ(brushes[1].desc.textures.textures[0], nullptr);
    EXPECT_EQ(brushes[1].desc.userShader, nullptr);
    EXPECT_EQ(engine.lines[0], "Reading Brush Chunk...\n");
    EXPECT_EQ(engine.lines[1], "\tThere are 2 brush(es)\n");
    EXPECT_EQ(engine.lines.back().rfind("Finish Reading Brush Chunk! (", 0), 0u);
}

TEST_F(PortalBrushes, ProgressEvery30BrushesAndDownsampleWhileLoading) {
    // Loading sets the downsample level to 2 and restores 0 afterwards, giving the recorded {2,
    // 0}.
    engine.downsample = 2;
    ASSERT_EQ(Read(Chunk(std::vector<SceneBrushRecord>(40, Strip(3)))), plat::S_OK);
    EXPECT_EQ(engine.progress, (std::vector<std::string>{"Loading Brushes 2/14 0", "Loading Brushes 2/14 0",
                                                          "Loading Brushes 2/14 37", "Loading Brushes 2/14 50",
                                                          "Loading Brushes 2/14 87", "Loading Brushes 2/14 100"}));
    EXPECT_EQ(engine.downsampleLevels, (std::vector<int32_t>{2, 0}));
    brushes.Release(m_renderer.get());
    // With downsampling disabled the level is never touched.
    engine.disableDownsample = 1;
    engine.downsampleLevels.clear();
    ASSERT_EQ(Read(Chunk({Strip(3)})), plat::S_OK);
    EXPECT_TRUE(engine.downsampleLevels.empty());
}

// Brushes without vertices or indices, alone in the chunk or among others: read, with no faces.
TEST_F(PortalBrushes, BrushesWithoutVerticesHaveNoFaces) {
    SceneBrushRecord empty;
    empty.name = "nothing";
    struct Case { const char* what; std::vector<SceneBrushRecord> records; uint32_t vertices; };
    // Brushes of 4, 0 and 3 vertices pool to 7.
    const Case cases[] = {{"the only brush", {empty}, 0}, {"between two", {Strip(4), empty, Strip(3)}, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(Read(SceneBrushBody({-1, {{"a", c.records}}})), plat::S_OK);
        EXPECT_EQ(brushes.VertexTotal(), c.vertices);
        // The empty record is at index 0 when alone and at index 1 between the strips.
        const uint32_t at = c.records.size() == 1 ? 0 : 1;
        EXPECT_EQ(brushes.Faces()[at].faceCount, 0u);
        EXPECT_EQ(brushes.Faces()[at].vertices, nullptr);
        brushes.Release(m_renderer.get());
    }
}

TEST_F(PortalBrushes, BrushesPointIntoOnePoolEachInFileOrder) {
    // 4 + 5 + 3 = 12 vertices and 6 + 9 + 3 = 18 indices, laid out in file order across objects.
    ASSERT_EQ(Read(SceneBrushBody({-1, {{"a", {Strip(4)}}, {"b", {Strip(5), Strip(3)}}}})), plat::S_OK);
    ASSERT_EQ(brushes.Count(), 3u);
    EXPECT_EQ(brushes.VertexTotal(), 12u);
    EXPECT_EQ(brushes.IndexTotal(), 6u + 9u + 3u);
    const auto* first = static_cast<const PlainVertex*>(brushes[0].desc.vertices);
    // Brush 1 starts after brush 0's 4 vertices, and brush 2 after 4 + 5 = 9. Its indices start
    // after 6 + 9 = 15.
    EXPECT_EQ(brushes[1].desc.vertices, first + 4);
    EXPECT_EQ(brushes[2].desc.vertices, first + 9);
    EXPECT_EQ(brushes[2].desc.indices, brushes[0].desc.indices + 15);
    EXPECT_EQ(brushes[1].desc.primitiveCount, 3u);
    // Strip vertex 3 has x = 3 / 2 = 1 in integer division.
    EXPECT_FLOAT_EQ(static_cast<const PlainVertex*>(brushes[1].desc.vertices)[3].position[0], 1.0f);
    EXPECT_EQ(brushes.Faces()[1].faceCount, 3u);
    EXPECT_EQ(brushes.Faces()[1].vertices, static_cast<const PlainVertex*>(brushes[1].desc.vertices)->position);
}

struct BatchCase {
    const char* what;
    std::vector<uint32_t> vertices;                      // of each brush
    plat::HRESULT result;
    std::vector<uint32_t> batchVertices;
};

TEST_F(PortalBrushes, BatchesRunUpTo6000Vertices) {
    // 6000 + 3 exceeds 6000, so those brushes split. 6001 fits no batch and fails the build,
    // leaving none. 4000 + 2000 fits exactly. In the last case 2001 + 5 = 2006 forms the second
    // batch.
    const BatchCase cases[] = {
        {"6000 fits a batch of its own", {6000, 3}, plat::S_OK, {6000, 3}},
        {"6001 fails the build", {3, 6001}, plat::E_FAIL, {}},
        {"4000 and 2000 share one", {4000, 2000}, plat::S_OK, {6000}},
        {"4000 and 2001 do not", {4000, 2001, 5}, plat::S_OK, {4000, 2006}},
    };
    for (const BatchCase& c : cases) {
        SCOPED_TRACE(c.what);
        brushes.Release(m_renderer.get());
        std::vector<SceneBrushRecord> records;
        for (uint32_t v : c.vertices) records.push_back(Strip(v));
        ASSERT_EQ(Read(Chunk(records)), plat::S_OK);
        EXPECT_EQ(brushes.BuildBatches(m_renderer.get(), false, Looks()), c.result);
        ASSERT_EQ(brushes.BatchCount(), c.batchVertices.size());
        for (uint32_t i = 0; i < brushes.BatchCount(); ++i) {
            EXPECT_EQ(brushes.Batch(i).vertexCount, c.batchVertices[i]);
            EXPECT_NE(brushes.Batch(i).vertexBuffer, nullptr);
        }
    }
    // The last case's third brush sits after the second in their batch.
    EXPECT_EQ(brushes[2].desc.geometryBuffer, &brushes.Batch(1));
    // Brush 2 follows brush 1's 2001 vertices in batch 1. Its indices follow brush 1's 3 * (2001 -
    // 2) = 5997.
    EXPECT_EQ(brushes[2].desc.baseVertexIndex, 2001);
    EXPECT_EQ(brushes[2].desc.startIndex, (2001u - 2) * 3);
    EXPECT_EQ(brushes[0].desc.baseVertexIndex, 0);
    brushes.ReleaseBatches(m_renderer.get());
    EXPECT_EQ(brushes.BatchCount(), 0u);
    // Releasing the batches clears each description's geometry buffer.
    EXPECT_EQ(brushes[2].desc.geometryBuffer, nullptr) << "drawn from the pools until rebuilt";
}

TEST_F(PortalBrushes, ABrushWhoseShaderBlendsKeepsAPlainFadeCopy) {
    SceneBrushRecord blended = Strip(3), plain = Strip(3), bare = Strip(3);
    blended.userShader = "blend.ush";
    plain.userShader = "plain.ush";
    ASSERT_EQ(Read(Chunk({blended, plain, bare})), plat::S_OK);
    // Passing true builds dynamic vertex and index buffers, as the flags check shows.
    ASSERT_EQ(brushes.BuildBatches(m_renderer.get(), true, Looks()), plat::S_OK);
    EXPECT_EQ(brushes.Batch(0).flags, kGeometryDynamicVB | kGeometryDynamicIB);
    // A brush whose own shader blends fades with that shader and no slot-1 texture. The others
    // take the fixture's fade shader and texture.
    EXPECT_EQ(brushes[0].fadeDesc.userShader, brushes[0].desc.userShader);
    EXPECT_EQ(brushes[0].fadeDesc.textures.textures[1], nullptr);
    EXPECT_EQ(brushes[0].fadeDesc.geometryBuffer, &brushes.Batch(0));
    for (uint32_t b : {1u, 2u}) {
        EXPECT_EQ(brushes[b].fadeDesc.userShader, fadeShader) << b;
        EXPECT_EQ(brushes[b].fadeDesc.textures.textures[1], fadeTexture) << b;
        EXPECT_EQ(brushes[b].fadeDesc.geometryBuffer, &brushes.Batch(0)) << b;
    }
    const int32_t shaders = m_renderer->UserShaders().Count();
    brushes.Release(m_renderer.get());
    // The blend and plain shaders are released with the brushes, while the fade shader stays with
    // the fixture.
    EXPECT_EQ(m_renderer->UserShaders().Count(), shaders - 2) << "both brush shaders given back";
}

} // namespace
