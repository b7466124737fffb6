// Random received messages through the dispatcher: the id raw, one of the ids with a handler or a status,
// or the first or last id of a group; 0 to 1024 payload bytes; each receive log level, the ID filter now
// and then. The UI and in-world ports record. Whatever comes, the result is 0 or 1 and nothing is read
// past the payload.
#include "FuzzFixture.h"
#include "FuzzSeeds.h"
#include "client/app/MVL_Game.h"
#include "client/app/MovementQueue.h"
#include "client/protocol/MessageTable.h"
#include "Engine/core/Console.h"
#include "Engine/core/LogWriter.h"
#include "platform/core/ByteIO.h"
#include "tests/client/protocol/RecordingPorts.h"
#include "tests/support/TempFolder.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// The ids with a handler or a status, and a few the dispatcher must refuse.
std::vector<uint16_t> ListedIds()
{
    std::vector<uint16_t> listed;
    for (const MVL_MessageRowSet& set : MessageRowSets())
        for (const MVL_MessageRow& row : set) {
            listed.push_back(row.first);
            listed.push_back(row.last);
        }
    for (uint16_t id : {0xA009, 0xA00A, 0xA00E, 0xA00F, 0xA022, 0xC074, 0xA021, 0x2042})
        listed.push_back(id);
    return listed;
}

struct Fixture {
    Fixture() {
        // The program's pools of movement points are there before its game, which it destroys first: made
        // before the fixture's end is registered, they outlive the fixture too.
        PositionPointPool();
        StopPointPool();
        game->AttachPorts(&ports);
        game->AttachWorldPort(&ports);
        game->AttachLogs(&console, &log);
    }
    WorkFolder folder;                      // where the game writes its settings back at exit
    std::unique_ptr<CMVL_Game> game = std::make_unique<CMVL_Game>();
    RecordingPorts ports;
    CZPH_Console console;
    CZPH_LogWriter log;                     // no sink and no file: the corrupt lines go nowhere
    std::vector<uint16_t> listed = ListedIds();
};


} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3)
        return 0;
    Fixture& f = FuzzFixture<Fixture>();
    const uint16_t raw = static_cast<uint16_t>(data[1] | data[2] << 8);
    uint16_t id = raw;
    switch (data[0] & 3) {
    case 1: id = f.listed[raw % f.listed.size()]; break;
    case 2: id = static_cast<uint16_t>((raw & 0xF000) | ((raw & 1) ? 0x0FFF : 0)); break;
    default: break;
    }
    f.game->SetRecvLogLevel((data[0] >> 2) % 3);
    f.game->SetIdFilter((data[0] & 0x20) ? raw : 0);
    const size_t length = size - 3 > kMaxMessagePayload ? kMaxMessagePayload : size - 3;
    // The payload in a buffer of its own size, so a read past it is caught.
    std::vector<uint8_t> payload(data + 3, data + 3 + length);
    f.game->SetReceived(id, payload.data(), static_cast<uint16_t>(length));
    const int32_t result = f.game->ProcessGameMessage();
    if (result != 0 && result != 1)
        std::abort();
    if (f.game->ReceiveRecord().length > kMaxMessagePayload)
        std::abort();
    f.ports.Forget();
    f.console.Clear();
    return 0;
}

// Each listed id with a short and a long payload, at every receive log level, and once with the ID filter
// on it; the first byte 0 takes the id as written.
std::vector<std::vector<uint8_t>> FuzzSeeds()
{
    std::vector<uint8_t> payload(64);
    for (size_t i = 0; i < payload.size(); ++i)
        payload[i] = static_cast<uint8_t>(i % 4 == 0 ? i / 4 : 0);
    std::vector<std::vector<uint8_t>> seeds;
    for (const uint16_t id : ListedIds()) {
        const uint8_t low = static_cast<uint8_t>(id), high = static_cast<uint8_t>(id >> 8);
        for (const uint8_t choice : {0x00, 0x04, 0x08, 0x20}) {
            seeds.push_back(SeedAfter({choice, low, high}, {1, 2, 3}));
            seeds.push_back(SeedAfter({choice, low, high}, payload));
        }
    }
    // A character's movements, whose points its queue takes from the program's pools and keeps to the end.
    for (uint32_t step = 0; step < 3; ++step) {
        plat::ByteWriter movement;
        movement.U32(0x10000777);
        movement.U32(1000 + 500 * step);
        movement.F32(100.0f * static_cast<float>(step));
        movement.F32(0.0f);
        movement.F32(50.0f);
        movement.U8(0);
        movement.U8(2);
        movement.Zeros(2);
        seeds.push_back(SeedAfter({0x00, 0x00, 0x40}, movement.Data()));
    }
    return seeds;
}
