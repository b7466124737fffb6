// The options window's four pages written back from the stored settings on the game project's controls: on
// their own from stored values, and after each control the player changes.
#include "GameWindowsRig.h"

#include "gui/GUIButton.h"
#include "gui/GUIRangeBar.h"

#include <climits>
#include <string>
#include <vector>

namespace {

struct OptionsRig : GameWindowsRig {
    int32_t Slider(uint32_t id) {
        auto* bar = dynamic_cast<CGUIRangeBar*>(Ui().FindObject(id));
        return bar ? bar->GetPos() : -1;
    }
    // The boxes of the ids that are checked, in the order given.
    std::vector<uint32_t> Checked(std::initializer_list<uint32_t> ids) {
        std::vector<uint32_t> out;
        for (uint32_t id : ids) {
            auto* box = dynamic_cast<CGUICheckBox*>(Ui().FindObject(id));
            EXPECT_NE(box, nullptr) << id;
            if (box && box->IsChecked()) out.push_back(id);
        }
        return out;
    }
    MVL_SystemSettings& Settings() { return game->m_data.m_settings; }
};

using Ids = std::vector<uint32_t>;

} // namespace

TEST(OptionsWindow, VolumeSlidersShowTheInverseOfTheSettersLaw) {
    struct Case { int32_t attenuation; int32_t slider; };
    const Case cases[] = {
        {0, 99},          // the single-precision level lies just below 101
        {-10000, 0}, {-5000, 9}, {-100, 95},
        {-700, 72},       // what the default slider 75 stores
        {INT32_MAX, 100}, // far past full: the percentage's low 8 bits, held at 100
        {INT32_MIN, 39},  // formed in 64 bits, its low 8 bits are 80
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attenuation);
        OptionsRig rig;
        rig.Settings().MusicVolume = c.attenuation;
        rig.Settings().SoundVolume = c.attenuation;
        rig.game->ShowSoundOptions();
        EXPECT_EQ(rig.Slider(243), c.slider);
        EXPECT_EQ(rig.Slider(244), c.slider);
    }
}

TEST(OptionsWindow, GraphicsPageShowsTheViewDistanceByIndex) {
    struct Case { int32_t distance; int32_t index; };
    const Case cases[] = {{16000, 0}, {20000, 1}, {30000, 2}, {40000, 3}, {50000, 4}, {35000, 2}, {-1, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        OptionsRig rig;
        MVL_SystemSettings& s = rig.Settings();
        s.MaxViewDistance = c.distance;
        s.Gamma = 64;
        s.PCDetailValue = 1;
        s.ShadowDetailValue = 0;
        s.EnvironmentDetailValue = 3;
        rig.game->ShowGraphicsOptions();
        EXPECT_EQ(rig.Slider(205), c.index);
        EXPECT_EQ(rig.Slider(198), 64);
        EXPECT_EQ(rig.Slider(202), 1);
        EXPECT_EQ(rig.Slider(203), 0);
        EXPECT_EQ(rig.Slider(204), 3);
    }
}

TEST(OptionsWindow, InterfacePageChecksOneFeedbackModeAndOneTooltipBox) {
    struct Case { int32_t mode, tooltips; Ids checked; };
    const Case cases[] = {
        {0, 1, {224, 225}}, {1, 0, {222, 226}}, {2, 1, {223, 225}}, {5, 1, {223, 225}}, {-1, 7, {223, 225}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        OptionsRig rig;
        for (uint32_t id : {222u, 223u, 224u, 225u, 226u}) rig.Ui().SetCheckBox(id, 1);
        rig.Settings().FeedbackMode = c.mode;
        rig.Settings().EnableToolTip = c.tooltips;
        rig.Settings().MouseSpeed = 12;
        rig.Settings().ToolTipSpeed = 600;
        rig.Settings().CameraTurnSpeed = 3;
        rig.game->ShowInterfaceOptions();
        EXPECT_EQ(rig.Checked({222, 223, 224, 225, 226}), c.checked);
        EXPECT_EQ(rig.Slider(230), 12);
        EXPECT_EQ(rig.Slider(231), 600);
        EXPECT_EQ(rig.Slider(232), 3);
    }
}

TEST(OptionsWindow, EffectsPageChecksTheOffBoxOfASetMessageFlag) {
    struct Case { uint32_t flags; int32_t effects, blur; Ids checked; };
    const Case cases[] = {
        {0x06, 1, 1, {1128, 1141, 1137, 1132, 1144}},
        {0x00, 0, 0, {1129, 1140, 1136, 1132, 1145}},
        {0x0E, 1, 0, {1128, 1141, 1137, 1133, 1145}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        OptionsRig rig;
        rig.game->m_data.m_own.characterFlags = c.flags;
        rig.Settings().ShowVFX = c.effects;
        rig.Settings().ShowMotionBlur = c.blur;
        rig.game->ShowEffectOptions();
        EXPECT_EQ(rig.Checked({1128, 1129, 1140, 1141, 1136, 1137, 1132, 1133, 1144, 1145}), c.checked);
    }
}

// The player's clicks reach the setters, which store the value and write the page back.
TEST(OptionsWindow, ChangedControlsShowTheStoredState) {
    OptionsRig rig;
    rig.Ui().ShowOptionsWindow(1, 0, 0);
    rig.Click(209);                          // preset 3
    EXPECT_EQ(rig.Slider(202), 3);
    EXPECT_EQ(rig.Slider(204), 3);
    EXPECT_EQ(rig.Slider(205), 3);
    EXPECT_EQ(rig.Slider(198), 50);

    rig.Click(194);                          // the sound page
    rig.Click(247);                          // repeat music off
    EXPECT_EQ(rig.Checked({246, 247}), Ids{247});
    rig.Click(246);
    EXPECT_EQ(rig.Checked({246, 247}), Ids{246});

    rig.Click(240);                          // the interface page
    rig.Click(224);                          // feedback mode 0
    EXPECT_EQ(rig.Checked({222, 223, 224}), Ids{224});
    rig.Click(226);
    EXPECT_EQ(rig.Checked({225, 226}), Ids{226});
    rig.Click(216);                          // defaults: mode 2, tooltips on
    EXPECT_EQ(rig.Checked({222, 223, 224, 225, 226}), (Ids{223, 225}));
    EXPECT_EQ(rig.Slider(230), 10);

    rig.Click(227);                          // the effects page
    rig.Click(1137);                         // flag 4 set
    EXPECT_EQ(rig.Checked({1136, 1137}), Ids{1137});
    rig.Click(1145);
    EXPECT_EQ(rig.Checked({1144, 1145}), Ids{1145});
    rig.Click(1125);                         // defaults
    EXPECT_EQ(rig.Checked({1128, 1140, 1136, 1132, 1144}), (Ids{1128, 1140, 1136, 1132, 1144}));
}
