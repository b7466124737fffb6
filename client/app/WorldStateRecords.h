#pragma once
#include <cstdint>

// The records the world-state, journal and game-master messages keep.

// The journal's dynamic quests: a text id (0 none) and up to five values each.
inline constexpr uint32_t kDynamicQuests = 7;
inline constexpr uint32_t kDynamicQuestValues = 5;

struct MVL_DynamicQuests {
    uint32_t textIds[kDynamicQuests] = {};
    uint32_t values[kDynamicQuests][kDynamicQuestValues] = {};
};

// The clan wars a game master asked for.
inline constexpr uint32_t kGMWarRows = 10;

struct MVL_GMWarList {
    uint32_t firstClans[kGMWarRows] = {};
    uint32_t secondClans[kGMWarRows] = {};
    uint32_t valuesA[kGMWarRows] = {};
    uint32_t valuesB[kGMWarRows] = {};
    uint8_t kinds[kGMWarRows] = {};
    uint8_t states[kGMWarRows] = {};
    uint32_t rowCount = 0;
};
