// The per-frame update fed random client events, received messages, frames drawn or not, clock steps,
// screens, removals, queued world objects, console commands and load steps. The ports record; the network
// link is scripted. Whatever comes, nothing is read past a payload and every update leaves the receive
// record empty.
#include "FuzzFixture.h"
#include "FuzzSeeds.h"
#include "client/app/MVL_Game.h"
#include "tests/client/app/FrameRig.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <vector>

namespace {

// Ids of every branch: menu replies, connection statuses, quiet and refused game messages.
constexpr uint16_t kIds[] = {0x2033, 0x2035, 0x203A, 0x203B, 0x203C, 0x800B, 0xA000, 0xA001, 0xA003, 0xA005,
                             0xA009, 0xA00A, 0xA00E, 0xA00F, 0xA022, 0xA025, 0xA026, 0xA029, 0xA034, 0xA035,
                             0x3001, 0xC020, 0x1000, 0x0001};
constexpr uint32_t kStates[] = {0, 0x1000, 0x1001, 0x1002, 0x2000, 0x2FFF};

struct Fixture {
    Fixture() {
        rig.game->m_activationPause = [this](uint32_t ms) { clock.Advance(ms); };
        rig.LogoutOnTheClock(clock);
        rig.game->m_shortTimer.Start(500);
        rig.game->m_scanTimer.Start(6000);
        rig.game->m_musicTimer.Start(5000);
        rig.game->m_loadingScreen.progressBar.SetRectXYWH(0, 0, 100, 8);
    }
    plat::DrivenClock clock{0xFFFF0000u};  // near the wrap
    FrameRig rig;
};


// Reads the input a byte at a time; zeros past its end.
struct Bytes {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    bool More() const { return at < size; }
    uint8_t U8() { return at < size ? data[at++] : 0; }
    uint16_t U16() { return static_cast<uint16_t>(U8() | U8() << 8); }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fixture& f = FuzzFixture<Fixture>();
    CMVL_Game& game = *f.rig.game;
    Bytes in{data, size};
    while (in.More()) {
        const uint8_t op = in.U8();
        switch (op % 10) {
        case 0: {
            const uint32_t kind = in.U8() % 13;
            const uint32_t a = kind == 11 ? in.U8() % 4 : in.U16();
            game.m_events.Post(kind, a, in.U8(), in.U8() & 1);
            break;
        }
        case 1: {
            const uint16_t raw = in.U16();
            const uint16_t id = (op & 0x10) ? raw : kIds[raw % std::size(kIds)];
            std::vector<uint8_t> payload(in.U8() * 5u);
            for (uint8_t& b : payload) b = in.U8();
            f.rig.net.Add(id, payload);
            break;
        }
        case 2:
        case 3:
            game.Update((op >> 4) & 1);
            if (game.ReceiveRecord().id != 0 || game.ReceiveRecord().length != 0)
                std::abort();
            break;
        case 4:
            game.m_inWorld = (op >> 4) & 1;
            game.m_worldReady = (op >> 5) & 1;
            game.m_hideInterface = (op >> 6) & 1;
            break;
        case 5:
            f.clock.Advance(in.U16() * 4u);
            break;
        case 6:
            f.rig.frame.uiState = kStates[in.U8() % std::size(kStates)];
            f.rig.frame.loginRetry = (op >> 4) & 1;
            f.rig.frame.createdObjects = static_cast<int8_t>(in.U8()) % 5;
            if ((op >> 5) & 1) game.m_responseCountdown.Start(in.U16());
            break;
        case 7: {
            const uint32_t id = 0x20000000u | in.U8();
            if ((op >> 4) & 1) {
                if (MVL_CharacterRecord* c = game.m_data.CreateCharacter(id)) {
                    c->labelSlot = static_cast<int8_t>(in.U8());
                    game.m_data.CreateFloatingText()->entity = c;
                }
                if ((op >> 5) & 1) game.m_data.m_stateWords[CMVL_Data::kSelectedTarget] = id;
            }
            if ((op >> 6) & 1) game.m_removalQueue.PushBack()->entityId = id;
            else game.m_objectModelQueue.PushBack()->id = id;
            break;
        }
        case 8: {
            CZPH_EngineEvent event;
            event.type = 1024 + in.U8() % 12;
            const char name[] = "fuzz.server.example";
            event.arg1 = event.type == 1033 ? CZPH_EventArg::FromPtr(name + in.U8() % sizeof name)
                                            : CZPH_EventArg::FromU32(in.U16() | (in.U8() & 1u) << 16);
            event.arg2 = CZPH_EventArg::FromFloat(static_cast<float>(in.U16()));
            event.arg3 = CZPH_EventArg::FromFloat(-static_cast<float>(in.U16()));
            game.OnConsoleCommand(&event, kEventModeSet, nullptr);
            break;
        }
        default:
            game.m_loadingScreen.active = (op >> 4) & 1;
            game.OnLoadProgress(nullptr, static_cast<int8_t>(in.U8()), static_cast<int8_t>(in.U8()),
                                static_cast<float>(static_cast<int16_t>(in.U16())));
            break;
        }
    }
    f.rig.Take();
    f.rig.net.waiting.clear();
    return 0;
}

// A world session (messages, drawn and undrawn frames, time passing, a time-out), a menu session (replies,
// the response countdown on the login screen), every event kind acted on, removals and objects, console
// commands and a load.
std::vector<std::vector<uint8_t>> FuzzSeeds()
{
    const uint8_t drawn = 0x12, undrawn = 0x02, inWorld = 0x34, onMenus = 0x04;
    std::vector<std::vector<uint8_t>> seeds = {
        {inWorld, 1, 20, 0, 3, 1, 21, 0, 1, 9, drawn, 1, 21, 0, 0, undrawn, undrawn, drawn, 5, 0x40, 0x9C, drawn,
         5, 0x20, 0x4E, drawn, drawn},
        {onMenus, 6, 2, 0, 0x26, 2, 0x10, 0x27, 1, 6, 0, 0, 1, 0, 0, 0, drawn, drawn, drawn, 5, 0x10, 0x27, drawn},
        {0x14, 7, 0x55, 0x17, 3, 0x99, 7, 4, 0x44, drawn, drawn, 5, 0xF4, 0x01, drawn, drawn},
        {8, 0, 3, 0, 0, 8, 9, 1, 0, 8, 10, 1, 0, 0, 8, 2, 0, 0, 0, 0, 0, 0, 8, 3, 0x10, 0, 8, 1, 5, 0, 0},
        {0x19, 0, 0, 0, 0, 0x19, 3, 10, 0x32, 0x00, 5, 0xB8, 0x0B, 0x19, 4, 10, 0, 0, 0x19, 0xFF, 0, 0, 0},
    };
    std::vector<uint8_t> events = {inWorld};
    for (uint8_t kind = 0; kind < 13; ++kind) {
        for (const uint8_t byte : {uint8_t{0}, kind, uint8_t{1}, uint8_t{0}, uint8_t{1}, uint8_t{0}})
            events.push_back(byte);
        events.push_back(drawn);
        events.push_back(drawn);
    }
    seeds.push_back(events);
    return seeds;
}
