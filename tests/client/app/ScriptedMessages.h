#pragma once
#include "client/app/MVL_NetLink.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <vector>

// A network client stand-in: hands out the queued messages one per poll, in order, keeps what is sent and
// reports an error code.
class ScriptedMessages : public CMVL_NetLink {
public:
    struct Message {
        uint16_t id;
        std::vector<uint8_t> payload;
    };
    std::deque<Message> waiting;
    struct Sent {
        uint16_t id;
        std::vector<uint8_t> payload;
        uint8_t deliveryClass;
    };
    std::vector<Sent> sent;
    int error = 0;
    int state = 0;
    int polls = 0;
    std::vector<WorldEntry> worlds;          // the world list, handed out one by one in mode 2
    size_t worldCursor = 0;

    void Add(uint16_t id, std::vector<uint8_t> payload = {}) { waiting.push_back({id, std::move(payload)}); }

    int Poll(NetMessage& out) override {
        ++polls;
        if (waiting.empty())
            return 0;
        const Message& m = waiting.front();
        out.id = m.id;
        out.length = static_cast<uint16_t>(std::min<size_t>(m.payload.size(), kMaxMessagePayload));
        if (out.length > 0)
            std::memcpy(out.data, m.payload.data(), out.length);
        waiting.pop_front();
        return 1;
    }
    int Send(const NetMessage& message, uint8_t deliveryClass) override {
        sent.push_back({message.id, std::vector<uint8_t>(message.data, message.data + message.length), deliveryClass});
        return 0;
    }
    int GetError() const override { return error; }
    int GetState() const override { return state; }
    uint32_t GetPing() const override { return ping; }
    uint32_t ping = 0;                       // the round trip the link reports
    const WorldEntry* GetWorld(int kind, uint16_t* count) override {
        if (count) *count = static_cast<uint16_t>(worlds.size());
        if (kind != 2 || worldCursor >= worlds.size()) return nullptr;
        return &worlds[worldCursor++];
    }

    std::vector<uint16_t> WaitingIds() const {
        std::vector<uint16_t> ids;
        for (const Message& m : waiting) ids.push_back(m.id);
        return ids;
    }
};
