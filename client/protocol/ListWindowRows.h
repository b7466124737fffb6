#pragma once
#include "client/app/MVL_Data.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

// The list window's counters as the list messages use them, and the columns of its rows.
namespace listwindow {

enum Counter : int32_t { kGroupId = 0, kRemaining = 1, kTotal = 2, kFirstIndex = 3, kPaging = 4, kReset = 5 };

enum ListKind : int32_t {
    kFriends = 0, kClanMembers = 1, kBrothers = 2, kWho = 3, kIgnored = 4, kClanBar = 5, kGameMasters = 7,
    kHalls = 8, kHallMembers = 9, kClanOfficers = 10, kArena = 11, kGuilds = 12, kGuildMembers = 13,
    kGuildOfficers = 14, kPlayerKillers = 15
};

constexpr uint8_t kRowPending = 0x80;      // the row waits for its name
constexpr uint32_t kClanTextBase = 55000;  // clan names are texts from here

inline uint32_t& At(CMVL_Data& data, Counter counter) { return data.m_listCounters[counter]; }

// A new list of the kind, when the reset flag asks for one or another kind is shown.
inline bool StartIfNew(CMVL_Data& data, int32_t kind, uint32_t total)
{
    if (At(data, kReset) == 0 && data.m_listKind == kind)
        return false;
    data.ClearListWindow();
    data.m_listKind = kind;
    At(data, kRemaining) = total;
    At(data, kTotal) = total;
    return true;
}

// The page's total: remaining follows the change, never below 0 (a wrapped count would keep the window
// from ever refreshing).
inline void TakeTotal(CMVL_Data& data, uint32_t total)
{
    uint32_t& stored = At(data, kTotal);
    if (total == stored)
        return;
    uint32_t& remaining = At(data, kRemaining);
    if (total > stored)
        remaining += total - stored;
    else
        remaining -= std::min(remaining, stored - total);
    stored = total;
}

inline void EntryArrived(CMVL_Data& data)
{
    uint32_t& remaining = At(data, kRemaining);
    if (remaining > 0)
        --remaining;
}

inline bool PageBroughtEntries(CMVL_Data& data) { return At(data, kRemaining) < At(data, kTotal); }

inline void SetColumn(MVL_ListRow& row, int32_t column, const char16_t* text, int32_t length, uint32_t colour)
{
    const uint32_t kept = length <= 0 ? 0 : std::min<uint32_t>(static_cast<uint32_t>(length), kListColumnChars);
    std::copy(text, text + kept, row.columns[column]);
    row.columnLengths[column] = kept;
    row.columnColours[column] = colour;
}

// The number in decimal digits.
inline void NumberColumn(MVL_ListRow& row, int32_t column, uint32_t value, uint32_t colour)
{
    char digits[16];
    char16_t text[16];
    const int printed = std::snprintf(digits, sizeof digits, "%u", value);
    for (int i = 0; i < printed; ++i)
        text[i] = static_cast<char16_t>(digits[i]);
    SetColumn(row, column, text, printed, colour);
}

inline MVL_ListRow Row(uint32_t id, uint32_t sortKey, uint8_t flags)
{
    MVL_ListRow row;
    row.id = id;
    row.sortKey = sortKey;
    row.flags = flags;
    return row;
}

} // namespace listwindow
