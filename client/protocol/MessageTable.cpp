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

const MVL_MessageRow* FindMessageRow(uint16_t id)
{
    for (const MVL_MessageRowSet& set : MessageRowSets())
        for (const MVL_MessageRow& row : set)
            if (id >= row.first && id <= row.last)
                return &row;
    return nullptr;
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
