// Sprite sheets, particle batches and their flush: frame tables by hand, sharing of batches, the vertices
// of both draw paths, and the pixels the real renderer draws from them.
#include "Engine/world/VFXRenderer.h"
#include "tests/Engine/world/device/PixelFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// 64-pixel frames on the 256-pixel sheet give 4 per row, so 16 frames fill it.
constexpr int32_t kFrame = 64;

} // namespace

class Particles : public WorldDeviceTest {
protected:
    void SetUp() override {
        WorldDeviceTest::SetUp();
        m_data.Write("sheet.tga", Tga(256, 256));
        // Both shader names are written so that LoadShaders in the batch test finds them.
        m_data.Write("TFactor.ush", datagen::UserShaderWriter().NoBlend().Text());
        m_data.Write("TFactorZ.ush", datagen::UserShaderWriter().NoBlend().Text());
    }
    void TearDown() override {
        // The VFX renderer was built on the base's renderer, so it goes before the base teardown.
        m_vfx.reset();
        WorldDeviceTest::TearDown();
    }

    std::unique_ptr<CZPH_VFXRenderer> m_vfx = std::make_unique<CZPH_VFXRenderer>(m_renderer.get());
};

TEST_F(Particles, SheetsCutSquareFramesRowByRow) {
    CZPH_SpriteSheet sheet;
    ASSERT_EQ(sheet.Load(m_renderer.get(), "sheet.tga", nullptr, kFrame, 16), plat::S_OK);
    EXPECT_EQ(sheet.FrameCount(), 16);
    // Frame 5 is the second of the second row: u 0.25..0.5, v 64..128 pixels; corners bottom-left, top-left,
    // top-right, bottom-right.
    const float expected[8] = {0.25f, 0.5f, 0.25f, 0.25f, 0.5f, 0.25f, 0.5f, 0.5f};
    for (int i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(sheet.Frame(5)[i], expected[i]) << i;

    // Count 0 still gives one frame, and size 0 takes the full 256 width as one frame. A failed
    // load leaves both the frame count and the frame size at 0.
    struct Case { const char* what; const char* texture; const char* shader; int32_t size, count; plat::HRESULT result;
                  int32_t frames, frameSize; };
    const Case cases[] = {
        {"count 0 is one frame", "sheet.tga", "", 64, 0, plat::S_OK, 1, 64},
        {"size 0 is the whole width", "sheet.tga", nullptr, 0, 16, plat::S_OK, 1, 256},
        {"with its shader", "sheet.tga", "TFactor.ush", 64, 4, plat::S_OK, 4, 64},
        {"missing shader", "sheet.tga", "none.ush", 64, 4, plat::E_FAIL, 0, 0},
        {"missing texture", "none.tga", nullptr, 64, 4, plat::E_FAIL, 0, 0},
        {"a count no sheet has", "sheet.tga", nullptr, 64, 70000, plat::E_FAIL, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CZPH_SpriteSheet s;
        EXPECT_EQ(s.Load(m_renderer.get(), c.texture, c.shader, c.size, c.count), c.result);
        EXPECT_EQ(s.FrameCount(), c.frames);
        EXPECT_EQ(s.FrameSize(), c.frameSize);
    }
    EXPECT_EQ(m_renderer->UserShaders().Count(), 0) << "a failed load gives the shader back";
}

TEST_F(Particles, BatchesAreSharedByEveryPartOfTheirKey) {
    // The key is texture, shader, frame size, frame count and stage.
    CZPH_ParticleBatch* first = m_vfx->GetBatch("sheet.tga", "TFactor.ush", 64, 16, 0);
    ASSERT_NE(first, nullptr);
    struct Case { const char* what; const char* texture; const char* shader; int32_t size, count; uint32_t stage; bool shared; };
    const Case cases[] = {
        {"the same, names without case", "SHEET.TGA", "tfactor.USH", 64, 16, 0, true},
        {"another shader", "sheet.tga", "TFactorZ.ush", 64, 16, 0, false},
        {"no shader", "sheet.tga", nullptr, 64, 16, 0, false},
        {"another frame size", "sheet.tga", "TFactor.ush", 32, 16, 0, false},
        {"another frame count", "sheet.tga", "TFactor.ush", 64, 8, 0, false},
        {"another stage", "sheet.tga", "TFactor.ush", 64, 16, 1, false},
    };
    std::vector<CZPH_ParticleBatch*> got;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CZPH_ParticleBatch* b = m_vfx->GetBatch(c.texture, c.shader, c.size, c.count, c.stage);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b == first, c.shared);
        got.push_back(b);
    }
    // The first batch is held by its own Get and by the case-blind one, so the count is 2; with
    // the five others that gives six batches.
    EXPECT_EQ(first->RefCount(), 2);
    EXPECT_EQ(m_vfx->BatchCount(), 6u);
    // A missing texture gives null and adds no batch.
    EXPECT_EQ(m_vfx->GetBatch("none.tga", nullptr, 64, 16, 0), nullptr);
    EXPECT_EQ(m_vfx->BatchCount(), 6u);
    // This drops the count from 2 to 1, so the batch stays. The loop below releases that second
    // hold along with the others.
    m_vfx->ReleaseBatch(first);
    EXPECT_EQ(m_vfx->BatchCount(), 6u) << "kept for its other user";
    for (CZPH_ParticleBatch* b : got) m_vfx->ReleaseBatch(b);
    EXPECT_EQ(m_vfx->BatchCount(), 0u);
    EXPECT_EQ(Manager().Find("sheet.tga"), nullptr);
    EXPECT_EQ(m_renderer->UserShaders().Count(), 0);

    // LoadShaders fetches a shader only when it does not hold it yet, so the second call leaves
    // the count at 1.
    m_vfx->LoadShaders();
    m_vfx->LoadShaders();
    ASSERT_NE(m_vfx->TFactorShader(), nullptr);
    EXPECT_EQ(m_vfx->TFactorZShader()->refCount, 1) << "fetched only when not held";
    m_vfx->ReleaseShaders();
    EXPECT_EQ(m_vfx->TFactorShader(), nullptr);
    EXPECT_EQ(m_renderer->UserShaders().Count(), 0);
}

TEST_F(Particles, FlushWritesEachPathsVertices) {
    Matrix4 view(true);
    // The view moves everything 50 along z, which the processor path bakes into its z values.
    view.MakeTranslationXYZ(0, 0, 50);
    ASSERT_EQ(m_renderer->SetViewMatrix(view), plat::S_OK);
    CZPH_ParticleBatch* batch = m_vfx->GetBatch("sheet.tga", nullptr, kFrame, 16, 0);
    ASSERT_NE(batch, nullptr);
    // Quad q uses vertices 4q to 4q+3 as triangles (4q, 4q+1, 4q+2) and (4q, 4q+2, 4q+3).
    const uint16_t quad1[6] = {4, 5, 6, 4, 6, 7};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(CZPH_VFXRenderer::QuadIndices()[6 + i], quad1[i]);

    struct Case { const char* what; uint32_t flags; };
    // The kRenderNoVertexShader flag selects the processor path, and 0 selects the vertex shader
    // path.
    const Case cases[] = {{"processor", kRenderNoVertexShader}, {"vertex shader", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_renderer->BeginFrame(0xFF000000, 0);
        m_renderer->SetRenderFlags(c.flags);
        // The count is reset so each case starts with only these three particles.
        m_vfx->ResetParticleCounts();
        batch->AddParticle({1, 2, 3}, 5, 0.5f, 0x80FF0000);
        batch->AddParticle({0, 0, 0}, 16, 1.0f, 0xFFFFFFFF);  // past the count: frame 0
        batch->AddParticle({0, 0, 0}, -3, 1.0f, 0xFFFFFFFF);  // below 0: frame 0
        // The parameter count is taken before the flush to see what the flush adds: one parameter
        // set on the shader path, none on the processor path.
        const uint32_t parameters = m_renderer->VertexShaderParameters().Count();
        m_vfx->FlushParticles();
        const CZPH_BillboardVertex* v = batch->Vertices();
        const bool processor = c.flags != 0;
        const float corners[4][2] = {{-0.5f, -0.5f}, {-0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, -0.5f}};
        const float frame5[4][2] = {{0.25f, 0.5f}, {0.25f, 0.25f}, {0.5f, 0.25f}, {0.5f, 0.5f}};
        const float frame0[4][2] = {{0.0f, 0.25f}, {0.0f, 0.0f}, {0.25f, 0.0f}, {0.25f, 0.25f}};
        for (int k = 0; k < 4; ++k) {
            SCOPED_TRACE(k);
            // The processor path writes each corner already spread by half of 0.5 and moved into
            // view: x is 1 ± 0.5 and z is 3 + 50 = 53. The shader path keeps the centre (1, 2, 3)
            // and stores the size.
            EXPECT_FLOAT_EQ(v[k].x, processor ? 1 + corners[k][0] : 1.0f);
            EXPECT_FLOAT_EQ(v[k].y, processor ? 2 + corners[k][1] : 2.0f);
            EXPECT_FLOAT_EQ(v[k].z, processor ? 53.0f : 3.0f);
            EXPECT_FLOAT_EQ(v[k].size, processor ? 1.0f : 0.5f);
            EXPECT_EQ(v[k].colour, 0x80FF0000u);
            EXPECT_FLOAT_EQ(v[k].u, frame5[k][0]);
            EXPECT_FLOAT_EQ(v[k].v, frame5[k][1]);
            for (int q = 1; q <= 2; ++q) {
                EXPECT_FLOAT_EQ(v[4 * q + k].u, frame0[k][0]);
                EXPECT_FLOAT_EQ(v[4 * q + k].v, frame0[k][1]);
            }
        }
        const auto items = Queued();
        ASSERT_EQ(items.size(), 1u);
        const DrawDesc& d = items[0]->desc;
        // Three particles give 12 vertices, 18 indices and 6 triangles in one queued item.
        EXPECT_EQ(d.vertexCount, 12u);
        EXPECT_EQ(d.indexCount, 18u);
        EXPECT_EQ(d.primitiveCount, 6u);
        EXPECT_EQ(d.fvf, 0x40242u);
        EXPECT_EQ(d.stride, 36u);
        EXPECT_FLOAT_EQ(d.centre.x, v[0].x);
        EXPECT_EQ(items[0]->vertexShader, processor ? 0 : 2);
        // The processor item's world matrix carries -50 in z, while the shader item's carries 0.
        EXPECT_FLOAT_EQ(items[0]->world->m[3][2], processor ? -50.0f : 0.0f);
        EXPECT_EQ(m_renderer->VertexShaderParameters().Count() - parameters, processor ? 0u : 1u);
        // The flush leaves the context's vertex shader at 0 on both paths.
        EXPECT_EQ(m_renderer->Context().vertexShader, 0);
        EXPECT_EQ(m_renderer->TextureStack(1).Count(), processor ? 1u : 2u);
        m_renderer->EndFrame(0.0f);
    }
    m_renderer->SetRenderFlags(0);

    m_vfx->ResetParticleCounts();
    // Particle i gets frame i and colour i; past the cap of 500, only indices 0 to 499 are kept.
    for (int i = 0; i < 501; ++i) batch->AddParticle({0, 0, 0}, i, 1.0f, static_cast<uint32_t>(i));
    EXPECT_EQ(batch->Count(), CZPH_ParticleBatch::kMaxParticles);
    m_vfx->FlushParticles();
    // This is the last corner of particle 499, the last one stored.
    EXPECT_EQ(batch->Vertices()[4 * 499 + 3].colour, 499u) << "the 501st particle is not added";
    m_vfx->ReleaseBatch(batch);
}

// A particle of half edge 1 at the origin covers pixels 40..120 across and 20..100 down.
class ParticlePixels : public WorldPixelTest {
protected:
    void SetUp() override {
        WorldPixelTest::SetUp();
        m_data.Write("sheet.tga", Tga(256, 256));
        // The batch uses no shader, with 64-pixel frames and 16 of them.
        m_batch = m_vfx->GetBatch("sheet.tga", nullptr, kFrame, 16, 0);
        ASSERT_NE(m_batch, nullptr);
    }
    void TearDown() override {
        // The batch goes back before the VFX renderer that made it is reset.
        m_vfx->ReleaseBatch(m_batch);
        m_vfx.reset();
        WorldPixelTest::TearDown();
    }

    // Draws the batch's particles through the renderer's frame.
    void DrawFrame(uint32_t flags) {
        Draw(flags, [&] { m_vfx->FlushParticles(); });
    }

    std::unique_ptr<CZPH_VFXRenderer> m_vfx = std::make_unique<CZPH_VFXRenderer>(m_renderer.get());
    CZPH_ParticleBatch* m_batch = nullptr;
};

TEST_F(ParticlePixels, FramesOfTheSheetOnBothPaths) {
    struct Case { const char* what; int32_t frame; uint32_t flags; int centre; int corner; };
    // The particle spans 80 pixels for 64 texels. The centre pixel therefore shows the frame start
    // plus 32: 96 for frame 5, whose start is 64, and 32 for frame 0. Pixel (50, 30), 10 pixels
    // inside the top-left corner, shows the start plus 8: 72 or 8.
    const Case cases[] = {
        {"frame 5, processor", 5, kRenderNoVertexShader, 96, 72},
        {"a frame past the count shows frame 0", 16, kRenderNoVertexShader, 32, 8},
        {"frame 5, vertex shader", 5, 0, 96, 72},
        {"a frame past the count, vertex shader", 16, 0, 32, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_vfx->ResetParticleCounts();
        m_batch->AddParticle({0, 0, 10}, c.frame, 1.0f, 0xFFFFFFFF);
        DrawFrame(c.flags);
        const auto [cx, cy] = TexelAt(80, 60);
        EXPECT_NEAR(cx, c.centre, 2);
        EXPECT_NEAR(cy, c.centre, 2);
        const auto [ux, uy] = TexelAt(50, 30);                 // upper left: the frame's upper left
        EXPECT_NEAR(ux, c.corner, 2);
        EXPECT_NEAR(uy, c.corner, 2);
        // Column 30 lies left of the square's first column, 40.
        EXPECT_EQ(TexelAt(30, 60).first, -1) << "nothing outside the square";
    }
}

TEST_F(ParticlePixels, The501stParticleIsNotDrawn) {
    // The 500 particles at (100, 100) fill the batch and fall far off screen, so the dropped 501st
    // particle at the origin would be the only thing at the centre.
    for (int i = 0; i < 500; ++i) m_batch->AddParticle({100, 100, 10}, 0, 1.0f, 0xFFFFFFFF);
    m_batch->AddParticle({0, 0, 10}, 5, 1.0f, 0xFFFFFFFF);
    DrawFrame(kRenderNoVertexShader);
    EXPECT_EQ(TexelAt(80, 60).first, -1);
}
