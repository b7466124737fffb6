#pragma once
#include "Engine/core/EngineEvent.h"
#include "Engine/engine/InputHandler.h"

#include <cstdint>

class CZPH_Engine;
class CZPH_ObjectRegistry;

// The engine's view of the game: the six input handlers, then the hooks the engine calls, in this order.
// The engine fills both pointers when the game registers as its owner. No virtual destructor: the game
// object is destroyed through its own type.
class CZPH_Application : public CZPH_InputHandler {
public:
    // Once per engine frame: 1 when the frame rendered, else 0.
    virtual void Update(int32_t rendered) = 0;
    // While the engine draws, with the screen-item layer of the game's items.
    virtual void Render(int32_t layer) = 0;
    // After a device reset or a resize, once the engine's render targets are rebuilt.
    virtual void OnDeviceReset() {}
    // Events of the game's range, as the console or the engine received them.
    virtual void OnConsoleCommand(CZPH_EngineEvent* /*event*/, float /*mode*/, void* /*object*/) {}
    // While a scene loads. A null text with step 0 begins the load, with step -1 ends it.
    virtual void OnLoadProgress(const char* /*text*/, int32_t /*step*/, int32_t /*steps*/, float /*percent*/) {}
    // Before a scene file is read: a negative result refuses it.
    virtual int32_t CheckSceneFile(const uint8_t* /*data*/, uint32_t /*size*/) { return 0; }

    // Called by the engine when the game becomes its owner.
    void SetEngineLinks(CZPH_Engine* engine, CZPH_ObjectRegistry* registry) {
        m_engine = engine;
        m_registry = registry;
    }
    CZPH_Engine* Engine() const { return m_engine; }
    CZPH_ObjectRegistry* Registry() const { return m_registry; }

protected:
    ~CZPH_Application() = default;

private:
    CZPH_Engine* m_engine = nullptr;
    CZPH_ObjectRegistry* m_registry = nullptr;
};
