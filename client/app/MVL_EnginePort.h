#pragma once
#include <cstdint>

// What the option setters ask of the engine: its gamma, its view distance and its camera's turn factor.
class CMVL_EnginePort {
public:
    virtual ~CMVL_EnginePort() = default;

    // 0.5 leaves the picture as it is.
    virtual void SetGamma(float gamma) = 0;
    // The engine holds the distance to its own limits.
    virtual void SetViewDistance(float distance) = 0;
    virtual void SetCameraTurnFactor(float factor) = 0;
};
