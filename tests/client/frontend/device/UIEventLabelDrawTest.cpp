/*
 * Draws labels of a UI event controller through a renderer on a hidden window and reads back where
 * their quads land. It also checks how their corners are placed under a turned view and what
 * drawing them pushes on the renderer's world stack. SetUp gives the controller an empty project,
 * plus a stage shader and pass block that pass the label's texels through unshaded, then an
 * orthographic projection and an identity view. TearDown gives back the label shaders through the
 * renderer and detaches the project before the renderer is torn down.
 */
#include "client/frontend/UIEvent.h"

#include "Engine/core/MathLib.h"
#include "gui/GUIProject.h"
#include "gui/GUITextBox.h"
#include "tests/gui/device/HiddenRenderer.h"
#include "tools/datagen/ProjectWriter.h"
#include "tools/datagen/StageShaderWriter.h"
#include "tools/datagen/UserShaderWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace plat;

namespace {

constexpr int kWidth = 256, kHeight = 128;

// Labels of an empty project drawn through stage shader 0, which shows the label's texels as they are, under
// an orthographic projection that maps view space (0..256, 0..128) onto the screen with y up.
class UIEventLabelDraw : public HiddenRendererTest {
protected:
    void SetUp() override {
        StartRenderer(kWidth, kHeight, 1, 100);
        // Colour and alpha are both taken from the texture alone, so a texel reaches the screen as
        // it is.
        m_folder.Write("g0.shs", datagen::StageShaderWriter()
                                     .Name("g0.shs")
                                     .Stage({{"colorop", "SELECTARG1"}, {"colorarg1", "TEXTURE"},
                                             {"alphaop", "SELECTARG1"}, {"alphaarg1", "TEXTURE"}})
                                     .Text());
        m_folder.Write("shader.shd", datagen::StageShaderListText({"g0.shs"}));
        ASSERT_EQ(m_renderer->LoadStageShaders(m_folder.Unix("shader.shd").c_str(), 0, nullptr), 0);
        // Pass block 0 draws both windings with lighting and the z test off, so a label quad shows
        // whichever way it faces and at any depth.
        PassStateBlock& block = m_renderer->PassTable().Block(0);
        block.cullMode = PassStateBlock::kSet;
        block.cull = D3DCULL_NONE;
        block.lightingMode = PassStateBlock::kOff;
        block.zMode = PassStateBlock::kOff;
        m_folder.Write("Alpha.USH", datagen::UserShaderWriter().ZEnable(false).NoBlend().Text());
        m_folder.Write("FontList.dat", datagen::FontListText({{0, "DejaVu Sans"}}));
        datagen::PrjHeader h;
        datagen::PrjWriter w(h);
        // A project tree pushed and popped with nothing inside, so no window draws over the
        // labels.
        w.Push();
        w.Pop();
        m_folder.Write("empty.prj", w.Bytes());
        m_project.SetCharSize(16);
        ASSERT_EQ(m_project.Load("empty.prj", m_renderer.get(), nullptr, 0), 1);
        m_ui.AttachProject(&m_project);
        Matrix4 projection(true);
        projection.m[0][0] = 2.0f / kWidth;
        projection.m[1][1] = 2.0f / kHeight;
        projection.m[3][0] = -1;
        projection.m[3][1] = -1;
        ASSERT_EQ(m_renderer->SetProjection(projection, true), D3D_OK);
        ASSERT_EQ(m_renderer->SetViewMatrix(Matrix4(true)), D3D_OK);
    }
    void TearDown() override {
        m_ui.ReleaseLabelShaders(m_renderer.get());
        m_ui.AttachProject(nullptr);
        HiddenRendererTest::TearDown();
    }

    CMVL_UIEvent m_ui;
    CGUIProject m_project;
};

} // namespace

TEST_F(UIEventLabelDraw, TextOnlyInsideTheComputedQuad) {
    m_ui.CreateLabelShaders(m_renderer.get());
    EXPECT_NE(m_ui.GetLabelDesc(0)->userShader, nullptr);
    const int32_t slot = m_ui.AllocLabel();
    const int32_t hidden = m_ui.AllocLabel();
    m_ui.SetLabelText(slot, u"WWWWWWWWWWWW", 12, 0, 0);
    m_ui.SetLabelText(hidden, u"MMMMMMMMMMMM", 12, 0, 0);
    Matrix4 world(true);
    world.MakeTranslationXYZ(128, 20, 0.5f);
    m_ui.PlaceLabel(slot, 1, Vector3(10, 10, 0.1f), world, 0);   // box top at y 30: quad from 65 to 83
    // Placed with 0 instead of 1, this label is kept off the screen queue, as the item count below
    // shows.
    m_ui.PlaceLabel(hidden, 0, Vector3(10, 10, 0.1f), world, 0);

    m_renderer->BeginFrame(0xFF000000u, D3DCLEAR_TARGET);
    const uint32_t before = m_renderer->ScreenItemCount();
    m_ui.DrawLabels(m_renderer.get(), Matrix4(true));
    EXPECT_EQ(m_renderer->ScreenItemCount() - before, 1u);   // the hidden label is not queued
    m_renderer->EndFrame(0);
    ASSERT_EQ(m_renderer->Present(nullptr, nullptr, nullptr), D3D_OK);
    uint32_t width = 0, height = 0;
    const std::vector<uint8_t> screen = m_renderer->CaptureScreen(&width, &height);
    ASSERT_EQ(width, static_cast<uint32_t>(kWidth));

    // The quad in pixels: x from 128 - 112.5 to 128 + 112.5, view y from 65 to 83 (rows 128 - 83 to 128 - 65).
    int inside = 0, outside = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const uint8_t* p = &screen[(static_cast<size_t>(y) * width + static_cast<size_t>(x)) * 4];
            const bool lit = p[0] > 0x40 || p[1] > 0x40 || p[2] > 0x40;
            // The quad's 15.5 to 240.5 rounded out to whole pixels, and view y 65 to 83 turned
            // into rows 45 to 63.
            const bool in = x >= 15 && x <= 241 && y >= 45 && y <= 63;
            (in ? inside : outside) += lit ? 1 : 0;
        }
    EXPECT_GT(inside, 50);
    // Any lit pixel out here would mean text drawn beyond the computed quad.
    EXPECT_EQ(outside, 0);
}

namespace {

// A view that turns a quarter about z (x' = -y, y' = x) and then moves by (5, -10, 40); its inverse by hand.
Matrix4 TurnedView() {
    // Row vectors with the translation in row 3: x' = -y + 5, y' = x - 10, z' = z + 40, so world
    // (100, 50, 20) lands at (-45, 90, 60).
    Matrix4 v(true);
    v.m[0][0] = 0;
    v.m[0][1] = 1;
    v.m[1][0] = -1;
    v.m[1][1] = 0;
    v.m[3][0] = 5;
    v.m[3][1] = -10;
    v.m[3][2] = 40;
    return v;
}

// Undoes TurnedView: x = y' + 10, y = 5 - x', z = z' - 40, so view (-45, 90, 60) comes back to
// (100, 50, 20).
Matrix4 TurnedViewInverse() {
    Matrix4 v(true);
    v.m[0][0] = 0;
    v.m[0][1] = -1;
    v.m[1][0] = 1;
    v.m[1][1] = 0;
    v.m[3][0] = 10;
    v.m[3][1] = 5;
    v.m[3][2] = -40;
    return v;
}

// Compares all 16 elements within 1e-5 and names the failing row and column.
void ExpectMatrix(const Matrix4& actual, const Matrix4& expected) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(actual.m[r][c], expected.m[r][c], 1e-5f) << r << "," << c;
}

} // namespace

TEST_F(UIEventLabelDraw, QuadCornersByHandUnderATurnedView) {
    ASSERT_EQ(m_renderer->SetViewMatrix(TurnedView()), D3D_OK);
    Matrix4 world(true);
    world.MakeTranslationXYZ(100, 50, 20);   // the box: x 90 to 110, y 20 to 80, z 15 to 25
    // In view space: x = 5 - y from -75 to -15, y = x - 10 from 80 to 100, z = z + 40 from 55 to 65.
    const struct {
        const char* what;
        float raise;
        float bottom;
    } cases[] = {
        {"raise 0: 35 above the top at view y 100", 0, 135},
        {"raise 35: on the top", 35, 100},
    };
    // Both cases put the quad 225 wide, centred on the box's view x of -45, 18 high and at its
    // middle depth of 60. Only its bottom moves, to 35 above the top less the raise: 100 + 35 - 0
    // = 135 and 100 + 35 - 35 = 100.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_ui.PlaceLabel(2, 1, Vector3(10, 30, 5), world, c.raise);
        const PlainVertex* v = m_ui.GetLabelVertices(2);
        // Corners in the order top-left, top-right, bottom-right, bottom-left.
        const float expected[4][3] = {{-157.5f, c.bottom + 18, 60}, {67.5f, c.bottom + 18, 60},
                                      {67.5f, c.bottom, 60},        {-157.5f, c.bottom, 60}};
        for (int i = 0; i < 4; ++i)
            for (int k = 0; k < 3; ++k) EXPECT_NEAR(v[i].position[k], expected[i][k], 1e-3f) << i << "," << k;
    }
}

TEST_F(UIEventLabelDraw, TheInverseViewThenTheIdentityOnTheWorldStack) {
    MatrixStack& stack = m_renderer->WorldStack();
    const uint32_t before = stack.Count();
    m_ui.DrawLabels(m_renderer.get(), TurnedView());
    // Two matrices pushed: the view's inverse, then the identity on top.
    EXPECT_EQ(stack.Count(), before + 2);
    ExpectMatrix(*stack.Top(), Matrix4(true));

    // One place left: only the inverse goes on, and stays the top.
    while (stack.Count() < MatrixStack::kCapacity - 1) stack.Push(Matrix4(true));
    m_ui.DrawLabels(m_renderer.get(), TurnedView());
    EXPECT_EQ(stack.Count(), MatrixStack::kCapacity);
    ExpectMatrix(*stack.Top(), TurnedViewInverse());
    m_ui.DrawLabels(m_renderer.get(), TurnedView());   // full: nothing more
    EXPECT_EQ(stack.Count(), MatrixStack::kCapacity);
    ExpectMatrix(*stack.Top(), TurnedViewInverse());
    // A null renderer; the test asks only that the call returns.
    m_ui.DrawLabels(nullptr, TurnedView());
}
