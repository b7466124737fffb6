// Quad and billboard batches and billboard batch sets: what reaches the renderer's queue, the vertices the
// add operations write, and the sharing of batches by texture and shader.
#include "Engine/world/BillboardBatchSet.h"
#include "Engine/world/WorldQuadBatch.h"
#include "tests/Engine/world/device/WorldFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Texture coordinates for the four corners in the order the add operations write them: the
// billboard test checks that corner i's u and v come from uv[i].
const CZPH_FrameCorners kCorners = {{{1, 0}, {1, 1}, {0, 1}, {0, 0}}};

// Builds a quad vertex at (x, y, z) with an upward normal and the given colour, and zero in its
// last two fields.
CZPH_QuadVertex Corner(float x, float y, float z, uint32_t colour) { return {{x, y, z}, {0, 1, 0}, colour, 0, 0}; }

} // namespace

class Batches : public WorldDeviceTest {};

// Each case opens its own frame and makes a fresh batch of capacity 800. A quad adds 4 vertices, 6
// indices and 2 triangles, so 800 quads queue 3200, 4800 and 1600.
TEST_F(Batches, QuadBatchesQueueTheirQuadsOnce) {
    struct Case { const char* what; uint32_t added; bool clearedAfter; uint32_t drawn; };
    const Case cases[] = {
        {"no quads queue nothing", 0, false, 0},
        {"one quad", 1, false, 1},
        {"800 of 800", 800, false, 800},
        {"the 801st is dropped", 801, false, 800},
        {"after Clear nothing until a quad is added", 5, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_renderer->BeginFrame(0xFF000000, 0);
        CZPH_WorldQuadBatch batch;
        batch.SetRenderer(m_renderer.get());
        ASSERT_EQ(batch.Create("a.tga", "add.ush", 0, 800), plat::S_OK);
        const CZPH_QuadVertex quad[4] = {Corner(0, 0, 0, 0x10203040), Corner(0, 1, 0, 0), Corner(1, 1, 0, 0),
                                         Corner(1, 0, 0, 0)};
        for (uint32_t i = 0; i < c.added; ++i) batch.AddQuad(quad);
        if (c.clearedAfter) batch.Clear();
        batch.Draw();
        const auto items = Queued();
        ASSERT_EQ(items.size(), c.drawn ? 1u : 0u);
        // A case that queues nothing still closes its frame, so the next case's BeginFrame starts
        // a new one.
        if (!c.drawn) {
            m_renderer->EndFrame(0.0f);
            continue;
        }
        const DrawDesc& d = items[0]->desc;
        EXPECT_EQ(d.vertexCount, 4 * c.drawn);
        EXPECT_EQ(d.indexCount, 6 * c.drawn);
        EXPECT_EQ(d.primitiveCount, 2 * c.drawn);
        EXPECT_EQ(d.fvf, 0x152u);
        EXPECT_EQ(d.stride, 36u);
        EXPECT_EQ(d.material, nullptr);
        EXPECT_EQ(d.textures.count, 1);
        EXPECT_STREQ(d.textures.textures[0]->name, "a.tga");
        ASSERT_NE(d.userShader, nullptr);
        EXPECT_EQ(batch.ShaderName(), std::string("add.ush"));
        // The second quad's indices, from offset 6, use its own vertices 4 to 7 as the triangles
        // 4-5-7 and 5-6-7.
        const uint16_t expected[6] = {4, 5, 7, 5, 6, 7};
        for (int i = 0; i < 6; ++i) EXPECT_EQ(d.indices[6 + i], expected[i]);
        EXPECT_EQ(batch.Quad(0)[0].colour, 0x10203040u);       // copied as it is
        m_renderer->EndFrame(0.0f);
    }
}

// The alpha byte is replaced rather than scaled. The vertices carry 0xAA, yet alpha 1.0 gives
// 0xFF. 0.5 gives 127.5, truncated to 0x7F. Out-of-range values and NaN are held to 0xFF or 0x00,
// and the colour bytes stay as they are.
TEST_F(Batches, QuadAlphaBytesAreHeldToTheRange) {
    struct Case { const char* what; float alpha; uint32_t colour; };
    const Case cases[] = {
        {"opaque", 1.0f, 0xFF123456}, {"half, truncated", 0.5f, 0x7F123456}, {"above 1", 3.0f, 0xFF123456},
        {"below 0", -2.0f, 0x00123456}, {"NaN", NAN, 0x00123456},
    };
    CZPH_WorldQuadBatch batch;
    batch.SetRenderer(m_renderer.get());
    ASSERT_EQ(batch.Create("a.tga", nullptr, 0, 8), plat::S_OK);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CZPH_QuadVertex quad[4] = {Corner(0, 0, 0, 0xAA123456), Corner(0, 1, 0, 0xAA123456),
                                         Corner(1, 1, 0, 0xAA123456), Corner(1, 0, 0, 0xAA123456)};
        // Clear before each add, so Quad(0) is always the quad this case just added.
        batch.Clear();
        batch.AddQuad(quad, c.alpha);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(batch.Quad(0)[i].colour, c.colour);
    }
}

TEST_F(Batches, CreateFailsWithoutItsTextureOrShader) {
    struct Case { const char* what; const char* texture; const char* shader; plat::HRESULT result; };
    // An empty shader name asks for no shader, so Create succeeds on the texture alone.
    const Case cases[] = {
        {"both found", "a.tga", "add.ush", plat::S_OK},
        {"no shader asked", "a.tga", "", plat::S_OK},
        {"missing texture", "none.tga", "add.ush", plat::E_FAIL},
        {"missing shader", "a.tga", "none.ush", plat::E_FAIL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CZPH_BillboardBatch batch;
        batch.SetRenderer(m_renderer.get());
        EXPECT_EQ(batch.Create(c.texture, c.shader, 0, 800), c.result);
        EXPECT_EQ(batch.Count(), 0u);
        // Release is called after failed creates too. The check after it shows that "a.tga", found
        // even when the shader is missing, is given back each time.
        batch.Release();
        EXPECT_EQ(Manager().Find("a.tga"), nullptr) << "Release gives the texture back";
    }
}

TEST_F(Batches, WorldQuadCornersTurnWithTheCamera) {
    // A camera at the origin turned a quarter about y: its right axis is (0, 0, 1).
    Matrix4 view(true);
    view.RotationY(1.5707963f);
    Matrix4 inverse;
    // The renderer is given the inverse, so ViewInverse hands back the rotation itself, whose row
    // 0 is the camera's right axis.
    view.Inverse(inverse);
    ASSERT_EQ(m_renderer->SetViewMatrix(inverse), plat::S_OK);
    const Matrix4& camera = m_renderer->ViewInverse();
    const float rx = camera.m[0][0], rz = camera.m[0][2];
    ASSERT_NEAR(rx, 0.0f, 1e-5f);
    ASSERT_NEAR(rz, 1.0f, 1e-5f);

    CZPH_BillboardBatch batch;
    batch.SetRenderer(m_renderer.get());
    ASSERT_EQ(batch.Create("a.tga", nullptr, 0, 800), plat::S_OK);
    // Centre (10, 20, 30), size 2, alpha 0.5. The corners lie 2 units along up (y) and right (z),
    // so the first corner, uv (1, 0), lands at (10, 22, 32). The colour is white with alpha 0x7F.
    batch.AddWorldQuad({10, 20, 30}, kCorners, 2.0f, 0.5f);
    const CZPH_BillboardVertex* q = batch.Quad(0);
    const float expected[4][3] = {{10, 22, 32}, {10, 18, 32}, {10, 18, 28}, {10, 22, 28}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(q[i].x, expected[i][0], 1e-4f);
        EXPECT_NEAR(q[i].y, expected[i][1], 1e-4f);
        EXPECT_NEAR(q[i].z, expected[i][2], 1e-4f);
        EXPECT_EQ(q[i].u, kCorners.uv[i][0]);
        EXPECT_EQ(q[i].v, kCorners.uv[i][1]);
        EXPECT_EQ(q[i].colour, 0x7FFFFFFFu);
    }
    // With the quad above, this asks for 801 quads in all. Count stays at the capacity of 800.
    for (int i = 0; i < 800; ++i) batch.AddWorldQuad({0, 0, 0}, kCorners, 1.0f, 1.0f);
    EXPECT_EQ(batch.Count(), 800u) << "the 801st quad is ignored";
}

// The view moves the world 100 along z. With the vertex shader, each vertex keeps the centre and
// size and a corner sign for the shader. Without it, the corners are built in camera space, so z
// is 3 + 100 and the world matrix is the inverse view, whose z translation is -100.
TEST_F(Batches, BillboardsByTheRenderersVertexPath) {
    Matrix4 view(true);
    view.MakeTranslationXYZ(0, 0, 100);
    ASSERT_EQ(m_renderer->SetViewMatrix(view), plat::S_OK);
    struct Case { const char* what; uint32_t flags; bool cameraSpace; uint16_t selector; float worldZ; };
    const Case cases[] = {
        {"vertex shader: centres and sizes, identity, selector 2", 0, false, 2, 0.0f},
        {"processor: camera-space corners under the inverse view", kRenderNoVertexShader, false, 0, -100.0f},
        {"camera-space batch: identity", kRenderNoVertexShader, true, 0, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_renderer->BeginFrame(0xFF000000, 0);
        m_renderer->SetRenderFlags(c.flags);
        CZPH_BillboardBatch batch;
        batch.SetRenderer(m_renderer.get());
        batch.SetCameraSpace(c.cameraSpace);
        ASSERT_EQ(batch.Create("a.tga", nullptr, 0, 800), plat::S_OK);
        // The count is taken before adding and drawing, so the check further down sees only the
        // parameters Draw pushed: one block when the selector is 2.
        const uint32_t parameters = m_renderer->VertexShaderParameters().Count();
        batch.AddBillboard({1, 2, 3}, kCorners, 0.5f, 1.0f);
        batch.Draw();
        const CZPH_BillboardVertex* q = batch.Quad(0);
        if (c.flags & kRenderNoVertexShader) {
            // Centre (1, 2) with half-size 0.5. u = 1 takes +x and v = 0 takes +y, matching the
            // order of kCorners. The size field becomes 1.
            const float expected[4][2] = {{1.5f, 2.5f}, {1.5f, 1.5f}, {0.5f, 1.5f}, {0.5f, 2.5f}};
            for (int i = 0; i < 4; ++i) {
                EXPECT_FLOAT_EQ(q[i].x, expected[i][0]);
                EXPECT_FLOAT_EQ(q[i].y, expected[i][1]);
                EXPECT_FLOAT_EQ(q[i].z, 103.0f);
                EXPECT_FLOAT_EQ(q[i].size, 1.0f);
            }
        } else {
            const float corners[4][2] = {{1, 1}, {1, -1}, {-1, -1}, {-1, 1}};   // where the processor puts them
            for (int i = 0; i < 4; ++i) {
                EXPECT_FLOAT_EQ(q[i].x, 1.0f);
                EXPECT_FLOAT_EQ(q[i].z, 3.0f);
                EXPECT_FLOAT_EQ(q[i].size, 0.5f);
                EXPECT_FLOAT_EQ(q[i].cornerX, corners[i][0]);
                EXPECT_FLOAT_EQ(q[i].cornerY, corners[i][1]);
            }
        }
        const auto items = Queued();
        ASSERT_EQ(items.size(), 1u);
        EXPECT_EQ(items[0]->vertexShader, c.selector);
        // Draw sets the selector for its own item and restores 0 afterwards.
        EXPECT_EQ(m_renderer->Context().vertexShader, 0) << "the selector is set back";
        EXPECT_EQ(m_renderer->VertexShaderParameters().Count() - parameters, c.selector == 2 ? 1u : 0u);
        ASSERT_NE(items[0]->world, nullptr);
        EXPECT_FLOAT_EQ(items[0]->world->m[3][2], c.worldZ);
        const DrawDesc& d = items[0]->desc;
        EXPECT_EQ(d.fvf, 0x40242u);
        ASSERT_NE(d.material, nullptr);
        EXPECT_FLOAT_EQ(d.material->Diffuse.r, 0.7f);
        EXPECT_FLOAT_EQ(d.material->Emissive.g, 0.05f);
        // The inverse of the translation by 100 puts the camera at z = -100.
        EXPECT_FLOAT_EQ(d.centre.z, -100.0f) << "the camera position";
        m_renderer->EndFrame(0.0f);
    }
    // Reset the flags, so that later tests on this fixture do not inherit kRenderNoVertexShader.
    m_renderer->SetRenderFlags(0);
}

TEST_F(Batches, SetsShareBatchesByFileNameAndShader) {
    CZPH_BillboardBatchSet set;
    CZPH_Renderer* r = m_renderer.get();
    // Matching ignores the folder and letter case, as the first case shows: "other/a.tga" with
    // "ADD.USH" shares this batch.
    CZPH_BillboardBatch* first = set.GetBatch(r, "fx\\A.TGA", "Add.ush", 0, false, 800);
    ASSERT_NE(first, nullptr);
    struct Case { const char* what; const char* path; const char* shader; bool unique; bool shared; };
    const Case cases[] = {
        {"same file under another folder, shader without case", "other/a.tga", "ADD.USH", false, true},
        {"no shader never matches a batch with one", "a.tga", nullptr, false, false},
        {"a unique request makes its own batch", "a.tga", "add.ush", true, false},
        {"another texture", "b.tga", "add.ush", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CZPH_BillboardBatch* b = set.GetBatch(r, c.path, c.shader, 0, c.unique, 800);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b == first, c.shared);
    }
    // One reference from its creation and one from the shared request. The unique request, though
    // equal in name, adds none.
    EXPECT_EQ(first->refCount, 2);
    // Four batches: the first, the plain "a.tga" with no shader, the unique one, and "b.tga".
    EXPECT_EQ(set.Count(), 4);
    CZPH_BillboardBatch* plain = set.FindBatch("a.tga", nullptr);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->Shader(), nullptr);
    EXPECT_EQ(set.FindBatch("a.tga", "add.ush"), first) << "the unique batch is never found";
    // "b.tga" was made with "add.ush", and a null shader name never matches a batch that has a
    // shader.
    EXPECT_EQ(set.FindBatch("b.tga", nullptr), nullptr) << "a shader name is needed for a batch with a shader";
    // A texture that cannot be loaded gives null and adds no batch, so the count stays 4.
    EXPECT_EQ(set.GetBatch(r, "missing.tga", nullptr, 0, false, 800), nullptr);
    EXPECT_EQ(set.Count(), 4);
    // ReleaseAll frees the first batch despite its two references. Afterwards no texture or user
    // shader remains held.
    set.ReleaseAll();
    EXPECT_EQ(set.Count(), 0);
    EXPECT_EQ(Manager().Find("a.tga"), nullptr) << "every batch released whatever its references";
    EXPECT_EQ(m_renderer->UserShaders().Count(), 0);
}
