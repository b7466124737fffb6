#include "tools/datagen/UIProjectWriters.h"

#include "tools/datagen/ProjectWriter.h"

#include <algorithm>
#include <set>
#include <vector>

namespace datagen {

namespace {

constexpr float kSpace = 511.0f;
constexpr uint32_t kLayoutCentre = 0x10;

// The area (x, y, w, h) of a character-space texture in texture coordinates.
PrjQuad Area(float x, float y, float w, float h) {
    return {x / kSpace, y / kSpace, (x + w - 1) / kSpace, y / kSpace, (x + w - 1) / kSpace, (y + h - 1) / kSpace,
            x / kSpace, (y + h - 1) / kSpace};
}

// Drawn with texture 0 of the project's texture list tinted by the object's colour: the sample set lists a
// white texture there; without a list the object has no texture.
PrjObject Placed(float left, float top, float width, float height, uint32_t id) {
    PrjObject o = PrjRect(left, top, left + width - 1, top + height - 1, id);
    o.colour = GameUIColour(id);
    o.textureKind = 0;
    o.texture = 0;
    return o;
}

// A text box drawn into character space 1 at the given place of the space.
void TextBox(PrjWriter& w, PrjObject o, float spaceX, float spaceY, int32_t maxLength, int32_t maxLines,
             uint32_t editable, uint32_t password = 0) {
    PrjTextBox t;
    const float width = o.corners[3] - o.corners[0] + 1;
    const float height = o.corners[7] - o.corners[1] + 1;
    t.uv = Area(spaceX, spaceY, width, height);
    t.editable = editable;
    t.password = password;
    t.maxLength = maxLength;
    t.maxLines = maxLines;
    o.textureKind = 3;
    o.texture = 1;
    w.TextBox(o, t);
}

enum class Part { Image, CheckBox, Entry, Password, Text, List, Button };

struct Child {
    uint32_t id;
    Part part;
    int32_t limit = 64;   // characters an entry box takes
};

// A window with the objects inside it that the controller's operations address; without a size it is one of
// the 160 by 120 windows staggered over the lower screen.
struct Window {
    uint32_t id;
    std::vector<Child> children;
    float left = 0, top = 0, width = 0, height = 0;
    uint32_t layout = 0;   // the project's layout flags: placed against the screen when the tree is laid out
};

// The character-space areas the windows' text boxes draw into: one-line boxes in a grid of 140 by 20 areas
// over space 1 below the controls' rows, lists in a grid of 100 by 40 areas over space 3.
struct Areas {
    int32_t line = 0;
    int32_t list = 0;
};

void WriteChild(PrjWriter& w, const Child& c, float left, float top, Areas& areas) {
    switch (c.part) {
    case Part::Image: w.Image(Placed(left, top, 20, 10, c.id), PrjQuad{}); break;
    case Part::CheckBox: w.CheckBox(Placed(left, top, 16, 16, c.id), PrjQuad{}, PrjQuad{}); break;
    case Part::Button: w.Button(Placed(left, top, 40, 16, c.id), PrjQuad{}, PrjQuad{}); break;
    case Part::Entry:
    case Part::Password:
    case Part::Text:
        TextBox(w, Placed(left, top, 140, 20, c.id), static_cast<float>(areas.line / 15 * 140),
                static_cast<float>(200 + areas.line % 15 * 20), c.limit, 1, c.part == Part::Text ? 0 : 1,
                c.part == Part::Password ? 1 : 0);
        ++areas.line;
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

bool Wide(Part part) { return part == Part::List || part == Part::Entry || part == Part::Password || part == Part::Text; }

// Each window with its parts in rows inside it.
void WriteWindows(PrjWriter& w, const std::vector<Window>& windows, int32_t screenWidth) {
    Areas areas;
    const int32_t perRow = std::max(1, (screenWidth - 200) / 120);
    int32_t n = 0;
    for (const Window& window : windows) {
        float left = window.left, top = window.top, width = window.width, height = window.height;
        if (width == 0) {
            left = 20.0f + static_cast<float>(n % perRow * 120);
            top = 320.0f + static_cast<float>(n / perRow * 20);
            width = 160;
            height = 120;
            ++n;
        }
        PrjObject o = Placed(left, top, width, height, window.id);
        o.layout = window.layout;
        w.Image(o, PrjQuad{});
        w.Push();
        float y = top + 4;
        float x = left + 4;
        for (const Child& c : window.children) {
            WriteChild(w, c, x, y, areas);
            x += Wide(c.part) ? 148 : 44;
            if (x > left + width - 150) {
                x = left + 4;
                y += c.part == Part::List ? 44 : 24;
            }
        }
        w.Pop();
    }
}

using P = Part;

// The game windows.
const std::vector<Window>& GameWindows() {
    static const std::vector<Window> windows = {
        {0, {}}, {6, {{8, P::CheckBox}, {9, P::CheckBox}, {10, P::CheckBox}, {11, P::CheckBox}}}, {34, {}},
        {66, {{68, P::List}}}, {665, {{670, P::List}}},
        {71, {{78, P::List}, {74, P::CheckBox}, {72, P::CheckBox}, {73, P::CheckBox}, {79, P::CheckBox},
              {81, P::CheckBox}, {82, P::CheckBox}}},
        {1036, {{1049, P::List}, {1041, P::CheckBox}, {1043, P::CheckBox}, {1042, P::CheckBox}, {1044, P::CheckBox},
                {1045, P::CheckBox}, {1046, P::CheckBox}}},
        {1055, {{1068, P::List}, {1060, P::CheckBox}, {1062, P::CheckBox}, {1061, P::CheckBox}, {1063, P::CheckBox},
                {1064, P::CheckBox}, {1065, P::CheckBox}}},
        {249, {{283, P::Image}}}, {286, {{336, P::CheckBox}, {337, P::CheckBox}, {338, P::CheckBox}, {313, P::Image}}},
        {381, {}}, {428, {}},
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
        {63, {}}, {85, {}}, {92, {}}, {692, {}}, {831, {}}, {805, {}},
    };
    return windows;
}

// The menu screens, placed for a screen of that size: the title frame over the whole screen with its three
// buttons, the login window at the centre, the other screens and boxes at their own places.
std::vector<Window> MenuWindows(float width, float height) {
    std::vector<Child> creation = {{56, P::Image}, {57, P::Image}, {58, P::Image}, {59, P::Image}, {60, P::Image},
                                   {61, P::Image}, {64, P::Button}, {65, P::Button}, {79, P::Image}, {81, P::List},
                                   {82, P::Button}, {83, P::Button}, {84, P::Button}, {85, P::Image}};
    for (uint32_t id : {90u, 91u, 94u, 95u, 98u, 99u, 102u, 103u, 106u, 107u}) creation.push_back({id, P::Button});
    creation.push_back({112, P::Image});
    creation.push_back({113, P::Button});
    creation.push_back({114, P::Entry, 19});
    for (uint32_t id : {115u, 116u, 125u, 126u, 127u, 135u}) creation.push_back({id, P::Button});
    creation.push_back({117, P::Image});
    for (uint32_t id = 129; id <= 134; ++id) creation.push_back({id, P::Image});
    for (uint32_t id : {62u, 66u, 67u, 68u, 69u, 70u, 71u, 72u, 73u, 74u, 75u, 76u, 77u, 78u}) creation.push_back({id, P::Text});
    for (uint32_t id = 118; id <= 124; ++id) creation.push_back({id, P::Text});
    for (uint32_t id : {92u, 96u, 100u, 104u, 108u, 111u}) creation.push_back({id, P::Text});

    std::vector<Child> worlds = {{23, P::Image}, {25, P::Image}, {44, P::Image}, {45, P::Image}};
    for (uint32_t id = 30; id <= 47; ++id)
        if (id != 44 && id != 45) worlds.push_back({id, P::Button});

    const float midX = width / 2, midY = height / 2;
    return {
        {3, {{5, P::Button}, {6, P::Button}, {7, P::Button}}, 0, 0, width, height},
        {8, {{11, P::Image}, {12, P::Image}, {13, P::CheckBox}, {15, P::Entry, 20}, {17, P::Password, 20},
             {18, P::Button}, {19, P::Button}},
         midX - 160, midY - 80, 320, 160, kLayoutCentre},
        {20, worlds, 40, 40, 420, 360},
        {48, creation, 10, 10, width - 20, height - 20},
        {0, {{2, P::Button}}, 100, 100, 320, 200},
        {136, {{138, P::Button}, {139, P::Button}, {140, P::Image}, {141, P::Button}, {142, P::Button}, {144, P::Button}},
         60, 60, 320, 200},
        {164, {{191, P::Button}}, 80, 80, 320, 200},
        {154, {}, 20, height - 40, 100, 20},
        {195, {{196, P::List}}, 0, height - 60, width, 60},
        {145, {{147, P::List}}, midX - 150, midY - 60, 300, 120},
        {150, {{152, P::List}, {153, P::Button}}, midX - 150, midY - 60, 300, 120},
        {160, {{162, P::List}, {163, P::Button}}, midX - 150, midY - 60, 300, 120},
    };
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
    h.kind = 2;
    PrjWriter w(h);
    w.Push();
    // The tooltip objects: 12-pixel squares, as many to a row as the screen holds.
    std::set<uint32_t> placed;
    for (const Window& window : GameWindows()) {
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
        TextBox(w, Placed(10, y, 200, 20, id), 0, spaceY, 64, 1, 1);
        y += 24;
        spaceY += 20;
    }
    TextBox(w, Placed(230, 100, 60, 20, GameUIIds::kOneLineBox), 0, spaceY, 64, 1, 0);
    spaceY += 20;
    TextBox(w, Placed(230, 130, 200, 60, GameUIIds::kMultiLineBox), 0, spaceY, -1, 3, 0);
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
    // What a world entry resets: the action bar's slots, the HUD's and windows' gauges and the option sliders.
    for (uint32_t i = 0; i < 10; ++i)
        w.IconSlot(Placed(300.0f + static_cast<float>(i) * 18, 60, 16, 16, 24 + i), PrjQuad{}, 0xFFFFFF00u, 1, -1,
                   PrjQuad{});
    float x = 4;
    for (uint32_t id : kGameUIResetGauges) {
        w.HGauge(Placed(x, 78, 28, 6, id), PrjQuad{}, 0xFF00FF00u, PrjQuad{}, 0, -1);
        x += 30;
    }
    x = 4;
    for (uint32_t id : kGameUIResetSliders) {
        w.StyledOnly(5, Placed(x, 86, 40, 13, id));
        x += 44;
    }
    // The web panels' scroll bars, which keep their state when the interface is hidden.
    for (uint32_t id : {1033u, 1034u, 1035u})
        w.StyledOnly(4, Placed(680.0f + static_cast<float>(id - 1033) * 16, 100, 13, 100, id));
    WriteWindows(w, GameWindows(), screenWidth);
    w.Pop();
    return w.Bytes();
}

std::vector<uint8_t> MenuUIProject(int32_t screenWidth) {
    PrjHeader h;
    h.kind = 1;
    PrjWriter w(h);
    w.Push();
    const int32_t height = screenWidth == 800 ? 600 : screenWidth * 3 / 4;
    WriteWindows(w, MenuWindows(static_cast<float>(screenWidth), static_cast<float>(height)), screenWidth);
    w.Pop();
    return w.Bytes();
}

} // namespace datagen
