/*
 * Checks that the generated game and menu projects hold every object the controller names, at
 * widths 800 and 1024. Two static tables list rows of ids with the type each must have and the
 * parent it must hang under: the root, a window found by id, or any parent. The single test writes
 * each project, reloads it through the fixture and walks its table. For each row it resolves the
 * parent once, then checks each id's presence, type and parent.
 */
#include "gui/GUIObject.h"
#include "UIEventFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The parent an object must have: a window's id, the root, or any.
constexpr int64_t kRoot = -1, kAnywhere = -2;

// Compared directly with GetType. As the table's note says, tabs are check boxes, item slots are
// icon slots, sliders are horizontal scroll bars and lists are scrolling text boxes.
constexpr int32_t kImage = 0, kButton = 1, kCheckBox = 2, kVScrollBar = 4, kHScrollBar = 5, kHGauge = 7,
                  kTextBox = 8, kList = 10, kSlot = 13;

// One row of a table: a label for failure traces, the expected parent, the expected type and the
// ids that must all match.
struct Objects {
    const char* what;
    // Signed and 64-bit so it holds any uint32_t window id as well as the two negative markers
    // kRoot and kAnywhere.
    int64_t parent;
    int32_t type;
    std::vector<uint32_t> ids;
};

// Every object the controller's operations and handlers name in the game project, with the type they act on:
// windows, title bars and panels are images, whatever a click acts on is a button unless it is a tab (check
// box) or an item slot (icon slot), sliders are horizontal scroll bars, lists scrolling text boxes.
const std::vector<Objects>& GameObjects() {
    // Built once, on the first call. The first row lists all 60 window ids as images under the
    // root, so a missing window fails there, before the rows that name it as parent. An id may sit
    // in two rows: 882 and 887 appear among the no-window tooltip objects, whose parent goes
    // unchecked, and again under window 880, where it is checked.
    static const std::vector<Objects> table = {
        {"windows", kRoot, kImage, {0,   6,   34,  66,  665, 71,  1036, 1055, 249, 286, 381,  428,  475,  522, 618,
                                    107, 163, 99,  339, 994, 1074, 176, 136, 632, 643, 654, 735, 746,  757,  916,
                                    927, 934, 1230, 695, 189, 211, 233, 1116, 775, 880, 875, 891, 947, 1188, 768,
                                    816, 911, 1152, 1160, 1244, 150, 1180, 1146, 671, 63, 85, 92, 692, 831, 805}},
        {"HUD buttons", kRoot, kButton, {44, 48, 49, 50, 51, 52, 53, 54}},
        {"see-through HUD object", kRoot, kImage, {46}},
        {"HUD texts", kRoot, kTextBox, {60, 61, 62}},
        {"HUD gauges", kRoot, kHGauge, {56, 57, 58, 328}},
        {"action-bar slots", kRoot, kSlot, {24, 25, 26, 27, 28, 29, 30, 31, 32, 33}},
        {"web panel scroll bars", kRoot, kVScrollBar, {1033, 1034, 1035}},
        {"chat entry", kRoot, kTextBox, {946}},
        {"tooltip objects of no window", kAnywhere, kImage, {329, 872, 882, 887, 888}},
        {"connection indicator", 0, kImage, {1, 3, 4, 5}},
        {"connection indicator close", 0, kButton, {2}},
        {"hotbar tabs", 6, kCheckBox, {8, 9, 10, 11}},
        {"hotbar close", 6, kButton, {7}},
        {"hotbar title bars", 6, kImage, {22, 23}},
        {"mini-map areas", 34, kImage, {35, 36, 37}},
        {"mini-map buttons", 34, kButton, {38, 39, 40, 41}},
        {"message window", 66, kList, {68}},
        {"message window close", 66, kButton, {67}},
        {"message window title bar", 66, kImage, {69}},
        {"information window", 665, kList, {670}},
        {"information window close", 665, kButton, {666}},
        {"information window title bar", 665, kImage, {668}},
        {"chat layout 0", 71, kList, {78}},
        {"chat layout 0 tabs", 71, kCheckBox, {74, 72, 73, 79, 81, 82}},
        {"chat layout 0 title bar", 71, kImage, {75}},
        {"chat layout 0 buttons", 71, kButton, {77, 80}},
        {"chat layout 1", 1036, kList, {1049}},
        {"chat layout 1 tabs", 1036, kCheckBox, {1041, 1043, 1042, 1044, 1045, 1046}},
        {"chat layout 1 title bar", 1036, kImage, {1050}},
        {"chat layout 1 buttons", 1036, kButton, {1040, 1052}},
        {"chat layout 2", 1055, kList, {1068}},
        {"chat layout 2 tabs", 1055, kCheckBox, {1060, 1062, 1061, 1063, 1064, 1065}},
        {"chat layout 2 title bar", 1055, kImage, {1069}},
        {"chat layout 2 buttons", 1055, kButton, {1059, 1071}},
        {"character page buttons", 249, kButton, {250, 281, 282, 283, 284, 285}},
        {"character page title bar", 249, kImage, {252}},
        {"inventory group tabs", 286, kCheckBox, {336, 337, 338}},
        {"inventory buttons", 286, kButton, {290, 334, 335}},
        {"inventory title bar and gold", 286, kImage, {289, 331}},
        {"inventory slots", 286, kSlot, {293, 295, 297, 299, 301, 303, 305, 307, 309, 311, 312, 313, 314, 315, 316,
                                          317, 318, 319, 320, 321, 322, 323, 324, 325, 326, 333}},
        {"stance page buttons", 381, kButton, {382, 389, 394, 399, 404, 409, 418, 423, 426, 427}},
        {"stance page title bar and rows", 381, kImage, {384, 386, 387, 391, 392, 396, 397, 401, 402, 406, 407, 415,
                                                         416, 420, 421}},
        {"skill page buttons", 428, kButton, {429, 434, 439, 444, 449, 454, 465, 470, 473, 474}},
        {"skill page title bar and rows", 428, kImage, {456, 432, 437, 442, 447, 452, 463, 468}},
        {"skill page slots", 428, kSlot, {431, 436, 441, 446, 451, 462, 467}},
        {"power page buttons", 475, kButton, {476, 483, 487, 492, 497, 502, 512, 517, 520, 521}},
        {"power page title bar and rows", 475, kImage, {478, 481, 485, 490, 495, 500, 510, 515}},
        {"power page slots", 475, kSlot, {480, 488, 493, 498, 503, 509, 514}},
        {"party screen buttons", 522, kButton, {523, 532, 559, 566, 593, 600, 611, 612, 615, 616, 617}},
        {"party screen title bar", 522, kImage, {525}},
        {"party screen gauges", 522, kHGauge, {529, 530, 546, 547, 563, 564, 580, 581, 597, 598}},
        {"quest list", 618, kList, {623}},
        {"quest page tabs", 618, kCheckBox, {624, 625, 631}},
        {"quest buttons", 618, kButton, {619, 626, 629, 630}},
        {"quest title bar and page-0 objects", 618, kImage, {621, 627, 628}},
        {"container tabs", 107, kCheckBox, {133, 134, 135}},
        {"container buttons", 107, kButton, {110, 130, 131, 132}},
        {"container title bar", 107, kImage, {108}},
        {"container slots", 107, kSlot, {113, 114, 115, 116, 117, 118, 119, 120, 121, 122, 123, 124, 125, 126, 127,
                                         128}},
        {"loot buttons", 163, kButton, {167, 175}},
        {"loot title bar", 163, kImage, {164}},
        {"loot slots", 163, kSlot, {169, 170, 171, 172, 173, 174}},
        {"amount entry", 99, kTextBox, {106}},
        {"amount buttons", 99, kButton, {101, 102, 103, 104}},
        {"amount title bar", 99, kImage, {100}},
        {"merchant buttons and rows", 339, kButton, {340, 361, 362, 363, 364, 379, 380, 342, 343, 346, 347, 350, 351,
                                                     354, 355, 358, 359, 370, 371, 374, 375}},
        {"merchant title bar", 339, kImage, {366}},
        {"second merchant buttons and rows", 994, kButton, {1029, 1030, 1031, 1032, 1000, 1001, 1004, 1005, 1008, 1009,
                                                            1012, 1013, 1016, 1017, 1020, 1021, 1024, 1025}},
        {"second merchant title bar", 994, kImage, {996}},
        {"clan upgrade buttons and rows", 1074, kButton, {1109, 1110, 1111, 1112, 1078, 1079, 1082, 1083, 1086, 1087,
                                                          1090, 1091, 1094, 1095, 1098, 1099, 1102, 1103}},
        {"clan upgrade title bar and tab objects", 1074, kImage, {1076, 1075, 1113, 1114, 1115}},
        {"side pocket buttons", 176, kButton, {179, 187}},
        {"side pocket title bar", 176, kImage, {177}},
        {"side pocket slots", 176, kSlot, {181, 182, 183, 184, 185, 186}},
        {"trade title", 136, kTextBox, {139}},
        {"trade buttons (its block-only 150 is the message box here)", 136, kButton, {140, 154}},
        {"trade agree boxes, the partner's and the own", 136, kCheckBox, {151, 155}},
        {"trade title bar", 136, kImage, {137}},
        {"trade slots", 136, kSlot, {142, 143, 144, 145, 146, 147, 157, 158, 159, 160, 161, 162}},
        {"brother page", 632, kList, {637}},
        {"brother page buttons", 632, kButton, {633, 638, 639, 640}},
        {"brother page title bar", 632, kImage, {635}},
        {"clan page", 643, kList, {648}},
        {"clan page buttons", 643, kButton, {644, 649, 653, 650}},
        {"clan page title bar", 643, kImage, {646}},
        {"friend page", 654, kList, {659}},
        {"friend page buttons", 654, kButton, {655, 660, 661, 662}},
        {"friend page title bar", 654, kImage, {657}},
        {"ignore page", 735, kList, {739}},
        {"ignore page buttons", 735, kButton, {742, 743, 744, 745}},
        {"ignore page title bar", 735, kImage, {737}},
        {"who page", 746, kList, {750}},
        {"who page buttons", 746, kButton, {753, 754, 755, 756}},
        {"who page title bar", 746, kImage, {748}},
        {"clan ban page", 757, kList, {760}},
        {"clan ban page buttons", 757, kButton, {764, 765, 766, 767}},
        {"clan ban page title bar", 757, kImage, {763}},
        {"guild list page", 916, kList, {921}},
        {"guild list page buttons", 916, kButton, {919, 924, 925, 926}},
        {"guild list page title bar", 916, kImage, {918}},
        {"clan information page", 927, kList, {931}},
        {"clan information page buttons", 927, kButton, {932, 933}},
        {"clan information page title bar", 927, kImage, {929}},
        {"guild member page", 934, kList, {938}},
        {"guild member page buttons", 934, kButton, {941, 942, 943, 944}},
        {"guild member page title bar", 934, kImage, {936}},
        {"guild information page", 1230, kList, {1232}},
        {"guild information page buttons", 1230, kButton, {1240, 1241, 1242, 1243}},
        {"guild information title bar and sub-page objects", 1230, kImage, {1239, 1235, 1236, 1237, 1238}},
        {"auction buttons and rows", 695, kButton, {698, 717, 718, 719, 730, 731, 734, 702, 703, 704, 706, 707, 708,
                                                    710, 711, 712, 714, 715, 716, 721, 722, 723, 725, 726, 727}},
        {"auction title bar", 695, kImage, {697}},
        {"graphics options tabs", 189, kCheckBox, {195, 194, 196, 210}},
        {"graphics options buttons", 189, kButton, {193, 201, 206, 207, 208, 209}},
        {"graphics options title bar", 189, kImage, {190}},
        {"graphics options sliders", 189, kHScrollBar, {198, 202, 203, 204, 205}},
        {"sound options tabs", 233, kCheckBox, {238, 239, 240, 248}},
        {"sound options buttons", 233, kButton, {237, 241}},
        {"sound options check boxes", 233, kCheckBox, {246, 247}},
        {"sound options title bar", 233, kImage, {234}},
        {"sound options sliders", 233, kHScrollBar, {243, 244}},
        {"interface options tabs", 211, kCheckBox, {217, 218, 219, 227}},
        {"interface options buttons", 211, kButton, {215, 216}},
        {"interface options check boxes", 211, kCheckBox, {222, 223, 224, 225, 226}},
        {"interface options title bar", 211, kImage, {212}},
        {"interface options sliders", 211, kHScrollBar, {230, 231, 232}},
        {"chat options tabs", 1116, kCheckBox, {1120, 1121, 1122, 1123}},
        {"chat options buttons", 1116, kButton, {1124, 1125}},
        {"chat options check boxes", 1116, kCheckBox, {1128, 1129, 1132, 1133, 1136, 1137, 1140, 1141, 1144, 1145}},
        {"chat options title bar", 1116, kImage, {1118}},
        {"filter title", 775, kTextBox, {799}},
        {"filter buttons and rows", 775, kButton, {801, 802, 803, 804, 779, 780, 782, 783, 785, 786, 788, 789, 791,
                                                   792, 794, 795, 797, 798}},
        {"filter title bar", 775, kImage, {776}},
        {"target buttons", 880, kButton, {883}},
        {"target title bar and data marks", 880, kImage, {881, 882, 886, 887, 888}},
        {"target name, clan and relation", 880, kTextBox, {884, 889, 890}},
        {"target gauge", 880, kHGauge, {885}},
        {"tell target buttons", 875, kButton, {877, 879}},
        {"tell target title bar", 875, kImage, {878}},
        {"large map area and title bar", 891, kImage, {892, 901}},
        {"large map close", 891, kButton, {902}},
        {"chain power buttons", 947, kButton, {952, 953, 954}},
        {"chain power heads and grid", 947, kSlot, {957, 970, 983, 959, 961, 963, 965, 967, 972, 974, 976, 978, 980,
                                                    985, 987, 989, 991, 993}},
        {"chain power title bar", 947, kImage, {949}},
        {"small party rows and title bar", 1188, kImage, {1191, 1193, 1198, 1202, 1206, 1210, 1214, 1218, 1222,
                                                          1226}},
        {"small party buttons", 1188, kButton, {1190, 1192, 1197, 1201, 1205, 1209, 1213, 1217, 1221, 1225, 1229}},
        {"small party gauges", 1188, kHGauge, {1195, 1199, 1203, 1207, 1211, 1215, 1219, 1223, 1227}},
        {"quantity entry", 768, kTextBox, {772}},
        {"quantity buttons", 768, kButton, {770, 773, 774}},
        {"quantity title bar", 768, kImage, {769}},
        {"bug report entries", 816, kTextBox, {821, 824}},
        {"bug report buttons", 816, kButton, {825, 826, 827}},
        {"bug report title bar", 816, kImage, {819}},
        {"guild name entry", 911, kTextBox, {912}},
        {"guild name buttons", 911, kButton, {913, 914}},
        {"guard range buttons", 1152, kButton, {1153}},
        {"guard range title bar and range marks", 1152, kImage, {1154, 1158, 1159}},
        {"guard range name", 1152, kTextBox, {1155}},
        {"guard range gauge", 1152, kHGauge, {1156}},
        {"tip buttons", 1160, kButton, {1163, 1167}},
        {"tip check box", 1160, kCheckBox, {1179}},
        {"tutorial title bars", 1244, kImage, {1245, 1246}},
        {"tutorial buttons", 1244, kButton, {1260, 1261, 1262}},
        {"message box text", 150, kList, {152}},
        {"message box OK", 150, kButton, {153}},
        {"question text", 1180, kList, {1183}},
        {"question buttons", 1180, kButton, {1184, 1185, 1186, 1187}},
        {"question title bar", 1180, kImage, {1181}},
        {"notice text", 1146, kList, {1149}},
        {"notice buttons", 1146, kButton, {1150, 1151}},
        {"notice title bar", 1146, kImage, {1147}},
        {"popup rows", 671, kImage, {672, 674, 676, 678, 680, 682, 684, 686, 688, 690}},
        {"popup entries: the rows' label boxes", 671, kTextBox, {673, 675, 677, 679, 681, 683, 685, 687, 689, 691}},
        {"restore button of the hidden interface", 63, kButton, {65}},
        {"see-through objects", 692, kImage, {693, 694}},
    };
    return table;
}

// The menu project's objects that the screens, their handlers and the creation pages name.
const std::vector<Objects>& MenuObjects() {
    // Same shape for the menu project: the first row lists the screens and boxes under the root,
    // and the later rows are grouped under them; 152 and 153 form the message box here as in the
    // game table.
    static const std::vector<Objects> table = {
        {"screens and boxes", kRoot, kImage, {3, 8, 20, 48, 0, 136, 164, 154, 195, 145, 150, 160}},
        {"title buttons", 3, kButton, {5, 6, 7}},
        {"login hidden parts", 8, kImage, {11, 12}},
        {"login check box", 8, kCheckBox, {13}},
        {"login boxes", 8, kTextBox, {15, 17}},
        {"login buttons", 8, kButton, {18, 19}},
        {"world list hidden parts", 20, kImage, {23, 25, 44}},
        {"world rows: name and status boxes", 20, kTextBox, {30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41}},
        {"world list buttons", 20, kButton, {42, 43, 46, 47}},
        {"creation panels, steps and tabs", 48, kImage, {56, 57, 58, 59, 60, 61, 79, 85, 112, 117, 129, 130, 131, 132,
                                                          133, 134}},
        {"creation buttons", 48, kButton, {64, 65, 82, 83, 84, 90, 91, 94, 95, 98, 99, 102, 103, 106, 107, 115, 116,
                                           126, 127, 135}},
        {"creation description", 48, kList, {81}},
        {"creation boxes", 48, kTextBox, {62, 66, 67, 68, 69, 70, 71, 72, 73, 74, 75, 76, 77, 78, 118, 119, 120, 121,
                                          122, 123, 124, 92, 96, 100, 104, 108, 111, 113, 114, 125}},
        {"notice button", 0, kButton, {2}},
        {"line-up buttons", 136, kButton, {138, 139, 141, 142, 144}},
        {"line-up hidden part", 136, kImage, {140}},
        {"looks buttons", 164, kButton, {178, 179, 181, 182, 184, 185, 188, 189, 190, 191, 192, 193}},
        {"hint line", 195, kList, {196}},
        {"question text", 145, kList, {147}},
        {"question buttons", 145, kButton, {148, 149}},
        {"message box text", 150, kList, {152}},
        {"message box OK", 150, kButton, {153}},
        {"wait box text", 160, kList, {162}},
        {"wait box cancel", 160, kButton, {163}},
    };
    return table;
}

} // namespace

// Both projects at both widths. Each pass writes the project file for that width, and sets m_menu
// to the project under test, before Attach loads it.
TEST_F(UIEventTest, BothProjectsHoldEveryNamedObjectOfItsTypeAtBothWidths) {
    for (const bool menu : {false, true})
        for (const int32_t width : {800, 1024}) {
            // Failure traces then read, e.g., "menu 1024" followed by the row's label.
            SCOPED_TRACE(std::string(menu ? "menu " : "game ") + std::to_string(width));
            m_folder.Write(menu ? "menu.prj" : "game.prj",
                           menu ? datagen::MenuUIProject(width) : datagen::GameUIProject(width));
            m_menu = menu;
            Attach();
            CGUIObject* root = m_project.GetRoot();
            for (const Objects& row : menu ? MenuObjects() : GameObjects()) {
                SCOPED_TRACE(row.what);
                // kRoot maps to the root itself and a window id to the object found under the
                // root. kAnywhere maps to null, which is never compared. If a window were missing,
                // every id of its rows would fail the parent check.
                CGUIObject* parent = row.parent == kRoot ? root
                                     : row.parent >= 0   ? root->FindById(static_cast<uint32_t>(row.parent))
                                                         : nullptr;
                for (uint32_t id : row.ids) {
                    const CGUIObject* o = root->FindById(id);
                    // ASSERT returns from the whole test body, so the first missing id stops all
                    // later rows, widths and projects; the EXPECTs on type and parent let every
                    // other mismatch be reported.
                    ASSERT_NE(o, nullptr) << id;
                    EXPECT_EQ(o->GetType(), row.type) << id;
                    if (row.parent != kAnywhere) {
                        EXPECT_EQ(o->GetParent(), parent) << id;
                    }
                }
            }
        }
}
