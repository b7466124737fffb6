#include "client/protocol/MessageTable.h"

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

namespace {

// An id's row is two loads away: a page of 256 rows for each high byte of an id that any row binds. Rows
// bind disjoint ranges (the dispatch tests hold every table to that).
struct RowPages {
    using Page = std::array<const MVL_MessageRow*, 256>;
    std::array<uint16_t, 256> pageOf{};          // 0: no row binds an id of that high byte
    std::vector<Page> pages;
};

// Out of line, so the lookup itself stays a leaf that saves no registers.
[[gnu::noinline]] RowPages BuildRowPages()
{
    RowPages t;
    for (const MVL_MessageRowSet& set : MessageRowSets()) {
        for (const MVL_MessageRow& row : set) {
            for (uint32_t id = row.first; id <= row.last; ++id) {
                uint16_t& page = t.pageOf[id >> 8];
                if (page == 0) {
                    t.pages.emplace_back();
                    page = static_cast<uint16_t>(t.pages.size());
                }
                t.pages[page - 1u][id & 0xFF] = &row;
            }
        }
    }
    return t;
}

} // namespace

const MVL_MessageRow* FindMessageRow(uint16_t id)
{
    static const RowPages table = BuildRowPages();
    const uint16_t page = table.pageOf[id >> 8];
    return page ? table.pages[page - 1u][id & 0xFF] : nullptr;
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
