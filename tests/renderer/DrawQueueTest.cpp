/*
 * Drives a device-less CZPH_Renderer through QueueScreenItem and checks where each item lands in
 * the pass table. SetUp loads two stage shaders from an in-memory locator and builds three passes.
 * Each test then sets stacks, context and draw layer before queueing, and reads the Opaque and
 * Sorted lists afterwards. TearDown releases the arrays the table owns, and mid-test rebuilds
 * release first so handed-over arrays reach the leak check freed.
 */
#include "renderer/Renderer.h"
#include "tests/renderer/MemoryFileLocator.h"
#include <gtest/gtest.h>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace plat;

namespace {

constexpr uint32_t kPasses = 3;

// Arrays as producers hand them over: from malloc, freed by the renderer (the leak check sees any loss).
DrawDesc HandedOver(uint16_t stageShader) {
    DrawDesc d;
    // This is 132 bytes of vertex data and three indices, both left for the renderer to free
    // because freesArrays is 1.
    d.vertices = std::malloc(44 * 3);
    d.indices = static_cast<uint16_t*>(std::malloc(3 * sizeof(uint16_t)));
    d.freesArrays = 1;
    d.stageShader = stageShader;
    d.vertexCount = 3;
    d.indexCount = 3;
    d.primitiveCount = 1;
    return d;
}

size_t Listed(CZPH_PassTable& table) {
    size_t n = 0;
    // Counts the items in both lists of every pass, so a refused item shows as zero wherever it
    // might have gone.
    for (uint32_t p = 0; p < table.PassCount(); ++p) n += table.Opaque(p).size() + table.Sorted(p).size();
    return n;
}

} // namespace

// A renderer without a device, with two stage shaders and three passes.
class DrawQueueTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The locator returns these same bytes for every name, so the list file and each named
        // shader file read as this two-name text. The next asserts expect two stage shaders from
        // it.
        m_locator.Use(reinterpret_cast<const uint8_t*>(m_list.data()), m_list.size());   // list and files alike
        m_renderer.SetFileLocator(&m_locator);
        ASSERT_EQ(m_renderer.LoadStageShaders("./Shaders/shader.shd", 0, nullptr), 0);
        ASSERT_EQ(m_renderer.StageShaders().size(), 2u);
        m_renderer.PassTable().Build(kPasses, m_renderer.StageShaders());
        // Only m_sorting has sort set; m_plain keeps its defaults.
        m_sorting.sort = 1;
    }
    void TearDown() override { m_renderer.PassTable().ReleaseOwnedArrays(); }

    const std::string m_list = "first.shs second.shs";
    MemoryFileLocator m_locator;
    CZPH_Renderer m_renderer;
    CZPH_UserShader m_sorting;
    CZPH_UserShader m_plain;
};

TEST_F(DrawQueueTest, ItemsTakeTheContextWhenQueued) {
    Matrix4 world(true);
    world.m[3][0] = 5;
    m_renderer.PushMatrix(world);
    Matrix4 texture(true);
    texture.m[2][0] = 0.5f;
    m_renderer.TextureStack(2).Push(texture);
    ParameterRecord record;
    record.words[4] = 7;
    m_renderer.VertexShaderParameters().Push(record);
    const D3DMATERIAL9 red{{1, 0, 0, 1}, {}, {}, {}, 0};
    DrawContext& context = m_renderer.Context();
    context.textureFactor = 0x80FF0000;
    context.vertexShader = 2;
    context.pixelEffect = 1;
    context.userShader = &m_plain;
    context.overrideMaterial = &red;
    m_renderer.SetDrawLayer(1);
    DrawDesc desc;
    desc.stageShader = 1;
    m_renderer.QueueScreenItem(&desc);

    ASSERT_EQ(m_renderer.PassTable().Opaque(1).size(), 1u);
    // Neither shader sorts, so the item goes to the opaque list of layer 1.
    const ScreenItem& item = *m_renderer.PassTable().Opaque(1)[0];
    EXPECT_EQ(item.textureFactor, 0x80FF0000u);
    EXPECT_EQ(item.vertexShader, 2);
    EXPECT_EQ(item.pixelEffect, 1);
    EXPECT_EQ(item.userShader, &m_plain);
    EXPECT_EQ(item.desc.material, &red);
    ASSERT_NE(item.world, nullptr);
    EXPECT_FLOAT_EQ(item.world->m[3][0], 5);
    ASSERT_NE(item.textureMatrices[2], nullptr);
    EXPECT_FLOAT_EQ(item.textureMatrices[2]->m[2][0], 0.5f);
    EXPECT_EQ(item.textureMatrices[0], nullptr);   // an empty stack has no top
    ASSERT_NE(item.vertexShaderParameters, nullptr);
    EXPECT_EQ(item.vertexShaderParameters->words[4], 7u);
    // Nothing was pushed for effect parameters, so this pointer stays null like the empty texture
    // stage.
    EXPECT_EQ(item.effectParameters, nullptr);
    EXPECT_EQ(m_renderer.ScreenItemCount(), 1u);
}

TEST_F(DrawQueueTest, SortFlagOfTheDescriptionOrOfTheContextSortsTheItem) {
    struct Case {
        const char* what;
        const CZPH_UserShader* described;
        const CZPH_UserShader* current;
        bool sorted;
    };
    const Case cases[] = {
        {"no shader", nullptr, nullptr, false},
        {"described shader sorts", &m_sorting, nullptr, true},
        {"current shader sorts", nullptr, &m_sorting, true},
        {"described plain, current sorts", &m_plain, &m_sorting, true},
        {"both plain", &m_plain, &m_plain, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Rebuilding starts empty lists, so each case sees only its own item in pass 0.
        m_renderer.PassTable().Build(kPasses, m_renderer.StageShaders());
        m_renderer.Context().userShader = c.current;
        DrawDesc desc;
        desc.userShader = c.described;
        m_renderer.QueueScreenItem(&desc);
        // A sort flag on either shader is enough. A plain described shader does not stop a sorting
        // current one.
        EXPECT_EQ(m_renderer.PassTable().Sorted(0).size(), c.sorted ? 1u : 0u);
        EXPECT_EQ(m_renderer.PassTable().Opaque(0).size(), c.sorted ? 0u : 1u);
    }
}

TEST_F(DrawQueueTest, RefusedItemsFreeTheArraysTheyWereHanded) {
    struct Case {
        const char* what;
        int32_t layer;
        uint16_t stageShader;
        size_t listed;
    };
    const Case cases[] = {
        {"kept", 0, 1, 1},
        {"stage shader index equal to the count", 0, 2, 0},
        {"negative pass", -1, 0, 0},
        {"pass above the last selects the last", 7, 0, 1},
    };
    // With two stage shaders, index 2 is out of range. A layer of -1 is refused, while layer 7
    // lies past pass 2 and is clamped to it. Refused items free their malloc'd arrays at once.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Frees the previous case's kept arrays before Build starts new lists.
        m_renderer.PassTable().ReleaseOwnedArrays();
        m_renderer.PassTable().Build(kPasses, m_renderer.StageShaders());
        m_renderer.SetDrawLayer(c.layer);
        DrawDesc desc = HandedOver(c.stageShader);
        m_renderer.QueueScreenItem(&desc);
        EXPECT_EQ(Listed(m_renderer.PassTable()), c.listed);
        if (c.layer == 7) {
            EXPECT_EQ(m_renderer.PassTable().Opaque(kPasses - 1).size(), 1u);
        }
    }
    // A kept item's arrays are freed with the owned list, and its pointers cleared.
    m_renderer.SetDrawLayer(0);
    DrawDesc desc = HandedOver(0);
    m_renderer.QueueScreenItem(&desc);
    m_renderer.PassTable().ReleaseOwnedArrays();
    // The item stays listed after its arrays are released; only its pointers are cleared.
    const ScreenItem& item = *m_renderer.PassTable().Opaque(0).back();
    EXPECT_EQ(item.desc.vertices, nullptr);
    EXPECT_EQ(item.desc.indices, nullptr);
}

TEST_F(DrawQueueTest, AFrameStoresAtMost3499Items) {
    // kScreenItemCapacity - 1 items fill the store, which is the 3499 asserted below.
    for (uint32_t i = 0; i < CZPH_Renderer::kScreenItemCapacity - 1; ++i) {
        DrawDesc desc;
        m_renderer.QueueScreenItem(&desc);
    }
    EXPECT_EQ(m_renderer.PassTable().Opaque(0).size(), 3499u);
    for (int i = 0; i < 2; ++i) {
        DrawDesc refused = HandedOver(0);   // freed at once: the leak check sees a loss
        m_renderer.QueueScreenItem(&refused);
    }
    // Both extra items are refused yet still counted, so ScreenItemCount runs two past the 3499
    // stored.
    EXPECT_EQ(m_renderer.PassTable().Opaque(0).size(), 3499u);
    EXPECT_EQ(m_renderer.ScreenItemCount(), 3501u);
}
