#pragma once
#include "client/app/MVL_Game.h"
#include "gui/GUIButton.h"
#include "tools/datagen/SampleMenuTheme.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

// One drawn screen of the sample theme, taken from the client's renderer, with the captions and windows
// shown on it, and the checks every such screen passes.

inline bool ShownWithItsParents(const CGUIObject* o) {
    for (; o; o = o->GetParent())
        if (!o->IsShown()) return false;
    return true;
}

inline bool Overlap(const GUIRect& a, const GUIRect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

struct ThemeCaptionShown {
    uint32_t id;
    uint32_t textId;
    GUIRect rect;
};

struct ThemeShot {
    std::string name;
    std::vector<uint8_t> pixels;   // B, G, R, A from the top
    uint32_t width = 0, height = 0;
    std::vector<ThemeCaptionShown> captions;
    std::vector<std::pair<uint32_t, GUIRect>> windows;

    // The frame the client last drew, written beside the test program as "theme_<name>.bmp", with the
    // captions shown on it.
    void Take(CMVL_Game& game, const std::vector<datagen::ThemeCaption>& all) {
        CZPH_Renderer* renderer = game.Engine()->Renderer();
        pixels = renderer->CaptureScreen(&width, &height);
        const auto path = std::filesystem::read_symlink("/proc/self/exe").parent_path() / ("theme_" + name + ".bmp");
        renderer->SaveScreenshot(path.string().c_str());
        for (const datagen::ThemeCaption& c : all) {
            CGUIObject* o = game.m_uiEvent.FindObject(c.objectId);
            if (o && ShownWithItsParents(o)) captions.push_back({c.objectId, c.textId, o->GetRect()});
        }
    }

    bool Ink(int32_t x, int32_t y) const {
        const uint8_t* p = &pixels[(static_cast<size_t>(y) * width + static_cast<size_t>(x)) * 4];
        const int32_t ink[3] = {static_cast<int32_t>(datagen::kThemeInk & 0xFF), static_cast<int32_t>(datagen::kThemeInk >> 8 & 0xFF),
                                static_cast<int32_t>(datagen::kThemeInk >> 16 & 0xFF)};
        return std::abs(p[0] - ink[0]) + std::abs(p[1] - ink[1]) + std::abs(p[2] - ink[2]) <= 60;
    }

    // Every caption shown leaves ink inside its object and none on the object's edge (a caption cut by its
    // cell would reach it), and the windows shown together do not overlap.
    void Check() const {
        SCOPED_TRACE(name);
        EXPECT_FALSE(captions.empty());
        for (const ThemeCaptionShown& c : captions) {
            SCOPED_TRACE(c.id);
            const GUIRect r = c.rect;
            ASSERT_GE(r.x, 0);
            ASSERT_GE(r.y, 0);
            ASSERT_LE(r.x + r.width, static_cast<int32_t>(width));
            ASSERT_LE(r.y + r.height, static_cast<int32_t>(height));
            int32_t inside = 0, edge = 0;
            for (int32_t y = r.y; y < r.y + r.height; ++y)
                for (int32_t x = r.x; x < r.x + r.width; ++x) {
                    if (!Ink(x, y)) continue;
                    const bool onEdge = x == r.x || y == r.y || x == r.x + r.width - 1 || y == r.y + r.height - 1;
                    ++(onEdge ? edge : inside);
                }
            EXPECT_GE(inside, 6) << "no caption drawn";
            EXPECT_EQ(edge, 0) << "the caption reaches the object's edge";
        }
        for (size_t i = 0; i < windows.size(); ++i)
            for (size_t j = i + 1; j < windows.size(); ++j)
                EXPECT_FALSE(Overlap(windows[i].second, windows[j].second)) << windows[i].first << " and " << windows[j].first;
    }
};

// Every button, check box and radio button under the object.
inline void CollectButtons(CGUIObject* o, std::vector<uint32_t>& out) {
    if (dynamic_cast<CGUIButton*>(o)) out.push_back(o->GetEventId());
    o->GetChildList().ForEach([&](CGUIObject* child) { CollectButtons(child, out); });
}
