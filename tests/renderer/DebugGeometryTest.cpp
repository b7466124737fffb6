/*
 * Checks the debug geometry the renderer queues: an axis-aligned box from a center and half
 * extents, an oriented box under a world matrix, and an oriented box when the world matrix stack
 * is already full. The fixture gives the renderer an in-memory file locator and one stage shader,
 * builds a pass table for it and begins a frame. DrawDebugAABB and DrawDebugBox then add items to
 * the opaque list of shader 0, where the tests inspect them. Edges and BoxEdges turn a line list
 * and a box into sets of ordered edges, so vertex order and line direction do not affect the
 * comparison.
 */
#include "renderer/RenderMesh.h"
#include "renderer/Renderer.h"
#include "tests/renderer/MemoryFileLocator.h"
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <tuple>

using namespace plat;

namespace {

using Point = std::tuple<float, float, float>;
using Edge = std::pair<Point, Point>;

// The item's twelve edges, each with its ends ordered, checked to run along exactly one axis.
std::set<Edge> Edges(const ScreenItem& item) {
    std::set<Edge> edges;
    const auto* v = static_cast<const PlainVertex*>(item.desc.vertices);
    // Reads the vertices in pairs, one line per pair, so vertexCount is assumed to be even; each
    // pair is stored with its lower end first.
    for (uint32_t i = 0; i < item.desc.vertexCount; i += 2) {
        Point a{v[i].position[0], v[i].position[1], v[i].position[2]};
        Point b{v[i + 1].position[0], v[i + 1].position[1], v[i + 1].position[2]};
        // A box edge runs along exactly one axis, so exactly one coordinate may differ between its
        // ends.
        const int differing = (std::get<0>(a) != std::get<0>(b)) + (std::get<1>(a) != std::get<1>(b)) +
                              (std::get<2>(a) != std::get<2>(b));
        EXPECT_EQ(differing, 1) << "edge " << i / 2;
        edges.insert(a < b ? Edge{a, b} : Edge{b, a});
    }
    return edges;
}

// All twelve edges of the box lo..hi.
std::set<Edge> BoxEdges(Point lo, Point hi) {
    std::set<Edge> edges;
    // Bits 0, 1 and 2 of c choose hi or lo on x, y and z; corner 0 is lo and corner 7 is hi.
    auto corner = [&](int c) {
        return Point{c & 1 ? std::get<0>(hi) : std::get<0>(lo), c & 2 ? std::get<1>(hi) : std::get<1>(lo),
                     c & 4 ? std::get<2>(hi) : std::get<2>(lo)};
    };
    for (int c = 0; c < 8; ++c)
        for (int bit = 1; bit < 8; bit <<= 1)
            if (!(c & bit)) edges.insert({corner(c), corner(c | bit)});
    return edges;
}

} // namespace

// A renderer without a device and one stage shader, so the queued items stay listed for inspection.
class DebugGeometryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The locator serves the text in m_list; m_list is declared before m_locator, so it is
        // built first and outlives it.
        m_locator.Use(reinterpret_cast<const uint8_t*>(m_list.data()), m_list.size());
        m_renderer.SetFileLocator(&m_locator);
        ASSERT_EQ(m_renderer.LoadStageShaders("./Shaders/shader.shd", 0, nullptr), 0);
        // The pass table is built for the one loaded stage shader, so queued items land in
        // Opaque(0).
        m_renderer.PassTable().Build(1, m_renderer.StageShaders());
        m_renderer.BeginFrame(0, 0);
    }
    // Items made with freesArrays own their vertex arrays; this releases them after each test.
    void TearDown() override { m_renderer.PassTable().ReleaseOwnedArrays(); }

    const std::string m_list = "first.shs";
    MemoryFileLocator m_locator;
    CZPH_Renderer m_renderer;
};

TEST_F(DebugGeometryTest, AnAxisAlignedBoxQueuesItsTwelveEdgesAsHandedOverLines) {
    // Read as center 1,2,3 and half extents 0.5,1,2, the box spans x 0.5..1.5, y 1..3 and z 1..5,
    // the bounds checked below.
    const float box[6] = {1, 2, 3, 0.5f, 1, 2};
    m_renderer.DrawDebugAABB(box, 0xFF00FF00);

    ASSERT_EQ(m_renderer.PassTable().Opaque(0).size(), 1u);
    const ScreenItem& item = *m_renderer.PassTable().Opaque(0)[0];
    EXPECT_EQ(item.desc.primitiveType, D3DPT_LINELIST);
    // Twelve lines of two vertices each give 24 vertices, drawn without indices from arrays the
    // item frees itself.
    EXPECT_EQ(item.desc.primitiveCount, 12u);
    EXPECT_EQ(item.desc.vertexCount, 24u);
    EXPECT_EQ(item.desc.fvf, 0x252u);
    EXPECT_EQ(item.desc.stride, 44u);
    EXPECT_EQ(item.desc.indices, nullptr);
    EXPECT_EQ(item.desc.freesArrays, 1);
    EXPECT_EQ(item.desc.stageShader, 0);
    EXPECT_EQ(Edges(item), BoxEdges({0.5f, 1, 1}, {1.5f, 3, 5}));
    const auto* v = static_cast<const PlainVertex*>(item.desc.vertices);
    // Every vertex carries the given color, with zeroed normal and texture coordinates.
    for (uint32_t i = 0; i < 24; ++i) {
        EXPECT_EQ(v[i].diffuse, 0xFF00FF00u);
        EXPECT_EQ(v[i].normal[0], 0.0f);
        EXPECT_EQ(v[i].uv0[0], 0.0f);
        EXPECT_EQ(v[i].uv1[1], 0.0f);
    }
}

TEST_F(DebugGeometryTest, AnOrientedBoxTakesItsMatrixAndLeavesTheIdentityOnTop) {
    // The vertices stay at ±half in local space (-1..1, -2..2, -3..3). placed is carried whole as
    // the item's world pointer, which is checked by its two changed entries.
    Matrix4 placed(true);
    placed.m[3][0] = 10;
    placed.m[0][0] = 2;
    const float half[3] = {1, 2, 3};
    m_renderer.DrawDebugBox(placed, half, 0xFFFF0000);
    DrawDesc later;
    // An item queued afterwards must take the identity left on top of the stack, not the box's
    // matrix.
    m_renderer.QueueScreenItem(&later);

    ASSERT_EQ(m_renderer.PassTable().Opaque(0).size(), 2u);
    const ScreenItem& box = *m_renderer.PassTable().Opaque(0)[0];
    EXPECT_EQ(Edges(box), BoxEdges({-1, -2, -3}, {1, 2, 3}));
    ASSERT_NE(box.world, nullptr);
    EXPECT_EQ(box.world->m[3][0], 10.0f);
    EXPECT_EQ(box.world->m[0][0], 2.0f);
    const Matrix4& top = *m_renderer.WorldStack().Top();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_EQ(top.m[r][c], r == c ? 1.0f : 0.0f);
    EXPECT_EQ(m_renderer.PassTable().Opaque(0)[1]->world, &top);
    EXPECT_EQ(m_renderer.WorldStack().Count(), 3u);   // base, the box, the identity
}

TEST_F(DebugGeometryTest, AFullWorldStackKeepsItsTopAndTheBoxStillQueues) {
    while (m_renderer.WorldStack().Count() < MatrixStack::kCapacity) m_renderer.PushMatrix(Matrix4(true));
    const Matrix4* top = m_renderer.WorldStack().Top();
    Matrix4 placed(true);
    placed.m[3][1] = 4;
    const float half[3] = {1, 1, 1};
    m_renderer.DrawDebugBox(placed, half, 0xFFFFFFFF);

    ASSERT_EQ(m_renderer.PassTable().Opaque(0).size(), 1u);
    // The box then falls back to the existing top as its world matrix, and the top is left
    // unchanged.
    EXPECT_EQ(m_renderer.PassTable().Opaque(0)[0]->world, top);
    EXPECT_EQ(m_renderer.WorldStack().Top(), top);
}
