#pragma once
#include <cstdint>

// What the UI controller asks of the game around it for placing windows: the screen, how far a window may
// be pushed past its edges, the pointer as the game's mouse-move handler last saw it, and the map code's
// notice that its window moved; the dialog replies a closed question leaves; the quest journal's filling.
class CMVL_UIHost {
public:
    virtual ~CMVL_UIHost() = default;

    virtual void GetScreenSize(int32_t& width, int32_t& height) const = 0;
    virtual void GetWindowMargins(int32_t& x, int32_t& y) const = 0;
    virtual void GetLastMousePos(int32_t& x, int32_t& y) const = 0;
    virtual void OnWorldMapPointer(int32_t event, int32_t x, int32_t y) = 0;
    // Clears the pending bit (0x80) of the prepared dialog replies: the question they answer is gone.
    virtual void ClearDialogReplyPending() = 0;
    // The quest screen opened: its journal page filled for the stored quest page.
    virtual void RefreshJournalWindow() = 0;
};
