#pragma once
#include "client/frontend/MenuScene.h"
#include "Engine/engine/Engine.h"

// The menu scene's owner over the engine: the engine's device objects around a reset, and its console while
// open.
class CMVL_MenuSceneLink final : public CMVL_MenuSceneOwner {
public:
    explicit CMVL_MenuSceneLink(CZPH_Engine& engine) : m_engine(engine) {}
    void OnDeviceLost() override { m_engine.OnDeviceLost(); }
    void OnDeviceRestored() override { m_engine.OnDeviceRestored(); }
    CZPH_ConsoleView* OpenConsoleView() override { return m_engine.ConsoleMode() ? &m_engine.Console() : nullptr; }

private:
    CZPH_Engine& m_engine;
};
