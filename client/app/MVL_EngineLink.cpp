/*
 * Forwards each engine port call to the engine. Gamma, view distance, camera turn factor and
 * weather go to the engine's own objects, while every detail setting is sent through
 * SetEngineValue as a set-mode engine event carrying one argument.
 */
#include "client/app/MVL_EngineLink.h"

#include "Engine/engine/Engine.h"

namespace {

// Event types for the detail settings, each passed as an event's type.
constexpr uint32_t kEventCharacterCutOff = 80, kEventMostCharacters = 81, kEventCharacterAnimation = 82,
                   kEventShadowDetail = 83, kEventBillboardDetail = 89, kEventSkyDetail = 84,
                   kEventWaterReflection = 88;

} // namespace

void CMVL_EngineLink::SetGamma(float gamma) { m_engine.SetGamma(gamma); }

void CMVL_EngineLink::SetViewDistance(float distance) { m_engine.SetViewDistance(distance); }

void CMVL_EngineLink::SetCameraTurnFactor(float factor) { m_engine.Camera().SetTurnSpeedFactor(factor); }

void CMVL_EngineLink::SetCharacterDetail(int32_t animationDetail, int32_t maxCharacters, float cutOffDistance) {
    // Three separate events, one per value, sent in this order.
    SetEngineValue(kEventCharacterAnimation, CZPH_EventArg::FromI32(animationDetail));
    SetEngineValue(kEventMostCharacters, CZPH_EventArg::FromI32(maxCharacters));
    SetEngineValue(kEventCharacterCutOff, CZPH_EventArg::FromFloat(cutOffDistance));
}

void CMVL_EngineLink::SetBillboardDetail(int32_t detail) {
    SetEngineValue(kEventBillboardDetail, CZPH_EventArg::FromI32(detail));
}

void CMVL_EngineLink::SetSkyDetail(int32_t detail) { SetEngineValue(kEventSkyDetail, CZPH_EventArg::FromI32(detail)); }

void CMVL_EngineLink::SetWaterReflection(int32_t mode) {
    SetEngineValue(kEventWaterReflection, CZPH_EventArg::FromI32(mode));
}

void CMVL_EngineLink::SetShadowDetail(int32_t detail) {
    SetEngineValue(kEventShadowDetail, CZPH_EventArg::FromI32(detail));
}

void CMVL_EngineLink::StartRain(int32_t count) { m_engine.Environment().Weather().StartRain(count, 0); }

void CMVL_EngineLink::StartSnow(int32_t count) { m_engine.Environment().Weather().StartSnow(count, 0); }

void CMVL_EngineLink::StopWeather() {
    CZPH_Weather& weather = m_engine.Environment().Weather();
    // Only a running weather is stopped, and the stop is given the engine timer's current time.
    if (weather.Running()) weather.Stop(m_engine.Timer().Time());
}

void CMVL_EngineLink::SetEngineValue(uint32_t event, CZPH_EventArg value) {
    // Only type and arg1 are filled; the event runs in set mode with no result pointer.
    CZPH_EngineEvent e;
    e.type = event;
    e.arg1 = value;
    m_engine.ExecuteEvent(&e, kEventModeSet, nullptr);
}
