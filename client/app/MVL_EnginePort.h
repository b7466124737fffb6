#pragma once
#include <cstdint>

// What the option setters ask of the engine: its gamma, its view distance, its camera's turn factor, the
// character draw list's detail, the billboard detail, the sky's detail, the water's reflection and the
// shadow detail; and the weather the server sets.
class CMVL_EnginePort {
public:
    virtual ~CMVL_EnginePort() = default;

    // 0.5 leaves the picture as it is.
    virtual void SetGamma(float gamma) = 0;
    // The engine holds the distance to its own limits.
    virtual void SetViewDistance(float distance) = 0;
    virtual void SetCameraTurnFactor(float factor) = 0;
    // Animation detail (0 finest), the most characters drawn and the distance beyond which none is drawn.
    virtual void SetCharacterDetail(int32_t animationDetail, int32_t maxCharacters, float cutOffDistance) = 0;
    // 0 no billboards, 1 still ones, 2 swaying ones.
    virtual void SetBillboardDetail(int32_t detail) = 0;
    // 0 stars and clouds ... 2 neither.
    virtual void SetSkyDetail(int32_t detail) = 0;
    // 0 the water without reflection, 1 reflecting.
    virtual void SetWaterReflection(int32_t mode) = 0;
    // 0 projected shadows, 1 blobs, 2 none.
    virtual void SetShadowDetail(int32_t detail) = 0;
    // The weather: rain or snow of so many particles, fading in; a running weather let end.
    virtual void StartRain(int32_t count) = 0;
    virtual void StartSnow(int32_t count) = 0;
    virtual void StopWeather() = 0;
};
