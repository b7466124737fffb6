#include "tools/datagen/SampleMenuTheme.h"

#include "platform/core/Files.h"
#include "tools/datagen/ProjectWriter.h"
#include "tools/datagen/SampleTexts.h"
#include "tools/datagen/ThemeProjectBuilder.h"

#include <cmath>

namespace datagen {

namespace {

using T = ThemeText;
using Box = ThemeBox;

constexpr uint32_t kLayoutCentre = 0x10;

// The menu screens in the theme's parts.
class MenuThemeBuilder : public ThemeProjectBuilder {
public:
    MenuThemeBuilder(int32_t screenWidth, uint32_t language, bool paint)
        : ThemeProjectBuilder(screenWidth, language, paint, 1, "uimenu_en.dds") {
        m_writer.Push();
        BuildScreens();
        m_writer.Pop();
    }

private:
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

    // The drawn landscape behind the menu screens: dusk over two ranges of hills.
    ThemeCell BackdropCell() {
        return Cell("backdrop", 256, 192, [&](const ThemeCell& c) {
            m_canvas.Gradient(c, 0xFF101A36u, 0xFF8A5A3Au);
            for (int32_t x = 0; x < c.width; ++x) {   // two ranges of hills against the dusk
                const int32_t far = 120 + static_cast<int32_t>(14 * std::sin(x * 0.05) + 8 * std::sin(x * 0.13));
                const int32_t near = 150 + static_cast<int32_t>(10 * std::sin(x * 0.03 + 1) + 5 * std::sin(x * 0.21));
                m_canvas.Fill({c.x + x, c.y + far, 1, c.height - far}, 0xFF2E2A3Cu);
                m_canvas.Fill({c.x + x, c.y + near, 1, c.height - near}, 0xFF1A1824u);
            }
        });
    }
    // The part of the landscape that stretched over the whole screen falls on the box.
    void BackdropPart(uint32_t id, const Box& b) {
        const PrjQuad whole = m_canvas.UvStretched(BackdropCell());
        const float u0 = whole[0], v0 = whole[1], du = whole[2] - whole[0], dv = whole[5] - whole[1];
        const float left = u0 + du * b.x / m_width, right = u0 + du * (b.x + b.w) / m_width;
        const float top = v0 + dv * b.y / m_height, bottom = v0 + dv * (b.y + b.h) / m_height;
        m_writer.Image(Object(b, id), {left, top, right, top, right, bottom, left, bottom});
    }

    void TitleScreen() {
        BackdropPart(3, {0, 0, m_width, m_height});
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

    // The world list stands on the landscape (the title's backdrop is hidden there): the screen's object
    // holds it and the window.
    void WorldList() {
        BackdropPart(20, {0, 0, m_width, m_height});
        m_writer.Push();
        const Box b{m_width / 2 - 230, m_height / 2 - 170, 460, 340};
        Window(NextDecoration(), b, T::kChooseWorld);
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
        End();
    }

    // A heading drawn as a window's title bar, for a window whose heading the client switches.
    void Heading(uint32_t id, const Box& bar, uint32_t text, uint32_t shown) {
        const ThemeCell cell = Cell(Key("title", text, bar), static_cast<int32_t>(bar.w), 24, [&](const ThemeCell& c) {
            m_canvas.Gradient(c, ThemeColour::kTitleTop, ThemeColour::kTitleBottom);
            m_canvas.Fill({c.x, c.y + c.height - 1, c.width, 1}, ThemeColour::kBorderDark);
            Ink(c, text, 17, 3);
        });
        Image(bar, id, cell, shown);
        m_captions.push_back({id, text});
    }
    // A part the client shows and hides as one: a see-through holder of what the caller writes next, closed
    // with End. Written hidden, it is written disabled too, or the hit test would find it over what it covers.
    void Panel(uint32_t id, const Box& b, uint32_t shown) {
        PrjObject o = Object(b, id);
        o.shown = shown;
        o.enabled = shown;
        m_writer.Image(o, m_canvas.UvStretched(Cell("clear", 4, 4, [](const ThemeCell&) {})));
        m_writer.Push();
    }

    // The character screen leaves its middle clear for the menu scene's picture and the preview over it,
    // with the landscape around it, each window 236 pixels wide (at 1024 wide all stay clear of the 512-pixel
    // picture). On the left the list: its heading says what it lists (the characters, or a creation page's
    // choices), the rows with their scroll buttons, or on the attributes page the attributes in their place,
    // and the steps back and on. On the right the details of the chosen row (a character's level and place, a
    // choice's description), and under them the new character's background and name panels, each shown on
    // its own page only.
    void CharacterScreen() {
        const ThemeCell clear = Cell("clear", 4, 4, [](const ThemeCell&) {});
        m_writer.Image(Object({0, 0, m_width, m_height}, 48), m_canvas.UvStretched(clear));
        m_writer.Push();
        const Box picture{(m_width - kSampleMenuPicture) / 2, (m_height - kSampleMenuPicture) / 2, kSampleMenuPicture,
                          kSampleMenuPicture};
        BackdropPart(NextDecoration(), {0, 0, picture.x, m_height});
        BackdropPart(NextDecoration(), {picture.x + picture.w, 0, m_width - picture.x - picture.w, m_height});
        BackdropPart(NextDecoration(), {picture.x, 0, picture.w, picture.y});
        BackdropPart(NextDecoration(), {picture.x, picture.y + picture.h, picture.w, m_height - picture.y - picture.h});
        CharacterList();
        CharacterDetails();
        CreationPanels();
        End();
    }

    void CharacterList() {
        const Box list{12, 60, 236, 420};
        Window(NextDecoration(), list, 0);
        // The page's heading: the characters, or the creation page's choices.
        const Box bar{list.x + 2, list.y + 2, list.w - 4, 24};
        const uint32_t headings[6][2] = {{129, T::kTemplate}, {130, T::kStyle}, {131, T::kAttributes},
                                         {132, T::kPicks},    {133, T::kOrigin}, {134, T::kCharacters}};
        for (const auto& h : headings) Heading(h[0], bar, h[1], h[0] == 134 ? 1 : 0);
        // The creation's steps: the heading tells the page, so they draw nothing.
        for (uint32_t step = 57; step <= 61; ++step)
            Image({list.x + 8 + static_cast<float>(step - 57) * 6, list.y + 28, 4, 4}, step,
                  Cell("clear", 4, 4, [](const ThemeCell&) {}), step == 57 ? 1 : 0);
        const Box rows{list.x + 6, list.y + 30, list.w - 12, 14 * 22 + 4};
        Panel(56, rows, 1);
        const uint32_t ids[] = {62, 66, 67, 68, 69, 70, 71, 72, 73, 74, 75, 76, 77, 78};
        for (int32_t i = 0; i < 14; ++i)
            TextBox(ids[i], {list.x + 10, list.y + 32 + static_cast<float>(i) * 22, 190, 20}, 64, 0);
        Button(64, {list.x + 204, list.y + 32, 24, 24}, T::kUp);
        Button(65, {list.x + 204, list.y + 32 + 13 * 22 - 4, 24, 24}, T::kDown);
        End();
        Attributes(rows);
        const float by = list.y + 360;
        Button(83, {list.x + 8, by, 70, 28}, T::kNext);
        Button(82, {list.x + 83, by, 70, 28}, T::kBack);
        Button(84, {list.x + 158, by, 70, 28}, T::kDelete);
        // The attributes page's reset stands where the list's delete does.
        Button(135, {list.x + 158, by, 70, 28}, T::kReset, 0);
        End();
    }

    // The attributes page in the list's place: the free points, then the five attributes (down, value, up),
    // two to a line.
    void Attributes(const Box& at) {
        Panel(85, at, 0);
        const float x = at.x + 4;
        float y = at.y + 4;
        Label({x, y, 120, 22}, T::kPoints);
        TextBox(111, {x + 124, y, 40, 22}, 4, 0);
        y += 30;
        const uint32_t stats[5][3] = {{90, 92, 91}, {94, 96, 95}, {98, 100, 99}, {102, 104, 103}, {106, 108, 107}};
        for (int32_t i = 0; i < 5; ++i) {
            const float sx = x + static_cast<float>(i % 2) * 110, sy = y + static_cast<float>(i / 2) * 28;
            Button(stats[i][0], {sx, sy, 24, 24}, T::kDown);
            TextBox(stats[i][1], {sx + 26, sy, 40, 24}, 4, 0);
            Button(stats[i][2], {sx + 68, sy, 24, 24}, T::kUp);
        }
        End();
    }

    // The chosen row's details: a character's level and place, or a creation choice's description.
    void CharacterDetails() {
        const Box b{m_width - 248, 60, 236, 130};
        Window(79, b, T::kDetails);
        List(81, {b.x + 10, b.y + 32, 216, 88});
        End();
    }

    // The new character's last two pages, each a window at the right under the details: the background
    // choices with their heading, and the name.
    void CreationPanels() {
        const Box b{m_width - 248, 200, 236, 236};
        Window(117, b, T::kNewCharacter, 0, 0);
        TextBox(125, {b.x + 10, b.y + 32, 216, 20}, 64, 0);
        const uint32_t rows[] = {118, 119, 120, 121, 122, 123, 124};
        for (int32_t i = 0; i < 7; ++i) TextBox(rows[i], {b.x + 10, b.y + 56 + static_cast<float>(i) * 20, 216, 20}, 64, 0);
        Button(127, {b.x + 10, b.y + b.h - 36, 100, 28}, T::kBack);
        Button(126, {b.x + 126, b.y + b.h - 36, 100, 28}, T::kNext);
        End();
        const Box n{b.x, b.y, b.w, 140};
        Window(112, n, T::kNewCharacter, 0, 0);
        TextBox(113, {n.x + 10, n.y + 32, 216, 20}, 64, 0);
        Label({n.x + 10, n.y + 60, 50, 22}, T::kName);
        Entry(114, {n.x + 64, n.y + 60, 162, 22}, 19);
        Button(116, {n.x + 10, n.y + n.h - 36, 100, 28}, T::kBack);
        Button(115, {n.x + 126, n.y + n.h - 36, 100, 28}, T::kNext);
        End();
    }

    // The news stand on the landscape (the title's backdrop is hidden there): the screen's object holds it
    // and the window with the news' lines.
    void NoticeScreen() {
        BackdropPart(0, {0, 0, m_width, m_height});
        m_writer.Push();
        const Box b{m_width / 2 - 200, m_height / 2 - 130, 400, 260};
        Window(NextDecoration(), b, T::kNews);
        for (uint32_t i = 0; i < T::kNewsLineCount; ++i)
            Label({b.x + 16, b.y + 40 + static_cast<float>(i) * 36, b.w - 32, 28}, T::kNewsLines + i);
        Button(2, {b.x + 150, b.y + 216, 100, 30}, T::kBack);
        End();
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
        // The hint's box scrolls (the client writes it as one), and stays within one character space (511
        // texels wide).
        const Box hint{m_width / 2 - 260, 10, 520, 40};
        Window(195, hint, 0);
        List(196, {hint.x + 8, hint.y + 8, 504, 24});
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
};

} // namespace

std::vector<uint8_t> SampleMenuProject(int32_t screenWidth) {
    return MenuThemeBuilder(screenWidth, kSampleEnglish, false).Project();
}

std::vector<ThemeCaption> SampleMenuCaptions() { return MenuThemeBuilder(1024, kSampleEnglish, false).Captions(); }

std::vector<uint8_t> SampleMenuPage(uint32_t language) { return MenuThemeBuilder(1024, language, true).Page().DdsPage(); }

bool WriteSampleMenuTheme(const std::string& folder) {
    for (int32_t width : {800, 1024})
        if (!MenuThemeBuilder(width, kSampleEnglish, false).Fits()) return false;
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
