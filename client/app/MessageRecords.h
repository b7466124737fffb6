#pragma once
#include "client/app/MVL_DataTypes.h"

#include <cstdint>

// The records the account, social, text and party messages keep on the application object.

// The message of the day: the lines as "motd.dat" caches them, and where their download stands.
struct MVL_MOTDState {
    static constexpr uint8_t kNone = 0, kDownloading = 1, kComplete = 2, kShown = 3;

    MVL_MOTDRecord record;                   // version, line count, held key and the lines
    uint32_t startTick = 0;                  // when the last download began
    uint8_t state = kNone;
    uint8_t linesReceived = 0;
    bool skip = false;                       // the player does not want to see it: the next version is ignored
    uint32_t nameCacheKey = 0;               // the server's key of the name caches; a new one empties them
    bool countOnce = false;                  // the next reply closes with its count line even when it brings nothing
    bool firstArrival = false;               // the same for every reply after a character's first arrival, until
                                             // the player asks for the message of the day again
};

// The speaker of the last tell from another player, whom the reply command answers.
struct MVL_ReplyTarget {
    char16_t name[kNameFieldChars] = {};
    uint32_t length = 0;
};

// The war diary the journal shows: the last WAR_DIARY's entries.
inline constexpr uint32_t kWarDiaryEntries = 10;

struct MVL_WarDiaryEntry {
    uint32_t values[3] = {};
    uint8_t bytes[2] = {};
    uint8_t flags = 0;                       // bit 0: the message's FLAG was set
};

struct MVL_WarDiary {
    MVL_WarDiaryEntry entries[kWarDiaryEntries];
};

// The story quests the journal holds; a story-quest answer (VAR_STRING of type 0xF1) shows the entry's text.
inline constexpr uint32_t kStoryQuestEntries = 22;

struct MVL_StoryQuestEntry {
    uint32_t questId = 0;
    uint32_t textId = 0;
    uint8_t state = 0;                       // 1 offered, 2 done, 3 failed
};

struct MVL_StoryQuests {
    MVL_StoryQuestEntry entries[kStoryQuestEntries];
    uint32_t count = 0;                      // entries held, at most kStoryQuestEntries
    // The journal's page: the number of its first quest and the story quests in all.
    uint32_t first = 0;
    uint32_t total = 0;
};
