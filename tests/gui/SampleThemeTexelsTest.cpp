// The sample set's themed projects as the client loads them, with the GUI runtime attached: every box that
// text is drawn into has its texels of a character space to itself, apart from every other box of the project
// and from the boxes the runtime draws its tooltip, its floating labels and the pointer's count into. A box
// that shares texels with another shows the other's text, and keeps showing it after the other is gone.
#include "gui/GUIEventHandler.h"
#include "gui/GUIIconSlot.h"
#include "gui/GUIObject.h"
#include "gui/GUIProject.h"
#include "gui/GUITextBox.h"
#include "tests/support/TempFolder.h"
#include "tools/datagen/SampleGameTheme.h"
#include "tools/datagen/SampleMenuTheme.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int32_t kLastTexel = CGUIProject::kCharSpaceEdge - 1;

// The texels of one character space that a text box covers, first and last row and column included.
struct Texels {
    std::string who;
    uint32_t space;
    int32_t left, top, right, bottom;
};

std::string Describe(const Texels& t) {
    return t.who + " (space " + std::to_string(t.space) + ", columns " + std::to_string(t.left) + "-" +
           std::to_string(t.right) + ", rows " + std::to_string(t.top) + "-" + std::to_string(t.bottom) + ")";
}

bool Share(const Texels& a, const Texels& b) {
    return a.space == b.space && a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

// What the box covers, as the runtime draws and shows it: the area its text is written into, from its texture
// coordinates' top-left times 511 as wide and high as its text area; and the texels the filter mixes to show
// it, the two nearest each of its texture coordinates times 512. Nothing when its texture is no character space.
std::optional<Texels> TexelsOf(const CGUITextBox& box, CGUIProject& project, const std::string& who) {
    std::array<float, 8> uv{};
    const CZPH_Texture* texture = box.GetTextureRect(uv);
    uint32_t space = 0;
    while (space < CGUIProject::kCharSpaces && (!texture || texture != project.GetCharSpaceTexture(space))) ++space;
    if (space == CGUIProject::kCharSpaces) return std::nullopt;
    const GUITextBoxShape& area = box.Layout().Shape();
    const auto written = [](float at) { return static_cast<int32_t>(std::lround(at * kLastTexel)); };
    const auto shown = [&uv](size_t axis, bool last) {
        float at = uv[axis];
        for (size_t corner = axis; corner < uv.size(); corner += 2)
            at = last ? std::max(at, uv[corner]) : std::min(at, uv[corner]);
        const double texel = at * static_cast<double>(CGUIProject::kCharSpaceEdge) - 0.5;
        return static_cast<int32_t>(last ? std::ceil(texel) : std::floor(texel));
    };
    const int32_t column = written(uv[0]), row = written(uv[1]);
    Texels t{who, space, std::min(column, shown(0, false)), std::min(row, shown(1, false)),
             std::max(column + area.areaWidth - 1, shown(0, true)), std::max(row + area.areaHeight - 1, shown(1, true))};
    t.left = std::max(t.left, 0);
    t.top = std::max(t.top, 0);
    t.right = std::min(t.right, kLastTexel);
    t.bottom = std::min(t.bottom, kLastTexel);
    if (t.left > t.right || t.top > t.bottom) return std::nullopt;
    return t;
}

// Every text box of the tree below `o`, named by what holds it: its own id, or its scrolling text box's or its
// icon slot's.
void CollectBoxes(CGUIObject& o, const CGUIObject* holder, CGUIProject& project, std::vector<Texels>& out) {
    if (const auto* box = dynamic_cast<const CGUITextBox*>(&o)) {
        const int32_t kind = holder ? holder->GetType() : CGUIObject::kTypeBase;
        std::string who = "text box " + std::to_string(o.GetEventId());
        if (kind == CGUIObject::kTypeScrollTextBox) who = "scrolling text box " + std::to_string(holder->GetEventId());
        if (kind == CGUIObject::kTypeIconSlot) who = "the count of icon slot " + std::to_string(holder->GetEventId());
        if (const auto t = TexelsOf(*box, project, who)) out.push_back(*t);
    }
    for (CGUIObjectList* list : {&o.GetDecorationList(), &o.GetPartList(), &o.GetChildList()})
        for (CGUIObjectNode* n = list->Head(); n; n = n->next) CollectBoxes(*n->object, &o, project, out);
}

struct Theme {
    const char* what;
    std::vector<uint8_t> (*project)(int32_t screenWidth);
    uint32_t kind;
};

} // namespace

TEST(SampleThemeTexels, NoTwoTextBoxesShareTexels) {
    const Theme themes[] = {
        {"game", datagen::SampleGameProject, 2},
        {"menu", datagen::SampleMenuProject, 1},
    };
    for (const Theme& theme : themes)
        for (const int32_t width : {800, 1024}) {
            SCOPED_TRACE(std::string(theme.what) + " " + std::to_string(width));
            TempFolder folder;
            folder.Write("theme.prj", theme.project(width));
            CGUIProject project;
            ASSERT_EQ(project.Load(folder.Unix("theme.prj").c_str(), nullptr, nullptr, theme.kind), 1);
            CGUIEventHandler handler;
            handler.AttachProject(&project);

            std::vector<Texels> boxes;
            const auto runtimeBox = [&](CGUITextBox* box, const std::string& who) {
                ASSERT_NE(box, nullptr) << who;
                const auto t = TexelsOf(*box, project, who);
                ASSERT_TRUE(t.has_value()) << who;
                boxes.push_back(*t);
            };
            runtimeBox(handler.GetTooltipBox(), "the tooltip");
            for (int32_t i = 0; i < datagen::kGameLabelsShown; ++i)
                runtimeBox(handler.GetLabelBox(i), "floating label " + std::to_string(i));
            ASSERT_NE(handler.GetCursorObject(), nullptr);
            runtimeBox(&handler.GetCursorObject()->GetCountBox(), "the pointer's count");
            // The runtime's own boxes come first: they may share texels among themselves.
            const size_t runtime = boxes.size();
            CollectBoxes(*project.GetRoot(), nullptr, project, boxes);
            EXPECT_GT(boxes.size() - runtime, 20u);

            for (size_t i = 0; i < boxes.size(); ++i)
                for (size_t j = std::max(i + 1, runtime); j < boxes.size(); ++j)
                    EXPECT_FALSE(Share(boxes[i], boxes[j])) << Describe(boxes[i]) << " and " << Describe(boxes[j])
                                                            << " share texels";
        }
}
