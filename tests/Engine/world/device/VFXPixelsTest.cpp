// What effects loaded from files put on the screen through the real renderer: the same image on the
// processor and vertex-shader paths, emitters thinned by the level of detail, facing sprites turned past
// their threshold, tinted models and ribbons along the way they went.
#include "Engine/core/RandomSource.h"
#include "Engine/model/ModelManager.h"
#include "Engine/world/VFX.h"
#include "Engine/world/VFXRenderer.h"
#include "tests/Engine/world/device/PixelFixture.h"
#include "tools/datagen/ModelWriters.h"
#include "tools/datagen/VFXFileWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using datagen::VfxElement;
using datagen::VfxFile;
using datagen::VfxFloatWord;

constexpr float kPi = 3.14159265f;

// A top-down 32-bit TGA of one colour.
std::vector<uint8_t> Plain(uint16_t width, uint16_t height, uint8_t blue, uint8_t green, uint8_t red) {
    std::vector<uint8_t> pixels;
    for (uint32_t i = 0; i < uint32_t{width} * height; ++i) pixels.insert(pixels.end(), {blue, green, red, 0xFF});
    return datagen::TgaBytes(datagen::TgaFile(width, height, 32, datagen::kTgaTopDown | 8, pixels));
}

// m moved to stand at (x, y, z).
Matrix4 StandingAt(Matrix4 m, float x, float y, float z) {
    m.m[3][0] = x;
    m.m[3][1] = y;
    m.m[3][2] = z;
    return m;
}

// The rotation of angle about the vertical axis, standing at (x, y, z).
Matrix4 TurnedAt(float angle, float x, float y, float z) {
    const float c = std::cos(angle), s = std::sin(angle);
    Matrix4 m(true);
    m.m[0][0] = c;
    m.m[0][2] = s;
    m.m[2][0] = -s;
    m.m[2][2] = c;
    return StandingAt(m, x, y, z);
}

// Turned a quarter round so that its +y axis points along +x.
Matrix4 Sideways(float x, float y, float z) {
    Matrix4 m(true);
    m.m[0][0] = 0;
    m.m[0][1] = -1;
    m.m[1][0] = 1;
    m.m[1][1] = 0;
    return StandingAt(m, x, y, z);
}

datagen::SceneMatrix Scene(const Matrix4& m) {
    datagen::SceneMatrix out;
    for (int i = 0; i < 16; ++i) out[static_cast<size_t>(i)] = m.m[i / 4][i % 4];
    return out;
}

VfxElement Sheet(uint32_t kind) {
    VfxElement e;
    e.kind = kind;
    e.texture = "sheet.tga";
    e.frameSize = 64;
    e.frameCount = 16;
    return e;
}

// Frame 5 of the sheet: texels 64..127 across and down.
constexpr int kFrame5 = 5;

// An emitter shooting one particle of half edge 0.1 and frame 5 every half second along its +y axis at
// `speed`, each living 100 s.
VfxElement Emitter(uint32_t particles, float speed) {
    VfxElement e = Sheet(4);
    auto& w = e.emitter;
    w[0] = particles;
    w[3] = VfxFloatWord(speed);
    w[5] = VfxFloatWord(0.5f);                                 // burst interval
    w[7] = VfxFloatWord(100.0f);                               // lifetime
    w[9] = VfxFloatWord(0.1f);                                 // half edge
    w[13] = kFrame5;
    w[14] = 1;
    w[15] = 16;
    w[16] = 8;                                                 // bursts
    w[20] = 1;                                                 // per burst
    w[22] = 1;
    w[23] = 1;
    return e;
}

} // namespace

class VFXPixels : public WorldPixelTest {
protected:
    void SetUp() override {
        WorldPixelTest::SetUp();
        m_data.Write("sheet.tga", Tga(256, 256));
        m_data.Write("white.tga", Plain(8, 8, 255, 255, 255));
        // The effect shader tints what it draws by the texture factor.
        m_data.Write("TFactorZ.ush", datagen::UserShaderWriter().ZWriteEnable(false).Stage("colourop", 0, "MODULATE")
                                         .Stage("colourarg1", 0, "TEXTURE").Stage("colourarg2", 0, "TFACTOR").Text());
        m_data.Write("TFactor.ush", datagen::UserShaderWriter().NoBlend().Text());
        m_vfx->LoadShaders();
    }
    void TearDown() override {
        m_fx.Free();
        m_vfx.reset();
        m_models.reset();
        WorldPixelTest::TearDown();
    }

    plat::HRESULT Load(const VfxFile& file) {
        const std::vector<uint8_t> bytes = datagen::WriteVfxFile(file);
        m_data.Write("fx.zpfx", std::string(bytes.begin(), bytes.end()));
        return m_fx.Load("fx.zpfx", m_locator, {m_vfx.get(), m_models.get(), &m_random});
    }
    // Draws the effect as pass 9 does: its elements, then the particle batches; the frame's particles
    // are gone afterwards.
    void DrawEffect(uint32_t flags, int32_t lod = 0) {
        Draw(flags, [&] {
            m_fx.Render(lod);
            m_vfx->FlushParticles();
        });
        m_vfx->ResetParticleCounts();
    }

    std::unique_ptr<CZPH_VFXRenderer> m_vfx = std::make_unique<CZPH_VFXRenderer>(m_renderer.get());
    std::unique_ptr<CZPH_ModelManager> m_models = std::make_unique<CZPH_ModelManager>(&m_locator, m_renderer.get());
    RandomSource m_random{1};
    CZPH_VFX m_fx;
};


// Under a turned camera, a sprite, an emitter's particles and a facing sprite give one image whether the
// processor turns the squares towards the camera or the billboard vertex shader does.
TEST_F(VFXPixels, BothPathsDrawTheSameImage) {
    const Matrix4 camera = TurnedAt(0.5f, 5, 2, -20);
    Matrix4 view;
    camera.Inverse(view);
    ASSERT_EQ(m_renderer->SetViewMatrix(view), plat::S_OK);
    // Each element's local matrix places it in view space through the camera.
    const auto inView = [&](const Matrix4& placed) {
        Matrix4 world;
        return Scene(MatrixMultiply(world, placed, camera));
    };
    VfxElement sprite = Sheet(3);
    sprite.size = 0.5f;
    sprite.local = inView(TurnedAt(0, -1.2f, 0.6f, 10));
    VfxElement emitter = Emitter(5, 0.6f);
    emitter.local = inView(Sideways(-1.5f, -0.8f, 30));       // shooting towards +x of the screen
    VfxElement facing = Sheet(6);
    facing.size = 0.4f;
    facing.startFrame = kFrame5;
    facing.threshold = 0.9f;
    facing.local = inView(TurnedAt(kPi, 1.2f, 0.7f, 60));      // its z axis towards the viewer
    VfxFile f;
    f.duration = 10;
    f.elements = {sprite, emitter, facing};
    ASSERT_EQ(Load(f), plat::S_OK);
    m_fx.SetStartTime(0);
    for (float t = 0.5f; t <= 2.5f; t += 0.5f) m_fx.Update(t);

    DrawEffect(kRenderNoVertexShader);
    const std::vector<uint8_t> processor = m_pixels;
    const size_t lit = LitCount();
    DrawEffect(0);
    EXPECT_EQ(m_renderer->SaveScreenshot("vfx.bmp"), 0) << "for a person to look at";

    // Every element is there: the sprite's frame 0 around its centre, the facing sprite's frame 5, five
    // particles in a row.
    const auto [sx, sy] = PixelOf(-1.2f, 0.6f);
    EXPECT_NEAR(TexelAt(static_cast<uint32_t>(sx), static_cast<uint32_t>(sy)).first, 32, 3);
    const auto [fx, fy] = PixelOf(1.2f, 0.7f);
    EXPECT_NEAR(TexelAt(static_cast<uint32_t>(fx), static_cast<uint32_t>(fy)).first, 96, 3);
    EXPECT_EQ(LitRuns(static_cast<uint32_t>(PixelOf(0, -0.8f).second)).size(), 5u);
    EXPECT_GT(lit, 2500u);
    // Edges may fall a pixel either way; inside, the two images agree.
    size_t differing = 0;
    for (size_t i = 0; i < m_pixels.size(); i += 4) {
        int worst = 0;
        for (size_t c = 0; c < 3; ++c) worst = std::max(worst, std::abs(int{m_pixels[i + c]} - int{processor[i + c]}));
        differing += worst > 4;
    }
    EXPECT_LE(differing, lit / 100) << "of " << lit << " lit pixels";
    EXPECT_NEAR(static_cast<double>(LitCount()), static_cast<double>(lit), lit / 100.0);
}

// Ten particles in a row, the oldest furthest along: each level of detail draws the oldest of them.
TEST_F(VFXPixels, LevelsOfDetailThinTheDrawnParticles) {
    VfxElement emitter = Emitter(10, 0.7f);
    emitter.local = Scene(Sideways(-1.8f, 0, 10));
    VfxFile f;
    f.duration = 10;
    f.elements = {emitter};
    ASSERT_EQ(Load(f), plat::S_OK);
    m_fx.SetStartTime(0);
    for (int k = 1; k <= 10; ++k) m_fx.Update(0.5f * static_cast<float>(k));

    // Level 1 skips 10 / 3 = 3 of them, level 2 skips 20 / 3 = 6.
    struct Case { int32_t lod; size_t drawn; };
    for (const Case c : {Case{0, 10}, Case{1, 7}, Case{2, 4}, Case{3, 0}}) {
        SCOPED_TRACE(c.lod);
        DrawEffect(0, c.lod);
        const auto runs = LitRuns(kScreenHeight / 2);
        ASSERT_EQ(runs.size(), c.drawn);
        // The particle of burst k (from 1) has moved 0.35 on each of the 11 - k updates since its birth; the
        // i-th square from the right is that of burst i + 1.
        for (size_t i = 0; i < runs.size(); ++i) {
            const auto& run = runs[runs.size() - 1 - i];
            const float x = -1.8f + 0.35f * static_cast<float>(10 - i);
            EXPECT_NEAR((run.first + run.second) / 2.0, PixelOf(x, 0).first, 1.5) << i;
        }
    }
}

// A facing sprite of threshold 0.5 turning towards the viewer: nothing while its z axis points further than
// 60 degrees from the viewer, its frame once it is within.
TEST_F(VFXPixels, FacingSpritesPastTheirThresholdDrawNothing) {
    struct Case { const char* what; float threshold, degrees; bool drawn; };
    const Case cases[] = {
        {"away", 0.5f, 180, false},
        {"sideways", 0.5f, 90, false},
        {"just past the threshold", 0.5f, 63, false},
        {"just within", 0.5f, 57, true},
        {"towards the viewer", 0.5f, 0, true},
        {"threshold -1, away", -1.0f, 180, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VfxElement facing = Sheet(6);
        facing.size = 0.5f;
        facing.startFrame = kFrame5;
        facing.threshold = c.threshold;
        // At 0 degrees its z axis points at the viewer, who looks along +z.
        facing.local = Scene(TurnedAt(kPi + c.degrees * kPi / 180, 0.5f, 0, 10));
        VfxFile f;
        f.elements = {facing};
        ASSERT_EQ(Load(f), plat::S_OK);
        m_fx.SetStartTime(0);
        m_fx.Update(0.1f);
        DrawEffect(0);
        if (!c.drawn) {
            EXPECT_EQ(LitCount(), 0u);
            continue;
        }
        EXPECT_EQ(LitCount(), 40u * 40u);
        const auto [x, y] = PixelOf(0.5f, 0);
        EXPECT_NEAR(TexelAt(static_cast<uint32_t>(x), static_cast<uint32_t>(y)).first, 96, 2) << "frame 5";
    }
}

// A model element drawn white through the effect shader shows its key's colour, and only where the model is.
TEST_F(VFXPixels, ModelElementsCarryTheirTint) {
    datagen::ModelFileDesc limb = datagen::MakeLimbModel();    // 0.2 across, from 0 to 3 up
    for (auto& skin : limb.materials[0]) {
        skin.stageShader = 0;
        skin.textures = {"white.tga"};
        skin.userShader = "";
    }
    const std::vector<uint8_t> model = datagen::WriteModelFile(limb);
    m_data.Write("limb.zms", std::string(model.begin(), model.end()));
    struct Case { const char* what; float red, green, blue; uint8_t b, g, r; };
    const Case cases[] = {
        {"red", 1, 0, 0, 0, 0, 255},
        {"green", 0, 1, 0, 0, 255, 0},
        {"a blend", 0.2f, 0.6f, 1.0f, 255, 153, 51},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VfxElement e;
        e.kind = 1;
        e.model = "limb.zms";
        e.local = datagen::SceneIdentity(0.5f, -1.5f, 10);
        e.keys = {datagen::VfxColourKey(0, 0, 1, c.red, c.green, c.blue)};
        VfxFile f;
        f.elements = {e};
        ASSERT_EQ(Load(f), plat::S_OK);
        m_fx.SetStartTime(0);
        m_fx.Update(0.1f);
        DrawEffect(0);
        // Columns 96..104 from top to bottom.
        for (const uint32_t y : {2u, 60u, 117u}) {
            const uint8_t* p = At(100, y);
            EXPECT_NEAR(p[0], c.b, 2) << y;
            EXPECT_NEAR(p[1], c.g, 2) << y;
            EXPECT_NEAR(p[2], c.r, 2) << y;
        }
        EXPECT_FALSE(Lit(92, 60));
        EXPECT_FALSE(Lit(108, 60));
        EXPECT_NEAR(static_cast<double>(LitCount()), 8.0 * 120, 2 * 120);
    }
}

// A ribbon dragged along a curve covers a band of its width around the curve and nothing else.
TEST_F(VFXPixels, RibbonsLieAlongTheirPath) {
    // One unit of view space is ten of the world here, so the ribbon's steps are long enough to keep it.
    Matrix4 view(true);
    view.MakeScaling(0.1f, 0.1f, 1);
    ASSERT_EQ(m_renderer->SetViewMatrix(view), plat::S_OK);
    const auto path = [](float x) { return 0.02f * x * x - 8; };
    VfxElement ribbon;
    ribbon.kind = 5;
    ribbon.texture = "white.tga";
    ribbon.segments = 40;
    ribbon.halfWidth = 1.5f;
    ribbon.keys = {datagen::VfxColourKey(0, 0, 1, 1, 1, 1)};
    VfxFile f;
    f.duration = 10;
    f.elements = {ribbon};
    ASSERT_EQ(Load(f), plat::S_OK);
    m_fx.SetStartTime(0);
    float x = -18;
    for (int step = 1; step <= 16; ++step, x += 2) {
        m_fx.SetWorld(StandingAt(Matrix4(true), x, path(x), 10));
        m_fx.Update(0.05f * static_cast<float>(step));
    }
    const float head = x - 2;
    DrawEffect(0);
    size_t columns = 0;
    for (uint32_t column = 0; column < kScreenWidth; ++column) {
        // The world x the column shows, and the band the path has there.
        const float wx = (static_cast<float>(column) + 0.5f - kScreenWidth / 2.0f) / kPixelsPerUnit * 10;
        const float top = PixelOf(0, (path(wx) + 1.5f) / 10).second, bottom = PixelOf(0, (path(wx) - 1.5f) / 10).second;
        for (uint32_t y = 0; y < kScreenHeight; ++y) {
            if (!Lit(column, y)) continue;
            EXPECT_TRUE(static_cast<float>(y) >= top - 2 && static_cast<float>(y) <= bottom + 2) << column << ", " << y;
        }
        if (wx < -16 || wx > head) continue;
        ++columns;
        const float middle = PixelOf(0, path(wx) / 10).second;
        EXPECT_TRUE(Lit(column, static_cast<uint32_t>(middle))) << column;
    }
    EXPECT_GT(columns, 100u) << "most of the way is checked";
}
