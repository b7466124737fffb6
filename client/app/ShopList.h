#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

// The open merchant's or clan upgrade window's list, as the server's messages fill it.
struct MVL_ShopList {
    static constexpr size_t kEntries = 100;

    uint32_t merchantId = 0;             // 0xFEEDFACE: the special vendor
    uint32_t kind = 0;                   // 0 items, 1 skills, 2 powers, 3 stances, 4 hero items
    uint32_t third = 0;                  // the page to open (the clan upgrade tab), passed on by its request
    std::array<uint32_t, kEntries> entries{};   // 0: an empty place
    std::array<uint32_t, kEntries> prices{};    // the price of each entry
    uint32_t count = 0;
    int32_t firstShown = 0;
    int32_t selected = -1;               // -1: none

    // The selected entry's id; 0 without a selection inside the count and the list's places.
    uint32_t SelectedEntry() const;
    // Seven rows are visible: down moves on only while the first shown row is below count - 7.
    void Scroll(int32_t up, int32_t rows);
    // Row 1-7 clicked; true when flag 2 asks for the selected entry to be bought at once.
    bool Select(int32_t row, int32_t flags);
};
