// Random replies of the authentication server to the world-list request of a logged-in client: the reply
// type, the body, and now and then a body length that does not match the body. Whatever the reply, the
// client reads no more than came, and Poll hands out at most its 1024-byte buffer. A reply that ends the
// log-in makes the next input log in again.
#include "LoopbackServers.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include "FuzzSeeds.h"
#include "tools/peer/PeerCodec.h"

namespace {

std::unique_ptr<loop::Harness> g_harness;
loop::TcpReply g_reply;

bool Authorized(loop::Harness& h)
{
    if (h.comms.GetState() == STAT_AUTHORIZED && h.comms.GetError() == 0)
        return true;
    h.comms.Stop();
    h.comms.Start();
    if (h.comms.Login(h.ip.c_str(), "tester", "hash") != 0)
        return false;
    return h.WaitEvent(netid::LOGGED_IN);
}

loop::Harness* Ready()
{
    if (!g_harness) {
        g_harness = std::make_unique<loop::Harness>(10);
        g_harness->auth->respond = [](const loop::TcpRequest& r) -> std::optional<loop::TcpReply> {
            if (r.type == 1)
                return loop::TcpReply{3, loop::Text("tester", 13)};
            return g_reply;
        };
    }
    const bool ready = Authorized(*g_harness);
    // Registered once the platform's window and queue have been used, so it runs before their own ends.
    static const bool endsFirst = std::atexit([] { g_harness.reset(); }) == 0;
    (void)endsFirst;
    return ready ? g_harness.get() : nullptr;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3)
        return 0;
    loop::Harness* h = Ready();
    if (!h)
        return 0;
    g_reply = loop::TcpReply{data[0], loop::Bytes(data + 3, data + size)};
    // Mostly an honest length, so the reply is whole; sometimes one of up to 2040 bytes, against the body.
    if (data[1] >= 0xF0)
        g_reply.announced = data[2] * 8;
    h->TakeEvents();
    h->comms.GetWorld(3, nullptr);
    h->StepUntil([&] { return !h->events.empty(); }, 6);
    uint16_t count = 0;
    for (const WorldEntry* w = h->comms.GetWorld(1, &count); w; w = h->comms.GetWorld(2, nullptr)) {
        if (w->name[sizeof w->name - 1] != 0 || w->address[sizeof w->address - 1] != 0)
            __builtin_trap();
    }
    for (const auto& e : h->events) {
        if (e.payload.size() > 1024)
            __builtin_trap();
    }
    return 0;
}

// Replies as the authentication server makes them, with honest lengths: a world list, zone information and
// a game message.
std::vector<std::vector<uint8_t>> FuzzSeeds()
{
    peer::ZoneData zone;
    zone.scene = 3;
    zone.characterId = 77;
    return {SeedAfter({5, 0, 0}, peer::EncodeWorldList({{"Arden", "127.0.0.10", 1}, {"Brae", "127.0.0.11", 0}})),
            SeedAfter({13, 0, 0}, peer::EncodeZoneInfo(zone, "127.0.0.12")),
            SeedAfter({21, 0, 0}, peer::EncodeGameMessage(0x1300, {1, 2, 3}))};
}
