/*
 * Handles events for the four options pages through one table-driven handler. Each
 * kOptionsPageObjects row holds one page's title bar, close button, window, four tabs, defaults
 * call and control table. The rows follow the order of m_state.optionsPage and the tab index. Each
 * control row binds a GUI id to a host setter, with a fixed argument for buttons or a mask for
 * sliders. OnOptionsEvent picks the row for the open page, and OnOptionsPageEvent checks the id
 * against the title bar, close button, tabs and controls in turn, returning 0 when none match.
 */
#include "client/frontend/UIEvent.h"

#include "client/frontend/UIHost.h"

#include <iterator>

namespace {

using C = CMVL_UIEvent;
using H = CMVL_UIHost;

// Slider masks: kLowByte keeps bits 0-7 of the slider word, kLow16 keeps bits 0-15, and kWhole,
// with all bits set, passes it unchanged.
constexpr int32_t kLowByte = 0xFF, kLow16 = 0xFFFF, kWhole = -1;

// A row with a null setter is the page's defaults button, which calls the page's defaults
// function; ids 206-209 pick presets 0-3.
constexpr C::OptionControl kGraphicsControls[] = {
    {198, &H::SetGamma, kLowByte, true},          {202, &H::SetCharacterDetail, kLowByte, true},
    {203, &H::SetShadowDetail, kLowByte, true},   {204, &H::SetEnvironmentDetail, kLowByte, true},
    {205, &H::SetViewRange, kWhole, true},        {206, &H::SetGraphicsPreset, 0, false},
    {207, &H::SetGraphicsPreset, 1, false},       {208, &H::SetGraphicsPreset, 2, false},
    {209, &H::SetGraphicsPreset, 3, false},       {201, nullptr, 0, false},
};
constexpr C::OptionControl kSoundControls[] = {
    {243, &H::SetMusicVolume, kLowByte, true}, {244, &H::SetSoundVolume, kLowByte, true},
    {246, &H::SetRepeatMusic, 1, false},       {247, &H::SetRepeatMusic, 0, false},
    {241, nullptr, 0, false},
};
constexpr C::OptionControl kInterfaceControls[] = {
    {222, &H::SetFeedbackMode, 1, false},        {223, &H::SetFeedbackMode, 2, false},
    {224, &H::SetFeedbackMode, 0, false},        {225, &H::SetToolTipsEnabled, 1, false},
    {226, &H::SetToolTipsEnabled, 0, false},     {230, &H::SetMouseSpeed, kLowByte, true},
    {231, &H::SetToolTipSpeed, kLow16, true},    {232, &H::SetCameraTurnSpeed, kLow16, true},
    {216, nullptr, 0, false},
};
constexpr C::OptionControl kChatControls[] = {
    {1128, &H::SetShowVFX, 1, false},          {1129, &H::SetShowVFX, 0, false},
    {1132, &H::SetMessageFilterBit8, 1, false}, {1133, &H::SetMessageFilterBit8, 0, false},
    {1136, &H::SetMessageFilterBit4, 1, false}, {1137, &H::SetMessageFilterBit4, 0, false},
    {1140, &H::SetMessageFilterBit2, 1, false}, {1141, &H::SetMessageFilterBit2, 0, false},
    {1144, &H::SetShowMotionBlur, 1, false},   {1145, &H::SetShowMotionBlur, 0, false},
    {1125, nullptr, 0, false},
};

} // namespace

const CMVL_UIEvent::OptionsPageObjects CMVL_UIEvent::kOptionsPageObjects[] = {
    {189, 190, 193, {195, 194, 196, 210}, &H::SetDefaultGraphics, kGraphicsControls,
     static_cast<int32_t>(std::size(kGraphicsControls))},
    {233, 234, 237, {238, 239, 240, 248}, &H::SetDefaultSoundOptions, kSoundControls,
     static_cast<int32_t>(std::size(kSoundControls))},
    {211, 212, 215, {217, 218, 219, 227}, &H::SetDefaultInterfaceOptions, kInterfaceControls,
     static_cast<int32_t>(std::size(kInterfaceControls))},
    {1116, 1118, 1124, {1120, 1121, 1122, 1123}, &H::SetDefaultEffectOptions, kChatControls,
     static_cast<int32_t>(std::size(kChatControls))},
};

int32_t CMVL_UIEvent::OnOptionsEvent(uint32_t id, int32_t kind, const void* data) {
    switch (m_state.optionsPage) {
    case 0: return OnGraphicsOptionsEvent(id, kind, data);
    case 1: return OnSoundOptionsEvent(id, kind, data);
    case 2: return OnInterfaceOptionsEvent(id, kind, data);
    case 3: return OnChatOptionsEvent(id, kind, data);
    // An unknown page index leaves the event unhandled.
    default: return 0;
    }
}

int32_t CMVL_UIEvent::OnOptionsPageEvent(const OptionsPageObjects& page, uint32_t id, int32_t kind, const void* data) {
    if (id == page.titleBar) return TitleBarEvent(page.window, kind, data);
    if (id == page.close) {
        if (kind == kEvClick) ToggleOptionsWindow();
        return BlockClick(kind, false);
    }
    for (int32_t tab = 0; tab < 4; ++tab) {
        if (id != page.tabs[tab]) continue;
        if (kind == kEvClick) {
            // Tab index t means page t, so clicking the tab of the page already open only
            // re-checks it. Any other tab switches pages and calls the world host's matching Show
            // call.
            if (page.window == kOptionsPageObjects[tab].window) {
                SetCheckBox(id, 1);   // the page's own tab stays checked
            } else {
                ShowOptionsWindow(1, tab, 0);
                switch (tab) {
                case 0: CallPort(m_world, &CMVL_UIWorldHost::ShowGraphicsOptions); break;
                case 1: CallPort(m_world, &CMVL_UIWorldHost::ShowSoundOptions); break;
                case 2: CallPort(m_world, &CMVL_UIWorldHost::ShowInterfaceOptions); break;
                default: CallPort(m_world, &CMVL_UIWorldHost::ShowEffectOptions); break;
                }
            }
        }
        return BlockClick(kind, false);
    }
    for (int32_t i = 0; i < page.count; ++i) {
        const OptionControl& c = page.controls[i];
        if (id != c.id) continue;
        if (c.slider) {
            // Sliders act only on kEvSliderMoved and pass the masked event word, so 0x1234 with
            // kLowByte sends 0x34; other events on a slider only reach BlockClick.
            if (kind == kEvSliderMoved) (m_host->*c.set)(EventWord(data) & c.value);
        } else if (kind == kEvClick) {
            // Buttons pass their fixed value; for example, 207 calls SetGraphicsPreset(1).
            if (c.set) (m_host->*c.set)(c.value);
            else (m_host->*page.defaults)();
        }
        return BlockClick(kind, false);
    }
    return 0;
}

int32_t CMVL_UIEvent::OnGraphicsOptionsEvent(uint32_t id, int32_t kind, const void* data) {
    return OnOptionsPageEvent(kOptionsPageObjects[0], id, kind, data);
}

int32_t CMVL_UIEvent::OnSoundOptionsEvent(uint32_t id, int32_t kind, const void* data) {
    return OnOptionsPageEvent(kOptionsPageObjects[1], id, kind, data);
}

int32_t CMVL_UIEvent::OnInterfaceOptionsEvent(uint32_t id, int32_t kind, const void* data) {
    return OnOptionsPageEvent(kOptionsPageObjects[2], id, kind, data);
}

int32_t CMVL_UIEvent::OnChatOptionsEvent(uint32_t id, int32_t kind, const void* data) {
    return OnOptionsPageEvent(kOptionsPageObjects[3], id, kind, data);
}
