#pragma once
#include <cstdint>

// The filter option window: which mask it edits, the page shown and the mask as it was when opened.
struct MVL_FilterWindow {
    static constexpr int32_t kChatTab = 0, kGameFilters = 1, kFriendlyFilter = 2, kLabelFilter = 3;
    static constexpr int32_t kRows = 7;

    bool open = false;
    int32_t kind = kChatTab;
    int32_t tab = 0;                         // the chat tab edited (kind 0)
    int32_t view = 0;                        // the friendly filter: 0 the mask, 1 its complement
    int32_t page = 0;                        // only a chat tab has a second page
    uint32_t saved = 0;                      // restored by cancelling
};
