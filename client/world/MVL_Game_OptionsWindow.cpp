#include "client/app/MVL_Game.h"

#include <cmath>
#include <cstdint>
#include <iterator>

namespace {

constexpr int32_t kHorizontal = 0;

// The view distances the range slider steps through; any other distance shows the middle one.
constexpr int32_t kViewRangeSteps[] = {16000, 20000, 30000, 40000, 50000};
constexpr int32_t kMiddleViewRange = 2;

int32_t ViewRangeIndex(int32_t distance) {
    for (int32_t i = 0; i < static_cast<int32_t>(std::size(kViewRangeSteps)); ++i)
        if (kViewRangeSteps[i] == distance) return i;
    return kMiddleViewRange;
}

// The inverse of the setters' logarithmic volume law, in single precision as the slider always showed it: a
// full volume shows 99. The percentage is formed in 64 bits, so a stored value far outside -10000..0 cannot
// overflow; it is then cut to 8 bits.
int32_t VolumeSlider(int32_t attenuation) {
    const uint8_t percent = static_cast<uint8_t>((int64_t{attenuation} + 10000) * 100 / 10000);
    const float scale = std::log(101.0f);
    const float exponent = scale * static_cast<float>(percent) * 0.01f;
    const float level = std::exp(exponent);
    const uint8_t slider = static_cast<uint8_t>(static_cast<int32_t>(level) - 1);
    return slider > 100 ? 100 : slider;
}

struct BoxPair {
    uint32_t on, off;
};

} // namespace

void CMVL_Game::ShowGraphicsOptions() {
    const MVL_SystemSettings& s = m_data.m_settings;
    m_uiEvent.SetScrollBarPos(198, kHorizontal, s.Gamma);
    m_uiEvent.SetScrollBarPos(202, kHorizontal, s.PCDetailValue);
    m_uiEvent.SetScrollBarPos(203, kHorizontal, s.ShadowDetailValue);
    m_uiEvent.SetScrollBarPos(204, kHorizontal, s.EnvironmentDetailValue);
    m_uiEvent.SetScrollBarPos(205, kHorizontal, ViewRangeIndex(s.MaxViewDistance));
}

void CMVL_Game::ShowSoundOptions() {
    const MVL_SystemSettings& s = m_data.m_settings;
    m_uiEvent.SetScrollBarPos(243, kHorizontal, VolumeSlider(s.MusicVolume));
    m_uiEvent.SetScrollBarPos(244, kHorizontal, VolumeSlider(s.SoundVolume));
    m_uiEvent.SetCheckBox(246, s.RepeatMusic != 0 ? 1 : 0);
    m_uiEvent.SetCheckBox(247, s.RepeatMusic != 0 ? 0 : 1);
}

void CMVL_Game::ShowInterfaceOptions() {
    const MVL_SystemSettings& s = m_data.m_settings;
    m_uiEvent.SetScrollBarPos(230, kHorizontal, s.MouseSpeed);
    m_uiEvent.SetScrollBarPos(231, kHorizontal, s.ToolTipSpeed);
    m_uiEvent.SetScrollBarPos(232, kHorizontal, s.CameraTurnSpeed);
    // The feedback modes' radio group: 224 mode 0, 222 mode 1, 223 every other mode.
    m_uiEvent.SetCheckBox(224, s.FeedbackMode == 0 ? 1 : 0);
    m_uiEvent.SetCheckBox(222, s.FeedbackMode == 1 ? 1 : 0);
    m_uiEvent.SetCheckBox(223, s.FeedbackMode != 0 && s.FeedbackMode != 1 ? 1 : 0);
    m_uiEvent.SetCheckBox(225, s.EnableToolTip != 0 ? 1 : 0);
    m_uiEvent.SetCheckBox(226, s.EnableToolTip != 0 ? 0 : 1);
}

// Each setting has an on box and an off box; a set message flag hides its messages, so it checks the off box.
void CMVL_Game::ShowEffectOptions() {
    const MVL_SystemSettings& s = m_data.m_settings;
    const uint32_t flags = m_data.m_own.characterFlags;
    const struct {
        BoxPair boxes;
        bool on;
    } rows[] = {
        {{1128, 1129}, s.ShowVFX != 0},
        {{1140, 1141}, (flags & 0x02) == 0},
        {{1136, 1137}, (flags & 0x04) == 0},
        {{1132, 1133}, (flags & 0x08) == 0},
        {{1144, 1145}, s.ShowMotionBlur != 0},
    };
    for (const auto& row : rows) {
        m_uiEvent.SetCheckBox(row.boxes.on, row.on ? 1 : 0);
        m_uiEvent.SetCheckBox(row.boxes.off, row.on ? 0 : 1);
    }
}
