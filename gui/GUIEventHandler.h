#pragma once
#include <cstdint>

class CGUIObject;

// Receives every event the objects of its tree report. The base handler ignores them.
class CGUIEventHandler {
public:
    virtual ~CGUIEventHandler() = default;

    // data points at the event's words (two i32 for the pointer, one for a key or character, none else).
    virtual void OnEvent(uint32_t eventId, int32_t kind, void* data, CGUIObject* object);
};
