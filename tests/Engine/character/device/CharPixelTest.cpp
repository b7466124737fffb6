/*
 * Draws characters on a real 160 x 120 device and checks the captured pixels. SetUp opens a window
 * and starts a one-pass renderer through the world's locator. It writes a stage shader that
 * outputs the vertex colour, writes one texture-factor user shader under both the alpha and trail
 * shader names, writes a white limb and a small box model, then loads and poses the body.
 * DrawFrame clears to opaque black, sets the texture factor to white, runs the draw, checks that
 * the character restored the factor and left no user shader bound, presents, and returns the
 * captured BGRA bytes. The tests cover tint and opacity, attachments, head and hair, the
 * motion-blur trail's ring of copies and its sampling rate, a full screenshot, and shader sharing
 * on clone.
 */
#include "../CharFixtures.h"
#include "Engine/character/CharWithAttachments.h"
#include "platform/gfx/StandaloneWindow.h"
#include "renderer/Renderer.h"
#include "tests/renderer/device/FlatView.h"
#include "tests/renderer/device/TextureFixture.h"
#include "tools/datagen/StageShaderWriter.h"
#include "tools/datagen/UserShaderWriter.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace charfix;
using namespace plat;

namespace {

constexpr uint32_t kWidth = 160, kHeight = 120;
// Zero rotation for the attachment calls.
constexpr float kNoTurn[3] = {0.0f, 0.0f, 0.0f};

// The limb in white vertex colour, with no texture.
datagen::ModelFileDesc WhiteLimb() {
    datagen::ModelFileDesc desc = datagen::MakeLimbModel();
    // Clears the stage shader, textures and user shader of every skin in the first material set,
    // so the limb's pixels come only from its vertex colour through the diffuse stage.
    for (datagen::ModelMaterialDesc& skin : desc.materials[0]) {
        skin.stageShader = 0;
        skin.textures.clear();
        skin.userShader = "";
    }
    return desc;
}

// The character at rest on a 160 x 120 device: x -2..2 and y -0.5..2.5 fill the screen, a unit is 40
// pixels and the origin lies at pixel (80, 100); the limb is a column from the origin up to y = 3.
class CharPixels : public ::testing::Test {
protected:
    void SetUp() override {
        m_window = std::make_unique<gfx::StandaloneWindow>(kWidth, kHeight, false);
        ASSERT_TRUE(m_window->Ok());
        CZPH_EngineSettings settings = WindowedSettings(m_window->Handle(), kWidth, kHeight);
        settings.passCount = 1;
        TempFolder& data = m_world.folder;
        // Given before Init and before any shader or model is loaded, so every later lookup goes
        // through the world's locator.
        m_renderer.SetFileLocator(&m_world.locator);
        ASSERT_EQ(m_renderer.Init(settings, data.Unix("ZPHLog.txt").c_str()), 0);
        // Stage 1 selects the diffuse (vertex) colour unchanged.
        data.Write("diffuse.shs", datagen::StageShaderWriter().Name("diffuse").Stage({{"colorop", "SELECTARG1"}, {"colorarg1", "DIFFUSE"}}).Text());
        data.Write("shader.shd", datagen::StageShaderListText({"diffuse.shs"}));
        // Stage shaders are written and loaded before any model is loaded.
        ASSERT_EQ(m_renderer.LoadStageShaders(data.Unix("shader.shd").c_str(), 0, nullptr), 0);
        // The tint and trail shaders draw the texture factor's colour, blended by its alpha.
        const std::string factorShader = datagen::UserShaderWriter()
                                             .Stage("colourop", 0, "SELECTARG1")
                                             .Stage("colourarg1", 0, "TFACTOR")
                                             .Stage("alphaop", 0, "SELECTARG1")
                                             .Stage("alphaarg1", 0, "TFACTOR")
                                             .Blend("SRCALPHA", "INVSRCALPHA")
                                             .ZEnable(false)
                                             .Cull("none")
                                             .Text();
        // One text under both names, so the tint and the trail are both drawn by the same
        // texture-factor shader.
        data.Write(CZPH_CharBase::kAlphaShaderName, factorShader);
        data.Write(CZPH_CharBase::kTrailShaderName, factorShader);
        m_renderer.UserShaders().SetFileLocator(&m_world.locator);
        UseFlatView(m_renderer);

        data.Write("body.zpm", datagen::WriteModelFile(WhiteLimb()));
        data.Write("box.zpm", datagen::WriteModelFile(datagen::MakeBoxModel({0.25f, 0.25f, 0.25f})));
        // The alpha shader must exist after loading, because the tint and opacity cases draw
        // through it.
        m_world.Load(m_body);
        ASSERT_NE(m_body.AlphaShader, nullptr);
        // Plays action 0 and updates at time 0, so every test starts from the rest pose.
        m_body.PlayAction(0, 0.0f, 0);
        m_body.Update(0.0f, 0);
    }

    // Runs before members are destroyed, so the body is released while the renderer still exists.
    void TearDown() override { m_body.Release(); }

    // Queues the character (or what draw queues), draws and presents the frame; the presented pixels, blue
    // green red alpha.
    std::vector<uint8_t> DrawFrame() {
        return DrawFrame([this] { m_body.Render(0); });
    }
    std::vector<uint8_t> DrawFrame(const std::function<void()>& draw) {
        // Clearing to opaque black is why every expected blend level is worked out over black.
        m_renderer.BeginFrame(0xFF000000, D3DCLEAR_TARGET);
        m_renderer.Context().textureFactor = 0xFFFFFFFF;     // as the engine leaves it between draws
        draw();
        // Checked after every draw: the character must restore the white factor and unbind its
        // user shader.
        EXPECT_EQ(m_renderer.Context().textureFactor, 0xFFFFFFFFu);
        EXPECT_EQ(m_renderer.Context().userShader, nullptr);
        m_renderer.EndFrame(0);
        EXPECT_EQ(m_renderer.Present(nullptr, nullptr, nullptr), D3D_OK);
        uint32_t width = 0, height = 0;
        // The returned width and height are not used; tests check the buffer size instead.
        return m_renderer.CaptureScreen(&width, &height);
    }

    std::unique_ptr<gfx::StandaloneWindow> m_window;
    CZPH_Renderer m_renderer;
    CharacterWorld m_world{&m_renderer};
    CZPH_CharBase m_body;
};

struct Colour {
    int b, g, r;
};

Colour At(const std::vector<uint8_t>& pixels, uint32_t x, uint32_t y) {
    // Four bytes per pixel in row order, so (80, 60) starts at byte (60 x 160 + 80) x 4 = 38720.
    const uint8_t* p = &pixels[(size_t{y} * kWidth + x) * 4];
    // Blue, green and red; alpha is dropped.
    return {p[0], p[1], p[2]};
}

struct LookCase {
    const char* what;
    uint32_t tint;
    // alpha is the character's opacity and fadeIn its fade-in factor; both go to the texture
    // factor's alpha.
    float alpha, fadeIn;
    // Nonzero keeps the body off the screen entirely.
    int dontRender;
    // At (80, 60), one unit up the limb, where its front and back faces both blend over black: with opacity
    // a the colour is c x (a + a x (1 - a)).
    Colour limb;
};

} // namespace

TEST_F(CharPixels, TintAndOpacityReachTheTextureFactor) {
    // Worked levels: half opacity gives 0.5 + 0.5 x 0.5 = 0.75, so 255 x 0.75 ≈ 191, which is
    // within 2 of 192. A quarter fade gives 0.25 + 0.25 x 0.75 = 0.4375, so 255 x 0.4375 ≈ 112.
    const LookCase cases[] = {
        {"full opacity without tint: no alpha shader", CZPH_CharBase::kNoTint, 1.0f, 1.0f, 0, {255, 255, 255}},
        {"green tint", 0xFF00FF00, 1.0f, 1.0f, 0, {0, 255, 0}},
        {"red tint at half opacity", 0xFFFF0000, 0.5f, 1.0f, 0, {0, 0, 192}},
        {"fading in a quarter, no tint", CZPH_CharBase::kNoTint, 1.0f, 0.25f, 0, {112, 112, 112}},
        {"not drawn", CZPH_CharBase::kNoTint, 1.0f, 1.0f, 1, {0, 0, 0}},
        {"fully transparent", 0xFF00FF00, 0.0f, 1.0f, 0, {0, 0, 0}},
    };
    for (const LookCase& c : cases) {
        SCOPED_TRACE(c.what);
        m_body.TintColor = c.tint;
        m_body.Alpha = c.alpha;
        m_body.FadeInAlpha = c.fadeIn;
        m_body.DontRenderChar = c.dontRender;
        const std::vector<uint8_t> pixels = DrawFrame();
        // The size is checked before At indexes into the buffer.
        ASSERT_EQ(pixels.size(), size_t{kWidth} * kHeight * 4);
        const Colour limb = At(pixels, 80, 60);
        // A tolerance of 2 absorbs the device's blend rounding.
        EXPECT_NEAR(limb.b, c.limb.b, 2);
        EXPECT_NEAR(limb.g, c.limb.g, 2);
        EXPECT_NEAR(limb.r, c.limb.r, 2);
        // Pixel x 20 is world x -1.5, well clear of the limb, so it must stay black in every case.
        const Colour beside = At(pixels, 20, 60);
        EXPECT_EQ(beside.b + beside.g + beside.r, 0);
    }
}

TEST_F(CharPixels, AttachmentsAreDrawnWithTheBody) {
    const float offset[3] = {1.0f, 0.0f, 0.0f};
    // Attaches the box one unit along x from attach point 0.
    ASSERT_EQ(m_body.AttachMesh("box.zpm", 0, 1, 1.0f, offset, kNoTurn, nullptr), plat::S_OK);
    // Updated after attaching, so the hand matrix read next belongs to the posed model.
    m_body.Update(0.0f, 0);
    Matrix4 hand;
    // GetMatrix returns 1 when attach point 0 exists.
    ASSERT_EQ(m_body.Model->AttachPoints()->GetMatrix(0, hand), 1);
    const std::vector<uint8_t> pixels = DrawFrame();
    ASSERT_EQ(pixels.size(), size_t{kWidth} * kHeight * 4);
    // The box sits one unit to the right of the hand point.
    const auto x = static_cast<uint32_t>(80.0f + 40.0f * (hand.m[3][0] + 1.0f));
    const auto y = static_cast<uint32_t>(100.0f - 40.0f * hand.m[3][1]);
    // Guards At against a hand point above or below the screen.
    ASSERT_LT(y, kHeight);
    const Colour box = At(pixels, x, y);
    EXPECT_GT(box.b + box.g + box.r, 0) << x << ", " << y;
}

TEST_F(CharPixels, HeadAndHairAreDrawnOnlyWithAHead) {
    // The same white limb serves as both the head model and the hair model.
    m_world.folder.Write("hair.zpm", datagen::WriteModelFile(WhiteLimb()));
    struct Case {
        const char* what;
        bool head, hair;
        uint32_t meshes;
    };
    // Hair loaded without a head adds no mesh, while head and hair together raise the count from 1
    // to 3.
    const Case cases[] = {{"body alone", false, false, 1}, {"hair without a head", false, true, 1},
                          {"head and hair", true, true, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CZPH_CharWithAttachments pc;
        m_world.Load(pc);
        // A part the case does not load counts as S_OK, so the check passes trivially.
        EXPECT_EQ(c.head ? pc.LoadHead("hair.zpm") : plat::S_OK, plat::S_OK);
        EXPECT_EQ(c.hair ? pc.LoadHair("hair.zpm") : plat::S_OK, plat::S_OK);
        pc.Update(0.0f, 0);
        m_renderer.BeginFrame(0xFF000000, D3DCLEAR_TARGET);
        pc.Render(0);
        // Read between BeginFrame and EndFrame, while the frame's queued items are still counted.
        EXPECT_EQ(m_renderer.MeshItemCount(), c.meshes);
        m_renderer.EndFrame(0);
    }
}

// A trail sample where the body stands: the body moved along x between samples.
void SampleAt(CZPH_CharBase& c, float x) {
    Matrix4 place(true);
    place.MakeTranslationXYZ(x, 0.0f, 0.0f);
    // The matrix is set and the pose updated before sampling, so the sample records the body at
    // the new x.
    c.SetWorldMatrix(place);
    c.Update(0.0f, 0);
    c.UpdateMotionBlur();
}

TEST_F(CharPixels, TheSixthTrailSampleReusesTheOldestBlockAndIsDrawnFirst) {
    m_body.EnableMotionBlur(1);
    // The trail must own a vertex buffer as soon as it is enabled.
    ASSERT_TRUE(m_body.MotionBlur && m_body.MotionBlur->HasBuffer());
    EXPECT_EQ(m_body.MotionBlur->BufferFlags(), kGeometryManaged);
    // Six samples 0.6 units apart from x = -1.8: pixels 8, 32, 56, 80, 104 and 128.
    for (int i = 0; i < 6; ++i) SampleAt(m_body, -1.8f + 0.6f * static_cast<float>(i));
    const auto& copies = m_body.MotionBlur->Copies(0);
    ASSERT_EQ(copies.size(), CZPH_AttachTrail::kCopies);
    std::vector<uint32_t> numbers;
    for (const auto& copy : copies) numbers.push_back(copy.number);
    // Copies run newest first: the sixth sample took number 0 and the vertex block at 0 again,
    // which the first sample had used, and samples 5 to 2 follow it.
    EXPECT_EQ(numbers, (std::vector<uint32_t>{0, 4, 3, 2, 1}));
    EXPECT_EQ(copies[0].firstVertex, 0u);
    const std::vector<uint8_t> pixels = DrawFrame([this] { m_body.RenderMotionBlur(); });
    ASSERT_EQ(pixels.size(), size_t{kWidth} * kHeight * 4);
    // White at the copy's opacity a, front and back face over black: 255 x (a + a x (1 - a)).
    const struct {
        uint32_t x;
        int level;
    } expected[] = {{8, 0}, {32, 47}, {56, 92}, {80, 163}, {104, 214}, {128, 245}};
    // The green channel stands for the white copies; a tolerance of 3 absorbs rounding.
    for (const auto& e : expected) EXPECT_NEAR(At(pixels, e.x, 60).g, e.level, 3) << e.x;
}

TEST_F(CharPixels, TheMainPassSamplesTheTrailEveryTwentiethOfASecond) {
    m_body.EnableMotionBlur(1);
    const float times[] = {0.0f, 0.03f, 0.051f, 0.09f, 0.2f};
    // One sample per 0.05 s. Time 0 takes the first sample. At 0.03 less than 0.05 has passed, so
    // there is no new sample. 0.051 takes the second. 0.09 is only 0.039 after 0.051, so there is
    // none. 0.2 takes the third.
    const size_t copies[] = {1, 1, 2, 2, 3};
    for (size_t i = 0; i < 5; ++i) {
        m_world.engine.time = times[i];
        DrawFrame();
        EXPECT_EQ(m_body.MotionBlur->Copies(0).size(), copies[i]) << times[i];
    }
    m_body.Render(1);                                     // other passes take no sample
    EXPECT_EQ(m_body.MotionBlur->Copies(0).size(), 3u);
}

TEST_F(CharPixels, ScreenshotOfACharacterWithHeadHairAttachmentAndTrail) {
    m_world.folder.Write("head.zpm", datagen::WriteModelFile(WhiteLimb()));
    CZPH_CharWithAttachments pc;
    m_world.Load(pc);
    ASSERT_EQ(pc.LoadHead("head.zpm"), plat::S_OK);
    ASSERT_EQ(pc.LoadHair("head.zpm"), plat::S_OK);
    const float offset[3] = {0.5f, 0.0f, 0.0f};
    ASSERT_EQ(pc.AttachMesh("box.zpm", 0, 1, 1.0f, offset, kNoTurn, nullptr), plat::S_OK);
    pc.EnableMotionBlur(1);
    ASSERT_TRUE(pc.HeadTrail && pc.HairTrail && pc.MotionBlur);
    pc.PlayAction(3, 0.0f, 0);
    // Five samples from x = -1.6 in steps of 0.3 end at x = -0.4, which is pixel 64. The fourth
    // sample, at x = -0.7, falls on pixel 52.
    for (int i = 0; i < 5; ++i) SampleAt(pc, -1.6f + 0.3f * static_cast<float>(i));
    // Head and hair trails take a copy on every sample, just like the body.
    EXPECT_EQ(pc.HeadTrail->Copies(0).size(), 5u);
    EXPECT_EQ(pc.HairTrail->Copies(0).size(), 5u);
    m_world.engine.time = 1.0f;
    const std::vector<uint8_t> pixels = DrawFrame([&pc] { pc.Render(0); });
    EXPECT_EQ(m_renderer.ScreenItemCount(), 15u);         // five copies each of body, head and hair
    EXPECT_EQ(At(pixels, 64, 60).g, 255);                // the body where the last sample put it
    EXPECT_GT(At(pixels, 52, 60).g, 0);                   // the trail behind it
    EXPECT_EQ(m_renderer.SaveScreenshot(m_world.folder.Unix("character.bmp").c_str()), 0);
    EXPECT_TRUE(m_world.folder.Exists("character.bmp"));
    // Releasing the character must free the head trail and the body trail, leaving both pointers
    // null.
    pc.Release();
    EXPECT_EQ(pc.HeadTrail, nullptr);
    EXPECT_EQ(pc.MotionBlur, nullptr);
}

TEST_F(CharPixels, AClonedCharacterSharesBothShaders) {
    ASSERT_NE(m_body.TrailShader, nullptr);
    // The counts are read before cloning, so only the clone's own references are measured.
    const int32_t alphaRefs = m_body.AlphaShader->refCount, trailRefs = m_body.TrailShader->refCount;
    {
        CZPH_CharBase clone;
        ASSERT_EQ(clone.CloneFrom(m_body), plat::S_OK);
        EXPECT_EQ(clone.AlphaShader, m_body.AlphaShader);
        EXPECT_EQ(clone.TrailShader, m_body.TrailShader);
        // The clone shares both shaders and holds one more reference on each.
        EXPECT_EQ(m_body.AlphaShader->refCount, alphaRefs + 1);
        EXPECT_EQ(m_body.TrailShader->refCount, trailRefs + 1);
    }
    // Destroying the clone at the end of the block gives both references back.
    EXPECT_EQ(m_body.AlphaShader->refCount, alphaRefs);
    EXPECT_EQ(m_body.TrailShader->refCount, trailRefs);
}
