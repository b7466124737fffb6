#pragma once
#include <cstdint>
#include <cstring>

// One argument of an engine event: by event an integer, the bits of a float, or a pointer to a text, a
// vector, a matrix or the object the event belongs to. Wide enough for a pointer of this build. Only an
// argument made from a pointer reads as one: a word from a file never becomes an address.
class CZPH_EventArg {
public:
    static CZPH_EventArg FromU32(uint32_t v) { CZPH_EventArg a; a.m_bits = v; return a; }
    static CZPH_EventArg FromI32(int32_t v) { return FromU32(static_cast<uint32_t>(v)); }
    static CZPH_EventArg FromFloat(float f) { uint32_t u; std::memcpy(&u, &f, 4); return FromU32(u); }
    static CZPH_EventArg FromPtr(const void* p) {
        CZPH_EventArg a;
        a.m_bits = reinterpret_cast<uintptr_t>(p);
        a.m_address = true;
        return a;
    }

    uint32_t U32() const { return static_cast<uint32_t>(m_bits); }
    int32_t I32() const { return static_cast<int32_t>(U32()); }
    float Float() const { uint32_t u = U32(); float f; std::memcpy(&f, &u, 4); return f; }
    // Null unless the argument was made from a pointer.
    template <typename T> T* Ptr() const { return m_address ? reinterpret_cast<T*>(m_bits) : nullptr; }

private:
    uintptr_t m_bits = 0;
    bool m_address = false;
};

// Who sent an event, as the sender states it. Only the console may name files, show characters or quit;
// key events come from the words of animation and effect files, and the client's own code sends settings.
enum class CZPH_EventSender : uint8_t {
    Program,      // the client's code, with values of its own
    Console,      // a typed or scripted console command
    Effect,       // a key event of an effect
    Animation,    // a key event of a model's animation
};

// The record that names an engine operation by number. Console commands, character animations and the
// game all reach the engine through it.
struct CZPH_EngineEvent {
    uint32_t type = 0;
    CZPH_EventArg arg1;
    CZPH_EventArg arg2;
    CZPH_EventArg arg3;
    CZPH_EventSender sender = CZPH_EventSender::Program;
};

// Modes of CZPH_EventHandler::OnEvent: perform the event, or print its current value. Any mode below the
// set mode counts as a query.
inline constexpr float kEventModeSet = -1.0f;
inline constexpr float kEventModeQuery = -2.0f;

// Whoever carries events out: the engine, and characters for the events of their animations. Some events
// write a corrected argument back into the record, so it is not const.
class CZPH_EventHandler {
public:
    virtual ~CZPH_EventHandler() = default;
    virtual void OnEvent(CZPH_EngineEvent* event, float mode, void* object) = 0;
};
