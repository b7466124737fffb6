#pragma once
#include <cstdint>

class CZPH_InputListener;

// The six input handlers, in slot order; each is given the listener that sends the event and does nothing
// unless a class overrides it. Buttons: 1 left, 2 middle, 4 right.
class CZPH_InputHandler {
public:
    CZPH_InputHandler() = default;
    CZPH_InputHandler(const CZPH_InputHandler&) = delete;
    CZPH_InputHandler& operator=(const CZPH_InputHandler&) = delete;

    virtual void OnMouseUp(CZPH_InputListener* /*sender*/, uint32_t /*button*/) {}
    virtual void OnMouseDown(CZPH_InputListener* /*sender*/, uint32_t /*button*/) {}
    // Client coordinates, each the unsigned 16-bit half of the message: 0 to 65535.
    virtual void OnMouseMove(CZPH_InputListener* /*sender*/, int32_t /*x*/, int32_t /*y*/) {}
    virtual void OnChar(CZPH_InputListener* /*sender*/, uint32_t /*character*/) {}
    virtual void OnKeyUp(CZPH_InputListener* /*sender*/, uint32_t /*virtualKey*/) {}
    virtual void OnKeyDown(CZPH_InputListener* /*sender*/, uint32_t /*virtualKey*/) {}

protected:
    ~CZPH_InputHandler() = default;
};
