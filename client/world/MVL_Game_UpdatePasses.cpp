#include "client/app/MVL_Game.h"

#include <cstdio>

namespace {

constexpr uint32_t kClockBox = 37;
constexpr uint32_t kClockText = 112;
constexpr float kSecondsPerHour = 3600.0f;

} // namespace

void CMVL_Game::GetGameClock(uint32_t& hours, uint32_t& minutes) const
{
    const float time = m_engineObject.TimeOfDay() / kSecondsPerHour;
    hours = static_cast<uint32_t>(time);
    minutes = static_cast<uint32_t>((time - static_cast<float>(hours)) * 60.0f);
}

void CMVL_Game::UpdateClockText()
{
    uint32_t hours = 0, minutes = 0;
    GetGameClock(hours, minutes);
    char text[16];
    const int length = std::snprintf(text, sizeof text, "%.2u:%.2u", hours, minutes);
    char16_t wide[16];
    for (int i = 0; i < length; ++i) wide[i] = static_cast<unsigned char>(text[i]);
    m_frameUi->PutObjectText(kClockBox, wide, length);
}

void CMVL_Game::ShowGameClock()
{
    uint32_t values[2] = {};
    GetGameClock(values[0], values[1]);
    AddSystemText(kClockText, 2, values);
}
