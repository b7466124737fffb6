#pragma once
#include "OwnCharacterFixture.h"

#include <gtest/gtest.h>

#include "tests/Engine/engine/RegistryDoubles.h"
#include "tools/peer/PeerEntities.h"

#include <string>
#include <vector>

// An offline game with an object registry over made-up characters, a recording network link and an
// engine log; messages are dispatched as the receive loop does.
struct EntityGame : OfflineGame {
    static constexpr uint32_t kOwn = 0x10000021;

    EntityGame() {
        game->SetEngineLinks(nullptr, &registry);
        game->AttachNetLink(&link);
        log.SetSink(&logLines);
        game->AttachLogs(&console, &log);
    }
    // The game goes before the registry, link and log it holds.
    ~EntityGame() { game.reset(); }
    // The message as the zone server's table encodes it, dispatched.
    int32_t Dispatch(const std::string& form, const peer::MessageValues& values, uint16_t size = 0) {
        const peer::Bytes payload = peer::EncodeEntityMessage(form, values, size);
        uint16_t id = peer::EntityMessageId(form);
        if (form == "PC_INFO" && size == 52)
            id = 0xD030;
        return DispatchBytes(id, payload);
    }
    int32_t DispatchBytes(uint16_t id, const std::vector<uint8_t>& payload) {
        game->SetReceived(id, payload.data(), static_cast<uint16_t>(payload.size()));
        return game->ProcessGameMessage();
    }
    MVL_CharacterRecord& Character(uint32_t id, float x = 0.0f, float y = 0.0f, float z = 0.0f) {
        MVL_CharacterRecord* record = game->m_data.CreateCharacter(id);
        record->x = x;
        record->y = y;
        record->z = z;
        return *record;
    }

    FakeEngine engine;
    CZPH_ObjectRegistry registry{engine};
    SentRequests link;
    CZPH_LogWriter log;
    LineSink logLines;
};
