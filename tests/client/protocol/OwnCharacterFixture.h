#pragma once
#include "OfflineGame.h"

#include "client/app/MVL_NetLink.h"
#include "Engine/core/LogWriter.h"
#include "platform/core/ByteIO.h"

#include <cstdint>
#include <string>
#include <vector>

// The requests the game sent through its network link, in order.
class SentRequests : public CMVL_NetLink {
public:
    struct Sent {
        uint16_t id;
        std::vector<uint8_t> payload;
    };
    std::vector<Sent> sent;

    int Poll(NetMessage&) override { return 0; }
    int Send(const NetMessage& message, uint8_t) override {
        sent.push_back({message.id, std::vector<uint8_t>(message.data, message.data + message.length)});
        return 0;
    }
    int GetError() const override { return 0; }
    int GetState() const override { return 0; }
    const WorldEntry* GetWorld(int, uint16_t*) override { return nullptr; }
    uint32_t GetPing() const override { return 0; }

    std::vector<uint16_t> Ids() const {
        std::vector<uint16_t> ids;
        for (const Sent& s : sent) ids.push_back(s.id);
        return ids;
    }
    size_t Count(uint16_t id) const {
        size_t n = 0;
        for (const Sent& s : sent) n += s.id == id;
        return n;
    }
};

class LineSink : public CZPH_LogSink {
public:
    void Write(const char* text) override { lines.push_back(text); }
    std::vector<std::string> lines;
};

// An offline game whose requests are recorded and whose engine log is kept; messages go through the
// dispatcher as received ones do.
struct OwnCharacterGame : OfflineGame {
    OwnCharacterGame() {
        game->AttachNetLink(&link);
        log.SetSink(&sink);
        game->AttachLogs(&console, &log);
    }
    int32_t Send(uint16_t id, const std::vector<uint8_t>& payload) {
        game->SetReceived(id, payload.data(), static_cast<uint16_t>(payload.size()));
        return game->ProcessGameMessage();
    }
    int32_t Send(uint16_t id, const plat::ByteWriter& w) { return Send(id, w.Data()); }
    // The own character's data as the zone's first answer in a world brings it, then what it did forgotten.
    void OwnDataArrives() {
        std::vector<uint8_t> data(252, 0);
        data[243] = 2;                       // running allowed, as at world entry
        Send(0xD012, data);
        ports.calls.clear();
        link.sent.clear();
        sink.lines.clear();
    }

    SentRequests link;
    LineSink sink;
    CZPH_LogWriter log;
};
