#pragma once
#include <cstdint>

class CZPH_EventHandler;
class CZPH_FileLocator;
class CZPH_ModelManager;
class CZPH_Scene;
class CZPH_UsageHistory;

// What the effect manager reads of the engine object, which implements it: its log and console, its
// clocks, its file system and model manager, the active scene, the effect usage history and the receiver
// of the key events of world effects.
class CZPH_VFXEngine {
public:
    virtual void Log(const char* text) = 0;                // one line to the engine log
    virtual void Print(const char* text) = 0;              // one line to the engine console
    virtual int32_t ShowStatistics() const = 0;            // nonzero: cache, copy and load lines on the console
    virtual uint32_t FrameCounter() const = 0;             // frames drawn so far
    virtual float EngineTime() const = 0;                  // seconds
    virtual CZPH_FileLocator* FileLocator() = 0;
    virtual CZPH_ModelManager* ModelManager() = 0;
    virtual CZPH_Scene* ActiveScene() = 0;                 // null without one
    virtual CZPH_UsageHistory* EffectHistory() = 0;
    virtual CZPH_EventHandler* EventSink() = 0;

protected:
    ~CZPH_VFXEngine() = default;
};
