/*
 * Sets the game clock through the engine's event handler: a positive speed goes out first as its
 * own event, then the hour of day; a speed of zero or less sends no speed event.
 */
#include "client/app/MVL_Game.h"

namespace {

constexpr uint32_t kEventTimeOfDay = 58;
constexpr uint32_t kEventTimeSpeed = 59;

void SendClockEvent(CZPH_EventHandler* engine, uint32_t type, float value) {
    CZPH_EngineEvent event;
    event.type = type;
    event.arg1 = CZPH_EventArg::FromFloat(value);
    engine->OnEvent(&event, 0.0f, nullptr);
}

} // namespace

void CMVL_Game::SetGameTime(float hours, float speed) {
    if (!m_engineEvents) return;
    if (speed > 0.0f) SendClockEvent(m_engineEvents, kEventTimeSpeed, speed);
    SendClockEvent(m_engineEvents, kEventTimeOfDay, hours);
}
