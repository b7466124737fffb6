#pragma once
#include "CommandRig.h"

#include "Engine/engine/RegistryEntry.h"
#include "tools/datagen/LocalizedTableWriter.h"
#include "tools/peer/PeerEntities.h"

#include <initializer_list>
#include <string>
#include <vector>

// The command rig with an item table: a weapon, an item, skills and powers with their target rules, and the
// texts the item slots and windows show.
using Lines = std::vector<std::string>;

inline constexpr uint32_t kSword = 0x000B0001;        // a weapon, icon 44
inline constexpr uint32_t kPotion = 0x00010005;       // an item, icon 33
inline constexpr uint32_t kBare = 0x130001;
inline constexpr uint32_t kObject = 0x30000005, kCharacter = 0x10000099;

inline std::vector<uint8_t> Words(std::initializer_list<uint16_t> words)
{
    std::vector<uint8_t> bytes;
    for (uint16_t w : words) {
        bytes.push_back(static_cast<uint8_t>(w));
        bytes.push_back(static_cast<uint8_t>(w >> 8));
    }
    return bytes;
}

struct SlotRig : CommandRig {
    SlotRig() {
        datagen::ItemTableFile file;
        file.languages = {0};
        file.entries = {
            {kSword, 0, 0, 44, 3, {{u"Sword", u"Sharp blade"}}, Words({50, 120, 7, 0, 1, 2, 51, 9, 0})},
            {kPotion, 0, 0, 33, 0, {{u"Potion", u"Heals"}}, {}},
            {kBare, 0, 0, 90, 0, {{u"Fists", u""}}, {}},
            {kPotion, 6, 0, 34, 0, {{u"Wall", u""}}, {}},
            {1, 3, 0, 61, 0, {{u"Medicine", u""}}, {}},
            {4, 3, 0, 64, 0, {{u"Evaluate", u""}}, {}},
            {6, 3, 1, 66, 0, {{u"Steal", u""}}, {}},
            {14, 3, 0, 60, 0, {{u"Unknown skill", u""}}, {}},
            {7, 2, 0x00000000, 70, 0, {{u"Self", u""}}, {}},
            {8, 2, 0x00010001, 71, 0, {{u"Strike", u""}}, {}},
            {9, 2, 0x00020000, 72, 0, {{u"Blast", u""}}, {}},
            {10, 2, 0x00030001, 73, 0, {{u"Odd", u""}}, {}},
        };
        folder.Write("map.bin", datagen::ItemTableFileBytes(file));
        game->m_tables.LoadMap("map.bin", 0);
        AddTexts({{131, u"Drop it?"}, {1040, u"Nothing held"}, {2125, u"No stance"}, {1105, u"No target"},
                  {1030, u"Not an object"}, {1104, u"Not in view"}, {1059, u"Too far"}, {1130, u"Unidentified"},
                  {50, u"(Worth %u-%u) VAL,VAL"}, {51, u"(Weight %u) VAL"}, {1567, u"Empty bag"},
                  {327, u"No weapon"}, {304, u"No armour"}, {301, u"No amulet"}, {302, u"No bracer"},
                  {303, u"No boots"}, {310, u"No ring"}, {320, u"No pads"}, {318, u"No mask"}, {165, u"Trade"},
                  {620, u"Set:"}, {302 + 300, u"Old set"}, {606, u"(Carried %u) VAL"}, {607, u"(Stashed %u) VAL"}});
        ports.uiState = 0x2000;
        Stance(1, 0, 0, 0);
    }
    // The server's STANCE for the own character: the stance, and the weapon drawn from the location with its
    // range (weapon 0: none drawn), dispatched as the receive loop does.
    void Stance(uint32_t stance, uint32_t weapon, uint8_t loc, uint16_t range) {
        peer::MessageValues values;
        values.values = {{"CHAR", kOwnId}, {"STANCE", stance}, {"WEAPON", weapon}, {"WEAPONLOC", loc}, {"RANGE", range}};
        const peer::Bytes payload = peer::EncodeEntityMessage("STANCE", values);
        game->SetReceived(peer::EntityMessageId("STANCE"), payload.data(), static_cast<uint16_t>(payload.size()));
        EXPECT_EQ(game->ProcessGameMessage(), 1);
        Results();
    }
    // A selected target of the kind, with an engine handle.
    void Target(uint32_t id, uint32_t kind) {
        handle.id = id;
        handle.kind = kind;
        MVL_EntityRecord* record = kind == CZPH_RegistryEntry::kGameObject ? game->m_data.CreateGameObject(id)
                                                                            : game->m_data.CreateCharacter(id);
        record->engineHandle = &handle;
        game->m_data.m_stateWords[CMVL_Data::kSelectedTarget] = id;
    }
    Lines Click(int32_t loc, int32_t left, int32_t keys) {
        game->OnItemSlotClick(loc, left, 0, 0, keys);
        return Results();
    }
    // What was sent and called, the clock fields of the requests left out.
    Lines Results() {
        Lines lines = CommandRig::Results();
        for (std::string& line : lines)
            for (const char* field : {" TIME=", " TICK="})
                if (const size_t at = line.find(field); at != std::string::npos)
                    line.erase(at, line.find(' ', at + 1) - at);
        return lines;
    }
    MVL_HotbarSlot& Bar(uint32_t loc) { return game->m_data.m_own.hotbar[loc - 28]; }
    CZPH_RegistryEntry handle;
};

