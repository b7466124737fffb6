#include "tools/datagen/UIProjectWriters.h"

#include "tools/datagen/ProjectWriter.h"

#include <set>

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
    {1396, {67, 77, 1040, 1059, 666, 110, 167, 250, 290, 429, 382, 476, 523, 140, 101, 619, 193, 237, 215, 1124, 644, 340, 179, 38, 655, 633, 7, 698, 7, 2, 753, 742, 764, 770, 803, 825, 872, 883, 877, 902, 919, 932, 941, 952, 1029, 1109, 1150, 1153, 1163}},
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
    const int32_t perRow = (screenWidth - 8) / 14;
    int32_t n = 0;
    for (const auto& row : GameUITooltips())
        for (uint32_t id : row.objects) {
            if (!placed.insert(id).second) continue;
            const PrjObject o = Placed(4.0f + static_cast<float>(n % perRow * 14), 4.0f + static_cast<float>(n / perRow * 14),
                                       12, 12, id);
            w.Image(o, PrjQuad{});
            ++n;
        }
    float y = 100;
    float spaceY = 0;
    for (uint32_t id : kGameUIEntryBoxes) {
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
    w.Pop();
    return w.Bytes();
}

} // namespace datagen
