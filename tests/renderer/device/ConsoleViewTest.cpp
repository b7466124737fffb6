#include "platform/core/Files.h"
#include "platform/gfx/ImageDecode.h"
#include "renderer/ConsoleView.h"
#include "tests/renderer/device/GlyphInk.h"
#include "tests/renderer/device/TextureFixture.h"
#include "tools/datagen/FontWriter.h"
#include "tools/datagen/SampleData.h"
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

using plat::E_FAIL;

namespace {

// The colours the engine sets while the console takes input.
constexpr uint32_t kInputColour = 0xFFFFFFFF, kTextColour = 0xFF00C5FF, kBackgroundColour = 0x9000006E;

// Glyph c sits at x = c of a 256-pixel-wide page and is 4 pixels wide, so a quad's left u tells its character.
datagen::FontFile Indexed(uint32_t lineHeight) {
    datagen::FontFile font;
    font.lineHeight = lineHeight;
    for (uint32_t c = 0; c < 256; ++c) font.glyphs[c] = {c, 0, 4};
    return font;
}

// The character of the quad whose six vertices start at v.
int CharacterAt(const TextVertex* v) { return static_cast<int>(v[2].u * 256 + 0.5f); }

// Output lines 0 to count - 1, line i the one character 33 + i.
void PrintIndexedLines(CZPH_Console& console, int count) {
    for (int i = 0; i < count; ++i) console.Print(std::string(1, static_cast<char>(33 + i)).c_str());
}

bool RunsUnderX() {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    return driver && std::string(driver) == "x11" && std::getenv("DISPLAY");
}

} // namespace

// A console on a 1024 x 768 screen with the stage shaders and "text.ush" of the sample data.
class ConsoleViewTest : public TextureTest {
protected:
    ConsoleViewTest() {
        m_width = 1024;
        m_height = 768;
    }

    void SetUp() override {
        TextureTest::SetUp();
        if (RunsUnderX()) m_window = std::make_unique<plat::gfx::StandaloneWindow>(m_width, m_height, true);
        Start(true, 1, 20000);
        ASSERT_TRUE(datagen::WriteSampleData(m_data.Path()));
        m_locator.AddSearchDir(m_data.Unix("Shaders").c_str());
        ASSERT_EQ(m_renderer->LoadStageShaders(m_data.Unix("Shaders/shader.shd").c_str(), 0, nullptr), 0);
    }

    void WriteFont(const datagen::FontFile& font, uint16_t pageSize = 256) {
        m_data.Write("iarial.fnt", datagen::FntBytes(font));
        m_data.Write("iarial.tga", datagen::GlyphBoxPage(font, pageSize, pageSize));
    }
    plat::HRESULT Init(CZPH_ConsoleView& view) { return view.Init(m_renderer.get(), "iarial.fnt", "iarial.tga", "text.ush"); }
};

struct GeometryCase {
    const char* what;
    uint32_t lineHeight;
    uint16_t pageSize;
    uint32_t visibleLines;
    float panelHeight;
    uint32_t capacity;
};

TEST_F(ConsoleViewTest, ThePanelCoversWholeRowsOfTheTopHalf) {
    const GeometryCase cases[] = {
        {"line height 14: row pitch 16", 14, 256, 24, 387, 18438},
        {"line height 6: row pitch 8", 6, 256, 48, 387, 36870},
        {"one row", 382, 512, 1, 387, 774},
        {"a row taller than half the screen", 400, 512, 0, 3, 6},
    };
    for (const GeometryCase& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFont(Indexed(c.lineHeight), c.pageSize);
        CZPH_ConsoleView view;
        ASSERT_EQ(Init(view), 0);
        view.SetColours(kInputColour, kTextColour, kBackgroundColour);
        EXPECT_EQ(view.VisibleLines(), c.visibleLines);
        EXPECT_EQ(view.PanelHeight(), c.panelHeight);
        EXPECT_EQ(view.VertexCapacity(), c.capacity);

        const float r = 1023, b = c.panelHeight, separator = b - static_cast<float>(c.lineHeight) - 1;
        const float background[6][2] = {{0, 0}, {r, 0}, {0, b}, {0, b}, {r, 0}, {r, b}};
        const auto* panel = static_cast<const TextVertex*>(view.BackgroundDesc().vertices);
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(panel[i].x, background[i][0]) << i;
            EXPECT_EQ(panel[i].y, background[i][1]) << i;
            EXPECT_EQ(panel[i].colour, kBackgroundColour);
        }
        const float border[10][2] = {{0, 0}, {r, 0}, {r, 0}, {r, b}, {r, b}, {0, b}, {0, b}, {0, 0}, {0, separator}, {r, separator}};
        const auto* edges = static_cast<const TextVertex*>(view.BorderDesc().vertices);
        for (int i = 0; i < 10; ++i) {
            EXPECT_EQ(edges[i].x, border[i][0]) << i;
            EXPECT_EQ(edges[i].y, border[i][1]) << i;
            EXPECT_EQ(edges[i].colour, kTextColour);
        }
        EXPECT_EQ(view.BorderDesc().primitiveType, plat::D3DPT_LINELIST);
        EXPECT_EQ(view.BorderDesc().primitiveCount, 5u);
        EXPECT_EQ(view.TextDesc().vertices, panel + 6);
        EXPECT_EQ(view.TextDesc().textures.textures[0], view.Font().Texture());
        for (const DrawDesc* d : {&view.TextDesc(), &view.BorderDesc(), &view.BackgroundDesc()}) {
            EXPECT_EQ(d->stageShader, 6);
            EXPECT_EQ(d->userShader, view.Font().UserShader());
            EXPECT_EQ(d->fvf, kTextVertexFVF);
        }
    }
}

struct ScrollStep {
    const char* what;
    int ups, downs;
    int32_t offset;
    int firstShown, shownCount;
};

TEST_F(ConsoleViewTest, ScrollingShowsOlderLinesDownToTheOldest) {
    WriteFont(Indexed(14));
    CZPH_ConsoleView view;
    ASSERT_EQ(Init(view), 0);
    PrintIndexedLines(view, 30);
    const ScrollStep steps[] = {
        {"the newest lines", 0, 0, 0, 6, 24},
        {"one up", 1, 0, 1, 5, 24},
        {"six up: the oldest", 5, 0, 6, 0, 24},
        {"a seventh keeps them", 1, 0, 6, 0, 24},
        {"one down", 0, 1, 5, 1, 24},
        {"back to the newest", 0, 5, 0, 6, 24},
        {"no further down", 0, 1, 0, 6, 24},
    };
    for (const ScrollStep& s : steps) {
        SCOPED_TRACE(s.what);
        for (int i = 0; i < s.ups; ++i) view.ScrollUp();
        for (int i = 0; i < s.downs; ++i) view.ScrollDown();
        EXPECT_EQ(view.ScrollOffset(), s.offset);
        const DrawDesc& text = view.TextDesc();
        ASSERT_EQ(text.vertexCount, 6u * s.shownCount);   // the input line is empty
        EXPECT_EQ(text.primitiveCount, 2u * s.shownCount);
        const auto* v = static_cast<const TextVertex*>(text.vertices);
        for (int k = 0; k < s.shownCount; ++k) {
            EXPECT_EQ(CharacterAt(v + 6 * k), 33 + s.firstShown + k) << k;
            EXPECT_EQ(v[6 * k + 2].y, 1.0f + 14.0f * static_cast<float>(k)) << k;   // a line height apart
            EXPECT_EQ(v[6 * k + 2].x, 5.0f);
        }
    }
    view.ScrollUp();
    view.Print("x");   // new output shows the newest lines again
    EXPECT_EQ(view.ScrollOffset(), 0);
    EXPECT_EQ(CharacterAt(static_cast<const TextVertex*>(view.TextDesc().vertices) + 6 * 23), 'x');
}

TEST_F(ConsoleViewTest, WithFewerLinesThanThePanelShowsScrollingUpKeepsTheOffsetAtZero) {
    WriteFont(Indexed(14));
    CZPH_ConsoleView view;
    ASSERT_EQ(Init(view), 0);
    PrintIndexedLines(view, 10);
    view.ScrollUp();
    view.ScrollUp();
    EXPECT_EQ(view.ScrollOffset(), 0);
    ASSERT_EQ(view.TextDesc().vertexCount, 60u);
    const auto* v = static_cast<const TextVertex*>(view.TextDesc().vertices);
    for (int k = 0; k < 10; ++k) EXPECT_EQ(CharacterAt(v + 6 * k), 33 + k) << k;
}

TEST_F(ConsoleViewTest, LinesAreCutAt127CharactersAndTheInputLineSitsAboveTheBottomEdge) {
    WriteFont(Indexed(14));
    CZPH_ConsoleView view;
    ASSERT_EQ(Init(view), 0);
    view.SetColours(kInputColour, kTextColour, kBackgroundColour);
    view.Print(std::string(200, 'a').c_str());
    for (char c : std::string("cls")) view.OnChar(c, 0);

    const DrawDesc& text = view.TextDesc();
    ASSERT_EQ(text.vertexCount, 6u * (127 + 3));
    EXPECT_EQ(text.primitiveCount, (6u * 130 + 6) / 3 - 2);
    const auto* v = static_cast<const TextVertex*>(text.vertices);
    EXPECT_EQ(v[2].colour, kTextColour);
    const TextVertex* input = v + 6 * 127;
    EXPECT_EQ(CharacterAt(input), 'c');
    EXPECT_EQ(input[2].x, 5.0f);
    EXPECT_EQ(input[2].y, 387.0f - 14 - 1);
    EXPECT_EQ(input[2].colour, kInputColour);
}

TEST_F(ConsoleViewTest, AFullPanelStopsAtTheVertexCapacity) {
    WriteFont(Indexed(14));
    CZPH_ConsoleView view;
    ASSERT_EQ(Init(view), 0);
    for (int i = 0; i < 24; ++i) view.Print(std::string(200, 'a').c_str());
    // A 255-character input line: 24 lines of 127 leave room for 24 of its characters.
    for (int i = 0; i < 255; ++i) view.OnChar('b', 0);
    EXPECT_EQ(view.TextDesc().vertexCount, 18438u - 6);
    EXPECT_EQ(view.TextDesc().primitiveCount, 18438u / 3 - 2);
}

TEST_F(ConsoleViewTest, AViewWhoseFontIsMissingHasNoPanel) {
    std::filesystem::remove(m_data.Unix("iarial.fnt"));
    CZPH_ConsoleView view;
    EXPECT_EQ(Init(view), E_FAIL);
    EXPECT_TRUE(Logged("ERROR: Cannot find font iarial.fnt !\n")) << Log();
    view.Print("refreshed without a panel");
    EXPECT_EQ(view.TextDesc().vertexCount, 0u);
    m_renderer->BeginFrame(0, 0);
    view.Draw();
    EXPECT_EQ(m_renderer->ScreenItemCount(), 0u);
}

TEST_F(ConsoleViewTest, ASecondInitRebuildsThePanelAndFailingItLeavesNone) {
    WriteFont(Indexed(14));
    CZPH_ConsoleView view;
    ASSERT_EQ(Init(view), 0);
    WriteFont(Indexed(6));
    ASSERT_EQ(Init(view), 0);
    EXPECT_EQ(view.VisibleLines(), 48u);
    EXPECT_EQ(view.Font().Texture()->refCount, 1);   // the first page given back
    std::filesystem::remove(m_data.Unix("iarial.fnt"));
    EXPECT_EQ(Init(view), E_FAIL);
    m_renderer->BeginFrame(0, 0);
    view.Draw();   // nothing may be drawn from the freed array
    EXPECT_EQ(m_renderer->ScreenItemCount(), 0u);
}

TEST_F(ConsoleViewTest, DestroyingTheViewGivesBackItsPageAndShader) {
    WriteFont(Indexed(14));
    {
        CZPH_ConsoleView view;
        ASSERT_EQ(Init(view), 0);
        EXPECT_NE(Manager().Find("iarial.tga"), nullptr);
        EXPECT_EQ(m_renderer->UserShaders().Count(), 1);
    }
    EXPECT_EQ(Manager().Find("iarial.tga"), nullptr);
    EXPECT_EQ(m_renderer->UserShaders().Count(), 0);
}

// Whole frames of the console and of text on a 320 x 240 screen, drawn with the sample data's font and shaders
// and read back from the presented frame. Run offscreen, and by CTest once more in a real window under Xvfb.
class ConsoleFrameTest : public ConsoleViewTest {
protected:
    ConsoleFrameTest() {
        m_width = 320;
        m_height = 240;
    }

    void SetUp() override {
        ConsoleViewTest::SetUp();
        m_renderer->BeginFrame(0xFF000000, plat::D3DCLEAR_TARGET);
    }

    void Show() {
        m_renderer->EndFrame(0);
        ASSERT_EQ(m_renderer->Present(nullptr, nullptr, nullptr), plat::D3D_OK);
        uint32_t width = 0, height = 0;
        m_frame = m_renderer->CaptureScreen(&width, &height);
        ASSERT_EQ(m_frame.size(), 320u * 240 * 4);
    }
    uint32_t Pixel(int x, int y) const {
        const uint8_t* p = &m_frame[(static_cast<size_t>(y) * 320 + static_cast<size_t>(x)) * 4];
        return static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[0];
    }
    // A line or glyph edge may fall on either side of a pixel boundary.
    bool Near(int x, int y, bool across, uint32_t colour) const {
        for (int d = -1; d <= 1; ++d) {
            const int px = std::clamp(across ? x + d : x, 0, 319), py = std::clamp(across ? y : y + d, 0, 239);
            if (Pixel(px, py) == (colour & 0xFFFFFF)) return true;
        }
        return false;
    }

    std::vector<uint8_t> m_frame;
};

TEST_F(ConsoleFrameTest, TheConsoleShowsItsPanelBorderAndLinesAndIsSavedAsABitmap) {
    CZPH_ConsoleView view;
    ASSERT_EQ(Init(view), 0);
    view.SetColours(kInputColour, kTextColour, kBackgroundColour);
    const int line = static_cast<int>(view.Font().LineHeight());
    const int visible = 120 / (line + 2), bottom = (line + 2) * visible + 3;
    ASSERT_EQ(view.VisibleLines(), static_cast<uint32_t>(visible));
    ASSERT_EQ(view.PanelHeight(), static_cast<float>(bottom));
    // An older line, then the oldest shown, then the rest of the panel's lines.
    view.Print("line 0");
    view.Print("AVOID -40");
    for (int i = 1; i < visible; ++i) view.Printf("line %d", i);
    for (char c : std::string("MISS")) view.OnChar(c, 0);
    view.Draw();
    Show();

    // The panel: 0x6E blue at alpha 0x90 over black; below it the cleared screen.
    const uint32_t panel = Pixel(300, 50);
    EXPECT_EQ(panel & 0xFFFF00, 0u);
    EXPECT_NEAR(static_cast<int>(panel & 0xFF), 0x6E * 0x90 / 255, 2);
    EXPECT_EQ(Pixel(300, 200), 0u);
    // The border in the text colour: top, right, bottom, left and the separator above the input line.
    EXPECT_TRUE(Near(150, 0, false, kTextColour));
    EXPECT_TRUE(Near(319, 50, true, kTextColour));
    EXPECT_TRUE(Near(150, bottom, false, kTextColour));
    EXPECT_TRUE(Near(0, 50, true, kTextColour));
    EXPECT_TRUE(Near(200, bottom - line - 1, false, kTextColour));
    // The oldest output line shown, from x 5 and y 1 in the text colour (its green at half strength or more,
    // as the panel has none); the input line above the bottom edge in white (its red, which neither the panel
    // nor the separator has). Each reads in the sample font.
    const std::vector<GlyphInk> output = InkOfText(m_frame, 320, view.Font(), 5, 1, "AVOID -40",
                                                   [](const uint8_t* p) { return p[1] * 2 >= 0xC5; });
    ExpectReads(output, "AVOID -40", line);
    const std::vector<GlyphInk> input = InkOfText(m_frame, 320, view.Font(), 5, bottom - line - 1, "MISS",
                                                  [](const uint8_t* p) { return p[2] >= 0x80; });
    ExpectReads(input, "MISS", line);
    EXPECT_EQ(output[3], input[1]) << "the same 'I' in either line";

    ASSERT_EQ(m_renderer->SaveScreenshot("console_screenshot.bmp"), 0);
    std::vector<uint8_t> file;
    ASSERT_TRUE(plat::ReadWholeFile("console_screenshot.bmp", file));
    plat::gfx::DecodedImage image;
    ASSERT_TRUE(plat::gfx::DecodeImageFile(file.data(), file.size(), &image));
    ASSERT_EQ(image.width, 320u);
    ASSERT_EQ(image.height, 240u);
    ASSERT_EQ(image.levels[0].size(), m_frame.size());
    size_t differing = 0;
    for (size_t i = 0; i < m_frame.size(); ++i)
        if (i % 4 != 3 && image.levels[0][i] != m_frame[i]) ++differing;
    EXPECT_EQ(differing, 0u);   // the file holds the presented frame

}

TEST_F(ConsoleFrameTest, DrawTextQueuesTwoTrianglesACharacter) {
    CZPH_Font font;
    font.SetRenderer(m_renderer.get());
    ASSERT_EQ(font.Load("iarial.fnt", "iarial.tga", "text.ush"), 0);
    EXPECT_EQ(font.DrawText(20, 150, "", kInputColour, 6), E_FAIL);
    EXPECT_EQ(m_renderer->ScreenItemCount(), 0u);
    ASSERT_EQ(font.DrawText(20, 150, "HHH", kTextColour, 6), 0);
    Show();

    EXPECT_EQ(m_renderer->Statistics().screenItems, 1u);
    EXPECT_EQ(m_renderer->Statistics().verticesDrawn, 18u);
    EXPECT_EQ(m_renderer->Statistics().primitivesDrawn, 6u);
    // Three alike 'H's side by side, each a glyph's width on from the last.
    const std::vector<GlyphInk> ink = InkOfText(m_frame, 320, font, 20, 150, "HHH", [](const uint8_t* p) { return p[1] > 0x80; });
    ExpectReads(ink, "HHH", static_cast<int>(font.LineHeight()));
    EXPECT_EQ(Pixel(20 + 3 * static_cast<int>(font.Rect('H').width) + 1, 158), 0u) << "nothing after the third";
    font.Release();
}
