#include "tools/datagen/UIProjectWriters.h"

#include "tools/datagen/ProjectWriter.h"

#include <algorithm>
#include <set>
#include <vector>

namespace datagen {

namespace {

constexpr float kSpace = 511.0f;

// The area (x, y, w, h) of a character-space texture in texture coordinates.
PrjQuad Area(float x, float y, float w, float h) {
    return {x / kSpace, y / kSpace, (x + w - 1) / kSpace, y / kSpace, (x + w - 1) / kSpace, (y + h - 1) / kSpace,
            x / kSpace, (y + h - 1) / kSpace};
}

PrjObject Placed(float left, float top, float width, float height, uint32_t id) {
    PrjObject o = PrjRect(left, top, left + width - 1, top + height - 1, id);
    o.colour = GameUIColour(id);
    return o;
}

// A text box drawn into character space 1 at the given row of the space.
void TextBox(PrjWriter& w, PrjObject o, float spaceY, int32_t maxLength, int32_t maxLines, uint32_t editable) {
    PrjTextBox t;
    const float width = o.corners[3] - o.corners[0] + 1;
    const float height = o.corners[7] - o.corners[1] + 1;
    t.uv = Area(0, spaceY, width, height);
    t.editable = editable;
    t.maxLength = maxLength;
    t.maxLines = maxLines;
    o.textureKind = 3;
    o.texture = 1;
    w.TextBox(o, t);
}


enum class Part { Image, CheckBox, Entry, Text, List, Button };

struct Child {
    uint32_t id;
    Part part;
};

struct Window {
    uint32_t id;
    std::vector<Child> children;
};

// The game windows with the objects inside them that their show and hide operations address.
const std::vector<Window>& Windows() {
    using P = Part;
    static const std::vector<Window> windows = {
        {0, {}}, {6, {{8, P::CheckBox}, {9, P::CheckBox}, {10, P::CheckBox}, {11, P::CheckBox}}}, {34, {}},
        {66, {{68, P::List}}}, {665, {{670, P::List}}}, {71, {{78, P::List}}}, {1036, {{1049, P::List}}},
        {1055, {{1068, P::List}}}, {249, {}}, {286, {{336, P::CheckBox}, {337, P::CheckBox}, {338, P::CheckBox}}}, {381, {}}, {428, {}},
        {475, {}}, {522, {}},
        {618, {{623, P::List}, {624, P::CheckBox}, {625, P::CheckBox}, {631, P::CheckBox}, {626, P::Image},
               {627, P::Image}, {628, P::Image}, {629, P::Image}, {630, P::Image}}},
        {107, {{133, P::CheckBox}, {134, P::CheckBox}, {135, P::CheckBox}}}, {163, {}}, {99, {{106, P::Entry}}},
        {339, {}}, {994, {}}, {1074, {{1075, P::Image}, {1113, P::Image}, {1114, P::Image}, {1115, P::Image}}},
        {176, {}}, {136, {{139, P::Text}}}, {632, {{637, P::List}}}, {643, {{648, P::List}}},
        {654, {{659, P::List}}}, {735, {{739, P::List}}}, {746, {{750, P::List}}}, {757, {{760, P::List}}},
        {916, {{921, P::List}}}, {927, {{931, P::List}}}, {934, {{938, P::List}}},
        {1230, {{1232, P::List}, {1235, P::Image}, {1236, P::Image}, {1237, P::Image}, {1238, P::Image}}},
        {695, {}}, {189, {{194, P::CheckBox}, {195, P::CheckBox}, {196, P::CheckBox}, {210, P::CheckBox}}},
        {211, {{217, P::CheckBox}, {218, P::CheckBox}, {219, P::CheckBox}, {227, P::CheckBox}}},
        {233, {{238, P::CheckBox}, {239, P::CheckBox}, {240, P::CheckBox}, {248, P::CheckBox}}},
        {1116, {{1120, P::CheckBox}, {1121, P::CheckBox}, {1122, P::CheckBox}, {1123, P::CheckBox}}},
        {775, {{799, P::Text}}}, {880, {}}, {875, {}}, {891, {}}, {947, {}},
        {1188, {{1193, P::Image}, {1198, P::Image}, {1202, P::Image}, {1206, P::Image}, {1210, P::Image},
                {1214, P::Image}, {1218, P::Image}, {1222, P::Image}, {1226, P::Image}}},
        {768, {{772, P::Entry}}}, {816, {{821, P::Entry}, {824, P::Entry}}}, {911, {{912, P::Entry}}},
        {1152, {}}, {1160, {}}, {1244, {}},
        {150, {{152, P::List}, {153, P::Button}}}, {1180, {{1183, P::List}, {1187, P::Button}}},
        {1146, {{1149, P::List}}},
        {671, {{672, P::Image}, {673, P::Image}, {674, P::Image}, {675, P::Image}, {676, P::Image},
               {677, P::Image}, {678, P::Image}, {679, P::Image}, {680, P::Image}, {681, P::Image},
               {682, P::Image}, {683, P::Image}, {684, P::Image}, {685, P::Image}, {686, P::Image},
               {687, P::Image}, {688, P::Image}, {689, P::Image}, {690, P::Image}, {691, P::Image}}},
    };
    return windows;
}

// The character-space areas the window's text boxes draw into: one-line boxes in rows of space 1 below the
// controls' rows, lists in a grid of 100 by 40 areas over space 3.
struct Areas {
    float lineY = 200;
    int32_t list = 0;
};

void WriteChild(PrjWriter& w, const Child& c, float left, float top, Areas& areas) {
    switch (c.part) {
    case Part::Image: w.Image(Placed(left, top, 20, 10, c.id), PrjQuad{}); break;
    case Part::CheckBox: w.CheckBox(Placed(left, top, 16, 16, c.id), PrjQuad{}, PrjQuad{}); break;
    case Part::Button: w.Button(Placed(left, top, 40, 16, c.id), PrjQuad{}, PrjQuad{}); break;
    case Part::Entry:
    case Part::Text:
        TextBox(w, Placed(left, top, 140, 20, c.id), areas.lineY, 64, 1, c.part == Part::Entry ? 1 : 0);
        areas.lineY += 20;
        break;
    case Part::List: {
        PrjObject box = Placed(left, top, 100, 40, c.id);
        PrjObject inner = box;
        inner.eventId = 2;
        inner.textureKind = 3;
        inner.texture = 3;
        PrjTextBox t;
        t.uv = Area(static_cast<float>(areas.list % 5 * 100), static_cast<float>(areas.list / 5 * 40), 100, 40);
        t.maxLines = 50;
        w.ScrollTextBox(box, inner, t, 0);
        ++areas.list;
        break;
    }
    }
}

// Each window 160 by 120, staggered over the lower screen, its parts in rows inside it.
void WriteWindows(PrjWriter& w, int32_t screenWidth) {
    Areas areas;
    const int32_t perRow = std::max(1, (screenWidth - 200) / 120);
    int32_t n = 0;
    for (const Window& window : Windows()) {
        const float left = 20.0f + static_cast<float>(n % perRow * 120);
        const float top = 320.0f + static_cast<float>(n / perRow * 20);
        w.Image(Placed(left, top, 160, 120, window.id), PrjQuad{});
        w.Push();
        float y = top + 4;
        float x = left + 4;
        for (const Child& c : window.children) {
            WriteChild(w, c, x, y, areas);
            x += 24;
            if (x > left + 120 || c.part == Part::List || c.part == Part::Entry || c.part == Part::Text) {
                x = left + 4;
                y += c.part == Part::List ? 44 : 22;
            }
        }
        w.Pop();
        ++n;
    }
}

} // namespace

uint32_t GameUIColour(uint32_t id) {
    // Spread over the three channels so that neighbouring ids differ plainly.
    const uint32_t mixed = (id * 2654435761u) >> 8;
    return 0xFF000000u | (mixed & 0x00FFFFFFu) | 0x00101010u;
}

const std::vector<GameUITooltip>& GameUITooltips() {
    static const std::vector<GameUITooltip> table = {
        {530, {334}},
        {531, {335}},
        {171, {333}},
        {1391, {3}},
        {1392, {5}},
        {1393, {4}},
        {1396, {67, 77, 1040, 1059, 666, 110, 167, 250, 290, 429, 382, 476, 523, 140, 101, 619, 193, 237, 215, 1124,
                644, 340, 179, 38, 655, 633, 7, 698, 7, 2, 753, 742, 764, 770, 803, 825, 872, 883, 877, 902, 919,
                932, 941, 952, 1029, 1109, 1150, 1153, 1163}},
        {1397, {50}},
        {1531, {51}},
        {1535, {52}},
        {1540, {53}},
        {1546, {888, 882, 887}},
        {1549, {44}},
        {1552, {74, 1041, 1060}},
        {1553, {73, 1042, 1061}},
        {1554, {72, 1043, 1062}},
        {1555, {79, 1044, 1063}},
        {2611, {81, 1045, 1064}},
        {2612, {82, 1046, 1065}},
        {1556, {80, 1052, 1071}},
        {1559, {54}},
        {1560, {40}},
        {1561, {39}},
        {1562, {41}},
        {1568, {329}},
        {1569, {187, 611, 650, 662, 640, 734, 756, 745, 767, 926, 933, 944}},
        {1574, {155}},
        {1577, {434, 439, 444, 449, 454, 465, 470}},
        {1578, {389, 394, 399, 404, 409, 418, 423}},
        {1579, {625}},
        {1580, {631}},
        {1581, {624}},
        {1582, {8}},
        {1583, {9}},
        {1584, {10}},
        {1563, {11}},
    };
    return table;
}

std::vector<uint8_t> GameUIProject(int32_t screenWidth) {
    PrjHeader h;
    h.kind = 1;
    PrjWriter w(h);
    w.Push();
    // The tooltip objects: 12-pixel squares, as many to a row as the screen holds.
    std::set<uint32_t> placed;
    for (const Window& window : Windows()) {
        placed.insert(window.id);
        for (const Child& c : window.children) placed.insert(c.id);
    }
    const int32_t perRow = (screenWidth - 8) / 14;
    int32_t n = 0;
    for (const auto& row : GameUITooltips())
        for (uint32_t id : row.objects) {
            if (!placed.insert(id).second) continue;
            const float left = 4.0f + static_cast<float>(n % perRow * 14);
            const float top = 4.0f + static_cast<float>(n / perRow * 14);
            w.Image(Placed(left, top, 12, 12, id), PrjQuad{});
            ++n;
        }
    float y = 100;
    float spaceY = 0;
    for (uint32_t id : kGameUIEntryBoxes) {
        if (placed.count(id)) continue;   // inside its window
        TextBox(w, Placed(10, y, 200, 20, id), spaceY, 64, 1, 1);
        y += 24;
        spaceY += 20;
    }
    TextBox(w, Placed(230, 100, 60, 20, GameUIIds::kOneLineBox), spaceY, 64, 1, 0);
    spaceY += 20;
    TextBox(w, Placed(230, 130, 200, 60, GameUIIds::kMultiLineBox), spaceY, -1, 3, 0);
    spaceY += 60;
    {
        PrjObject box = Placed(450, 100, 200, 160, GameUIIds::kScrollBox);
        PrjObject inner = box;
        inner.eventId = 2;
        inner.textureKind = 3;
        inner.texture = 2;
        PrjTextBox t;
        t.uv = Area(0, 0, 200, 160);
        t.maxLines = 100;
        w.ScrollTextBox(box, inner, t, 2);
    }
    w.StyledOnly(4, Placed(660, 100, 13, 160, GameUIIds::kScrollBar));
    w.StyledOnly(5, Placed(450, 270, 200, 13, GameUIIds::kHScrollBar));
    w.Gauge(Placed(10, 260, 12, 80, GameUIIds::kGauge), PrjQuad{}, 0xFF00FF00u);
    w.HGauge(Placed(30, 260, 120, 12, GameUIIds::kHGauge), PrjQuad{}, 0xFF0000FFu, PrjQuad{}, 0, -1);
    w.CheckBox(Placed(160, 260, 16, 16, GameUIIds::kCheckBox), PrjQuad{}, PrjQuad{});
    w.IconSlot(Placed(200, 260, 32, 32, GameUIIds::kIconSlot), PrjQuad{}, 0xFFFFFF00u, 1, 3, Area(0, 0, 12, 12));
    w.Image(Placed(300, 300, 40, 20, GameUIIds::kSeeThrough), PrjQuad{});
    WriteWindows(w, screenWidth);
    w.Pop();
    return w.Bytes();
}

} // namespace datagen
