#pragma once
#include "client/app/MVL_Game.h"
#include "tests/client/RecordingWorldPort.h"

// The in-world port whose server UI commands reach the game, as in the running client; the rest is recorded.
class UICommandWorld : public RecordingWorldPort {
public:
    explicit UICommandWorld(CMVL_Game& game) : m_game(game) {}
    void OnUICommand(uint8_t window, uint8_t sub, uint8_t command, uint32_t param) override {
        m_game.OnUICommand(window, sub, command, param);
    }

private:
    CMVL_Game& m_game;
};
