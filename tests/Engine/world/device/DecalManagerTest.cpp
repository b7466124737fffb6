#include "Engine/world/DecalManager.h"

#include "Engine/core/Frustum.h"
#include "renderer/RenderMesh.h"
#include "tests/Engine/world/device/DecalTestCollision.h"
#include "tests/Engine/world/device/WorldFixture.h"
#include "tools/datagen/DefinitionListWriters.h"
#include "tools/datagen/TexScriptWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Types: 0 "a.tga" of size 200 lasting 30 s, 1 "b.tga" of size 100 lasting 1 s (15 s), 2 a missing type.
class DecalTest : public WorldDeviceTest {
protected:
    void SetUp() override {
        WorldDeviceTest::SetUp();
        // Decals draw through stage shader 15.
        m_data.Write("decals.shd", datagen::StageShaderListText(std::vector<std::string>(16, "plain.shs")));
        ASSERT_EQ(m_renderer->LoadStageShaders(m_data.Unix("decals.shd").c_str(), 0, nullptr), 0);
        m_data.Write("border.tga", Tga(2, 2));
        m_data.Write("adec.ush", datagen::UserShaderWriter().Blend("SRCALPHA", "INVSRCALPHA").Text());
        const std::string list = datagen::DecalListText({{"a.tga", 200.0f, 30.0f}, {"b.tga", 100.0f, 1.0f}});
        ASSERT_EQ(m_decals.Parse(list.data(), list.size()), 0);
        ASSERT_EQ(m_decals.Init(m_renderer.get()), 0);
    }
    void TearDown() override {
        m_decals.Release();
        WorldDeviceTest::TearDown();
    }

    static Matrix4 At(float x, float z) {
        Matrix4 m(true);
        m.MakeTranslationXYZ(x, 0.0f, z);
        return m;
    }
    CZPH_DecalManager::Site Site(float now, int32_t detail = 2) { return {&m_ground, now, detail}; }

    // The vertices of a decal's slice, read back from the shared buffer.
    std::vector<PlainVertex> SliceOf(const CZPH_DecalManager::Decal& decal) {
        std::vector<PlainVertex> vertices(decal.mesh.desc.vertexCount);
        void* data = nullptr;
        const uint32_t bytes = static_cast<uint32_t>(vertices.size()) * PlainVertex::kStride;
        plat::IDirect3DVertexBuffer9* buffer = m_decals.Buffer().vertexBuffer;
        EXPECT_GE(buffer->Lock(static_cast<plat::UINT>(decal.sliceStart) * PlainVertex::kStride, bytes, &data,
                               plat::D3DLOCK_READONLY), 0);
        if (data) std::memcpy(vertices.data(), data, bytes);
        buffer->Unlock();
        return vertices;
    }
    // Runs a frame of the manager and gives the texture factors of the decals it queued.
    std::vector<uint32_t> Frame(float now, float step) {
        m_renderer->BeginFrame(0xFF000000, 0);
        m_decals.Update(now, step, m_frustum);
        std::vector<uint32_t> factors;
        for (const MeshItem* item : m_renderer->PassTable().Meshes(0)) factors.push_back(item->item.textureFactor);
        EXPECT_EQ(m_renderer->Context().textureFactor, 0xFFFFFFFFu);
        m_renderer->EndFrame(now);
        return factors;
    }

    CZPH_DecalManager m_decals;
    DecalTestCollision m_ground;
    CZPH_Frustum m_frustum{};                                // every plane zero: nothing lies outside
};

TEST_F(DecalTest, ADecalOfSize200CoversTheGroundWithin100UnitsAndMapsItsSquareFrom0To1) {
    m_decals.AddDecal(At(1000.0f, 2000.0f), 0, Site(5.0f));
    ASSERT_EQ(m_decals.ActiveCount(), 1);
    const CZPH_DecalManager::Decal& decal = *m_decals.Active();
    EXPECT_EQ(decal.mesh.desc.primitiveCount * 3, decal.mesh.desc.vertexCount);
    EXPECT_EQ(decal.mesh.desc.baseVertexIndex, decal.sliceStart);
    EXPECT_EQ(decal.mesh.desc.stageShader, CZPH_DecalManager::kStageShader);
    EXPECT_EQ(decal.mesh.desc.textures.count, 2);
    ASSERT_NE(decal.mesh.desc.textures.textures[1], nullptr);
    EXPECT_STREQ(decal.mesh.desc.textures.textures[1]->name, "border.tga");
    EXPECT_FLOAT_EQ(decal.alpha, 1.0f);
    EXPECT_FLOAT_EQ(decal.duration, 30.0f);
    // Squares whose centres lie within 100 units: from 900 to 1100 along both axes.
    EXPECT_FLOAT_EQ(decal.centre.x, 1000.0f);
    EXPECT_FLOAT_EQ(decal.centre.z, 2000.0f);
    EXPECT_FLOAT_EQ(decal.halfExtents.x, 100.0f);

    float low = 1.0f, high = 0.0f;
    for (const PlainVertex& v : SliceOf(decal)) {
        EXPECT_FLOAT_EQ(v.uv0[0], (v.position[0] - 900.0f) / 200.0f);
        EXPECT_FLOAT_EQ(v.uv0[1], (v.position[2] - 1900.0f) / 200.0f);
        EXPECT_FLOAT_EQ(v.uv1[0], v.uv0[0]);
        EXPECT_EQ(v.diffuse, 0xFFFFFFFFu);
        // Face normals go through the processor's approximate square root: within 12 bits, whose last bits
        // differ between processor makers.
        EXPECT_NEAR(std::abs(v.normal[1]), 1.0f, 2e-3f);
        low = std::min({low, v.uv0[0], v.uv0[1]});
        high = std::max({high, v.uv0[0], v.uv0[1]});
    }
    EXPECT_FLOAT_EQ(low, 0.0f);
    EXPECT_FLOAT_EQ(high, 1.0f);
}

TEST_F(DecalTest, RequestsWithoutSceneDetailTypeOrGroundAreDropped) {
    struct Case { const char* what; uint32_t type; CZPH_DecalManager::Site site; };
    DecalTestCollision far;
    const Case cases[] = {
        {"no collision part", 0, {nullptr, 0.0f, 2}},
        {"billboard detail 0", 0, {&m_ground, 0.0f, 0}},
        {"a type beyond the list", 2, {&m_ground, 0.0f, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_decals.AddDecal(At(0.0f, 0.0f), c.type, c.site);
        EXPECT_EQ(m_decals.ActiveCount(), 0);
        EXPECT_EQ(m_decals.FreeCount(), 50);
    }
    EXPECT_EQ(m_ground.queries, 0u);

    CZPH_DecalManager noBuffer;
    const std::string list = datagen::DecalListText({{"a.tga", 200.0f, 30.0f}});
    ASSERT_EQ(noBuffer.Parse(list.data(), list.size()), 0);
    noBuffer.AddDecal(At(0.0f, 0.0f), 0, Site(0.0f));
    EXPECT_EQ(noBuffer.ActiveCount(), 0);
}

TEST_F(DecalTest, AShortDecalLasts15SecondsThenFadesOverTwo) {
    m_decals.AddDecal(At(0.0f, 0.0f), 1, Site(0.0f));
    struct Step { float now; std::vector<uint32_t> factors; int32_t spent; };
    const Step steps[] = {
        {15.0f, {0xFFFFFFFFu}, 0},
        {15.5f, {0xBFFFFFFFu}, 0},                            // alpha 0.75
        {16.5f, {0x40FFFFFFu}, 0},                            // 0.25 after a whole second
        {17.0f, {}, 1},                                       // faded out: kept for its type, not drawn
    };
    float last = 0.0f;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.now);
        EXPECT_EQ(Frame(s.now, s.now - last), s.factors);
        EXPECT_EQ(m_decals.SpentCount(), s.spent);
        last = s.now;
    }
}

TEST_F(DecalTest, The51stDecalIsDroppedWhileAllAreActiveAndRecyclesTheOldestSpentOne) {
    for (int32_t i = 0; i < 51; ++i) m_decals.AddDecal(At(static_cast<float>(i) * 400.0f, 0.0f), 1, Site(0.0f));
    EXPECT_EQ(m_decals.ActiveCount(), 50);
    EXPECT_EQ(m_decals.FreeCount(), 0);

    Frame(16.0f, 16.0f);                                      // all fade out in one long frame
    EXPECT_EQ(m_decals.SpentCount(), 50);
    EXPECT_EQ(m_decals.ActiveCount(), 0);

    // Another type takes the decal spent longest ago: the first placed, which came from the free list's
    // tail and was the first to fade out.
    m_decals.AddDecal(At(0.0f, 0.0f), 0, Site(20.0f));
    ASSERT_EQ(m_decals.ActiveCount(), 1);
    const CZPH_DecalManager::Decal& other = *m_decals.Active();
    EXPECT_EQ(other.type, 0);
    EXPECT_EQ(other.sliceStart, 49 * 600);
    EXPECT_STREQ(other.mesh.desc.textures.textures[0]->name, "a.tga");
    EXPECT_EQ(m_decals.SpentCount(), 49);

    m_decals.AddDecal(At(0.0f, 0.0f), 1, Site(21.0f));        // its own type: a spent one of type 1, as it was
    ASSERT_EQ(m_decals.ActiveCount(), 2);
    const CZPH_DecalManager::Decal* same = CZPH_DecalManager::Next(m_decals.Active());
    EXPECT_EQ(same->type, 1);
    EXPECT_STREQ(same->mesh.desc.textures.textures[0]->name, "b.tga");
    EXPECT_FLOAT_EQ(same->startTime, 21.0f);
    EXPECT_FLOAT_EQ(same->alpha, 1.0f);

    m_decals.Clear();
    EXPECT_EQ(m_decals.FreeCount(), 50);
    EXPECT_EQ(m_decals.ActiveCount() + m_decals.SpentCount(), 0);
}

// The first frame a fresh animated texture shows is drawn at random; a placed decal starts on frame 0.
TEST_F(DecalTest, AnAnimatedTexturePlaysFromItsFirstFrameWhereTheDecalIsPlaced) {
    m_data.Write("anim.tex", datagen::AnimationTexText({{"a.tga", "0.5"}, {"b.tga", "1.0"}}));
    const std::string list = datagen::DecalListText({{"anim.tex", 200.0f, 30.0f}});
    ASSERT_EQ(m_decals.Parse(list.data(), list.size()), 0);
    for (unsigned seed = 1; seed <= 8; ++seed) {
        SCOPED_TRACE(seed);
        m_decals.Clear();
        std::srand(seed);
        m_decals.AddDecal(At(0.0f, 0.0f), 0, Site(100.0f));
        ASSERT_EQ(m_decals.ActiveCount(), 1);
        const MaterialTextures& textures = m_decals.Active()->mesh.desc.textures;
        ASSERT_NE(textures.animated[0], nullptr);
        EXPECT_STREQ(textures.textures[0]->name, "a.tga");
        const std::pair<float, int32_t> frames[] = {{100.4f, 0}, {100.5f, 1}, {101.4f, 1}, {101.5f, 0}};
        for (const auto& [now, frame] : frames) {
            Frame(now, 0.1f);
            EXPECT_EQ(textures.animated[0]->CurrentFrame(), frame) << now;
        }
    }
}

// The engine's view volume, built as its frame builds it from the view and projection: a decal ahead of
// the camera is drawn, one behind it, far to its side or past the far plane is not.
TEST_F(DecalTest, OnlyDecalsInTheViewAreDrawn) {
    Matrix4 view(true);
    view.MakeTranslationXYZ(-1000.0f, -50.0f, -1500.0f);       // the camera at (1000, 50, 1500) looking along +z
    ASSERT_EQ(m_renderer->SetViewMatrix(view), 0);
    ASSERT_EQ(m_renderer->SetPerspectiveFov(1.0472f, 5.0f, 5000.0f), 0);
    m_frustum.Setup(60.0f, 5.0f, 5000.0f);
    m_frustum.Update(m_renderer->ViewMatrix(), FromD3D(m_renderer->StateCache().Projection(0)));
    struct Case { const char* what; float x, z; bool drawn; };
    const Case cases[] = {
        {"ahead", 1000.0f, 2000.0f, true},
        {"ahead and a little aside", 1300.0f, 2500.0f, true},
        {"behind", 1000.0f, 1000.0f, false},
        {"far to the side", 4000.0f, 1700.0f, false},
        {"past the far plane", 1000.0f, 7000.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_decals.Clear();
        m_decals.AddDecal(At(c.x, c.z), 0, Site(5.0f));
        ASSERT_EQ(m_decals.ActiveCount(), 1);
        EXPECT_EQ(Frame(6.0f, 0.1f).size(), c.drawn ? 1u : 0u);
        EXPECT_EQ(m_decals.ActiveCount(), 1) << "kept, drawn or not";
    }
}

} // namespace
