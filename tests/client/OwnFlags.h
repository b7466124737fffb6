#pragma once
#include "client/app/MVL_Game.h"

#include <cstdint>

// The server's SET_FLAG for the own character through the dispatcher: the flags word that marks a game master.
inline void ReceiveOwnFlags(CMVL_Game& game, uint32_t flags) {
    constexpr uint16_t kSetFlag = 0x2041;
    const uint32_t id = game.m_data.m_own.record.id;
    const uint8_t payload[8] = {static_cast<uint8_t>(id),        static_cast<uint8_t>(id >> 8),
                                static_cast<uint8_t>(id >> 16),  static_cast<uint8_t>(id >> 24),
                                static_cast<uint8_t>(flags),     static_cast<uint8_t>(flags >> 8),
                                static_cast<uint8_t>(flags >> 16), static_cast<uint8_t>(flags >> 24)};
    game.SetReceived(kSetFlag, payload, sizeof payload);
    game.ProcessGameMessage();
}
