#pragma once
#include <cstdint>

// The one ten-row pop-up menu: the action code of each row, row 1 first. An action code is a command (its
// own label text id), a submenu (top four bits 1, the low 28 bits its menu type), a tell name (top four bits
// 3, the low 16 bits the slot of the recent tell names) or the guild form of a clan command (top four bits 4).
struct MVL_ContextMenu {
    static constexpr int32_t kRows = 10;
    static constexpr uint32_t kKindMask = 0xF0000000u, kValueMask = 0x0FFFFFFFu;
    static constexpr uint32_t kCommand = 0, kSubmenu = 0x10000000u, kTellName = 0x30000000u,
                              kGuildVariant = 0x40000000u;

    uint32_t codes[kRows] = {};              // 0: an empty row
};
