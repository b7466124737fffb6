// Random datagrams from the zone server into the client's receive thread, through its socket, then every
// message they yield taken out with CComms::Poll. A datagram that ends the connection (a leave or a
// refusal) makes the next input start over with a new connection.
#include "LoopbackServers.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include "FuzzSeeds.h"
#include "tools/peer/PeerCodec.h"

namespace {

std::unique_ptr<loop::Harness> g_harness;

loop::Harness* Connected()
{
    if (g_harness && g_harness->comms.GetState() == STAT_PLAYING)
        return g_harness.get();
    g_harness.reset();
    g_harness = std::make_unique<loop::Harness>(6);
    if (!g_harness->EnterZone())
        return nullptr;
    // Registered once the platform's window and queue exist, so it runs before their own ends.
    static const bool endsFirst = std::atexit([] { g_harness.reset(); }) == 0;
    (void)endsFirst;
    g_harness->pollEachStep = false;
    g_harness->comms.NetLogBlock().SetFolder(std::filesystem::temp_directory_path().string());
    g_harness->comms.NetLog("fuzz", 0);
    return g_harness.get();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    loop::Harness* h = Connected();
    if (!h)
        return 0;
    const uint32_t before = h->comms.NetLogBlock().Received();
    h->zone->SendRaw(loop::Bytes(data, data + size));
    // Only datagrams of 4 to 1536 bytes from the server reach the packet handling and are counted.
    if (size >= 4 && size <= 1536) {
        for (int look = 0; look < 20000 && h->comms.NetLogBlock().Received() == before; ++look)
            h->Step();
    }
    for (int i = 0; i < 2000; ++i) {
        uint8_t buffer[1024];
        NetMessage m{0, 0, buffer};
        if (h->comms.Poll(m) == 0)
            break;
        if (m.length > sizeof buffer)
            __builtin_trap();
    }
    return 0;
}

// What the zone server sends, encoded by the peer's own code: game messages (one long enough to go
// compressed), acknowledgements, and zone lists compressed as the server sends them, one of a single zone
// (the client then changes zone) and one of several.
std::vector<std::vector<uint8_t>> FuzzSeeds()
{
    peer::Bytes messages = peer::EncodeAcks({1});
    peer::AppendMessage(messages, 0xA001, {1, 2, 3, 4});
    peer::AppendMessage(messages, 0xA002, peer::Bytes(700, 5));
    const size_t compressAll = 1;
    return {peer::MakeDatagram(peer::kPktMessages, 1, peer::kGuaranteed, messages),
            peer::MakeDatagram(peer::kPktAcks, 2, 0, peer::EncodeAcks({1, 2})),
            peer::MakeDatagram(peer::kPktZoneList, 3, peer::kGuaranteed, peer::EncodeZoneList(7, {4, 5, 6}, 3), compressAll),
            peer::MakeDatagram(peer::kPktZoneList, 4, peer::kGuaranteed, peer::EncodeZoneList(7, {9}, 1), compressAll)};
}
