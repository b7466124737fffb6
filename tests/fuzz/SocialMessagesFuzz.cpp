// Random account, social, text and party messages through the dispatcher, with name replies in between so
// held messages are replayed: the first byte picks the id among these messages' ids (or a name reply) and
// the receive log level, the rest is the payload, 0 to 1024 bytes. Whatever comes, nothing is read past the
// payload, the list counters and the party stay within their tables and at most 500 messages are held.
#include "FuzzFixture.h"
#include "FuzzSeeds.h"
#include "client/app/MVL_Game.h"
#include "client/protocol/MessageTable.h"
#include "Engine/core/Console.h"
#include "Engine/core/LogWriter.h"
#include "tests/client/protocol/HeldNames.h"
#include "tests/client/protocol/RecordingPorts.h"
#include "tests/support/TempFolder.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

std::vector<uint16_t> TheseIds()
{
    std::vector<uint16_t> ids;
    for (const MVL_MessageRowSet* set : {&kAccountMessages, &kTextMessages, &kPartyMessages, &kSocialMessages})
        for (const MVL_MessageRow& row : *set)
            for (uint32_t id = row.first; id <= row.last; ++id)
                ids.push_back(static_cast<uint16_t>(id));
    return ids;
}

struct Fixture {
    Fixture() {
        game->AttachPorts(&ports);
        game->AttachWorldPort(&ports);
        game->AttachLogs(&console, &log);
        game->m_data.m_own.record.id = 0x10000021;
        StandInForHeldNames(*game, ports);
    }
    WorkFolder folder;
    std::unique_ptr<CMVL_Game> game = std::make_unique<CMVL_Game>();
    RecordingPorts ports;
    CZPH_Console console;
    CZPH_LogWriter log;
    std::vector<uint16_t> ids = TheseIds();
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    Fixture& f = FuzzFixture<Fixture>();
    f.game->SetRecvLogLevel(data[0] % 3);
    const uint8_t pick = data[1];
    const size_t length = size - 2 > kMaxMessagePayload ? kMaxMessagePayload : size - 2;
    std::vector<uint8_t> payload(data + 2, data + 2 + length);
    uint16_t id = f.ids[pick % f.ids.size()];
    if ((data[0] & 0x80) && length >= 4) {
        // A name reply for the id the payload starts with, so what waits for it is replayed.
        id = (data[0] & 0x40) ? 0xD005 : 0xE026;
        payload.resize(44);
    }
    f.game->SetReceived(id, payload.data(), static_cast<uint16_t>(payload.size()));
    const int32_t result = f.game->ProcessGameMessage();
    if (result != 1)
        std::abort();
    const CMVL_Data& d = f.game->m_data;
    if (d.m_own.party.memberCount > kPartyMembers || f.game->m_heldMessages.Count() > HeldMessageList::kMaxHeld)
        std::abort();
    if (d.m_listCounters[1] > 0xFFFF + 10u)      // remaining: never wrapped below 0
        std::abort();
    if (f.game->m_motd.record.lineCount > kMOTDLines || f.game->m_motd.linesReceived > kMOTDLines)
        std::abort();
    f.ports.Forget();
    f.console.Clear();
    return 0;
}

// Each id at its exact size with small values, and a name reply of each kind.
std::vector<std::vector<uint8_t>> FuzzSeeds()
{
    std::vector<std::vector<uint8_t>> seeds;
    const std::vector<uint16_t> ids = TheseIds();
    for (size_t i = 0; i < ids.size() && i < 256; ++i) {
        for (size_t size : {0, 4, 12, 16, 44, 56, 60, 84, 104, 144, 180, 202, 216, 348, 372, 408, 448, 484, 502}) {
            std::vector<uint8_t> payload(size, 0);
            for (size_t b = 0; b < size; b += 4)
                payload[b] = static_cast<uint8_t>(b / 4 + 1);
            seeds.push_back(SeedAfter({0x01, static_cast<uint8_t>(i)}, payload));
        }
    }
    seeds.push_back(SeedAfter({0xC1, 0}, std::vector<uint8_t>(44, 1)));
    seeds.push_back(SeedAfter({0x81, 0}, std::vector<uint8_t>(44, 1)));
    return seeds;
}
