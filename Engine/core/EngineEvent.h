#pragma once
#include <cstdint>

// An engine event: an operation named by number with up to three arguments. Each argument holds an integer,
// a float's bits or a pointer, so it is a pointer-sized word in memory; files store the four fields as 32-bit
// little-endian words.
struct CZPH_EngineEvent {
    uint32_t type = 0;
    uintptr_t first = 0;
    uintptr_t second = 0;
    uintptr_t third = 0;
};

// Whatever carries out engine events: the engine itself, and the characters for their animation events.
class CZPH_EventHandler {
public:
    // mode is -1.0 for set and -2.0 for query; key-event firing passes the time since the event instead.
    virtual void OnEvent(const CZPH_EngineEvent* event, float mode, void* object) = 0;

protected:
    ~CZPH_EventHandler() = default;
};
