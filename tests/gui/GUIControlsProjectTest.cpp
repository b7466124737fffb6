#include "gui/GUIButton.h"
#include "gui/GUIProjectTree.h"
#include "tests/gui/GUITestObjects.h"
#include "tools/datagen/ProjectWriter.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr datagen::PrjQuad kUnselected = {0.1f, 0.1f, 0.2f, 0.1f, 0.2f, 0.2f, 0.1f, 0.2f};
constexpr datagen::PrjQuad kSelected = {0.3f, 0.3f, 0.4f, 0.3f, 0.4f, 0.4f, 0.3f, 0.4f};

struct Project {
    Project() {
        header.version = 5;
        header.styles[19].uv = kUnselected;
        header.styles[18].uv = kSelected;
    }
    GUIProjectTree Build(const datagen::PrjWriter& w) {
        GUIProjectFile file;
        EXPECT_EQ(file.Read(w.Bytes().data(), w.Bytes().size(), nullptr), GUIProjectReadResult::Read);
        return BuildGUIProjectTree(file, nullptr, textures, nullptr, nullptr);
    }
    datagen::PrjHeader header;
    GUITextureTables textures;
};

template <class T>
T* Find(const GUIProjectTree& tree, uint32_t id, int32_t type) {
    CGUIObject* o = tree.root->FindById(id);
    EXPECT_NE(o, nullptr);
    if (!o) return nullptr;
    EXPECT_EQ(o->GetType(), type);
    return static_cast<T*>(o);
}

float TopLeftU(CGUIButton& b) {
    b.UpdateLook();
    return b.GetVertices()[0].u;
}

} // namespace

TEST(GUIControlsProject, ButtonsTakeTheirLooksFromTheRecordOrTheStyles) {
    Project p;
    datagen::PrjWriter w(p.header);
    w.Push();
    w.Button(datagen::PrjRect(0, 0, 9, 9, 1), {0.5f, 0, 0, 0, 0, 0, 0, 0}, {0.75f, 0, 0, 0, 0, 0, 0, 0});
    w.CheckBox(datagen::PrjRect(20, 0, 29, 9, 2), {0.25f, 0, 0, 0, 0, 0, 0, 0}, {0.125f, 0, 0, 0, 0, 0, 0, 0});
    w.StyledOnly(3, datagen::PrjRect(40, 0, 49, 9, 3));
    const GUIProjectTree tree = p.Build(w);

    auto* button = Find<CGUIButton>(tree, 1, CGUIButton::kTypeButton);
    auto* box = Find<CGUICheckBox>(tree, 2, CGUICheckBox::kTypeCheckBox);
    auto* radio = Find<CGUIRadioButton>(tree, 3, CGUIRadioButton::kTypeRadioButton);
    ASSERT_TRUE(button && box && radio);
    EXPECT_EQ(button->GetState(), CGUIButton::kStateIdle);
    EXPECT_EQ(box->IsChecked(), 0);
    EXPECT_EQ(radio->IsChecked(), 0);
    EXPECT_FLOAT_EQ(TopLeftU(*button), 0.5f);
    EXPECT_FLOAT_EQ(TopLeftU(*box), 0.25f);
    EXPECT_FLOAT_EQ(TopLeftU(*radio), 0.1f);
    button->OnLeftDown(1, 1);
    box->SetChecked(1);
    radio->SetChecked(1);
    EXPECT_FLOAT_EQ(TopLeftU(*button), 0.75f);
    EXPECT_FLOAT_EQ(TopLeftU(*box), 0.125f);
    EXPECT_FLOAT_EQ(TopLeftU(*radio), 0.3f);
}
