#pragma once
#include "Engine/scene/SceneRecords.h"

#include <cstdint>
#include <vector>

// What reading a scene file asks of the engine object: its console, progress display, settings, clock,
// audio manager, texture manager and time-of-day track table.
class CZPH_SceneEngineServices {
public:
    virtual ~CZPH_SceneEngineServices() = default;
    virtual void Print(const char* text) = 0;
    virtual void ReportLoadProgress(const char* text, int32_t step, int32_t steps, float percent) = 0;
    virtual int32_t MessageLevel() const = 0;
    virtual int32_t ContinueOnError() const = 0;
    virtual int32_t Downsample() const = 0;
    virtual int32_t DisableDownsample() const = 0;
    virtual float EngineTime() const = 0;                            // seconds
    virtual void SetDownsampleLevel(int32_t level) = 0;
    virtual void SetAudioEnvironment(int32_t environment) = 0;
    // Replaces one entry (0 to 8) of the time-of-day track table; the last key wraps past midnight.
    virtual void SetTimeOfDayTrack(uint32_t entry, std::vector<CZPH_TrackKey> keys) = 0;
};

// What reading a scene file asks of the world objects: game objects, effects, water surfaces and the quad
// batches billboards draw through. Handles are the other side's; a negative handle is a failure.
class CZPH_SceneWorldServices {
public:
    virtual ~CZPH_SceneWorldServices() = default;
    virtual int32_t LoadGO(const char* model, const plat::D3DMATRIX& matrix) = 0;
    virtual int32_t LoadAnimatedGO(const char* model, const char* animationSet, const plat::D3DMATRIX& matrix,
                                   uint32_t flags, int32_t first, int32_t second) = 0;
    // The object's scene entity takes these from its record; water marks it as a surface.
    virtual void SetObjectEntity(int32_t object, int32_t recordIndex, uint32_t flags, const char* name,
                                 uint32_t flags2, bool water) = 0;
    virtual void AddSurface(int32_t object) = 0;
    virtual int32_t CreateByName(const char* effect, const plat::D3DMATRIX& matrix, float startTime) = 0;
    virtual void SetEffectFlags(int32_t effect, uint32_t flags) = 0;
    // Null when no batch can be had; a shared batch serves every billboard of its texture and shader.
    virtual void* GetQuadBatch(const char* texture, const char* shader, bool shared, uint32_t quads) = 0;
};
