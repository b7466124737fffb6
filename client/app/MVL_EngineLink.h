#pragma once
#include "client/app/MVL_EnginePort.h"
#include "Engine/core/EngineEvent.h"

#include <cstdint>

class CZPH_Engine;

// The option setters' engine port over the engine object: gamma and view distance by the engine's own calls,
// the turn factor on its camera, the character, billboard, sky and water details as the engine's events set them,
// the weather on the engine's own.
class CMVL_EngineLink final : public CMVL_EnginePort {
public:
    explicit CMVL_EngineLink(CZPH_Engine& engine) : m_engine(engine) {}

    void SetGamma(float gamma) override;
    void SetViewDistance(float distance) override;
    void SetCameraTurnFactor(float factor) override;
    void SetCharacterDetail(int32_t animationDetail, int32_t maxCharacters, float cutOffDistance) override;
    void SetBillboardDetail(int32_t detail) override;
    void SetSkyDetail(int32_t detail) override;
    void SetWaterReflection(int32_t mode) override;
    void SetShadowDetail(int32_t detail) override;
    void StartRain(int32_t count) override;
    void StartSnow(int32_t count) override;
    void StopWeather() override;

private:
    void SetEngineValue(uint32_t event, CZPH_EventArg value);

    CZPH_Engine& m_engine;
};
