#pragma once
#include <cstdint>
#include <string>

// The client settings the slash commands change that no settings file keeps, and the commands' own state.
struct MVL_CommandSettings {
    int32_t popupBroadcasts = 0;             // game-master broadcasts also shown in the information window
    int32_t lootPopups = 0;
    int32_t broadcastMode = 0;               // the reply key types "/gm broadcast " while no partner is selected
    // The developer word that unlocks the crash command. No delivered configuration sets it: while it is
    // empty the command is unknown.
    std::string crashAccessWord;
};
