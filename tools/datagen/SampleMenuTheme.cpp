#include "tools/datagen/SampleMenuTheme.h"

#include "platform/core/Files.h"
#include "tools/datagen/ProjectWriter.h"
#include "tools/datagen/SampleTexts.h"
#include "tools/datagen/ThemeCanvas.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace datagen {

namespace {

using T = ThemeText;

constexpr int32_t kPageEdge = 1024;
constexpr uint32_t kLayoutCentre = 0x10;
constexpr float kSpace = 511.0f;   // character spaces are addressed in 511ths of their edge

// The theme's colours.
constexpr uint32_t kBody = 0xE8182030u;
constexpr uint32_t kBorderLight = 0xFFC8A060u, kBorderDark = 0xFF6A4A20u;
constexpr uint32_t kTitleTop = 0xFF6A4C24u, kTitleBottom = 0xFF3A2812u;
constexpr uint32_t kButtonTop = 0xFF52648Au, kButtonBottom = 0xFF27324Au;
constexpr uint32_t kPressedTop = 0xFF1E2638u, kPressedBottom = 0xFF34425Eu;
constexpr uint32_t kBevelLight = 0xFF95A8CCu, kBevelDark = 0xFF0C1018u;
constexpr uint32_t kField = 0xFF0A0E16u;
constexpr uint32_t kRowBand = 0x60304060u;
constexpr uint32_t kTextBoxTint = 0x00FFFFFFu;   // text drawn white, the box's own background see-through

// A text box's area in a character space, in the space's own coordinates.
PrjQuad SpaceArea(int32_t x, int32_t y, int32_t w, int32_t h) {
    const float l = static_cast<float>(x) / kSpace, t = static_cast<float>(y) / kSpace;
    const float r = static_cast<float>(x + w - 1) / kSpace, b = static_cast<float>(y + h - 1) / kSpace;
    return {l, t, r, t, r, b, l, b};
}

// Areas of a 512-texel character space, handed out row by row.
class SpaceShelf {
public:
    explicit SpaceShelf(uint32_t space) : m_space(space) {}
    uint32_t Space() const { return m_space; }
    PrjQuad Take(int32_t w, int32_t h) {
        if (m_x + w > 511) {
            m_x = 0;
            m_y += m_rowHeight;
            m_rowHeight = 0;
        }
        const PrjQuad area = SpaceArea(m_x, m_y, w, h);
        m_x += w;
        m_rowHeight = std::max(m_rowHeight, h);
        return area;
    }

private:
    uint32_t m_space;
    int32_t m_x = 0, m_y = 0, m_rowHeight = 0;
};

struct Box {
    float x, y, w, h;
};

// Builds the project and the page together, so that every object's coordinates name the cell drawn for it.
class MenuThemeBuilder {
public:
    // Without `paint` the cells are only placed: the project is the same for every language.
    MenuThemeBuilder(int32_t screenWidth, uint32_t language, bool paint)
        : m_paint(paint), m_width(static_cast<float>(screenWidth)),
          m_height(static_cast<float>(screenWidth == 800 ? 600 : screenWidth * 3 / 4)),
          m_language(language), m_canvas(kPageEdge, kPageEdge, paint), m_writer(Header()) {
        m_writer.Push();
        BuildScreens();
        m_writer.Pop();
    }

    const std::vector<uint8_t>& Project() const { return m_writer.Bytes(); }
    const ThemeCanvas& Page() const { return m_canvas; }
    const std::vector<ThemeCaption>& Captions() const { return m_captions; }

private:
    static PrjHeader Header() {
        PrjHeader h;
        h.kind = 1;
        h.textures = {"uimenu_en.dds"};   // the English page, for a load without a texture list
        return h;
    }

    PrjObject Object(const Box& b, uint32_t id, uint32_t layout = 0) const {
        PrjObject o = PrjRect(b.x, b.y, b.x + b.w - 1, b.y + b.h - 1, id);
        o.layout = layout;
        o.textureKind = 0;
        o.texture = 0;
        return o;
    }
    uint32_t NextDecoration() { return m_decoration++; }

    // A cell drawn once and shared by every object that asks for the same look.
    template <typename Paint>
    ThemeCell Cell(const std::string& key, int32_t w, int32_t h, Paint paint) {
        const auto found = m_cells.find(key);
        if (found != m_cells.end()) return found->second;
        const ThemeCell cell = m_canvas.Reserve(w, h);
        if (cell.width > 0 && m_paint) paint(cell);
        m_cells.emplace(key, cell);
        return cell;
    }
    ThemeCell Solid(uint32_t argb) {
        return Cell("solid" + std::to_string(argb), 4, 4, [&](const ThemeCell& c) { m_canvas.Fill(c, argb); });
    }
    void Ink(const ThemeCell& c, uint32_t textId, int32_t height, int32_t margin) {
        const ThemeScript script = m_language == kSampleChinese ? ThemeScript::Chinese : ThemeScript::Latin;
        m_canvas.Caption(c, SampleTextOf(textId, m_language), kThemeInk, height, margin, script);
    }
    static std::string Key(const char* what, uint32_t textId, const Box& b) {
        return std::string(what) + std::to_string(textId) + "x" + std::to_string(static_cast<int>(b.w)) + "x" +
               std::to_string(static_cast<int>(b.h));
    }

    void Image(const Box& b, uint32_t id, const ThemeCell& cell, uint32_t shown = 1) {
        PrjObject o = Object(b, id);
        o.shown = shown;
        m_writer.Image(o, Stretched(b, cell) ? m_canvas.UvStretched(cell) : m_canvas.Uv(cell));
    }
    static bool Stretched(const Box& b, const ThemeCell& cell) {
        return static_cast<int32_t>(b.w) != cell.width || static_cast<int32_t>(b.h) != cell.height;
    }
    // A window: its body, a border of two pixels and, with a title, a title bar along its top; the caller
    // writes its contents and closes it with End.
    void Window(uint32_t id, const Box& b, uint32_t title, uint32_t layout = 0, uint32_t body = kBody) {
        m_writer.Image(Object(b, id, layout), m_canvas.UvStretched(Solid(body)));
        m_writer.Push();
        const ThemeCell light = Solid(kBorderLight), dark = Solid(kBorderDark);
        Image({b.x, b.y, b.w, 2}, NextDecoration(), light);
        Image({b.x, b.y, 2, b.h}, NextDecoration(), light);
        Image({b.x, b.y + b.h - 2, b.w, 2}, NextDecoration(), dark);
        Image({b.x + b.w - 2, b.y, 2, b.h}, NextDecoration(), dark);
        if (title) {
            const Box bar{b.x + 2, b.y + 2, b.w - 4, 24};
            const ThemeCell cell = Cell(Key("title", title, bar), static_cast<int32_t>(bar.w), 24, [&](const ThemeCell& c) {
                m_canvas.Gradient(c, kTitleTop, kTitleBottom);
                m_canvas.Fill({c.x, c.y + c.height - 1, c.width, 1}, kBorderDark);
                Ink(c, title, 17, 3);
            });
            const uint32_t deco = NextDecoration();
            Image(bar, deco, cell);
            m_captions.push_back({deco, title});
        }
    }
    void End() { m_writer.Pop(); }

    void PaintButton(const ThemeCell& c, bool pressed, uint32_t text, int32_t size) {
        m_canvas.Gradient(c, pressed ? kPressedTop : kButtonTop, pressed ? kPressedBottom : kButtonBottom);
        m_canvas.Bevel(c, 2, pressed ? kBevelDark : kBevelLight, pressed ? kBevelLight : kBevelDark);
        Ink(c, text, size, 4);
    }
    void Button(uint32_t id, const Box& b, uint32_t text) {
        const int32_t size = b.h >= 32 ? 20 : 15;
        const int32_t w = static_cast<int32_t>(b.w), h = static_cast<int32_t>(b.h);
        const ThemeCell normal = Cell(Key("button", text, b), w, h, [&](const ThemeCell& c) { PaintButton(c, false, text, size); });
        const ThemeCell pressed = Cell(Key("pressed", text, b), w, h, [&](const ThemeCell& c) { PaintButton(c, true, text, size); });
        m_writer.Button(Object(b, id), m_canvas.Uv(normal), m_canvas.Uv(pressed));
        m_captions.push_back({id, text});
    }
    void CheckBox(uint32_t id, const Box& b, uint32_t text) {
        const int32_t w = static_cast<int32_t>(b.w), h = static_cast<int32_t>(b.h);
        auto paint = [&](const ThemeCell& c, bool checked) {
            const ThemeCell box{c.x + 1, c.y + (c.height - 14) / 2, 14, 14};
            m_canvas.Fill(box, kField);
            m_canvas.Bevel(box, 1, kBevelDark, kBevelLight);
            if (checked) m_canvas.Fill({box.x + 3, box.y + 3, 8, 8}, kBorderLight);
            Ink({c.x + 18, c.y, c.width - 18, c.height}, text, 14, 1);
        };
        const ThemeCell off = Cell(Key("check", text, b), w, h, [&](const ThemeCell& c) { paint(c, false); });
        const ThemeCell on = Cell(Key("checked", text, b), w, h, [&](const ThemeCell& c) { paint(c, true); });
        m_writer.CheckBox(Object(b, id), m_canvas.Uv(off), m_canvas.Uv(on));
        m_captions.push_back({id, text});
    }
    void Label(const Box& b, uint32_t text) {
        const ThemeCell cell = Cell(Key("label", text, b), static_cast<int32_t>(b.w), static_cast<int32_t>(b.h),
                                    [&](const ThemeCell& c) { Ink(c, text, 15, 1); });
        const uint32_t deco = NextDecoration();
        Image(b, deco, cell);
        m_captions.push_back({deco, text});
    }
    // A sunken field behind a text box.
    void Field(const Box& b) {
        const ThemeCell cell = Cell(Key("field", 0, b), static_cast<int32_t>(b.w), static_cast<int32_t>(b.h), [&](const ThemeCell& c) {
            m_canvas.Fill(c, kField);
            m_canvas.Bevel(c, 1, kBevelDark, kBevelLight);
        });
        Image(b, NextDecoration(), cell);
    }
    void TextBox(uint32_t id, const Box& b, int32_t maxLength, uint32_t editable, uint32_t password = 0) {
        PrjObject o = Object(b, id);
        o.colour = kTextBoxTint;
        o.textureKind = 3;
        o.texture = m_lines.Space();
        PrjTextBox t;
        t.uv = m_lines.Take(static_cast<int32_t>(b.w), static_cast<int32_t>(b.h));
        t.editable = editable;
        t.password = password;
        t.maxLength = maxLength;
        t.maxLines = 1;
        t.leftMargin = 4;
        t.topMargin = 3;
        m_writer.TextBox(o, t);
    }
    void Entry(uint32_t id, const Box& b, int32_t maxLength, uint32_t password = 0) {
        Field(b);
        TextBox(id, b, maxLength, 1, password);
    }
    void List(uint32_t id, const Box& b) {
        Field(b);
        PrjObject box = Object(b, id);
        box.colour = kTextBoxTint;
        box.textureKind = 3;
        box.texture = m_lists.Space();
        PrjObject inner = box;
        inner.eventId = 2;
        PrjTextBox t;
        t.uv = m_lists.Take(static_cast<int32_t>(b.w), static_cast<int32_t>(b.h));
        t.maxLines = 50;
        t.leftMargin = 4;
        m_writer.ScrollTextBox(box, inner, t, 0);
    }
    // A small emblem: a bronze disc on the body colour.
    void Emblem(uint32_t id, const Box& b, uint32_t shown = 1) {
        const ThemeCell cell = Cell("emblem", 16, 16, [&](const ThemeCell& c) {
            m_canvas.Disc(c, 8, 8, 7, kBorderDark);
            m_canvas.Disc(c, 8, 8, 5, kBorderLight);
        });
        Image(b, id, cell, shown);
    }
    void Band(uint32_t id, const Box& b) { Image(b, id, Solid(kRowBand)); }

    void BuildScreens() {
        TitleScreen();
        LoginWindow();
        WorldList();
        CharacterScreen();
        NoticeScreen();
        LineUpBar();
        LooksPanel();
        HintAndBoxes();
    }

    void TitleScreen() {
        const ThemeCell backdrop = Cell("backdrop", 256, 192, [&](const ThemeCell& c) {
            m_canvas.Gradient(c, 0xFF101A36u, 0xFF8A5A3Au);
            for (int32_t x = 0; x < c.width; ++x) {   // two ranges of hills against the dusk
                const int32_t far = 120 + static_cast<int32_t>(14 * std::sin(x * 0.05) + 8 * std::sin(x * 0.13));
                const int32_t near = 150 + static_cast<int32_t>(10 * std::sin(x * 0.03 + 1) + 5 * std::sin(x * 0.21));
                m_canvas.Fill({c.x + x, c.y + far, 1, c.height - far}, 0xFF2E2A3Cu);
                m_canvas.Fill({c.x + x, c.y + near, 1, c.height - near}, 0xFF1A1824u);
            }
        });
        m_writer.Image(Object({0, 0, m_width, m_height}, 3), m_canvas.UvStretched(backdrop));
        m_writer.Push();
        const Box name{m_width / 2 - 240, m_height / 4 - 40, 480, 80};
        const ThemeCell nameCell = Cell("gamename", 480, 80, [&](const ThemeCell& c) { Ink(c, T::kGameName, 64, 4); });
        const uint32_t deco = NextDecoration();
        Image(name, deco, nameCell);
        m_captions.push_back({deco, T::kGameName});
        const uint32_t captions[] = {T::kPlay, T::kNews, T::kQuit};
        for (uint32_t i = 0; i < 3; ++i)
            Button(5 + i, {m_width / 2 - 100, m_height / 2 + static_cast<float>(i) * 52, 200, 40}, captions[i]);
        End();
    }

    void LoginWindow() {
        const Box b{m_width / 2 - 180, m_height / 2 - 100, 360, 200};
        Window(8, b, T::kLogIn, kLayoutCentre);
        Label({b.x + 16, b.y + 44, 100, 22}, T::kAccount);
        Entry(15, {b.x + 124, b.y + 44, 200, 22}, 20);
        Emblem(11, {b.x + 332, b.y + 47, 16, 16});
        Label({b.x + 16, b.y + 76, 100, 22}, T::kPassword);
        Entry(17, {b.x + 124, b.y + 76, 200, 22}, 20, 1);
        Emblem(12, {b.x + 332, b.y + 79, 16, 16});
        CheckBox(13, {b.x + 124, b.y + 108, 200, 20}, T::kRemember);
        Button(18, {b.x + 84, b.y + 152, 90, 28}, T::kOk);
        Button(19, {b.x + 186, b.y + 152, 90, 28}, T::kCancel);
        End();
    }

    void WorldList() {
        const Box b{m_width / 2 - 230, m_height / 2 - 170, 460, 340};
        Window(20, b, T::kChooseWorld);
        Label({b.x + 16, b.y + 36, 120, 20}, T::kWorld);
        Label({b.x + 320, b.y + 36, 100, 20}, T::kStatus);
        Band(45, {b.x + 12, b.y + 58, 412, 6 * 28 + 4});
        // Rows 1 to 6 by their name and status boxes.
        const uint32_t rows[6][2] = {{30, 31}, {32, 33}, {34, 35}, {36, 37}, {40, 41}, {38, 39}};
        for (int32_t i = 0; i < 6; ++i) {
            const float y = b.y + 62 + static_cast<float>(i) * 28;
            TextBox(rows[i][0], {b.x + 16, y, 296, 24}, 64, 0);
            TextBox(rows[i][1], {b.x + 320, y, 100, 24}, 64, 0);
        }
        Button(46, {b.x + 428, b.y + 58, 24, 24}, T::kUp);
        Button(47, {b.x + 428, b.y + 58 + 6 * 28 - 20, 24, 24}, T::kDown);
        Emblem(23, {b.x + 16, b.y + 244, 16, 16});
        Emblem(25, {b.x + 36, b.y + 244, 16, 16});
        Emblem(44, {b.x + 56, b.y + 244, 16, 16});
        Button(42, {b.x + 120, b.y + 290, 100, 30}, T::kBack);
        Button(43, {b.x + 240, b.y + 290, 100, 30}, T::kConnect);
        End();
    }

    // The character screen leaves its middle clear for the menu scene's picture and the preview over it:
    // the list of characters on the left, the creation pages' parts on the right, each 236 pixels wide (at
    // 1024 wide both stay clear of the 512-pixel picture).
    void CharacterScreen() {
        const ThemeCell clear = Cell("clear", 4, 4, [](const ThemeCell&) {});
        m_writer.Image(Object({10, 10, m_width - 20, m_height - 20}, 48), m_canvas.UvStretched(clear));
        m_writer.Push();
        const Box list{12, 60, 236, 420};
        Window(NextDecoration(), list, T::kCharacters);
        const uint32_t rows[] = {62, 66, 67, 68, 69, 70, 71, 72, 73, 74, 75, 76, 77, 78};
        for (int32_t i = 0; i < 14; ++i)
            TextBox(rows[i], {list.x + 10, list.y + 32 + static_cast<float>(i) * 22, 190, 20}, 64, 0);
        Button(64, {list.x + 204, list.y + 32, 24, 24}, T::kUp);
        Button(65, {list.x + 204, list.y + 32 + 13 * 22 - 4, 24, 24}, T::kDown);
        Button(83, {list.x + 8, list.y + 360, 70, 28}, T::kNext);
        Button(82, {list.x + 83, list.y + 360, 70, 28}, T::kBack);
        Button(84, {list.x + 158, list.y + 360, 70, 28}, T::kDelete);
        End();

        const Box page{m_width - 248, 60, 236, m_height - 80};
        Window(NextDecoration(), page, T::kNewCharacter);
        float y = page.y + 32;
        const float x = page.x + 10;
        Emblem(56, {x, y, 16, 16});
        for (uint32_t step = 57; step <= 61; ++step) Emblem(step, {x + 20 + static_cast<float>(step - 57) * 18, y, 16, 16});
        for (uint32_t tab = 129; tab <= 134; ++tab) Emblem(tab, {x + 110 + static_cast<float>(tab - 129) * 18, y, 16, 16});
        y += 22;
        List(81, {x, y, 216, 64});
        y += 70;
        const uint32_t second[] = {118, 119, 120, 121, 122, 123, 124};
        for (int32_t i = 0; i < 7; ++i) TextBox(second[i], {x, y + static_cast<float>(i) * 18, 216, 18}, 64, 0);
        y += 7 * 18 + 6;
        Label({x, y, 90, 20}, T::kAttributes);
        Emblem(79, {x + 92, y + 2, 16, 16});
        Emblem(85, {x + 110, y + 2, 16, 16});
        Label({x + 128, y, 52, 20}, T::kPoints);
        TextBox(111, {x + 182, y, 34, 20}, 4, 0);
        y += 22;
        // The five attributes: down, value, up; two to a line.
        const uint32_t stats[5][3] = {{90, 92, 91}, {94, 96, 95}, {98, 100, 99}, {102, 104, 103}, {106, 108, 107}};
        for (int32_t i = 0; i < 5; ++i) {
            const float sx = x + static_cast<float>(i % 2) * 110, sy = y + static_cast<float>(i / 2) * 24;
            Button(stats[i][0], {sx, sy, 22, 22}, T::kDown);
            TextBox(stats[i][1], {sx + 24, sy, 34, 22}, 4, 0);
            Button(stats[i][2], {sx + 60, sy, 22, 22}, T::kUp);
        }
        y += 74;
        Label({x, y, 50, 22}, T::kName);
        Entry(114, {x + 54, y, 140, 22}, 19);
        Emblem(112, {x + 198, y + 3, 16, 16});
        y += 26;
        TextBox(113, {x, y, 216, 18}, 64, 0);
        TextBox(125, {x, y + 18, 194, 18}, 64, 0);
        Emblem(117, {x + 198, y + 19, 16, 16});
        const float by = page.y + page.h - 36;
        const uint32_t buttons[5] = {116, 115, 127, 126, 135};
        const uint32_t captions[5] = {T::kBack, T::kNext, T::kBack, T::kNext, T::kReset};
        for (int32_t i = 0; i < 5; ++i) Button(buttons[i], {x + static_cast<float>(i) * 43, by, 41, 26}, captions[i]);
        End();
        End();
    }

    void NoticeScreen() {
        const Box b{m_width / 2 - 180, m_height / 2 - 120, 360, 240};
        Window(0, b, T::kNews);
        Button(2, {b.x + 130, b.y + 196, 100, 30}, T::kBack);
        End();
    }

    void LineUpBar() {
        const Box b{m_width / 2 - 240, m_height - 120, 480, 72};
        Window(136, b, T::kChooseFigure);
        Button(141, {b.x + 12, b.y + 34, 32, 28}, T::kLeft);
        Button(138, {b.x + 52, b.y + 34, 90, 28}, T::kBack);
        Emblem(140, {b.x + 150, b.y + 40, 16, 16});
        Button(144, {b.x + 176, b.y + 34, 90, 28}, T::kPick);
        Button(139, {b.x + 276, b.y + 34, 90, 28}, T::kTake);
        Button(142, {b.x + 436, b.y + 34, 32, 28}, T::kRight);
        End();
    }

    void LooksPanel() {
        const Box b{m_width - 290, 80, 270, 236};
        Window(164, b, T::kLooks);
        const uint32_t rows[4][3] = {{178, 179, T::kHairColour}, {181, 182, T::kFace}, {184, 185, T::kSkin}, {188, 189, T::kHair}};
        for (int32_t i = 0; i < 4; ++i) {
            const float y = b.y + 36 + static_cast<float>(i) * 32;
            Button(rows[i][0], {b.x + 12, y, 28, 26}, T::kLeft);
            Label({b.x + 46, y + 2, 176, 22}, rows[i][2]);
            Button(rows[i][1], {b.x + 230, y, 28, 26}, T::kRight);
        }
        const uint32_t buttons[4] = {191, 192, 193, 190};
        const uint32_t captions[4] = {T::kBack, T::kReset, T::kZoom, T::kDone};
        for (int32_t i = 0; i < 4; ++i) Button(buttons[i], {b.x + 10 + static_cast<float>(i) * 63, b.y + 196, 60, 28}, captions[i]);
        End();
    }

    void HintAndBoxes() {
        Window(154, {20, m_height - 40, 100, 20}, 0);
        End();
        const Box hint{m_width / 2 - 300, 10, 600, 40};
        Window(195, hint, 0);
        TextBox(196, {hint.x + 8, hint.y + 8, 584, 24}, 128, 0);
        End();
        const Box box{m_width / 2 - 170, m_height / 2 - 75, 340, 150};
        const struct {
            uint32_t window, list, title;
        } boxes[] = {{145, 147, T::kQuestion}, {150, 152, T::kNotice}, {160, 162, T::kWait}};
        for (const auto& b : boxes) {
            Window(b.window, box, b.title);
            List(b.list, {box.x + 12, box.y + 34, 316, 66});
            if (b.window == 145) {
                Button(148, {box.x + 70, box.y + 110, 90, 28}, T::kYes);
                Button(149, {box.x + 180, box.y + 110, 90, 28}, T::kNo);
            } else {
                Button(b.window == 150 ? 153 : 163, {box.x + 125, box.y + 110, 90, 28}, b.window == 150 ? T::kOk : T::kCancel);
            }
            End();
        }
    }

    bool m_paint;
    float m_width, m_height;
    uint32_t m_language;
    ThemeCanvas m_canvas;
    PrjWriter m_writer;
    std::map<std::string, ThemeCell> m_cells;
    std::vector<ThemeCaption> m_captions;
    uint32_t m_decoration = kThemeDecorationIds;
    SpaceShelf m_lines{1};
    SpaceShelf m_lists{3};
};

} // namespace

std::vector<uint8_t> SampleMenuProject(int32_t screenWidth) {
    return MenuThemeBuilder(screenWidth, kSampleEnglish, false).Project();
}

std::vector<ThemeCaption> SampleMenuCaptions() { return MenuThemeBuilder(1024, kSampleEnglish, false).Captions(); }

std::vector<uint8_t> SampleMenuPage(uint32_t language) { return MenuThemeBuilder(1024, language, true).Page().DdsPage(); }

bool WriteSampleMenuTheme(const std::string& folder) {
    const auto write = [&folder](const std::string& name, const std::string& text) {
        return plat::WriteFileReplacing((folder + "/" + name).c_str(), text.data(), text.size());
    };
    const auto bytes = [&folder](const std::string& name, const std::vector<uint8_t>& data) {
        return plat::WriteFileReplacing((folder + "/" + name).c_str(), data);
    };
    return bytes("uimenu800.prj", SampleMenuProject(800)) && bytes("uimenu1024.prj", SampleMenuProject(1024)) &&
           bytes("uimenu_en.dds", SampleMenuPage(kSampleEnglish)) && bytes("uimenu_sc.dds", SampleMenuPage(kSampleChinese)) &&
           write("uimenutex_EN800.dat", TextureListText({"uimenu_en.dds"})) &&
           write("uimenutex_EN1024.dat", TextureListText({"uimenu_en.dds"})) &&
           write("uimenutex_SC800.dat", TextureListText({"uimenu_sc.dds"})) &&
           write("uimenutex_SC1024.dat", TextureListText({"uimenu_sc.dds"}));
}

} // namespace datagen
