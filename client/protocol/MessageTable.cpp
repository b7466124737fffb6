#include "client/protocol/MessageTable.h"

#include <algorithm>
#include <array>
#include <vector>

namespace {

// Own statistics the client has no use for; accepted without a word.
constexpr MVL_MessageRow kAcceptedRows[] = {
    {0x2016, 0x2016, "", nullptr, 0},
};

// A zone change while in the world: the menus' play acknowledgement again, which loads the new scene.
constexpr MVL_MessageRow kWorldEntryRows[] = {
    {0xA003, 0xA003, "OK_TO_PLAY", &CMVL_Game::OnOkToPlayInWorld, 0},
};

} // namespace

std::span<const MVL_MessageRowSet> MessageRowSets()
{
    static const MVL_MessageRowSet sets[] = {
        MVL_MessageRowSet(kAcceptedRows),
        MVL_MessageRowSet(kWorldEntryRows),
        kAccountMessages,
        kTextMessages,
        kPartyMessages,
        kSocialMessages,
        kOwnDataMessages,
        kMovementMessages,
        kItemMessages,
        kWorldMessages,
        kEntityMessages,
        kCombatMessages,
        kCooldownMessages,
    };
    return sets;
}

const MVL_MessageRow* FindMessageRow(uint16_t id)
{
    // Rows bind disjoint ranges (the dispatch tests hold every table to that), so an id's row is the one with
    // the greatest first id not above it: a search instead of a walk over every row for each message.
    static const std::vector<const MVL_MessageRow*> byFirst = [] {
        std::vector<const MVL_MessageRow*> rows;
        for (const MVL_MessageRowSet& set : MessageRowSets())
            for (const MVL_MessageRow& row : set)
                rows.push_back(&row);
        std::stable_sort(rows.begin(), rows.end(),
                         [](const MVL_MessageRow* a, const MVL_MessageRow* b) { return a->first < b->first; });
        return rows;
    }();
    const auto after = std::upper_bound(byFirst.begin(), byFirst.end(), id,
                                        [](uint16_t value, const MVL_MessageRow* row) { return value < row->first; });
    if (after == byFirst.begin())
        return nullptr;
    const MVL_MessageRow* row = *(after - 1);
    return id <= row->last ? row : nullptr;
}

std::optional<uint16_t> FindDoubleBinding(std::span<const MVL_MessageRowSet> sets)
{
    std::vector<uint8_t> bound(0x10000, 0);
    std::optional<uint16_t> lowest;
    for (const MVL_MessageRowSet& set : sets)
        for (const MVL_MessageRow& row : set)
            for (uint32_t id = row.first; id <= row.last; ++id)
                if (bound[id]++ && (!lowest || id < *lowest))
                    lowest = static_cast<uint16_t>(id);
    return lowest;
}
