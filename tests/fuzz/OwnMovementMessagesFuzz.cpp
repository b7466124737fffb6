// Random own-character and movement messages through the dispatcher: the first byte picks the receive log
// level and whether float-sized words are replaced by non-numbers and extremes, the second picks the id among
// these messages' ids (now and then an id of the other groups), the third the clock's step, the rest is the
// payload, 0 to 1024 bytes. Whatever comes, nothing is read past the payload, no stored position, facing or
// rate is a non-number, and every count stays within its table.
#include "FuzzFixture.h"
#include "FuzzSeeds.h"
#include "client/app/MVL_Game.h"
#include "client/protocol/MessageTable.h"
#include "Engine/core/Console.h"
#include "Engine/core/LogWriter.h"
#include "platform/core/Clock.h"
#include "tests/client/protocol/RecordingPorts.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace {

std::vector<uint16_t> Ids(std::initializer_list<const MVL_MessageRowSet*> sets)
{
    std::vector<uint16_t> ids;
    for (const MVL_MessageRowSet* set : sets)
        for (const MVL_MessageRow& row : *set)
            for (uint32_t id = row.first; id <= row.last; ++id)
                ids.push_back(static_cast<uint16_t>(id));
    return ids;
}

struct Fixture {
    Fixture() {
        // The point pools made first, so they outlive the queues this fixture's records hold at exit.
        PositionPointPool();
        StopPointPool();
        game->AttachPorts(&ports);
        game->AttachWorldPort(&ports);
        game->AttachLogs(&console, &log);
        game->m_data.m_own.record.id = 0x10000021;
    }
    plat::DrivenClock clock{1000};
    std::unique_ptr<CMVL_Game> game = std::make_unique<CMVL_Game>();
    RecordingPorts ports;
    CZPH_Console console;
    CZPH_LogWriter log;
    std::vector<uint16_t> ids = Ids({&kOwnDataMessages, &kMovementMessages});
    std::vector<uint16_t> others = Ids({&kAccountMessages, &kTextMessages, &kPartyMessages, &kSocialMessages});
    uint32_t inputs = 0;
};

constexpr float kOddValues[] = {
    std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
    -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(),
    std::numeric_limits<float>::denorm_min(), 3000.0f, -0.0f,
};

bool Finite(const MVL_EntityRecord& r)
{
    return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.z) && std::isfinite(r.facing);
}

bool Bounded(const MVL_CharacterRecord& r)
{
    return r.queuedActionCount >= 0 && r.queuedActionCount <= MVL_CharacterRecord::kQueuedActionSlots &&
           std::isfinite(r.queuedActionRate);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3)
        return 0;
    Fixture& f = FuzzFixture<Fixture>();
    f.game->SetRecvLogLevel(data[0] % 3);
    const bool odd = (data[0] & 0x40) != 0;
    const uint16_t id = (data[1] & 0xE0) == 0xE0 ? f.others[data[1] % f.others.size()] : f.ids[data[1] % f.ids.size()];
    f.clock.Advance(data[2] * 50u);
    const size_t length = size - 3 > kMaxMessagePayload ? kMaxMessagePayload : size - 3;
    std::vector<uint8_t> payload(data + 3, data + 3 + length);
    if (odd)
        for (size_t at = 4; at + 4 <= payload.size(); at += 4)
            if (payload[at] & 1) {
                const float value = kOddValues[payload[at] >> 1 & 7];
                std::memcpy(&payload[at], &value, 4);
            }
    // The player's data arrives now and then, so the position corrections apply.
    if ((data[0] & 0x30) == 0x30)
        f.game->m_ownDataArrived = true;
    f.game->SetReceived(id, payload.data(), static_cast<uint16_t>(payload.size()));
    if (f.game->ProcessGameMessage() != 1)
        std::abort();

    CMVL_Data& d = f.game->m_data;
    const MVL_OwnCharacter& own = d.m_own;
    const MVL_ServerPosition& last = own.data.lastServerPosition;
    if (!Finite(own.record) || !std::isfinite(last.x) || !std::isfinite(last.y) || !std::isfinite(last.z))
        std::abort();
    if (!Bounded(own.record))
        std::abort();
    const MVL_ChainPowerTable& chain = own.data.chainPowers;
    if (chain.firstShown < 0 || chain.firstShown >= static_cast<int32_t>(kChainRows))
        std::abort();
    for (uint8_t n : chain.rowIds)
        if (n > kChainRowIds)
            std::abort();
    d.FirstCharacter();
    while (MVL_CharacterRecord* r = d.NextCharacter())
        if (!Finite(*r) || !Bounded(*r) ||
            (r->movementQueue && r->movementQueue->Count() > CMVL_MovementQueue::kMaxPoints))
            std::abort();
    d.FirstGameObject();
    while (MVL_EntityRecord* r = d.NextGameObject())
        if (!Finite(*r))
            std::abort();
    // The world around the player is emptied now and then, as leaving a scene does.
    if (++f.inputs % 2000 == 0)
        d.ClearEntities(0);
    f.ports.Forget();
    f.console.Clear();
    return 0;
}

std::vector<std::vector<uint8_t>> FuzzSeeds()
{
    // Each message at its own size, the player's id or a character's in its first word where it has one.
    const std::vector<uint16_t> ids = Ids({&kOwnDataMessages, &kMovementMessages});
    const std::pair<uint16_t, uint16_t> sizes[] = {
        {0xD011, 164}, {0xD012, 252}, {0xD013, 124}, {0xD014, 60}, {0xD015, 60}, {0xD016, 60}, {0xD024, 102},
        {0x7006, 16}, {0x7038, 4}, {0x4000, 24}, {0x4002, 28}, {0x4003, 16}, {0x4004, 1}, {0x4005, 20},
        {0x4011, 1}, {0x4012, 1}, {0x4020, 20}, {0x4021, 16}, {0x4022, 16},
    };
    std::vector<std::vector<uint8_t>> seeds;
    for (size_t pick = 0; pick < ids.size(); ++pick)
        for (const auto& [id, size] : sizes)
            if (id == ids[pick]) {
                std::vector<uint8_t> payload(size, 0);
                if (size >= 4) {
                    payload[0] = 0x01;
                    payload[3] = pick % 2 ? 0x10 : 0x40;
                }
                seeds.push_back(SeedAfter({static_cast<uint8_t>(0x72), static_cast<uint8_t>(pick), 20}, payload));
            }
    return seeds;
}
