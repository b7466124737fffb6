// Random item placements, slot clicks with any keys, context-menu rows, chain-power clicks, chain lists and
// COOLDOWNs on whatever the cursor holds, against the game with its own UI controller on the datagen game
// project: the cursor stays in its five modes, the chain grid's first row in its range, the cooldown list
// within the ids sent, and every request sent is one the peer can read.
#include "client/app/MVL_Game.h"
#include "client/frontend/UIEvent.h"
#include "Engine/engine/RegistryEntry.h"
#include "platform/core/ByteIO.h"
#include "platform/core/Clock.h"
#include "tests/client/app/FrameRig.h"
#include "tools/datagen/IconListWriters.h"
#include "tools/datagen/LocalizedTableWriter.h"
#include "tools/datagen/ProjectWriter.h"
#include "tools/datagen/UIProjectWriters.h"
#include "tools/peer/RequestDecoder.h"

#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <iterator>
#include <vector>

#include "FuzzFixture.h"
#include "FuzzSeeds.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

constexpr uint32_t kOwn = 0x10000021, kPlayer = 0x10000031, kNpc = 0x40000032, kObject = 0x30000033;
constexpr uint32_t kSword = 0x000B0001, kPotion = 0x00010005, kBare = 0x130001;
constexpr uint32_t kItems[] = {0, kSword, kPotion, kBare, 1, 6, 7, 8, 9, 10, 0x00770000, 0xFFFFFFFF};
constexpr uint32_t kTargets[] = {0, kOwn, kPlayer, kNpc, kObject, 0x10000999};
constexpr uint32_t kStates[] = {0x2000, 0x2001, 0x2002, 0x2003, 0x2005, 0x200C, 0x2015, 0x1001};
constexpr uint32_t kCooldownIds = 16;       // ids 0-15 of the three kinds: at most 48 records

std::vector<uint8_t> Words(std::initializer_list<uint16_t> words) {
    std::vector<uint8_t> bytes;
    for (uint16_t w : words) {
        bytes.push_back(static_cast<uint8_t>(w));
        bytes.push_back(static_cast<uint8_t>(w >> 8));
    }
    return bytes;
}

// The game as the slot tests rig it (recording ports, the scripted link) with its own controller on the
// game project and an icon table, an item table of a weapon, an item, skills and powers of every target
// rule, and a player, a non-player and an object it knows.
struct Slots : FrameRig {
    Slots() {
        folder.Write("FontList.dat", datagen::FontListText({{0, "DejaVu Sans"}}));
        folder.Write("game.prj", datagen::GameUIProject(800));
        std::vector<std::vector<uint16_t>> groups;
        for (uint16_t i = 0; i < 120; ++i) groups.push_back({i});
        folder.Write("viconlist.dat", datagen::VIconListText(groups));
        datagen::ItemTableFile file;
        file.languages = {0};
        file.entries = {
            {kSword, 0, 0, 44, 3, {{u"Sword", u"Sharp blade"}}, Words({50, 120, 7, 0, 1, 2, 51, 9, 0})},
            {kPotion, 0, 0, 33, 0, {{u"Potion", u"Heals"}}, {}},
            {kBare, 0, 0, 90, 0, {{u"Fists", u""}}, {}},
            {1, 3, 0, 61, 0, {{u"Medicine", u""}}, {}},
            {6, 3, 1, 66, 0, {{u"Steal", u""}}, {}},
            {7, 2, 0x00000000, 70, 0, {{u"Self", u""}}, {}},
            {8, 2, 0x00010001, 71, 0, {{u"Strike", u""}}, {}},
            {9, 2, 0x00020000, 72, 0, {{u"Blast", u""}}, {}},
            {10, 2, 0x00030001, 73, 0, {{u"Odd", u""}}, {}},
        };
        folder.Write("map.bin", datagen::ItemTableFileBytes(file));
        LoadTexts(*game, folder, {{131, u"Drop it?"}, {1105, u"No target"}, {1059, u"Too far"}, {2104, u"Cell full"},
                                  {50, u"(Worth %u-%u) VAL,VAL"}, {165, u"Trade"}});
        game->m_tables.LoadMap("map.bin", 0);
        Check(game->m_iconTable.Load(nullptr) == 1);
        game->m_uiEvent.SetIconTable(&game->m_iconTable);
        Check(game->LoadUIProject("game.prj", CMVL_UIEvent::kStateWorld) == 1);
        game->m_uiEvent.ResetGameUI();
        player.kind = CZPH_RegistryEntry::kPlayerCharacter;
        player.id = kPlayer;
        npc.kind = CZPH_RegistryEntry::kNonPlayerCharacter;
        npc.id = kNpc;
        object.kind = CZPH_RegistryEntry::kGameObject;
        object.id = kObject;
        game->m_data.CreateCharacter(kPlayer)->engineHandle = &player;
        game->m_data.CreateCharacter(kNpc)->engineHandle = &npc;
        game->m_data.CreateGameObject(kObject)->engineHandle = &object;
    }
    ~Slots() {
        game->m_uiEvent.AttachProject(nullptr);
        game->m_uiEvent.SetIconTable(nullptr);
    }

    void Receive(uint16_t id, const std::vector<uint8_t>& payload) {
        game->SetReceived(id, payload.data(), static_cast<uint16_t>(payload.size()));
        game->ProcessGameMessage();
    }
    // A cursor state the game can be in: empty, a server item, a picked skill, power or chain power.
    void Hold(uint8_t mode, uint8_t pick) {
        game->ResetCursorMode();
        switch (mode % 5) {
        case 1: game->PlaceItem(kItems[pick % std::size(kItems)] | 1, static_cast<uint8_t>(pick | 1), 1, 9); break;
        case 2: game->m_control.cursorMode = 2; game->m_mouseSlot = {pick % 2 ? 1u : 6u, 0, 0}; break;
        case 3: game->m_control.cursorMode = 3; game->m_mouseSlot = {7u + pick % 4, 0, 0}; break;
        case 4: game->m_control.cursorMode = 4; game->m_mouseSlot = {1u + pick % 10, 0, 0}; break;
        default: break;
        }
    }

    CZPH_RegistryEntry player, npc, object;
};

} // namespace

// Input: records of an op byte and its arguments; the op's low three bits pick the operation, the high five
// the UI state and the selected target.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static plat::DrivenClock clock{0xFFFF0000u};     // the tick count wraps during a run
    Slots& s = FuzzFixture<Slots>();
    CMVL_Game& game = *s.game;
    game.ResetCursorMode();
    game.m_cooldowns.Clear();
    game.m_data.m_own.data.chainPowers = {};
    for (MVL_HotbarSlot& slot : game.m_data.m_own.hotbar) slot = {};
    game.m_items.container = {};
    game.m_items.trade.reset();
    plat::ByteReader in(data, size);
    while (in.Remaining() >= 4) {
        const uint8_t op = in.U8();
        game.m_uiEvent.State().uiState = kStates[op >> 3 & 7];
        game.m_data.m_stateWords[CMVL_Data::kSelectedTarget] = kTargets[(op >> 6) % std::size(kTargets)];
        const uint8_t a = in.U8(), b = in.U8(), c = in.U8();
        switch (op & 7) {
        case 0: game.PlaceItem(kItems[a % std::size(kItems)], b, c, in.Remaining() ? in.U8() : 0); break;
        case 1: game.OnItemSlotClick(static_cast<int32_t>(a) - 8, b & 1, 0, 0, c & 7); break;
        case 2:
            game.BuildContextMenu(a % 40, 1);
            game.ExecuteMenuAction(static_cast<int32_t>(b % 16) - 2);
            break;
        case 3:
            if (a & 1)
                game.OnChainPowerSlot(static_cast<int32_t>(b % 8) - 1, a >> 1 & 1, c & 7);
            else
                game.OnChainPowerGridClick(static_cast<int32_t>(b % 8) - 1, static_cast<int32_t>(c % 8) - 1, a >> 1 & 1);
            if (a & 4) game.ScrollChainPowerBar(a >> 3 & 1);
            break;
        case 4: {
            // CHAINPOW_LIST: COUNT a, then ten rows of five ids, row r holding (b + r * c) % 6 powers.
            plat::ByteWriter w;
            w.U8(a);
            w.U8(0);
            for (uint32_t row = 0; row < 10; ++row) {
                const uint32_t powers = (b + row * c) % 6;
                for (uint32_t k = 0; k < 5; ++k) w.U16(static_cast<uint16_t>(k < powers ? 7 + (row + k) % 4 : 0));
            }
            s.Receive(0xD024, w.Data());
            break;
        }
        case 5: {
            plat::ByteWriter w;
            w.U32(b % kCooldownIds);
            w.U32(in.Remaining() >= 4 ? in.U32() : c);
            std::vector<uint8_t> payload = w.Data();
            if (a & 0x80) payload.resize(a & 15);
            s.Receive(static_cast<uint16_t>(0x5032 + a % 3), payload);
            break;
        }
        case 6:
            clock.Advance(static_cast<uint32_t>(a | b << 8) * 16);
            game.UpdateCooldowns();
            break;
        default: s.Hold(a, b); break;
        }
        Check(game.m_control.cursorMode >= 0 && game.m_control.cursorMode <= 4);
        Check(game.m_data.m_own.data.chainPowers.firstShown >= 0 && game.m_data.m_own.data.chainPowers.firstShown <= 7);
        Check(game.m_cooldowns.Count() <= static_cast<int32_t>(3 * kCooldownIds));
        for (const ScriptedMessages::Sent& sent : s.net.sent)
            Check(peer::DecodeZoneRequest(sent.id, sent.payload).check == peer::RequestCheck::Ok);
        s.Take();
    }
    return 0;
}

// Every op over the slots, menus and chains the tables name, with each cursor state.
std::vector<std::vector<uint8_t>> FuzzSeeds() {
    std::vector<std::vector<uint8_t>> seeds(5);
    for (uint8_t mode = 0; mode < 5; ++mode) {
        std::vector<uint8_t>& seed = seeds[mode];
        seed.insert(seed.end(), {4, 3, 2, 1});                           // three unlocked cells, rows of 2-5 powers
        for (uint8_t loc : {1, 10, 14, 28, 30, 45, 67, 90, 163, 176, 184, 219, 230})
            seed.insert(seed.end(), {0, static_cast<uint8_t>(loc % 5), 2, loc, 9});
        for (uint8_t loc : {9, 18, 22, 36, 38, 53, 98, 184, 227})
            for (uint8_t keys : {0, 1, 2}) {
                seed.insert(seed.end(), {7, mode, loc, 0});
                seed.insert(seed.end(), {1, loc, static_cast<uint8_t>(keys & 1), keys});
                seed.insert(seed.end(), {0x41, loc, 0, keys});
            }
        for (uint8_t type = 1; type <= 35; ++type)
            for (uint8_t row : {2, 5, 11, 12})
                seed.insert(seed.end(), {static_cast<uint8_t>(2 | (type % 4) << 6), type, row, 0});
        for (uint8_t row = 0; row < 8; ++row)
            seed.insert(seed.end(), {7, mode, row, 0, 3, 3, row, row, 3, 5, row, 0, 3, 2, row, 5});
        seed.insert(seed.end(), {5, 0, 3, 0, 10, 0, 0, 0, 5, 1, 8, 0, 0, 0, 0, 0, 6, 0x10, 0x02, 0});
    }
    return seeds;
}
