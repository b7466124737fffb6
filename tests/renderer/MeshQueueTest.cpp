/*
 * Tests how QueueMesh turns a CZPH_RenderMesh into a MeshItem, and how the user shader's
 * UpdateEffects changes the mesh and the renderer's texture stacks. SetUp builds two passes over
 * two stage shaders, begins a frame and makes a one-triangle mesh; tests queue it and read Meshes,
 * Opaque and Sorted per pass. MoveMeshItems moves a pass's mesh items into its Opaque or Sorted
 * list. EndFrame records the frame's mesh count and empties the mesh lists. MeshEffectsTest calls
 * UpdateEffects directly with pass 0's state block on the last queued item.
 */
#include "renderer/RenderMesh.h"
#include "renderer/Renderer.h"
#include "renderer/UserShader.h"
#include "tests/renderer/MemoryFileLocator.h"
#include <gtest/gtest.h>
#include <cstring>
#include <numbers>
#include <string>

using namespace plat;

namespace {

constexpr uint32_t kPasses = 2;
constexpr float kQuarterTurn = std::numbers::pi_v<float> / 2;

// One triangle in the z = 0 plane facing +z, texture u along x and v along y, as plain vertices.
void MakeTriangle(CZPH_RenderMesh& mesh) {
    mesh.Init();
    // Only plain vertices are filled; tests that need the tangent form call
    // ConvertToTangentVertices later.
    mesh.plain.assign(3, PlainVertex{});
    const float corners[3][2] = {{0, 0}, {1, 0}, {0, 1}};
    for (int i = 0; i < 3; ++i) {
        PlainVertex& v = mesh.plain[i];
        v.position[0] = corners[i][0];
        v.position[1] = corners[i][1];
        v.normal[2] = 1;
        v.uv0[0] = corners[i][0];
        v.uv0[1] = corners[i][1];
        v.diffuse = 0xFFFFFFFF;
    }
    mesh.indices = {0, 1, 2};
    mesh.vertexCount = 3;
    mesh.indexCount = 3;
    // The description's counts and index pointer are set after SyncDescription, so these values
    // stand whatever it wrote.
    mesh.SyncDescription();
    mesh.desc.vertexCount = 3;
    mesh.desc.indexCount = 3;
    mesh.desc.primitiveCount = 1;
    mesh.desc.indices = mesh.indices.data();
}

Matrix4 Translation(float x, float y, float z) {
    // Row 3 holds the translation, the layout that the world and view matrices below also use.
    Matrix4 m(true);
    m.m[3][0] = x;
    m.m[3][1] = y;
    m.m[3][2] = z;
    return m;
}

void ExpectMatrix(const Matrix4* actual, const Matrix4& expected) {
    ASSERT_NE(actual, nullptr);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_FLOAT_EQ(actual->m[r][c], expected.m[r][c]) << r << "," << c;
}

} // namespace

// A renderer without a device, two stage shaders and two passes: queued items stay in the lists to be seen.
class MeshQueueTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_locator.Use(reinterpret_cast<const uint8_t*>(m_list.data()), m_list.size());
        m_renderer.SetFileLocator(&m_locator);
        ASSERT_EQ(m_renderer.LoadStageShaders("./Shaders/shader.shd", 0, nullptr), 0);
        m_renderer.PassTable().Build(kPasses, m_renderer.StageShaders());
        // BeginFrame resets the mesh item count, which each case of the missing-pass test relies
        // on.
        m_renderer.BeginFrame(0, 0);
        m_sorting.sort = 1;
        MakeTriangle(m_mesh);
    }
    void TearDown() override { m_renderer.PassTable().ReleaseOwnedArrays(); }

    const std::string m_list = "first.shs second.shs";
    MemoryFileLocator m_locator;
    CZPH_Renderer m_renderer;
    CZPH_UserShader m_sorting;
    CZPH_UserShader m_plainShader;
    CZPH_RenderMesh m_mesh;
};

TEST_F(MeshQueueTest, AMeshItemTakesTheMeshItsDescriptionAndTheContext) {
    m_renderer.PushMatrix(Translation(1, 2, 3));
    m_renderer.Context().textureFactor = 0x40FFFFFF;
    m_renderer.Context().userShader = &m_plainShader;
    m_mesh.desc.stageShader = 1;
    m_renderer.SetDrawLayer(1);
    m_renderer.QueueMesh(&m_mesh);

    CZPH_PassTable& table = m_renderer.PassTable();
    // A mesh goes to the pass's mesh list, not straight into Opaque. Its item points at the mesh's
    // plain vertices and at the current world top.
    ASSERT_EQ(table.Meshes(1).size(), 1u);
    EXPECT_TRUE(table.Opaque(1).empty());
    const MeshItem& queued = *table.Meshes(1)[0];
    EXPECT_EQ(queued.mesh, &m_mesh);
    EXPECT_EQ(queued.item.desc.vertices, m_mesh.plain.data());
    EXPECT_EQ(queued.item.desc.stageShader, 1);
    EXPECT_EQ(queued.item.textureFactor, 0x40FFFFFFu);
    EXPECT_EQ(queued.item.userShader, &m_plainShader);
    EXPECT_EQ(queued.item.world, m_renderer.WorldStack().Top());
    EXPECT_EQ(m_renderer.MeshItemCount(), 1u);
}

TEST_F(MeshQueueTest, ItemsOfAMissingPassOrStageShaderAreCountedButNeverListed) {
    struct Case {
        const char* name;
        int32_t pass;
        uint16_t stageShader;
    };
    const Case cases[] = {{"negative pass", -1, 0}, {"no such stage shader", 0, 2}};
    for (const Case& c : cases) {
        // A new frame per case keeps the expected count at 1 each time.
        m_renderer.BeginFrame(0, 0);
        m_renderer.SetDrawLayer(c.pass);
        m_mesh.desc.stageShader = c.stageShader;
        m_renderer.QueueMesh(&m_mesh);
        // Refused mesh items still raise the count, just as refused screen items do.
        EXPECT_EQ(m_renderer.MeshItemCount(), 1u) << c.name;
        for (uint32_t p = 0; p < kPasses; ++p) EXPECT_TRUE(m_renderer.PassTable().Meshes(p).empty()) << c.name;
    }
}

TEST_F(MeshQueueTest, AFrameKeepsAtMost4999MeshItems) {
    // The two items past the kept 4999 are refused but counted.
    for (int i = 0; i < 5001; ++i) m_renderer.QueueMesh(&m_mesh);
    EXPECT_EQ(m_renderer.PassTable().Meshes(0).size(), 4999u);
    EXPECT_EQ(m_renderer.MeshItemCount(), 5001u);
    m_renderer.EndFrame(0);
    // EndFrame copies the frame's count into the statistics and empties the mesh list.
    EXPECT_EQ(m_renderer.Statistics().meshItems, 5001u);
    EXPECT_TRUE(m_renderer.PassTable().Meshes(0).empty());
}

TEST_F(MeshQueueTest, TheDescriptionsShaderDecidesFirstThenTheItemsShader) {
    struct Case {
        const char* name;
        const CZPH_UserShader* described;
        const CZPH_UserShader* current;
        bool sorted;
    };
    const Case cases[] = {
        {"no shader", nullptr, nullptr, false},
        {"sorting description", &m_sorting, nullptr, true},
        {"plain description, sorting context", &m_plainShader, &m_sorting, true},
        {"plain description, plain context", &m_plainShader, &m_plainShader, false},
        {"sorting context only", nullptr, &m_sorting, true},
        {"plain context only", nullptr, &m_plainShader, false},
    };
    // A sorting shader on either the description or the context sorts the item. A plain described
    // shader does not stop a sorting context.
    for (const Case& c : cases) {
        m_renderer.BeginFrame(0, 0);
        m_mesh.desc.userShader = c.described;
        m_renderer.Context().userShader = c.current;
        m_renderer.QueueMesh(&m_mesh);
        CZPH_PassTable& table = m_renderer.PassTable();
        // Moves pass 0's mesh items into Sorted or Opaque and leaves the mesh list empty.
        table.MoveMeshItems(m_renderer, 0);
        EXPECT_EQ(table.Sorted(0).size(), c.sorted ? 1u : 0u) << c.name;
        EXPECT_EQ(table.Opaque(0).size(), c.sorted ? 0u : 1u) << c.name;
        EXPECT_TRUE(table.Meshes(0).empty()) << c.name;
        m_renderer.EndFrame(0);
    }
}

TEST_F(MeshQueueTest, MeshItemsJoinTheOpaqueListAfterTheScreenItemsOfTheirPass) {
    m_renderer.QueueMesh(&m_mesh);
    DrawDesc later;
    m_renderer.QueueScreenItem(&later);
    CZPH_PassTable& table = m_renderer.PassTable();
    // Although the mesh was queued first, MoveMeshItems appends it after the screen item already
    // in Opaque.
    table.MoveMeshItems(m_renderer, 0);
    ASSERT_EQ(table.Opaque(0).size(), 2u);
    // The screen item's default description has no vertices, which tells the two items apart.
    EXPECT_EQ(table.Opaque(0)[0]->desc.vertices, nullptr);
    EXPECT_EQ(table.Opaque(0)[1]->desc.vertices, m_mesh.plain.data());
}

TEST_F(MeshQueueTest, OnlyTheDescriptionsShaderUpdatesWhenBothExist) {
    CZPH_UserShader deforming;
    deforming.deform = 1;
    deforming.deformParameters[0] = 1;             // x += S(p2 (t + y)) + 0
    deforming.deformParameters[1] = kQuarterTurn;
    CZPH_UserShader animating;
    animating.uvMod = 1;
    animating.uvModifiers[0][0] = std::make_unique<UVModifier>(UVModifier{UVModifier::kLinear, {0, 1, 10, 0}});
    m_mesh.desc.userShader = &deforming;
    m_renderer.Context().userShader = &animating;
    // The description carries the deforming shader and the context the animating one. Only the
    // positions show a change after EndFrame, matching an update at t = 0.
    m_renderer.QueueMesh(&m_mesh);
    const uint32_t stackBefore = m_renderer.TextureStack(0).Count();
    m_renderer.EndFrame(0);

    EXPECT_FLOAT_EQ(m_mesh.plain[2].position[0], 1.0f);   // y = 1: a quarter turn
    EXPECT_FLOAT_EQ(m_mesh.plain[1].position[0], 1.0f);   // y = 0: no turn
    // No texture matrix was pushed, so the context's UV modifier did not run.
    EXPECT_EQ(m_renderer.TextureStack(0).Count(), stackBefore);
}

// The effects update on one item, its world and texture matrices from the renderer's stacks.
class MeshEffectsTest : public MeshQueueTest {
protected:
    // Puts the shader on the description, the same one UpdateEffects is then called with, and
    // returns pass 0's newest mesh item.
    MeshItem& Queue(const CZPH_UserShader& shader) {
        m_mesh.desc.userShader = &shader;
        m_renderer.QueueMesh(&m_mesh);
        return *m_renderer.PassTable().Meshes(0).back();
    }
    void Update(const CZPH_UserShader& shader, MeshItem& item, float t) {
        shader.UpdateEffects(m_renderer, m_renderer.PassTable().Block(0), item, t);
    }
    CZPH_UserShader m_shader;
};

TEST_F(MeshEffectsTest, UVModLinearMultipliesThePreviousMatrix) {
    Matrix4 previous(true);
    previous.m[0][0] = 2;
    m_renderer.TextureStack(0).Push(previous);
    m_shader.uvMod = 1;
    m_shader.uvModifiers[0][0] = std::make_unique<UVModifier>(UVModifier{UVModifier::kLinear, {0, 1, 10, 0}});
    MeshItem& item = Queue(m_shader);
    // The linear modifier at t = 2 contributes 10 x 2 = 20 in row 2, column 0, on top of the
    // pushed u scale of 2. The result is pushed on stage 0, and the item points at that top.
    Update(m_shader, item, 2);

    Matrix4 expected(true);
    expected.m[0][0] = 2;
    expected.m[2][0] = 20;
    ExpectMatrix(item.item.textureMatrices[0], expected);
    EXPECT_EQ(item.item.textureMatrices[0], m_renderer.TextureStack(0).Top());
    EXPECT_EQ(m_renderer.TextureStack(1).Count(), 1u);    // stage 1 has nothing set
}

TEST_F(MeshEffectsTest, VfxPushesItsTextureMatrices) {
    Matrix4 view(false);
    view.m[0][2] = -1;                                     // a quarter turn about y, 5 units back
    view.m[1][1] = 1;
    view.m[2][0] = 1;
    view.m[3][3] = 1;
    view.m[3][2] = 5;
    m_renderer.SetViewMatrix(view);
    // The sphere map case expects this fixed matrix: a 0.5 scale with v flipped, 0.5 offsets, and
    // 1 in row 3, column 2.
    Matrix4 sphere(false);
    sphere.m[0][0] = 0.5f;
    sphere.m[1][1] = -0.5f;
    sphere.m[3][0] = 0.5f;
    sphere.m[3][1] = 0.5f;
    sphere.m[3][2] = 1;
    sphere.m[3][3] = 1;
    struct Case {
        const char* name;
        int32_t vfx;
        int32_t stage;
        const Matrix4& expected;
    };
    const Case cases[] = {
        {"reflect", CZPH_UserShader::kVfxReflect, 1, m_renderer.ViewInverseRotation()},
        {"reflect and refract", CZPH_UserShader::kVfxReflectAndRefract, 0, m_renderer.ViewInverseRotation()},
        {"sphere map", CZPH_UserShader::kVfxSphereMap, 1, sphere},
    };
    // Reflection pushes on stage 1 and reflection with refraction on stage 0, both using the
    // view's inverse rotation. The sphere map pushes its fixed matrix on stage 1.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_shader.vfx = c.vfx;
        MeshItem& item = Queue(m_shader);
        Update(m_shader, item, 0);
        ExpectMatrix(item.item.textureMatrices[c.stage], c.expected);
        EXPECT_EQ(item.item.textureMatrices[c.stage], m_renderer.TextureStack(c.stage).Top());
    }
}

TEST_F(MeshEffectsTest, EMBMAloneRewritesTheBumpMatrixAndStops) {
    struct Case {
        const char* name;
        int32_t mode;
        float expected[4];
    };
    const Case cases[] = {
        {"rotation", 2, {0, -2, 2, 0}},                    // angle = 1 x pi/2, scale 2
        {"growth", 1, {1.5f + 2 * kQuarterTurn, 0, 0, 1.5f + 2 * kQuarterTurn}},
        {"other", 3, {0.1f, 0, 0, 0.1f}},
    };
    // The angle is embmSpeed x t = pi/2. Rotation gives scale times cos, -sin, sin, cos, which is
    // 0, -2, 2, 0. Growth puts 1.5 + scale x angle on the diagonal, and mode 3 puts 0.1 there. No
    // mode pushes a texture matrix.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_shader.embmMode = c.mode;
        m_shader.embmSpeed = kQuarterTurn;
        m_shader.embmScale = 2;
        MeshItem& item = Queue(m_shader);
        const uint32_t stacks = m_renderer.TextureStack(0).Count() + m_renderer.TextureStack(1).Count();
        Update(m_shader, item, 1);
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(m_shader.bumpMatrix[i], c.expected[i], 1e-6f) << i;
        EXPECT_EQ(m_renderer.TextureStack(0).Count() + m_renderer.TextureStack(1).Count(), stacks);
    }
}

TEST_F(MeshEffectsTest, RefractionChangesNothingOnPlainVerticesAndBendsTangentOnes) {
    m_shader.vfx = CZPH_UserShader::kVfxRefract;
    m_shader.vfxParameter = 2;
    Matrix4 view = Translation(0, 0, -10);                 // the camera at z = 10
    m_renderer.SetViewMatrix(view);
    const std::vector<PlainVertex> before = m_mesh.plain;
    MeshItem& plainItem = Queue(m_shader);
    Update(m_shader, plainItem, 0);
    // Plain vertices carry no tangent to bend, so their bytes stay as they were.
    EXPECT_EQ(std::memcmp(before.data(), m_mesh.plain.data(), sizeof(PlainVertex) * 3), 0);

    m_mesh.ConvertToTangentVertices();
    m_renderer.PushMatrix(Translation(0, 0, 2));          // the eye is 8 above the mesh's origin
    MeshItem& tangentItem = Queue(m_shader);
    Update(m_shader, tangentItem, 0);
    // D = (0, 0, 8), g = 2 x 8, h = 1: 16 N - D.
    const float* bent = m_mesh.tangents[0].tangent;
    EXPECT_FLOAT_EQ(bent[0], 0);
    EXPECT_FLOAT_EQ(bent[1], 0);
    EXPECT_FLOAT_EQ(bent[2], 8);
}

TEST_F(MeshEffectsTest, BumpConvertsOnceAndRelightsOnlyWhenTheLightMoves) {
    m_shader.vfx = CZPH_UserShader::kVfxBump;
    m_renderer.PushMatrix(Translation(0, 0, -5));
    PassStateBlock& block = m_renderer.PassTable().Block(0);
    block.lights[0].Position = {0, 0, 5};                 // 10 above the triangle in its own space
    MeshItem& item = Queue(m_shader);
    // The first update converts the mesh to tangent vertices and switches the item's description
    // to their layout and stride.
    Update(m_shader, item, 0);

    ASSERT_EQ(m_mesh.tangentFlag, 1u);
    EXPECT_EQ(item.item.desc.vertices, m_mesh.tangents.data());
    EXPECT_EQ(item.item.desc.fvf, 0x402D2u);
    EXPECT_EQ(item.item.desc.stride, 52u);
    EXPECT_FLOAT_EQ(m_mesh.lightPosition[2], 10);
    // Straight above: tangent 0, normal side 1, binormal 0.
    EXPECT_EQ(m_mesh.tangents[0].specular, 0xFF7F7FFFu);
    const TangentVertex* converted = m_mesh.tangents.data();

    // The marker survives the second update: with the light unmoved, the colours are not
    // recomputed and the tangent array is not rebuilt.
    m_mesh.tangents[0].specular = 0x12345678;
    Update(m_shader, item, 0);
    EXPECT_EQ(m_mesh.tangents.data(), converted);
    EXPECT_EQ(m_mesh.tangents[0].specular, 0x12345678u);

    // In mesh space the light is now at (10, 0, 0), straight along the tangent, so the colour is
    // recomputed.
    block.lights[0].Position = {10, 0, -5};               // along the tangent
    Update(m_shader, item, 0);
    EXPECT_EQ(m_mesh.tangents[0].specular, 0xFFFF7F7Fu);
}

TEST_F(MeshEffectsTest, DeformationStartsFromTheSavedPositionsAndStreamsTheMesh) {
    m_shader.deform = 1;
    m_shader.deformParameters[4] = 0.5f;                   // y += 0.5 S(p6 (t + x)) + p7 S(...)
    m_shader.deformParameters[5] = kQuarterTurn;
    GeometryBuffer* buffer = reinterpret_cast<GeometryBuffer*>(&m_shader);   // never dereferenced
    m_mesh.desc.geometryBuffer = buffer;
    m_mesh.desc.baseVertexIndex = 7;
    m_mesh.desc.startIndex = 9;
    MeshItem& item = Queue(m_shader);
    // After two updates at t = 0, vertex 1 (x = 1) gets 0.5 sin(pi/2) = 0.5 added to its saved y
    // of 0, not the 1.0 that accumulating would give.
    for (int frame = 0; frame < 2; ++frame) Update(m_shader, item, 0);

    // Three vertices of three saved coordinates each.
    ASSERT_EQ(m_mesh.savedPositions.size(), 9u);
    EXPECT_FLOAT_EQ(m_mesh.plain[1].position[1], 0.5f);   // x = 1: a quarter turn, not accumulated
    EXPECT_FLOAT_EQ(m_mesh.plain[2].position[1], 1.0f);   // x = 0: no turn
    // Deforming moves the item off the geometry buffer onto the plain vertices, so its base vertex
    // and start index return to 0.
    EXPECT_EQ(item.item.desc.geometryBuffer, nullptr);
    EXPECT_EQ(item.item.desc.vertices, m_mesh.plain.data());
    EXPECT_EQ(item.item.desc.baseVertexIndex, 0);
    EXPECT_EQ(item.item.desc.startIndex, 0u);

    m_shader.deformParameters[4] = 0.00001f;               // at the threshold: the axis is left alone
    m_mesh.plain[1].position[1] = 3;
    Update(m_shader, item, 0);
    EXPECT_EQ(m_mesh.plain[1].position[1], 3.0f);
}

TEST_F(MeshEffectsTest, AFullTextureStackIsSharedThroughItsTop) {
    while (m_renderer.TextureStack(1).Count() < MatrixStack::kCapacity) m_renderer.TextureStack(1).Push(Matrix4(true));
    // With stage 1 full, the sphere map push is dropped and the item takes the existing top.
    const Matrix4* top = m_renderer.TextureStack(1).Top();
    m_shader.vfx = CZPH_UserShader::kVfxSphereMap;
    MeshItem& item = Queue(m_shader);
    Update(m_shader, item, 0);
    EXPECT_EQ(item.item.textureMatrices[1], top);
}
