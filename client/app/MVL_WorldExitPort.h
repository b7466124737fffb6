#pragma once
#include <cstdint>

// What leaving a world asks of the in-world side: its windows closed, the movement queues emptied, the
// player's files saved, its chat log emptied, and the engine objects it holds (the target marker) given back
// before the scene goes. The in-world processing implements it.
class CMVL_WorldExitPort {
public:
    virtual ~CMVL_WorldExitPort() = default;

    // The filter settings window, the forum and the help windows, when open.
    virtual void CloseWorldWindows() = 0;
    virtual void ClearMovementQueues() = 0;
    // The player-data file and the macro file of the own character.
    virtual void SavePlayerFiles(uint32_t characterId) = 0;
    virtual void ClearChatLog() = 0;
    // The camera out of orbit mode, the target-marker effect released.
    virtual void ReleaseWorldCamera() = 0;
};
