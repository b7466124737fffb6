#include "gui/GUIButton.h"
#include "gui/GUIGauge.h"
#include "gui/GUIScrollBar.h"
#include "gui/GUISlider.h"
#include "gui/GUIProjectTree.h"
#include "tests/gui/GUITestObjects.h"
#include "renderer/TextureManager.h"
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
        // Style i: u of its top-left corner i / 100, colour 0xFF000000 + i, texture index i.
        for (uint32_t i = 0; i < 18; ++i) {
            header.styles[i].uv[0] = static_cast<float>(i) / 100.0f;
            header.styles[i].colour = 0xFF000000u + i;
            header.styles[i].texture = i;
        }
        for (size_t i = 0; i < 20; ++i) textures.textures[i] = &pool[i];
    }
    GUIProjectTree Build(const datagen::PrjWriter& w) {
        GUIProjectFile file;
        EXPECT_EQ(file.Read(w.Bytes().data(), w.Bytes().size(), nullptr), GUIProjectReadResult::Read);
        return BuildGUIProjectTree(file, nullptr, textures, nullptr, nullptr);
    }
    datagen::PrjHeader header;
    GUITextureTables textures;
    CZPH_Texture pool[20];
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
    b.Draw(nullptr);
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

namespace {

float U(CGUIObject& part) { return part.GetVertices()[0].u; }

} // namespace

TEST(GUIControlsProject, ScrollBarsAndSlidersTakeTheirPartsFromTheStyles) {
    Project p;
    datagen::PrjWriter w(p.header);
    w.Push();
    w.StyledOnly(4, datagen::PrjRect(0, 0, 15, 99, 4));
    w.StyledOnly(5, datagen::PrjRect(0, 200, 99, 215, 5));
    w.StyledOnly(11, datagen::PrjRect(300, 0, 315, 99, 11));
    w.StyledOnly(12, datagen::PrjRect(300, 200, 399, 215, 12));
    const GUIProjectTree tree = p.Build(w);

    const struct {
        uint32_t id;
        int32_t type;
        uint32_t first;   // the first style of the bar
    } bars[] = {{4, CGUIScrollBar::kTypeScrollBar, 0}, {5, CGUIHScrollBar::kTypeHScrollBar, 6}};
    for (const auto& b : bars) {
        SCOPED_TRACE(b.id);
        auto* bar = Find<CGUIScrollBar>(tree, b.id, b.type);
        ASSERT_NE(bar, nullptr);
        const float base = static_cast<float>(b.first) / 100.0f;
        EXPECT_FLOAT_EQ(U(bar->GetDecrement()), base);
        EXPECT_FLOAT_EQ(U(bar->GetIncrement()), base + 0.02f);
        EXPECT_FLOAT_EQ(U(bar->GetThumb()), base + 0.04f);
        EXPECT_FLOAT_EQ(U(bar->GetTrack()), base + 0.05f);
        bar->GetDecrement().OnLeftDown(1, 1);
        bar->GetDecrement().Draw(nullptr);
        EXPECT_FLOAT_EQ(U(bar->GetDecrement()), base + 0.01f);
        EXPECT_EQ(bar->GetDecrement().GetColour(), 0xFF000000u + b.first);
        EXPECT_EQ(bar->GetIncrement().GetColour(), 0xFF000000u + b.first + 2);
        EXPECT_EQ(bar->GetThumb().GetColour(), 0xFF000000u + b.first + 4);
        EXPECT_EQ(bar->GetTrack().GetColour(), 0xFF000000u + b.first + 5);
        for (CGUIObject* part : {static_cast<CGUIObject*>(&bar->GetDecrement()), static_cast<CGUIObject*>(&bar->GetTrack())})
            EXPECT_EQ(part->GetTexture(), &p.pool[b.first]);
        EXPECT_EQ(bar->GetMax(), 5);
        EXPECT_EQ(bar->GetMin(), 0);
        EXPECT_EQ(bar->GetPos(), 0);
        EXPECT_TRUE(bar->GetThumb().IsShown());
    }
    for (uint32_t id : {11u, 12u}) {
        SCOPED_TRACE(id);
        auto* slider = Find<CGUISlider>(tree, id, CGUISlider::kTypeSlider);
        ASSERT_NE(slider, nullptr);
        const uint32_t first = id == 11 ? 12 : 14;
        EXPECT_FLOAT_EQ(U(slider->GetThumb()), static_cast<float>(first) / 100.0f);
        EXPECT_FLOAT_EQ(U(slider->GetTrack()), static_cast<float>(first + 1) / 100.0f);
        EXPECT_EQ(slider->GetThumb().GetColour(), 0xFF000000u + first);
        EXPECT_EQ(slider->GetThumb().GetTexture(), &p.pool[first + 1]);
        EXPECT_EQ(slider->GetMax(), 5);
    }
    EXPECT_EQ(Find<CGUISlider>(tree, 12, CGUISlider::kTypeSlider)->GetThumb().GetRect().height, 16);
}

TEST(GUIControlsProject, GaugesStartFilledAndHorizontalOnesMayHaveTheirOwnFill) {
    const struct {
        const char* what;
        uint32_t version;
        int32_t fillKind;
        float fillU;
        bool fillTextured;
    } cases[] = {
        {"version 3: no fill data", 3, 0, 1.0f, false},
        {"version 4, project texture", 4, 0, 0.5f, true},
        {"version 4, no fill texture", 4, -1, 0.0f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Project p;
        p.header.version = c.version;
        datagen::PrjWriter w(p.header);
        w.Push();
        w.Gauge(datagen::PrjRect(0, 0, 9, 99, 6), {0.25f, 0, 0, 0, 0, 0, 0, 0}, 0xFF00FF00u);
        w.HGauge(datagen::PrjRect(0, 200, 99, 209, 7), {0.75f, 0, 0, 0, 0, 0, 0, 0}, 0xFFFF0000u,
                 {0.5f, 0, 0, 0, 0, 0, 0, 0}, 3, c.fillKind);
        const GUIProjectTree tree = p.Build(w);
        auto* v = Find<CGUIGauge>(tree, 6, CGUIGauge::kTypeGauge);
        auto* h = Find<CGUIHGauge>(tree, 7, CGUIHGauge::kTypeHGauge);
        ASSERT_TRUE(v && h);
        EXPECT_EQ(v->GetMax(), 10);
        EXPECT_EQ(v->GetValue(), 5);
        EXPECT_EQ(v->GetFill().GetRect().y, 50);
        EXPECT_FLOAT_EQ(U(*v), 0.25f);
        EXPECT_FLOAT_EQ(U(v->GetFill()), 1.0f);
        v->Draw(nullptr);
        EXPECT_EQ(v->GetFill().GetColour(), 0xFF00FF00u);
        EXPECT_EQ(h->GetMax(), 5);
        EXPECT_EQ(h->GetValue(), 4);
        EXPECT_EQ(h->GetFill().GetRect().width, 80);
        EXPECT_FLOAT_EQ(U(*h), 0.75f);
        EXPECT_FLOAT_EQ(U(h->GetFill()), c.fillU);
        EXPECT_EQ(h->GetFill().GetTexture(), c.fillTextured ? &p.pool[3] : nullptr);
    }
}
