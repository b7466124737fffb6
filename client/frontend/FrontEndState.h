#pragma once
#include <array>
#include <cstdint>

// What the lobby replies leave for the menu screens: the worlds of the world list, the character rows of the
// character list and where the chosen character enters its world.
struct MVL_WorldRow {
    static constexpr uint32_t kNameUnits = 255;
    char16_t name[kNameUnits + 1] = {};      // widened byte by byte from the server's 8-bit text, terminated
    uint32_t nameLength = 0;
    uint16_t status = 0;                     // top bit set: the low 15 bits are a load level
    uint16_t spare = 0;                      // always cleared
};

struct MVL_CharacterRow {
    static constexpr uint32_t kNameUnits = 20;
    static constexpr uint32_t kEquipmentSlots = 10;   // attachment slots 1 to 10
    char16_t name[kNameUnits] = {};          // not terminated when all 20 units are used
    uint32_t nameLength = 0;
    uint16_t info[3] = {};                   // shown with text 3, with text 4 when not 0, and as a text id
    uint32_t appearance = 0;
    uint32_t pose = 0;
    uint32_t handSlots = 0;                  // low 16 bits the item of slot 9, high 16 bits that of slot 10
    uint32_t equipment[kEquipmentSlots] = {};
};

// Where the zone server puts the player: OK_TO_PLAY's words, kept for the scene load.
struct MVL_WorldEntryPoint {
    uint32_t scene = 0;
    uint32_t character = 0;
    uint32_t model = 0;
    float x = 0.0f, y = 0.0f, z = 0.0f;
    float facing = 0.0f;
};

struct MVL_FrontEnd {
    static constexpr int32_t kMaxWorlds = 40;
    static constexpr int32_t kWorldRows = 6;
    static constexpr int32_t kMaxRows = 8;
    static constexpr int32_t kListedCharacters = 3;   // the character list's slots

    std::array<MVL_WorldRow, kMaxWorlds> worlds{};
    int32_t worldCount = 0;
    int32_t firstShownWorld = 0;
    std::array<MVL_CharacterRow, kMaxRows> rows{};
    int32_t rowCount = 0;
    MVL_WorldEntryPoint sceneEntry;
};
