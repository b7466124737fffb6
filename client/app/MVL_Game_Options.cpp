#include "client/app/MVL_Game.h"
#include "platform/core/SystemParameters.h"

#include <cstdint>

void CMVL_Game::SetSystemMouseSpeed(int32_t speed) {
    const int32_t held = speed < kMinMouseSpeed ? kMinMouseSpeed : speed > kMaxMouseSpeed ? kMaxMouseSpeed : speed;
    plat::SystemParametersInfoA(plat::SPI_SETMOUSESPEED, 0, reinterpret_cast<void*>(static_cast<intptr_t>(held)), 0);
}

void CMVL_Game::SetMouseSpeed(int32_t speed) {
    SetSystemMouseSpeed(speed);
    m_data.m_settings.MouseSpeed = speed;
    m_shellWorld->ShowInterfaceOptions();
}

void CMVL_Game::SetFeedbackMode(int32_t value) {
    m_data.m_settings.FeedbackMode = value & 0xFF;
    m_shellWorld->ShowInterfaceOptions();
}

void CMVL_Game::SetToolTipsEnabled(int32_t on) {
    m_shellUi->SetTooltipsEnabled(on);
    m_data.m_settings.EnableToolTip = on;
    m_shellWorld->ShowInterfaceOptions();
}

void CMVL_Game::SetToolTipSpeed(int32_t milliseconds) {
    m_shellUi->SetTooltipDelay(static_cast<uint32_t>(milliseconds));
    m_data.m_settings.ToolTipSpeed = milliseconds;
    m_shellWorld->ShowInterfaceOptions();
}

void CMVL_Game::SetShowVFX(int32_t value) {
    m_data.m_settings.ShowVFX = value;
    m_shellWorld->ShowChatOptions();
}

void CMVL_Game::SetMessageFilterBit(uint32_t bit, int32_t flag) {
    uint32_t& flags = m_data.m_own.characterFlags;
    flags = flag != 0 ? flags & ~bit : flags | bit;
    m_shellWorld->ShowChatOptions();
}

void CMVL_Game::SetMessageFilterBit2(int32_t flag) { SetMessageFilterBit(2, flag); }
void CMVL_Game::SetMessageFilterBit4(int32_t flag) { SetMessageFilterBit(4, flag); }
void CMVL_Game::SetMessageFilterBit8(int32_t flag) { SetMessageFilterBit(8, flag); }

void CMVL_Game::SetShowMotionBlur(int32_t flag) {
    m_data.m_settings.ShowMotionBlur = flag != 0 ? 1 : 0;
    m_shellWorld->ShowChatOptions();
}

void CMVL_Game::SetDefaultEffectOptions() {
    SetShowVFX(1);
    SetMessageFilterBit4(1);
    SetMessageFilterBit8(1);
    SetMessageFilterBit2(1);
    SetShowMotionBlur(1);
}
