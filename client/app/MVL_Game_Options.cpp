/*
 * Turns option-menu values into engine, audio, shell UI and system calls, and stores each value in
 * m_data.m_settings. Volume sliders pass through SliderAttenuation, a logarithmic map to
 * attenuation in hundredths. Graphics presets index three fixed four-row tables, and the preset
 * number also picks the view range. Engine and audio calls are skipped when their pointer is null,
 * but the setting is still stored. Most setters then refresh their options page, and each
 * SetDefault method replays the setters with fixed values.
 */
#include "client/app/MVL_Game.h"
#include "client/app/PortCall.h"
#include "Engine/audio/AudioManager.h"
#include "platform/core/SystemParameters.h"

#include <cmath>
#include <cstdint>
#include <iterator>

namespace {

constexpr int32_t kDefaultMusicSlider = 75;
constexpr int32_t kDefaultSoundSlider = 100;
constexpr int32_t kDefaultMouseSpeed = 10;
constexpr int32_t kDefaultFeedbackMode = 2;
constexpr int32_t kDefaultToolTipDelay = 250;
constexpr int32_t kDefaultCameraTurnSpeed = 2;
constexpr int32_t kViewRanges[] = {16000, 20000, 30000, 40000, 50000};
constexpr int32_t kDefaultViewRange = 30000;
constexpr int32_t kPresets = 4;
constexpr int32_t kPresetGamma = 50;
constexpr int32_t kDefaultGraphicsPreset = 2;

// Rows are indexed by preset 0..3. Every reader checks IsPreset first.
struct CharacterDetail { int32_t animation, maxCharacters, cutOff; };
constexpr CharacterDetail kCharacterDetails[kPresets] = {{2, 30, 2000}, {2, 50, 3000}, {1, 60, 4000}, {1, 70, 5000}};
struct EnvironmentDetail { int32_t sky, water, billboard; };
constexpr EnvironmentDetail kEnvironmentDetails[kPresets] = {{2, 0, 0}, {1, 0, 1}, {0, 1, 2}, {0, 2, 2}};
struct ShadowDetail { int32_t detail, value; };
constexpr ShadowDetail kShadowDetails[kPresets] = {{2, 0}, {1, 1}, {0, 2}, {0, 2}};

bool IsPreset(int32_t preset) { return preset >= 0 && preset < kPresets; }

}  // namespace

int32_t CMVL_Game::SliderAttenuation(int32_t v) {
    // Only the low byte of the slider value is used.
    const float slider = static_cast<float>(v & 0xFF);
    // Worked values: slider 100 gives 100, slider 10 gives ln 11 / ln 101 × 100 ≈ 51.96, and
    // slider 0 gives 0.
    const float percent = 100.0f * std::log(slider + 1.0f) / std::log(101.0f);
    // The percent is truncated before scaling, so results move in steps of 100. Slider 100 gives
    // 0, slider 10 gives −4900 and slider 0 gives −10000. Sliders above 100 give positive values,
    // for example 255 gives 2000.
    return static_cast<int32_t>(percent) * 100 - 10000;
}

void CMVL_Game::SetMusicVolume(int32_t v) {
    const int32_t volume = SliderAttenuation(v);
    if (m_audio) m_audio->SetMusicVolume(volume);
    // The stored value is the attenuation, not the slider position.
    m_data.m_settings.MusicVolume = volume;
}

void CMVL_Game::SetSoundVolume(int32_t v) {
    const int32_t volume = SliderAttenuation(v);
    if (m_audio) m_audio->SetSoundVolume(volume);
    m_data.m_settings.SoundVolume = volume;
}

void CMVL_Game::SetRepeatMusic(int32_t flag) {
    m_data.m_settings.RepeatMusic = flag;
    ShowSoundOptions();
    // Music is updated only when repeat is switched on.
    if (flag != 0) UpdateMusic(1);
}

void CMVL_Game::SetDefaultSoundOptions() {
    SetMusicVolume(kDefaultMusicSlider);
    SetSoundVolume(kDefaultSoundSlider);
    SetRepeatMusic(0);
    ShowSoundOptions();
}

void CMVL_Game::SetGamma(int32_t v) {
    // Stored as a whole number and sent to the engine divided by 100, so 50 becomes 0.5.
    const int32_t gamma = v & 0xFF;
    if (m_engine) m_engine->SetGamma(static_cast<float>(gamma) / 100.0f);
    m_data.m_settings.Gamma = gamma;
}

void CMVL_Game::SetViewRange(int32_t index) {
    // An index outside the five entries falls back to 30000. Presets 0..3 pick 16000 to 40000, so
    // 50000 is reached only through index 4.
    const bool listed = index >= 0 && index < static_cast<int32_t>(std::size(kViewRanges));
    const int32_t distance = listed ? kViewRanges[index] : kDefaultViewRange;
    if (m_engine) m_engine->SetViewDistance(static_cast<float>(distance));
    m_data.m_settings.MaxViewDistance = distance;
}

void CMVL_Game::SetCharacterDetail(int32_t preset) {
    // The mask makes −1 into 255, which is rejected, but 256 into 0, which is accepted as preset
    // 0.
    preset &= 0xFF;
    if (!IsPreset(preset)) return;
    const CharacterDetail& d = kCharacterDetails[preset];
    if (m_engine) m_engine->SetCharacterDetail(d.animation, d.maxCharacters, static_cast<float>(d.cutOff));
    MVL_SystemSettings& s = m_data.m_settings;
    s.PCDetailValue = static_cast<uint8_t>(preset);
    s.PCAnimDetail = d.animation;
    s.MaxChar = d.maxCharacters;
    s.CutoffDistance = d.cutOff;
}

// The billboard, sky and water details go to the engine and are stored; the water reflects from detail 1 on.
void CMVL_Game::SetEnvironmentDetail(int32_t preset) {
    // There is no mask here: negative values and values of 4 or more return without change.
    if (!IsPreset(preset)) return;
    const EnvironmentDetail& d = kEnvironmentDetails[preset];
    if (m_engine) {
        m_engine->SetBillboardDetail(d.billboard);
        m_engine->SetSkyDetail(d.sky);
        m_engine->SetWaterReflection(d.water > 0 ? 1 : 0);
    }
    MVL_SystemSettings& s = m_data.m_settings;
    s.EnvironmentDetailValue = static_cast<uint8_t>(preset);
    s.SkyDetail = d.sky;
    s.WaterDetail = d.water;
    s.BillboardDetail = d.billboard;
}

void CMVL_Game::SetShadowDetail(int32_t preset) {
    if (!IsPreset(preset)) return;
    // The engine gets only the detail field. The value field is stored separately as
    // ShadowDetailValue, and presets 2 and 3 are identical.
    if (m_engine) m_engine->SetShadowDetail(kShadowDetails[preset].detail);
    m_data.m_settings.ShadowDetail = kShadowDetails[preset].detail;
    m_data.m_settings.ShadowDetailValue = static_cast<uint8_t>(kShadowDetails[preset].value);
}

// Each preset's details and view range carry the preset's own number.
void CMVL_Game::SetGraphicsPreset(int32_t preset) {
    preset &= 0xFF;
    if (!IsPreset(preset)) return;
    // Every preset resets gamma to 50.
    SetGamma(kPresetGamma);
    SetCharacterDetail(preset);
    SetEnvironmentDetail(preset);
    SetShadowDetail(preset);
    // Preset 2 gives view range 30000, the same as kDefaultViewRange.
    SetViewRange(preset);
    ShowGraphicsOptions();
}

void CMVL_Game::SetDefaultGraphics() { SetGraphicsPreset(kDefaultGraphicsPreset); }

void CMVL_Game::SetSystemMouseSpeed(int32_t speed) {
    // Clamped to kMinMouseSpeed..kMaxMouseSpeed for the system call only. SetMouseSpeed stores the
    // unclamped value.
    const int32_t held = speed < kMinMouseSpeed ? kMinMouseSpeed : speed > kMaxMouseSpeed ? kMaxMouseSpeed : speed;
    // SPI_SETMOUSESPEED takes the speed in the pointer argument itself, not through a pointer.
    plat::SystemParametersInfoA(plat::SPI_SETMOUSESPEED, 0, reinterpret_cast<void*>(static_cast<intptr_t>(held)), 0);
}

void CMVL_Game::SetMouseSpeed(int32_t speed) {
    SetSystemMouseSpeed(speed);
    m_data.m_settings.MouseSpeed = speed;
    ShowInterfaceOptions();
}

void CMVL_Game::SetFeedbackMode(int32_t value) {
    m_data.m_settings.FeedbackMode = value & 0xFF;
    ShowInterfaceOptions();
}

void CMVL_Game::SetToolTipsEnabled(int32_t on) {
    CallPort(m_shellUi, &CMVL_ShellUIPort::SetTooltipsEnabled, on);
    m_data.m_settings.EnableToolTip = on;
    ShowInterfaceOptions();
}

void CMVL_Game::SetToolTipSpeed(int32_t milliseconds) {
    CallPort(m_shellUi, &CMVL_ShellUIPort::SetTooltipDelay, static_cast<uint32_t>(milliseconds));
    m_data.m_settings.ToolTipSpeed = milliseconds;
    ShowInterfaceOptions();
}

void CMVL_Game::SetCameraTurnSpeed(int32_t speed) {
    m_data.m_settings.CameraTurnSpeed = speed;
    // The turn factor is read back from m_data after the speed is stored, so the store has to come
    // first.
    if (m_engine) m_engine->SetCameraTurnFactor(m_data.GetCameraTurnFactor());
    ShowInterfaceOptions();
}

void CMVL_Game::SetDefaultInterfaceOptions() {
    SetMouseSpeed(kDefaultMouseSpeed);
    SetFeedbackMode(kDefaultFeedbackMode);
    SetToolTipsEnabled(1);
    SetToolTipSpeed(kDefaultToolTipDelay);
    SetCameraTurnSpeed(kDefaultCameraTurnSpeed);
}

void CMVL_Game::SetShowVFX(int32_t value) {
    m_data.m_settings.ShowVFX = value;
    ShowEffectOptions();
}

void CMVL_Game::SetMessageFilterBit(uint32_t bit, int32_t flag) {
    uint32_t& flags = m_data.m_own.characterFlags;
    // The flag is inverted: non-zero clears the bit and zero sets it. For example, flags 14 with
    // bit 4 and flag 1 become 10.
    flags = flag != 0 ? flags & ~bit : flags | bit;
    ShowEffectOptions();
}

void CMVL_Game::SetMessageFilterBit2(int32_t flag) { SetMessageFilterBit(2, flag); }
void CMVL_Game::SetMessageFilterBit4(int32_t flag) { SetMessageFilterBit(4, flag); }
void CMVL_Game::SetMessageFilterBit8(int32_t flag) { SetMessageFilterBit(8, flag); }

void CMVL_Game::SetShowMotionBlur(int32_t flag) {
    m_data.m_settings.ShowMotionBlur = flag != 0 ? 1 : 0;
    ShowEffectOptions();
}

void CMVL_Game::SetDefaultEffectOptions() {
    SetShowVFX(1);
    // All three filter bits end up cleared.
    SetMessageFilterBit4(1);
    SetMessageFilterBit8(1);
    SetMessageFilterBit2(1);
    SetShowMotionBlur(1);
}
