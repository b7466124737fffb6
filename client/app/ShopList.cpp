/*
 * Tracks the selection and scroll position of a shop list the server fills; every entry read
 * checks both the server's count and the 100 places, because the count can exceed them.
 */
#include "client/app/ShopList.h"

#include <algorithm>

namespace {

constexpr int32_t kVisibleRows = 7;
constexpr int32_t kBuyAtOnce = 2;

} // namespace

uint32_t MVL_ShopList::SelectedEntry() const
{
    // The count comes from the server: an entry is read only below it and below the list's places.
    const int64_t places = std::min<int64_t>(count, kEntries);
    return selected >= 0 && selected < places ? entries[static_cast<size_t>(selected)] : 0;
}

void MVL_ShopList::Scroll(int32_t up, int32_t rows)
{
    if (up) {
        if (firstShown > 0)
            firstShown = std::max(firstShown - rows, 0);
    } else if (firstShown < static_cast<int64_t>(count) - kVisibleRows) {
        firstShown += rows;
    }
}

bool MVL_ShopList::Select(int32_t row, int32_t flags)
{
    // Rows are 1-based: with firstShown 4, row 1 is entry 4.
    const int64_t entry = static_cast<int64_t>(firstShown) + row - 1;
    const int64_t places = std::min<int64_t>(count, kEntries);
    if (entry < 0 || entry >= places || entries[static_cast<size_t>(entry)] == 0) {
        selected = -1;
        return false;
    }
    if (flags == kBuyAtOnce) {
        selected = static_cast<int32_t>(entry);
        return true;
    }
    // Clicking the selected entry again clears the selection; this path never asks for a purchase.
    selected = selected == entry ? -1 : static_cast<int32_t>(entry);
    return false;
}
