#include "renderer/RenderMesh.h"
#include "renderer/UserShader.h"
#include "tests/renderer/device/TextureFixture.h"
#include "tools/datagen/StageShaderWriter.h"
#include <numbers>

using datagen::StageShaderWriter;

using namespace plat;

namespace {

constexpr uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00;

// A quad of plain vertices over x0..x1 and the full height, in clip space (identity view and projection).
void MakeQuad(CZPH_RenderMesh& mesh, float x0, float x1, uint32_t colour) {
    mesh.Init();
    mesh.plain.assign(4, PlainVertex{});
    const float corners[4][2] = {{x0, -1}, {x1, -1}, {x0, 1}, {x1, 1}};
    for (int i = 0; i < 4; ++i) {
        PlainVertex& v = mesh.plain[i];
        v.position[0] = corners[i][0];
        v.position[1] = corners[i][1];
        v.position[2] = 0.5f;
        v.diffuse = colour;
    }
    mesh.indices = {0, 1, 2, 2, 1, 3};
    mesh.vertexCount = 4;
    mesh.indexCount = 6;
    mesh.SyncDescription();
    mesh.desc.indices = mesh.indices.data();
    mesh.desc.vertexCount = 4;
    mesh.desc.indexCount = 6;
    mesh.desc.primitiveCount = 2;
}

} // namespace

// Whole frames of mesh items on a 64 x 48 device: clip space is the screen, drawn in the diffuse colour.
class MeshFrameTest : public TextureTest {
protected:
    void SetUp() override {
        TextureTest::SetUp();
        Start(true, 1);
        m_data.Write("diffuse.shs", StageShaderWriter().Name("diffuse").Stage({{"colorop", "SELECTARG1"}, {"colorarg1", "DIFFUSE"}}).Text());
        // Stage shader 1 shows a point-sampled, wrapped texture through its 2D texture matrix.
        m_data.Write("scrolled.shs", StageShaderWriter().Name("scrolled").Stage({{"colorop", "SELECTARG1"}, {"colorarg1", "TEXTURE"},
                                            {"magfilter", "POINT"}, {"minfilter", "POINT"}, {"mipfilter", "NONE"},
                                            {"addressu", "WRAP"}, {"addressv", "WRAP"}, {"texcoordindex", "0"},
                                            {"texturetransformflags", "COUNT2"}}).Text());
        m_data.Write("shader.shd", datagen::StageShaderListText({"diffuse.shs", "scrolled.shs"}));
        ASSERT_EQ(m_renderer->LoadStageShaders(m_data.Unix("shader.shd").c_str(), 0, nullptr), 0);
        PassStateBlock& block = m_renderer->PassTable().Block(0);
        block.cullMode = PassStateBlock::kSet;
        block.cull = D3DCULL_NONE;
        block.lightingMode = PassStateBlock::kOff;
        block.zMode = PassStateBlock::kOff;
        D3DMATRIX identity{};
        for (int i = 0; i < 4; ++i) identity.m[i][i] = 1;
        m_renderer->StateCache().Projection(0) = identity;
        m_renderer->SetViewMatrix(Matrix4(true));
        m_renderer->BeginFrame(0xFF000000, D3DCLEAR_TARGET);
    }

    uint32_t Pixel(UINT x, UINT y) { return BackBufferPixel(x, y) & 0xFFFFFF; }
};

TEST_F(MeshFrameTest, ADeformedMeshIsDrawnWhereTheDeformationMovedIt) {
    CZPH_RenderMesh mesh;
    MakeQuad(mesh, -1, 0, kRed);                      // the left half, moved right by one
    CZPH_UserShader deforming;
    deforming.deform = 1;
    deforming.zEnable = 0;
    deforming.deformParameters[2] = 1;                // x += 1 x S(p4 (t + z)), a quarter turn at z = 0.5
    deforming.deformParameters[3] = std::numbers::pi_v<float>;
    mesh.desc.userShader = &deforming;
    m_renderer->QueueMesh(&mesh);
    m_renderer->EndFrame(0);

    EXPECT_EQ(Pixel(48, 24), kRed & 0xFFFFFF);
    EXPECT_EQ(Pixel(16, 24), 0u);
    EXPECT_FLOAT_EQ(mesh.savedPositions[0], -1.0f);   // the saved positions stay undeformed
}

TEST_F(MeshFrameTest, ATextureAnimatedMeshScrollsItsTextureWithTheFrameTime) {
    // A texture of four texels, red, green, blue and white from the left, across the whole screen.
    const std::vector<uint8_t> texels = {0, 0, 0xFF, 0xFF, 0, 0xFF, 0, 0xFF, 0xFF, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    m_data.Write("strip.tga", datagen::TgaBytes(datagen::TgaFile(4, 1, 32, datagen::kTgaTopDown | 8, texels)));
    CZPH_Texture* strip = Manager().GetTexture("strip.tga", kTexture2D | kTextureManaged, 1, 0, 0);
    ASSERT_NE(strip, nullptr);
    CZPH_RenderMesh mesh;
    MakeQuad(mesh, -1, 1, kRed);
    const float u[4] = {0, 1, 0, 1};
    for (int i = 0; i < 4; ++i) mesh.plain[i].uv0[0] = u[i];
    mesh.desc.stageShader = 1;
    mesh.desc.textures.textures[0] = strip;
    mesh.desc.textures.count = 1;
    CZPH_UserShader scrolling;
    scrolling.zEnable = 0;
    scrolling.uvMod = 1;                              // linear 0 1 0.125: u moves on by an eighth a second
    scrolling.uvModifiers[0][0] = std::make_unique<UVModifier>(UVModifier{UVModifier::kLinear, {0, 1, 0.125f, 0}});
    mesh.desc.userShader = &scrolling;

    // Each quarter of the screen shows one texel; at 2 s the texture has moved on by one texel.
    const struct { float time; uint32_t quarters[4]; } frames[] = {
        {0, {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF}},
        {2, {0x00FF00, 0x0000FF, 0xFFFFFF, 0xFF0000}},
    };
    for (const auto& f : frames) {
        SCOPED_TRACE(f.time);
        m_renderer->BeginFrame(0xFF000000, D3DCLEAR_TARGET);
        m_renderer->QueueMesh(&mesh);
        m_renderer->EndFrame(f.time);
        for (UINT q = 0; q < 4; ++q) EXPECT_EQ(Pixel(q * 16 + 8, 24), f.quarters[q]) << q;
    }
    Manager().Release(strip);
}

TEST_F(MeshFrameTest, ASortedMeshItemIsDrawnAfterTheOpaqueItemsOfItsPass) {
    CZPH_RenderMesh sortedMesh, opaqueMesh;
    MakeQuad(sortedMesh, -1, 0, kGreen);
    MakeQuad(opaqueMesh, -1, 1, kRed);
    CZPH_UserShader sorting;
    sorting.sort = 1;
    sorting.zEnable = 0;
    sortedMesh.desc.userShader = &sorting;
    m_renderer->QueueMesh(&sortedMesh);               // queued first, drawn last
    m_renderer->QueueMesh(&opaqueMesh);
    m_renderer->EndFrame(0);

    EXPECT_EQ(Pixel(16, 24), kGreen & 0xFFFFFF);
    EXPECT_EQ(Pixel(48, 24), kRed & 0xFFFFFF);
    EXPECT_EQ(m_renderer->Statistics().meshItems, 2u);
}

TEST_F(MeshFrameTest, ADebugBoxDrawsItsOutlineAndLeavesItsInsideEmpty) {
    const float box[6] = {0, 0, 0.5f, 0.5f, 0.5f, 0.25f};   // front and back faces meet on one square
    m_renderer->DrawDebugAABB(box, kGreen);
    m_renderer->EndFrame(0);

    // The square spans pixels 16..48 across and 12..36 down; a line may fall on either side of a boundary.
    auto lit = [&](UINT x, UINT y, bool across) {
        for (int d = -1; d <= 1; ++d)
            if (Pixel(across ? x + d : x, across ? y : y + d) == (kGreen & 0xFFFFFF)) return true;
        return false;
    };
    EXPECT_TRUE(lit(16, 24, true));
    EXPECT_TRUE(lit(48, 24, true));
    EXPECT_TRUE(lit(32, 12, false));
    EXPECT_TRUE(lit(32, 36, false));
    EXPECT_EQ(Pixel(32, 24), 0u);
    EXPECT_EQ(Pixel(8, 24), 0u);
}
