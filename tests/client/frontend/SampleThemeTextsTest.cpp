// The sample set's themed projects as the client loads them, at both screen sizes: every object the client
// writes a text into is a text box there and every object it shows an item's icon in an icon slot, and every
// text box holds a line of the interface's text size on a ground that the client's text colours read against.
#include "gui/GUIObject.h"
#include "gui/GUIProject.h"
#include "gui/GUIScrollTextBox.h"
#include "gui/GUITextBox.h"
#include "gui/GUITextLayout.h"
#include "tests/support/TempFolder.h"
#include "tools/datagen/ProjectWriter.h"
#include "tools/datagen/SampleClientData.h"
#include "tools/datagen/SampleGameTheme.h"
#include "tools/datagen/SampleMenuTheme.h"
#include "tools/datagen/SampleTexts.h"
#include "tools/datagen/UIProjectWriters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int32_t kLeastFontSize = 12;
constexpr double kLeastContrast = 4.5;

// Ids from `first` to `last` in steps.
std::vector<uint32_t> Range(uint32_t first, uint32_t last, uint32_t step = 1) {
    std::vector<uint32_t> ids;
    for (uint32_t id = first; id <= last; id += step) ids.push_back(id);
    return ids;
}

// The objects the client's game code writes its texts into, by the code that writes them: lines in its own
// words, values (a number, a level, a name in a table) that a player reads by the label beside the box or over
// its column, and the lists it appends lines to.
enum class Shown { Line, Value, Scrolling };
struct Written {
    const char* what;
    std::vector<uint32_t> ids;
    Shown shown = Shown::Line;
};
const std::vector<Written>& GameTexts() {
    static const std::vector<Written> table = {
        {"the status panel's health, chi and experience", {60, 61, 62}},
        {"the character window", Range(254, 280), Shown::Value},
        {"the stance list's names, levels and points", {387, 388, 392, 393, 397, 398, 402, 403, 407, 408, 416, 417, 421, 422, 411},
         Shown::Value},
        {"the skill list's names, levels and points", {432, 433, 437, 438, 442, 443, 447, 448, 452, 453, 463, 464, 468, 469, 458},
         Shown::Value},
        {"the power list's names, levels and points", {481, 482, 485, 486, 490, 491, 495, 496, 500, 501, 510, 511, 515, 516, 505},
         Shown::Value},
        {"the party screen's names", {532, 559, 566, 593, 600}, Shown::Value},
        {"the small party window's names", Range(1197, 1229, 4), Shown::Value},
        {"the world map's position, point and area", {894, 895, 900}, Shown::Value},
        {"the bag's gold and weight", {332, 330}, Shown::Value},
        {"the trade's title", {139}},
        {"the trade's own gold", {154}, Shown::Value},
        {"the loot's title", {166}},
        {"the container's title", {111}},
        {"the container's gold", {130}, Shown::Value},
        {"the filter's title and row labels", {799, 779, 782, 785, 788, 791, 794, 797}},
        {"the tell partner's name", {879}, Shown::Value},
        {"the merchant's rows: names and prices", {343, 344, 347, 348, 351, 352, 355, 356, 359, 360, 371, 372, 375, 376},
         Shown::Value},
        {"the hero merchant's rows: names and prices", {1001, 1002, 1005, 1006, 1009, 1010, 1013, 1014, 1017, 1018,
                                                        1021, 1022, 1025, 1026},
         Shown::Value},
        {"the clan upgrades' rows: names and prices", {1079, 1080, 1083, 1084, 1087, 1088, 1091, 1092, 1095, 1096,
                                                       1099, 1100, 1103, 1104},
         Shown::Value},
        {"the auction's rows: names and prices, and the set", {703, 704, 707, 708, 711, 712, 715, 716, 722, 723, 726,
                                                              727, 733},
         Shown::Value},
        {"the target's name, clan and relation", {884, 889, 890}},
        {"the guard's name", {1155}},
        {"the context menu's rows", Range(673, 691, 2)},
        {"the chat line", {946}},
        {"the bug report's address", {821}},
        {"the message and information windows", {68, 670}, Shown::Scrolling},
        {"the chat layouts' lists", {78, 1049, 1068}, Shown::Scrolling},
        {"the tips and the tutorial", {1176, 1258}, Shown::Scrolling},
        {"the clan's and the guild's information", {931, 1232}, Shown::Scrolling},
    };
    return table;
}

// The objects the client's item windows show an item's, a skill's or an effect's icon in, by the code that
// fills them.
const std::vector<Written>& GameIcons() {
    static const std::vector<Written> table = {
        {"the bag's worn slots, the shown group's and the one for what the pointer holds",
         {293, 295, 297, 299, 301, 303, 305, 307, 309, 311, 312, 313, 314, 315, 316, 317, 318, 319, 320, 321, 322, 323,
          324, 325, 326, 333}},
        {"the trade's offers", Range(142, 147)},
        {"the own offer", Range(157, 162)},
        {"the loot", Range(169, 174)},
        {"the container", Range(113, 128)},
        {"the side pocket", Range(181, 186)},
        {"the action bar", Range(24, 33)},
        {"the effect strip", Range(806, 815)},
        {"the merchant's rows", {342, 346, 350, 354, 358, 370, 374}},
        {"the hero merchant's rows", Range(1000, 1024, 4)},
        {"the clan upgrades' rows", Range(1078, 1102, 4)},
        {"the auction's rows", {702, 706, 710, 714, 721, 725}},
    };
    return table;
}

// The windows of the HUD, which carry no title bar: the connection indicator, the action bar, the restore button.
bool IsHudWindow(uint32_t id) { return id == 0 || id == 6 || id == 63; }

// Calls f on every object of the tree below `o`.
void Walk(CGUIObject& o, const std::function<void(CGUIObject&)>& f) {
    f(o);
    for (CGUIObjectList* list : {&o.GetDecorationList(), &o.GetPartList(), &o.GetChildList()})
        for (CGUIObjectNode* n = list->Head(); n; n = n->next) Walk(*n->object, f);
}

// The colour of a texel of the text texture, which keeps four bits a channel.
uint32_t Shown(uint16_t texel) {
    const auto wide = [texel](int shift) { return static_cast<uint32_t>((texel >> shift & 0xF) * 17); };
    return wide(8) << 16 | wide(4) << 8 | wide(0);
}

// The relative luminance of an sRGB colour and the contrast ratio of two.
double Luminance(uint32_t rgb) {
    const auto linear = [](uint32_t c) {
        const double v = c / 255.0;
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(rgb >> 16 & 0xFF) + 0.7152 * linear(rgb >> 8 & 0xFF) + 0.0722 * linear(rgb & 0xFF);
}
double Contrast(uint32_t a, uint32_t b) {
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// A themed project loaded as the client loads it, with the sample settings' text size.
struct LoadedProject {
    LoadedProject(const std::vector<uint8_t>& bytes, uint32_t kind) {
        folder.Write("FontList.dat", datagen::FontListText({{0, "DejaVu Sans"}}));
        folder.Write("theme.prj", bytes);
        project.SetCharSize(datagen::kSampleFontSize);
        loaded = project.Load("theme.prj", nullptr, nullptr, kind) == 1;
    }
    WorkFolder folder;
    CGUIProject project;
    bool loaded = false;
};

struct Theme {
    const char* what;
    std::function<std::vector<uint8_t>(int32_t)> project;
    uint32_t kind;
};
const Theme kThemes[] = {
    {"game", datagen::SampleGameProject, 2},
    {"menu", datagen::SampleMenuProject, 1},
};

// Each themed project at both screen sizes, loaded, given to the look under a trace that names it.
template <class Look>
void ForEachThemedProject(const Look& look) {
    for (const Theme& theme : kThemes)
        for (const int32_t width : {800, 1024}) {
            SCOPED_TRACE(std::string(theme.what) + " " + std::to_string(width));
            LoadedProject loaded(theme.project(width), theme.kind);
            ASSERT_TRUE(loaded.loaded);
            look(loaded);
        }
}

} // namespace

// Each object of the lists is in the game project at both widths, of the kind its list needs.
static void ExpectKinds(const std::vector<Written>& lists, int32_t (*kind)(const Written&)) {
    for (const int32_t width : {800, 1024}) {
        SCOPED_TRACE(width);
        LoadedProject game(datagen::SampleGameProject(width), 2);
        ASSERT_TRUE(game.loaded);
        for (const Written& w : lists) {
            SCOPED_TRACE(w.what);
            for (uint32_t id : w.ids) {
                const CGUIObject* o = game.project.GetRoot()->FindById(id);
                ASSERT_NE(o, nullptr) << id;
                EXPECT_EQ(o->GetType(), kind(w)) << id;
            }
        }
    }
}

TEST(SampleThemeTexts, EveryObjectTheClientWritesIsATextBox) {
    ExpectKinds(GameTexts(), [](const Written& w) {
        return w.shown == Shown::Scrolling ? CGUIObject::kTypeScrollTextBox : CGUIObject::kTypeTextBox;
    });
}

TEST(SampleThemeTexts, EveryObjectTheClientShowsAnIconInIsAnIconSlot) {
    ExpectKinds(GameIcons(), [](const Written&) { return CGUIObject::kTypeIconSlot; });
}

TEST(SampleThemeTexts, TheBagsTheShopsAndTheListsButtonsSayWhatTheyDo) {
    const struct {
        uint32_t id;
        std::u16string text;
    } named[] = {{334, u"Pocket"},   {335, u"Auction"}, {336, u"1"},     {337, u"2"},     {338, u"3"},
                 {361, u"Buy"},      {362, u"Sell"},    {363, u"Identify"}, {364, u"Appraise"}, {379, u"Up"},
                 {380, u"Down"},     {1030, u"Buy"},    {1031, u"Up"},   {1032, u"Down"}, {1110, u"Buy"},
                 {1111, u"Up"},      {1112, u"Down"},   {717, u"Bid"},   {718, u"Sell"},  {719, u"Collect"},
                 {730, u"Up"},       {731, u"Down"},    {734, u"Goods"}, {155, u"Agree"}, {151, u"They agree"},
                 {175, u"Take all"}, {132, u"Take all"}, {131, u"Gold"}, {473, u"Up"},    {474, u"Down"},
                 {426, u"Up"},       {427, u"Down"},    {520, u"Up"},    {521, u"Down"},  {1167, u"Next tip"},
                 {1179, u"No more tips"}, {1163, u"Close"}};
    const std::vector<datagen::ThemeCaption> captions = datagen::SampleGameCaptions(1024);
    for (const auto& n : named) {
        const auto c = std::find_if(captions.begin(), captions.end(), [&](const auto& c) { return c.objectId == n.id; });
        ASSERT_NE(c, captions.end()) << n.id;
        EXPECT_TRUE(datagen::SampleTextOf(c->textId, datagen::kSampleEnglish) == n.text) << n.id;
    }
}

// No caption of either project, in either language, reads like a placeholder: every one is a word or a
// sign, never a bare place number ("#1", "第1").
TEST(SampleThemeTexts, NoCaptionIsAPlaceholder) {
    const auto placeholder = [](const std::u16string& text) {
        const size_t digits = text.find_first_of(u"0123456789");
        return text.empty() || (digits != std::u16string::npos && digits > 0 &&
                                text.find_first_not_of(u"0123456789", digits) == std::u16string::npos &&
                                (text.substr(0, digits) == u"#" || text.substr(0, digits) == u"第"));
    };
    for (const auto& captions : {datagen::SampleMenuCaptions(), datagen::SampleGameCaptions(800), datagen::SampleGameCaptions(1024)})
        for (const datagen::ThemeCaption& c : captions)
            for (uint32_t language : {datagen::kSampleEnglish, datagen::kSampleChinese}) {
                const std::u16string text = datagen::SampleTextOf(c.textId, language);
                EXPECT_FALSE(placeholder(text)) << "object " << c.objectId << " text " << c.textId << " language "
                                                << language << ": " << std::string(text.begin(), text.end());
            }
}

// The text size the sample settings give is at least 12 pixels and every text box shows a line of it; every
// text box draws its own opaque ground, on which each colour the client writes its texts in reads with a
// contrast of 4.5 at least.
TEST(SampleThemeTexts, TextReadsAtBothSizes) {
    EXPECT_GE(datagen::kSampleFontSize, kLeastFontSize);
    const struct {
        const char* what;
        uint32_t colour;
    } colours[] = {
        {"white: most lines, names and numbers", 0xFFFFFF},
        {"red: a chosen world or merchant row, a lowered attribute", 0xFF0000},
        {"green: a raised attribute, a light world, the no-target line", 0x00FF00},
        {"yellow: the chat prompt, map and GM lines", 0xFFFF00},
        {"magenta: system lines and command feedback", 0xFF00FF},
        {"orange: a busy world, a clan rank", 0xFF7F3F},
        {"light red: a full world", 0xFF7F7F},
        {"the message lines' cyan", 0x00FFFF},
        {"the message lines' light cyan", 0x7FFFFF},
        {"the message lines' light blue", 0x7FBFFF},
    };
    ForEachThemedProject([&](LoadedProject& loaded) {
        int32_t boxes = 0;
        Walk(*loaded.project.GetRoot(), [&](CGUIObject& o) {
            CGUITextBox* box = o.GetType() == CGUIObject::kTypeTextBox ? dynamic_cast<CGUITextBox*>(&o) : nullptr;
            if (o.GetType() == CGUIObject::kTypeScrollTextBox)
                box = &dynamic_cast<CGUIScrollTextBox&>(o).GetTextBox();
            // The icon slots' count boxes (id 0) draw a count's digits in the runtime's small font.
            const uint32_t id = o.GetEventId();
            if (!box || id == 0) return;
            ++boxes;
            EXPECT_GE(box->GetCharSize(), kLeastFontSize) << id;
            EXPECT_GE(box->GetVisibleLines(), 1) << id << ": no line of text fits";
            const uint16_t ground = GUITextLayout::BackgroundTexel(box->GetColour(), true);
            ASSERT_EQ(ground >> 12, 0xFu) << id << ": the ground lets the window behind show through";
            for (const auto& c : colours)
                EXPECT_GE(Contrast(Shown(GUITextLayout::Texel(c.colour)), Shown(ground)), kLeastContrast)
                    << id << " " << c.what;
        });
        EXPECT_GT(boxes, 20);
    });
}

// Every text box of the themed projects shows the texels of its own area and no other: the renderer samples a
// pixel at its texture coordinates times the space's 512 texels and mixes the two texels nearest that point,
// so a box whose first pixels fall between texels shows a sliver of its neighbour's text along its edge.
TEST(SampleThemeTexts, EveryTextBoxShowsOnlyTheTexelsOfItsOwnArea) {
    // The first and the last texel the filter reads along one edge of the box's quad: n pixels drawn from the
    // coordinate a to the coordinate b, which the quad's far edge takes.
    const auto reach = [](float a, float b, int32_t n) {
        const auto texels = [](double at) {
            const double left = at * 512.0 - 0.5, first = std::floor(left);
            return std::pair<int32_t, int32_t>{static_cast<int32_t>(first), static_cast<int32_t>(first) + (left - first > 0.02)};
        };
        return std::pair{texels(a).first, texels(a + (b - a) * (n - 1) / n).second};
    };
    ForEachThemedProject([&](LoadedProject& loaded) {
        int32_t boxes = 0;
        Walk(*loaded.project.GetRoot(), [&](CGUIObject& o) {
            const auto* box = o.GetType() == CGUIObject::kTypeTextBox ? dynamic_cast<CGUITextBox*>(&o) : nullptr;
            std::array<float, 8> uv{};
            if (!box || !box->GetTextureRect(uv) || uv[0] < 0) return;
            ++boxes;
            // The area the runtime draws the text into; the quad leaves its last row and column undrawn.
            const GUIRect r = o.GetRect();
            const int32_t column = static_cast<int32_t>(std::lround(uv[0] * 511)), row = static_cast<int32_t>(std::lround(uv[1] * 511));
            const auto [left, right] = reach(uv[0], uv[2], r.width - 1);
            const auto [top, bottom] = reach(uv[1], uv[5], r.height - 1);
            EXPECT_TRUE(left >= column && right < column + r.width && top >= row && bottom < row + r.height)
                << "object " << o.GetEventId() << " at " << column << "," << row << " shows texels " << left << "-" << right
                << ", " << top << "-" << bottom;
        });
        EXPECT_GT(boxes, 20);
    });
}

namespace {

// The captions of the game project drawn as labels or titles in a window: images, each with its rectangle.
struct CaptionImage {
    const CGUIObject* object;
    GUIRect rect;
    uint32_t textId;
};
std::vector<CaptionImage> CaptionImages(CGUIProject& project, int32_t screenWidth) {
    std::vector<CaptionImage> shown;
    for (const datagen::ThemeCaption& c : datagen::SampleGameCaptions(screenWidth)) {
        const CGUIObject* o = project.GetRoot()->FindById(c.objectId);
        if (o && o->GetType() == CGUIObject::kTypeImage) shown.push_back({o, o->GetRect(), c.textId});
    }
    return shown;
}

bool Title(const CaptionImage& caption, const GUIRect& window) { return caption.rect.y == window.y + 2 && caption.rect.height == 24; }

bool Crosses(int32_t a, int32_t aw, int32_t b, int32_t bw) { return a < b + bw && b < a + aw; }

// The label the player reads a value box by: on its row just left of it, or over its column with nothing but
// the column's other values between them.
const CaptionImage* LabelOf(const CGUIObject& box, const std::vector<CaptionImage>& captions) {
    CGUIObject* window = box.GetParent();
    const GUIRect v = box.GetRect(), w = window->GetRect();
    for (const CaptionImage& c : captions) {
        if (c.object->GetParent() != window || Title(c, w)) continue;
        const GUIRect l = c.rect;
        if (l.x + l.width <= v.x && l.x + l.width >= v.x - 8 && Crosses(l.y, l.height, v.y, v.height)) return &c;
        if (l.y + l.height > v.y || !Crosses(l.x, l.width, v.x, v.width)) continue;
        bool onlyValues = true;
        for (CGUIObjectNode* n = window->GetChildList().Head(); n; n = n->next) {
            const GUIRect r = n->object->GetRect();
            if (n->object == &box || n->object == c.object || r.y < l.y + l.height || r.y + r.height > v.y ||
                !Crosses(r.x, r.width, v.x, v.width))
                continue;
            onlyValues = onlyValues && n->object->GetType() == CGUIObject::kTypeTextBox;
        }
        if (onlyValues) return &c;
    }
    return nullptr;
}

} // namespace

// Every value box of the sample game project, at both screen sizes, has a label beside it or over its column,
// which says something in both languages.
TEST(SampleThemeTexts, EveryValueHasItsLabelBesideIt) {
    for (const int32_t width : {800, 1024}) {
        SCOPED_TRACE(width);
        LoadedProject game(datagen::SampleGameProject(width), 2);
        ASSERT_TRUE(game.loaded);
        const std::vector<CaptionImage> captions = CaptionImages(game.project, width);
        for (const Written& w : GameTexts()) {
            if (w.shown != Shown::Value) continue;
            SCOPED_TRACE(w.what);
            for (uint32_t id : w.ids) {
                const CGUIObject* box = game.project.GetRoot()->FindById(id);
                ASSERT_NE(box, nullptr) << id;
                ASSERT_EQ(box->GetType(), CGUIObject::kTypeTextBox) << id;
                const CaptionImage* label = LabelOf(*box, captions);
                ASSERT_NE(label, nullptr) << id << ": no label beside the value";
                for (uint32_t language : {datagen::kSampleEnglish, datagen::kSampleChinese})
                    EXPECT_FALSE(datagen::SampleTextOf(label->textId, language).empty()) << id;
            }
        }
    }
}

// Every window of the sample game project a player opens has a title bar naming it, never the placeholder
// "Window"; what draws nothing (a container) has none.
TEST(SampleThemeTexts, EveryWindowHasATitleOfItsOwn) {
    LoadedProject game(datagen::SampleGameProject(1024), 2);
    ASSERT_TRUE(game.loaded);
    const std::vector<CaptionImage> captions = CaptionImages(game.project, 1024);
    size_t titled = 0;
    for (const datagen::GameUIWindow& w : datagen::GameUIWindows()) {
        SCOPED_TRACE(w.id);
        const CGUIObject* window = game.project.GetRoot()->FindById(w.id);
        if (!window || window->IsContainer() || IsHudWindow(w.id)) continue;
        const auto title = std::find_if(captions.begin(), captions.end(), [&](const CaptionImage& c) {
            return c.object->GetParent() == window && Title(c, window->GetRect());
        });
        ASSERT_NE(title, captions.end()) << "no title bar";
        ++titled;
        for (const auto& [language, placeholder] : {std::pair{datagen::kSampleEnglish, u"Window"},
                                                    std::pair{datagen::kSampleChinese, u"窗口"}}) {
            const std::u16string text = datagen::SampleTextOf(title->textId, language);
            EXPECT_FALSE(text.empty());
            EXPECT_NE(text, placeholder);
        }
    }
    EXPECT_GT(titled, 40u);
}

// The game theme refuses to build over a window that would show a placeholder or a bare number: a window
// without a title of its own, a control without a caption, a value box without a label.
TEST(SampleThemeTexts, TheGameThemeRefusesAWindowWithoutTitleCaptionOrLabel) {
    using P = datagen::GameUIPart;
    const struct {
        const char* what;
        std::vector<datagen::GameUIWindow> windows;
        bool fits;
    } cases[] = {
        {"the who window with its list and close button", {{746, {{750, P::List}}, {{753, P::Button}}}}, true},
        {"the tell window with its partner's name beside its label",
         {{875, {}, {{878, P::Image}, {877, P::Button}, {879, P::Button}}}}, true},
        {"a value box without a label", {{746, {{750, P::List}, {9990, P::Text, datagen::kGameValueChars}}}}, false},
        {"a window without a title", {{9991, {{9992, P::List}}}}, false},
        {"a control without a caption", {{746, {{750, P::List}}, {{9993, P::Button}}}}, false},
    };
    for (const auto& c : cases)
        for (const int32_t width : {800, 1024}) {
            SCOPED_TRACE(std::string(c.what) + " " + std::to_string(width));
            EXPECT_EQ(datagen::SampleGameProjectFits(c.windows, width), c.fits);
        }
    EXPECT_TRUE(datagen::SampleGameProjectFits(datagen::GameUIWindows(), 800));
    EXPECT_TRUE(datagen::SampleGameProjectFits(datagen::GameUIWindows(), 1024));
}
