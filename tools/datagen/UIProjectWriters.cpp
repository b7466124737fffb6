/*
 * Builds the byte images of two UI projects for testing the UI controller: a game project and a
 * menu project, with each object tinted by a colour derived from its id. Window tables list each
 * window's rows of boxes, lists and tabs and its grid of controls. WriteWindows lays the windows
 * out, WriteChild picks a pixel size for each part, and WriteObject writes the object through
 * PrjWriter. Text boxes, lists and slot counts take successive areas of character spaces 1, 3 and
 * 2, tracked by one Areas value across all windows of a project. The game project writes the HUD,
 * tooltip and reset objects that no window holds before its windows, all inside one Push and Pop
 * on the root.
 */
#include "tools/datagen/UIProjectWriters.h"

#include "tools/datagen/ProjectWriter.h"

#include <algorithm>
#include <initializer_list>
#include <set>
#include <vector>

namespace datagen {

namespace {

// Texture coordinates are pixel positions divided by this, so pixel 511 maps to 1.0 and an area
// reaching past pixel 511 gives coordinates above 1.
constexpr float kSpace = 511.0f;
// Set as the layout flags of the login window in MenuWindows; every other window keeps 0.
constexpr uint32_t kLayoutCentre = 0x10;

// The area (x, y, w, h) of a character-space texture in texture coordinates.
PrjQuad Area(float x, float y, float w, float h) {
    // Corners run top-left, top-right, bottom-right, bottom-left. The right and bottom edges sit
    // at x+w-1 and y+h-1, so a w-pixel area covers exactly w pixels: Area(0, 0, 12, 12) gives 0
    // and 11/511 on each axis.
    return {x / kSpace, y / kSpace, (x + w - 1) / kSpace, y / kSpace, (x + w - 1) / kSpace, (y + h - 1) / kSpace,
            x / kSpace, (y + h - 1) / kSpace};
}

// Drawn with texture 0 of the project's texture list tinted by the object's colour: the sample set lists a
// white texture there; without a list the object has no texture.
PrjObject Placed(float left, float top, float width, float height, uint32_t id) {
    // Right and bottom are inclusive, hence the -1: a 16 by 16 slot placed at (4, 4) spans pixels
    // 4 to 19 on both axes.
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
    // The text area takes the box's own pixel size, so a 140 by 20 box from WriteChild fills
    // exactly one 140 by 20 cell of the grid WriteObject hands out; a larger box would reach into
    // the next cell.
    t.uv = Area(spaceX, spaceY, width, height);
    t.editable = editable;
    t.password = password;
    t.maxLength = maxLength;
    t.maxLines = maxLines;
    // Overrides the texture 0 that Placed set, so the box draws from character space 1 instead of
    // the white texture.
    o.textureKind = 3;
    o.texture = 1;
    w.TextBox(o, t);
}

using Part = GameUIPart;
using Child = GameUIChild;
// A window's boxes, lists and tabs are laid in rows from its top, and its controls in a grid of small cells
// over its lower half; without a size it is one of the 160 by 120 windows staggered over the lower screen.
using Window = GameUIWindow;

// The character-space areas the windows' text boxes draw into: one-line boxes in a grid of 140 by 20 areas
// over space 1 below the controls' rows, lists in a grid of 100 by 40 areas over space 3, the item slots'
// counts in a grid of 12 by 12 cells over space 2 below the test box's area.
struct Areas {
    // Index of the next free one-line text area in space 1, counting text boxes written so far.
    int32_t line = 0;
    // Index of the next free list area in space 3.
    int32_t list = 0;
    // Index of the next free slot-count cell in space 2.
    int32_t count = 0;
};

// Writes one object of the child's part at the given pixel rectangle. Text boxes, lists and slots
// also take the next free area of their character space and advance the matching counter, so every
// call sharing a project's spaces must get the same Areas. Images, check boxes, buttons, sliders
// and gauges leave it untouched.
void WriteObject(PrjWriter& w, const Child& c, float left, float top, float width, float height, Areas& areas) {
    switch (c.part) {
    case Part::Image: w.Image(Placed(left, top, width, height, c.id), PrjQuad{}); break;
    case Part::CheckBox: w.CheckBox(Placed(left, top, width, height, c.id), PrjQuad{}, PrjQuad{}); break;
    case Part::Button: w.Button(Placed(left, top, width, height, c.id), PrjQuad{}, PrjQuad{}); break;
    // Sliders are written only as style 5, the same style GameUIProject gives the horizontal
    // scroll bar and the reset sliders.
    case Part::Slider: w.StyledOnly(5, Placed(left, top, width, height, c.id)); break;
    case Part::Gauge: w.HGauge(Placed(left, top, width, height, c.id), PrjQuad{}, 0xFF00FF00u, PrjQuad{}, 0, -1); break;
    case Part::Slot: {
        // Count cells are 12 by 12, 42 to a row from y 170, so a row fills 504 of the 511 pixels.
        // Count 43 lands at x 12, y 182.
        const float x = static_cast<float>(areas.count % 42 * 12), y = static_cast<float>(170 + areas.count / 42 * 12);
        w.IconSlot(Placed(left, top, width, height, c.id), PrjQuad{}, 0xFFFFFF00u, 1, 2, Area(x, y, 12, 12));
        ++areas.count;
        break;
    }
    case Part::Entry:
    case Part::Password:
    case Part::Text:
        // One-line boxes fill columns of 15 areas, 140 wide and 20 high, from y 200: box 16 goes
        // to x 140, y 220. Text parts are read-only, Entry and Password are editable, and only
        // Password is masked. The character limit comes from the child and is 64 unless given.
        TextBox(w, Placed(left, top, width, height, c.id), static_cast<float>(areas.line / 15 * 140),
                static_cast<float>(200 + areas.line % 15 * 20), c.limit, 1, c.part == Part::Text ? 0 : 1,
                c.part == Part::Password ? 1 : 0);
        ++areas.line;
        break;
    case Part::List: {
        // A list is written as an outer box plus an inner copy with event id 2 that draws its
        // lines from character space 3.
        PrjObject box = Placed(left, top, width, height, c.id);
        PrjObject inner = box;
        inner.eventId = 2;
        inner.textureKind = 3;
        inner.texture = 3;
        PrjTextBox t;
        // Lists take 100 by 40 areas, five to a row from the top of space 3: list 7 goes to x 200,
        // y 40.
        t.uv = Area(static_cast<float>(areas.list % 5 * 100), static_cast<float>(areas.list / 5 * 40), 100, 40);
        t.maxLines = 50;
        w.ScrollTextBox(box, inner, t, 0);
        ++areas.list;
        break;
    }
    }
}

// Fixes each part's pixel size in window rows. The text and list sizes equal the area cells
// WriteObject hands out, so each box's text area matches one cell.
void WriteChild(PrjWriter& w, const Child& c, float left, float top, Areas& areas) {
    switch (c.part) {
    case Part::Image: WriteObject(w, c, left, top, 20, 10, areas); break;
    case Part::CheckBox:
    case Part::Slot: WriteObject(w, c, left, top, 16, 16, areas); break;
    case Part::Button:
    case Part::Slider: WriteObject(w, c, left, top, 40, 16, areas); break;
    case Part::Gauge: WriteObject(w, c, left, top, 40, 6, areas); break;
    case Part::Entry:
    case Part::Password:
    case Part::Text: WriteObject(w, c, left, top, 140, 20, areas); break;
    case Part::List: WriteObject(w, c, left, top, 100, 40, areas); break;
    }
}

// These parts are 140 or 100 pixels wide and take the longer step along a row.
bool Wide(Part part) { return part == Part::List || part == Part::Entry || part == Part::Password || part == Part::Text; }

// Each window with its parts in rows inside it and its controls in cells of 14 by 10 from 64 pixels down.
void WriteWindows(PrjWriter& w, const std::vector<Window>& windows, int32_t screenWidth) {
    Areas areas;
    // Staggered windows sit in columns 120 apart, leaving 200 pixels spare: an 800-wide screen
    // gives 5. The floor of 1 keeps the modulo below defined on narrow screens.
    const int32_t perRow = std::max(1, (screenWidth - 200) / 120);
    int32_t n = 0;
    for (const Window& window : windows) {
        float left = window.left, top = window.top, width = window.width, height = window.height;
        // A zero width marks a window without a size. Every GameUIWindows entry is one, while
        // MenuWindows sizes its windows; only unsized windows advance n.
        if (width == 0) {
            // On an 800-wide screen, n 6 lands at x 20 + 1 * 120 = 140 and y 320 + 1 * 20 = 340.
            // Rows are only 20 apart, so the 120-high windows overlap as a stagger.
            left = 20.0f + static_cast<float>(n % perRow * 120);
            top = 320.0f + static_cast<float>(n / perRow * 20);
            width = 160;
            height = 120;
            ++n;
        }
        // The window's own image carries its layout flags; the flags of its children and controls
        // stay 0.
        PrjObject o = Placed(left, top, width, height, window.id);
        o.layout = window.layout;
        w.Image(o, PrjQuad{});
        // Children and controls are written between this Push and the Pop below, directly after
        // the window's image.
        w.Push();
        float y = top + 4;
        float x = left + 4;
        for (const Child& c : window.children) {
            WriteChild(w, c, x, y, areas);
            // Steps are the part's width plus a gap: 140 + 8 for wide parts, 40 + 4 for the rest.
            x += Wide(c.part) ? 148 : 44;
            // A row wraps once x comes within 150 pixels of the right edge. For a 160-wide window
            // at x 20 the limit is 30, and after any child x is at least 68, so each child gets
            // its own row. The row step depends on the child that ended the row: 44 after a list,
            // else 24.
            if (x > left + width - 150) {
                x = left + 4;
                y += c.part == Part::List ? 44 : 24;
            }
        }
        // Controls sit in 14 by 10 cells from 64 pixels below the top, as many across as fit
        // inside 4-pixel margins. A 160-wide window gives (160 - 8) / 14 = 10 cells, so control 13
        // lands at left + 46, top + 74. The floor of 1 keeps the modulo defined.
        const int32_t cells = std::max(1, static_cast<int32_t>((width - 8) / 14));
        for (size_t i = 0; i < window.controls.size(); ++i) {
            const float cx = left + 4 + static_cast<float>(static_cast<int32_t>(i) % cells * 14);
            const float cy = top + 64 + static_cast<float>(static_cast<int32_t>(i) / cells * 10);
            // Each control is 12 by 8 whatever its part, yet a slot control still takes a count
            // cell from areas.
            WriteObject(w, window.controls[i], cx, cy, 12, 8, areas);
        }
        w.Pop();
    }
}

using P = Part;

// Children of one part made of ids.
std::vector<Child> Of(Part part, std::initializer_list<uint32_t> ids) {
    // Each child keeps the default limit of 64.
    std::vector<Child> out;
    for (uint32_t id : ids) out.push_back({id, part});
    return out;
}

// Joins runs of children.
std::vector<Child> Join(std::initializer_list<std::vector<Child>> runs) {
    // Keeps the order of the runs and of the ids within them; duplicates are not removed.
    std::vector<Child> out;
    for (const auto& run : runs) out.insert(out.end(), run.begin(), run.end());
    return out;
}

// The menu screens, placed for a screen of that size: the title frame over the whole screen with its three
// buttons, the login window at the centre, the other screens and boxes at their own places.
std::vector<Window> MenuWindows(float width, float height) {
    // Name box 114 is the only child here given its own limit, 19 characters.
    const std::vector<Child> creation = Join({
        Of(P::Image, {56, 57, 58, 59, 60, 61}), Of(P::Button, {64, 65}), Of(P::Image, {79}), {{81, P::List}},
        Of(P::Button, {82, 83, 84}), Of(P::Image, {85}),
        Of(P::Button, {90, 91, 94, 95, 98, 99, 102, 103, 106, 107}), Of(P::Image, {112}), {{113, P::Text}},
        {{114, P::Entry, 19}}, Of(P::Button, {115, 116}), {{125, P::Text}}, Of(P::Button, {126, 127, 135}),
        Of(P::Image, {117, 129, 130, 131, 132, 133, 134}),
        Of(P::Text, {62, 66, 67, 68, 69, 70, 71, 72, 73, 74, 75, 76, 77, 78}),
        Of(P::Text, {118, 119, 120, 121, 122, 123, 124}), Of(P::Text, {92, 96, 100, 104, 108, 111}),
    });
    // Six rows of a name box and a status box each, the buttons and the parts the screen hides.
    const std::vector<Child> worlds = Join({Of(P::Image, {23, 25, 44, 45}), Of(P::Button, {42, 43, 46, 47}),
                                            Of(P::Text, {30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41})});

    // For 800 by 600 this puts the login window at (240, 220) and the three 300 by 120 boxes at
    // (250, 240).
    const float midX = width / 2, midY = height / 2;
    // Windows are written in this order. Each has a size, so none is staggered; rows 154 and 195
    // follow the screen height to sit near the bottom.
    return {
        {3, Of(P::Button, {5, 6, 7}), {}, 0, 0, width, height},
        {8, {{11, P::Image}, {12, P::Image}, {13, P::CheckBox}, {15, P::Entry, 20}, {17, P::Password, 20},
             {18, P::Button}, {19, P::Button}},
         {}, midX - 160, midY - 80, 320, 160, kLayoutCentre},
        {20, worlds, {}, 40, 40, 420, 360},
        {48, creation, {}, 10, 10, width - 20, height - 20},
        {0, {{2, P::Button}}, {}, 100, 100, 320, 200},
        {136, {{138, P::Button}, {139, P::Button}, {140, P::Image}, {141, P::Button}, {142, P::Button}, {144, P::Button}},
         {}, 60, 60, 320, 200},
        {164, Of(P::Button, {191, 178, 179, 181, 182, 184, 185, 188, 189, 190, 192, 193}), {}, 80, 80, 320, 200},
        {154, {}, {}, 20, height - 40, 100, 20},
        {195, {{196, P::List}}, {}, 0, height - 60, width, 60},
        {145, {{147, P::List}, {148, P::Button}, {149, P::Button}}, {}, midX - 150, midY - 60, 300, 120},
        {150, {{152, P::List}, {153, P::Button}}, {}, midX - 150, midY - 60, 300, 120},
        {160, {{162, P::List}, {163, P::Button}}, {}, midX - 150, midY - 60, 300, 120},
    };
}

} // namespace

// Built once on the first call and returned by reference. The second field lists the rows and the
// third the control grid; no entry gives a size, so WriteWindows staggers each one.
const std::vector<GameUIWindow>& GameUIWindows() {
    static const std::vector<Window> windows = {
        {0, {}, Join({Of(P::Image, {1, 3, 4, 5}), Of(P::Button, {2})})},
        {6, Of(P::CheckBox, {8, 9, 10, 11}), Join({Of(P::Button, {7}), Of(P::Image, {22, 23})})},
        {34, {}, Join({Of(P::Image, {35, 36, 37}), Of(P::Button, {38, 39, 40, 41})})},
        {66, {{68, P::List}}, {{67, P::Button}, {69, P::Image}}},
        {665, {{670, P::List}}, {{666, P::Button}, {668, P::Image}}},
        {71, Join({{{78, P::List}}, Of(P::CheckBox, {74, 72, 73, 79, 81, 82})}),
         {{75, P::Image}, {77, P::Button}, {80, P::Button}}},
        {1036, Join({{{1049, P::List}}, Of(P::CheckBox, {1041, 1043, 1042, 1044, 1045, 1046})}),
         {{1050, P::Image}, {1040, P::Button}, {1052, P::Button}}},
        {1055, Join({{{1068, P::List}}, Of(P::CheckBox, {1060, 1062, 1061, 1063, 1064, 1065})}),
         {{1069, P::Image}, {1059, P::Button}, {1071, P::Button}}},
        {249, {{283, P::Button}}, Join({Of(P::Button, {250, 281, 282, 284, 285}), Of(P::Image, {252, 264})})},
        {286, Join({Of(P::CheckBox, {336, 337, 338}), Of(P::Slot, {313})}),
         Join({Of(P::Image, {289, 331}), Of(P::Button, {290, 334, 335}),
               Of(P::Slot, {293, 295, 297, 299, 301, 303, 305, 307, 309, 311, 312, 314, 315, 316, 317, 318, 319, 320,
                            321, 322, 323, 324, 325, 326, 333}),
               Of(P::Image, {292, 294, 296, 298, 300, 302, 304, 306})})},
        {381, {}, Join({Of(P::Button, {382, 389, 394, 399, 404, 409, 418, 423, 426, 427}), Of(P::Image, {384}),
                        Of(P::Image, {386, 387, 391, 392, 396, 397, 401, 402, 406, 407, 415, 416, 420, 421}),
                        Of(P::Image, {388, 393, 398, 403, 408, 417, 422, 410, 411})})},
        {428, {}, Join({Of(P::Button, {429, 434, 439, 444, 449, 454, 465, 470, 473, 474}), Of(P::Image, {456}),
                        Of(P::Slot, {431, 436, 441, 446, 451, 462, 467}),
                        Of(P::Image, {432, 437, 442, 447, 452, 463, 468}),
                        Of(P::Image, {433, 438, 443, 448, 453, 464, 469, 457, 458})})},
        {475, {}, Join({Of(P::Button, {476, 483, 487, 492, 497, 502, 512, 517, 520, 521}), Of(P::Image, {478}),
                        Of(P::Slot, {480, 488, 493, 498, 503, 509, 514}),
                        Of(P::Image, {481, 485, 490, 495, 500, 510, 515}),
                        Of(P::Image, {482, 486, 491, 496, 501, 511, 516, 504, 505})})},
        {522, {}, Join({Of(P::Button, {523, 532, 559, 566, 593, 600, 611, 612, 615, 616, 617}), Of(P::Image, {525}),
                        Of(P::Gauge, {529, 530, 546, 547, 563, 564, 580, 581, 597, 598})})},
        {618, Join({{{623, P::List}}, Of(P::CheckBox, {624, 625, 631}), Of(P::Button, {626}),
                    Of(P::Image, {627, 628}), Of(P::Button, {629, 630})}),
         {{619, P::Button}, {621, P::Image}}},
        {107, Of(P::CheckBox, {133, 134, 135}),
         Join({Of(P::Image, {108}), Of(P::Button, {110, 130, 131, 132}),
               Of(P::Slot, {113, 114, 115, 116, 117, 118, 119, 120, 121, 122, 123, 124, 125, 126, 127, 128})})},
        {163, {}, Join({Of(P::Image, {164}), Of(P::Button, {167, 175}), Of(P::Slot, {169, 170, 171, 172, 173, 174})})},
        {99, {{106, P::Entry}}, Join({Of(P::Image, {100}), Of(P::Button, {101, 102, 103, 104})})},
        {339, {}, Join({Of(P::Image, {366}), Of(P::Button, {340, 361, 362, 363, 364, 379, 380}),
                        Of(P::Button, {342, 343, 346, 347, 350, 351, 354, 355, 358, 359, 370, 371, 374, 375}),
                        Of(P::Image, {344, 348, 352, 356, 360, 372, 376})})},
        {994, {}, Join({Of(P::Image, {996}), Of(P::Button, {1029, 1030, 1031, 1032}),
                        Of(P::Button, {1000, 1001, 1004, 1005, 1008, 1009, 1012, 1013, 1016, 1017, 1020, 1021, 1024,
                                       1025})})},
        {1074, Of(P::Image, {1075, 1113, 1114, 1115}),
         Join({Of(P::Image, {1076}), Of(P::Button, {1109, 1110, 1111, 1112}),
               Of(P::Button, {1078, 1079, 1082, 1083, 1086, 1087, 1090, 1091, 1094, 1095, 1098, 1099, 1102, 1103})})},
        {176, {}, Join({Of(P::Image, {177}), Of(P::Button, {179, 187}), Of(P::Slot, {181, 182, 183, 184, 185, 186})})},
        {136, {{139, P::Text}},
         Join({Of(P::Image, {137}), Of(P::Button, {140, 154}), Of(P::CheckBox, {151, 155}),
               Of(P::Slot, {142, 143, 144, 145, 146, 147, 157, 158, 159, 160, 161, 162})})},
        {632, {{637, P::List}}, Join({Of(P::Button, {633, 638, 639, 640}), Of(P::Image, {635})})},
        {643, {{648, P::List}}, Join({Of(P::Button, {644, 649, 653, 650}), Of(P::Image, {646})})},
        {654, {{659, P::List}}, Join({Of(P::Button, {655, 660, 661, 662}), Of(P::Image, {657})})},
        {735, {{739, P::List}}, Join({Of(P::Button, {742, 743, 744, 745}), Of(P::Image, {737})})},
        {746, {{750, P::List}}, Join({Of(P::Button, {753, 754, 755, 756}), Of(P::Image, {748})})},
        {757, {{760, P::List}}, Join({Of(P::Button, {764, 765, 766, 767}), Of(P::Image, {763})})},
        {916, {{921, P::List}}, Join({Of(P::Button, {919, 924, 925, 926}), Of(P::Image, {918})})},
        {927, {{931, P::List}}, Join({Of(P::Button, {932, 933}), Of(P::Image, {929})})},
        {934, {{938, P::List}}, Join({Of(P::Button, {941, 942, 943, 944}), Of(P::Image, {936})})},
        {1230, Join({{{1232, P::List}}, Of(P::Image, {1235, 1236, 1237, 1238})}),
         Join({Of(P::Button, {1240, 1241, 1242, 1243}), Of(P::Image, {1239})})},
        {695, {}, Join({Of(P::Image, {697}), Of(P::Button, {698, 717, 718, 719, 730, 731, 734}),
                        Of(P::Button, {702, 703, 704, 706, 707, 708, 710, 711, 712, 714, 715, 716, 721, 722, 723, 725,
                                       726, 727})})},
        {189, Of(P::CheckBox, {194, 195, 196, 210}),
         Join({Of(P::Image, {190}), Of(P::Button, {193, 201, 206, 207, 208, 209}),
               Of(P::Slider, {198, 202, 203, 204, 205})})},
        {211, Of(P::CheckBox, {217, 218, 219, 227}),
         Join({Of(P::Image, {212}), Of(P::Button, {215, 216}), Of(P::CheckBox, {222, 223, 224, 225, 226}),
               Of(P::Slider, {230, 231, 232})})},
        {233, Of(P::CheckBox, {238, 239, 240, 248}),
         Join({Of(P::Image, {234}), Of(P::Button, {237, 241}), Of(P::CheckBox, {246, 247}), Of(P::Slider, {243, 244})})},
        {1116, Of(P::CheckBox, {1120, 1121, 1122, 1123}),
         Join({Of(P::Image, {1118}),
               Of(P::Button, {1124, 1125}),
               Of(P::CheckBox, {1128, 1129, 1132, 1133, 1136, 1137, 1140, 1141, 1144, 1145})})},
        {775, {{799, P::Text}},
         Join({Of(P::Image, {776}), Of(P::Button, {801, 802, 803, 804}),
               Of(P::Button, {779, 780, 782, 783, 785, 786, 788, 789, 791, 792, 794, 795, 797, 798})})},
        {880, {{884, P::Text}, {889, P::Text}, {890, P::Text}},
         Join({Of(P::Image, {881, 882, 886, 887, 888}), Of(P::Button, {883}), Of(P::Gauge, {885})})},
        {875, {}, Join({Of(P::Image, {878}), Of(P::Button, {877, 879})})},
        {891, {}, Join({Of(P::Image, {892, 901}), Of(P::Button, {902})})},
        {947, {}, Join({Of(P::Image, {949}), Of(P::Button, {952, 953, 954}), Of(P::Slot, {957, 970, 983}),
                        Of(P::Slot, {959, 961, 963, 965, 967, 972, 974, 976, 978, 980, 985, 987, 989, 991, 993})})},
        {1188, Of(P::Image, {1193, 1198, 1202, 1206, 1210, 1214, 1218, 1222, 1226}),
         Join({Of(P::Image, {1191}),
               Of(P::Button, {1190, 1192, 1197, 1201, 1205, 1209, 1213, 1217, 1221, 1225, 1229}),
               Of(P::Gauge, {1195, 1199, 1203, 1207, 1211, 1215, 1219, 1223, 1227})})},
        {768, {{772, P::Entry}}, Join({Of(P::Image, {769}), Of(P::Button, {770, 773, 774})})},
        {816, {{821, P::Entry}, {824, P::Entry}},
         Join({Of(P::Image, {819}), Of(P::Button, {825, 826, 827}), Of(P::CheckBox, {830})})},
        {911, {{912, P::Entry}}, Of(P::Button, {913, 914})},
        {1152, {{1155, P::Text}}, Join({Of(P::Image, {1154, 1158, 1159}), Of(P::Button, {1153}), Of(P::Gauge, {1156})})},
        {1160, {{1176, P::List}}, Join({Of(P::Button, {1163, 1167}), Of(P::CheckBox, {1179})})},
        {1244, {{1258, P::List}}, Join({Of(P::Image, {1245, 1246}), Of(P::Button, {1260, 1261, 1262})})},
        {150, {{152, P::List}, {153, P::Button}}},
        {1180, {{1183, P::List}, {1187, P::Button}}, Join({Of(P::Image, {1181}), Of(P::Button, {1184, 1185, 1186})})},
        {1146, {{1149, P::List}}, Join({Of(P::Image, {1147}), Of(P::Button, {1150, 1151})})},
        // The popup menu's rows 672, 674, ... 690 give it their heights; its entries are the text boxes 673,
        // 675, ... 691, which show the rows' labels and take their clicks.
        {671, Join({Of(P::Image, {672}), Of(P::Text, {673}), Of(P::Image, {674}), Of(P::Text, {675}),
                    Of(P::Image, {676}), Of(P::Text, {677}), Of(P::Image, {678}), Of(P::Text, {679}),
                    Of(P::Image, {680}), Of(P::Text, {681}), Of(P::Image, {682}), Of(P::Text, {683}),
                    Of(P::Image, {684}), Of(P::Text, {685}), Of(P::Image, {686}), Of(P::Text, {687}),
                    Of(P::Image, {688}), Of(P::Text, {689}), Of(P::Image, {690}), Of(P::Text, {691})})},
        {63, {}, Of(P::Button, {65})}, {85, {}}, {92, {}}, {692, {}, Of(P::Image, {693, 694})}, {831, {}}, {805, {}},
    };
    return windows;
}

// What the server's UI command lights for window 20, which no window holds.
constexpr uint32_t kServerIndicatorObject = 42;

// The HUD's own objects on the root, drawn in the strip at the top of the screen.
const std::vector<GameUIChild>& GameUIHud() {
    // HUD objects come first in the top strip, before the tooltip objects. Id 44 is also in
    // tooltip row 1549 but is written only once.
    static const std::vector<Child> hud =
        Join({Of(P::Button, {44, 48, 49, 50, 51, 52, 53, 54}), Of(P::Image, {46})});
    return hud;
}

// Multiplies by an odd constant with 32-bit wraparound and keeps bits 8 to 31. The OR sets bit 4
// of each channel, so each channel is at least 0x10, and alpha is always 0xFF. Id 1 gives
// 0xFF9E3779.
uint32_t GameUIColour(uint32_t id) {
    // Spread over the three channels so that neighbouring ids differ plainly.
    const uint32_t mixed = (id * 2654435761u) >> 8;
    return 0xFF000000u | (mixed & 0x00FFFFFFu) | 0x00101010u;
}

const std::vector<GameUITooltip>& GameUITooltips() {
    // Rows keep their listed order, which the strip in GameUIProject follows. An object may appear
    // in several rows or twice in one row (7 in row 1396) and still gets one square; 7 gets none
    // at all, because window 6 holds it.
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
    // The menu project uses kind 1; this header kind is the only difference in how the two
    // projects are opened.
    h.kind = 2;
    PrjWriter w(h);
    // The root level is opened here and closed just before Bytes; every object below is written
    // inside it.
    w.Push();
    // The HUD's objects, then the tooltip and indicator objects no window holds: 12-pixel squares, as many to a
    // row as the screen holds.
    std::set<uint32_t> placed;
    // Collects every id the windows hold, so the loose objects below skip those ids and each id is
    // written only once.
    for (const Window& window : GameUIWindows()) {
        placed.insert(window.id);
        for (const Child& c : window.children) placed.insert(c.id);
        for (const Child& c : window.controls) placed.insert(c.id);
    }
    std::vector<Child> strip = GameUIHud();
    for (const auto& row : GameUITooltips())
        for (uint32_t id : row.objects) strip.push_back({id, P::Image});
    strip.push_back({kServerIndicatorObject, P::Image});
    // Squares are 14 pixels apart: an 800-wide screen holds (800 - 8) / 14 = 56 per row, so n 57
    // goes to (18, 18).
    const int32_t perRow = (screenWidth - 8) / 14;
    int32_t n = 0;
    // Every strip entry is a button or an image, and neither takes an area, so this value is never
    // advanced.
    Areas none;
    for (const Child& c : strip) {
        // insert also records the id, so a later duplicate in the strip is skipped as well; n
        // counts only the squares written.
        if (!placed.insert(c.id).second) continue;
        const float left = 4.0f + static_cast<float>(n % perRow * 14);
        const float top = 4.0f + static_cast<float>(n / perRow * 14);
        WriteObject(w, c, left, top, 12, 12, none);
        ++n;
    }
    // Loose text boxes stack their areas down column 0 of space 1, each area as tall as its box.
    // Window boxes start at y 200, and with the shown tables this stack ends at 148.
    float y = 100;
    float spaceY = 0;
    // With the shown tables every listed box except 946 lies inside a window, so 946 alone goes at
    // (10, 100) and takes area rows 0 to 19.
    for (uint32_t id : kGameUIEntryBoxes) {
        if (placed.count(id)) continue;   // inside its window
        TextBox(w, Placed(10, y, 200, 20, id), 0, spaceY, 64, 1, 1);
        y += 24;
        spaceY += 20;
    }
    TextBox(w, Placed(230, 100, 60, 20, GameUIIds::kOneLineBox), 0, spaceY, 64, 1, 0);
    spaceY += 20;
    // Three lines fill a 60-high area at rows 40 to 99. Its maximum length is -1, where the other
    // loose boxes take 64 or 16.
    TextBox(w, Placed(230, 130, 200, 60, GameUIIds::kMultiLineBox), 0, spaceY, -1, 3, 0);
    spaceY += 60;
    // The HUD's health, chi and experience texts.
    for (uint32_t id : {60u, 61u, 62u}) {
        // Steps of 70 put 60 at x 230, 61 at 300 and 62 at 370. Each is read-only with 16
        // characters and takes area rows 100, 116 and 132.
        TextBox(w, Placed(230.0f + static_cast<float>(id - 60) * 70, 200, 66, 16, id), 0, spaceY, 16, 1, 0);
        spaceY += 16;
    }
    {
        // The inner object draws from the top-left 200 by 160 of space 2, which is why the window
        // slot counts start at y 170 there.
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
    // What a world entry resets that no window holds: the action bar's slots and the HUD's gauges.
    for (uint32_t i = 0; i < 10; ++i)
        w.IconSlot(Placed(300.0f + static_cast<float>(i) * 18, 60, 16, 16, 24 + i), PrjQuad{}, 0xFFFFFF00u, 1, -1,
                   PrjQuad{});
    // The own effects' bar, each icon with its count.
    for (uint32_t i = 0; i < 10; ++i)
        w.IconSlot(Placed(300.0f + static_cast<float>(i) * 18, 40, 16, 16, 806 + i), PrjQuad{}, 0xFFFFFF00u, 1, 3,
                   Area(0, 0, 12, 12));
    float x = 4;
    // Skips gauges a window already holds. With the shown tables that leaves 56, 57, 58 and 328,
    // at x 4, 34, 64 and 94.
    for (uint32_t id : kGameUIResetGauges) {
        if (placed.count(id)) continue;
        w.HGauge(Placed(x, 78, 28, 6, id), PrjQuad{}, 0xFF00FF00u, PrjQuad{}, 0, -1);
        x += 30;
    }
    x = 4;
    // With the shown tables every listed slider sits in a window (233, 189 or 211), so this loop
    // writes none.
    for (uint32_t id : kGameUIResetSliders) {
        if (placed.count(id)) continue;
        w.StyledOnly(5, Placed(x, 86, 40, 13, id));
        x += 44;
    }
    // The web panels' scroll bars, which keep their state when the interface is hidden.
    for (uint32_t id : {1033u, 1034u, 1035u})
        w.StyledOnly(4, Placed(680.0f + static_cast<float>(id - 1033) * 16, 100, 13, 100, id));
    // Windows are written last, after every loose object. Their Areas starts from zero, apart from
    // the fixed areas the loose boxes used.
    WriteWindows(w, GameUIWindows(), screenWidth);
    w.Pop();
    return w.Bytes();
}

std::vector<uint8_t> MenuUIProject(int32_t screenWidth) {
    PrjHeader h;
    h.kind = 1;
    PrjWriter w(h);
    w.Push();
    // A width of 800 gives 600. Other widths give three quarters of the width rounded down: 1024
    // gives 768 and 1000 gives 750.
    const int32_t height = screenWidth == 800 ? 600 : screenWidth * 3 / 4;
    // The screen width only sets the stagger columns for unsized windows, and MenuWindows sizes
    // every window it returns.
    WriteWindows(w, MenuWindows(static_cast<float>(screenWidth), static_cast<float>(height)), screenWidth);
    w.Pop();
    return w.Bytes();
}

} // namespace datagen
