// Every own-character and movement message with a payload of the wrong size: the corrupt line at the level
// that prints it, nothing applied, and the next message still dispatched.
#include "OwnCharacterFixture.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

// Like the other size table, but each row also records the receive level from which its corrupt
// line appears.
struct SizeRow {
    uint16_t id;
    const char* name;
    std::vector<uint32_t> sizes;
    uint32_t lineLevel;               // the lowest receive log level that prints the corrupt line
};

const std::vector<SizeRow>& SizeTable()
{
    static const std::vector<SizeRow> rows = {
        {0xD012, "PC_DATA", {252}, 1}, {0xD013, "CHAR_ATTRIBUTES", {124}, 1}, {0xD011, "INVENTORY", {116, 164}, 1},
        {0xD014, "SKILL_LIST", {60}, 1}, {0xD015, "POWER_LIST", {60}, 1}, {0xD016, "STANCE_LIST", {60}, 1},
        {0xD024, "CHAINPOW_LIST", {102}, 1}, {0x7006, "GOLD_UPDATE", {16}, 1}, {0x7038, "CUR_WEIGHT", {4}, 1},
        {0x4000, "MOVEMENT", {24}, 2}, {0x4002, "JUMP", {28}, 2}, {0x4003, "ANIMATE", {16}, 1},
        {0x4004, "MOVE_SPEED", {1}, 1}, {0x4005, "ANIM_QUEUE", {20}, 1}, {0x4011, "BEGIN_SPRINT", {1}, 1},
        {0x4012, "MOVE_SPEED", {1}, 1}, {0x4020, "MOVE_MARKER", {20}, 2}, {0x4021, "MOVE_VECTOR", {16}, 2},
        {0x4022, "RELIC_POS", {16}, 1},
    };
    return rows;
}

// Neighbours of each accepted size plus 0 and 1024, with the accepted sizes removed at the end.
// INVENTORY {116, 164} gives {0, 115, 117, 163, 165, 1024}.
std::set<uint32_t> WrongSizes(const SizeRow& row)
{
    std::set<uint32_t> wrong = {0, 1024};
    for (uint32_t size : row.sizes) {
        if (size > 0) wrong.insert(size - 1);
        wrong.insert(size + 1);
    }
    for (uint32_t size : row.sizes) wrong.erase(size);
    return wrong;
}

TEST(OwnAndMovementSizes, WrongSizesAreCorruptAndChangeNothing)
{
    // Three levels checked against each row's lineLevel. MOVEMENT, JUMP, MOVE_MARKER and
    // MOVE_VECTOR stay silent until level 2.
    for (uint32_t level : {0u, 1u, 2u}) {
        OwnCharacterGame g;
        g.game->SetRecvLogLevel(level);
        // Own data arrives once, before every row, and stays in place for all of them.
        g.OwnDataArrives();
        for (const SizeRow& row : SizeTable()) {
            for (uint32_t size : WrongSizes(row)) {
                SCOPED_TRACE(std::string(row.name) + " id " + std::to_string(row.id) + " size " + std::to_string(size) +
                             " level " + std::to_string(level));
                g.Console();
                g.sink.lines.clear();
                g.ports.calls.clear();
                // Every field 0x11: a character id in range, modes and counts that would change something.
                const std::vector<uint8_t> payload(size, 0x11);
                // Even a rejected message reports 1, so the dispatcher carries on.
                EXPECT_EQ(g.Send(row.id, payload), 1);
                EXPECT_TRUE(g.ports.calls.empty());
                EXPECT_TRUE(g.link.sent.empty());
                EXPECT_TRUE(g.Console().empty());
                EXPECT_EQ(g.game->m_data.FindEntity(0x11111111), nullptr);
                const MVL_OwnCharacter& own = g.game->m_data.m_own;
                // 2 is the starting mode here, so any mode message that slipped through would
                // change it.
                EXPECT_EQ(own.movementMode, 2);
                EXPECT_EQ(own.data.lastServerPosition.time, 0u);
                EXPECT_EQ(own.data.weight, 0);
                EXPECT_EQ(own.data.skills.count, 0);
                EXPECT_EQ(own.data.chainPowers.count, 0);
                EXPECT_EQ(own.hotbar[0].id, 0u);
                const std::string corrupt = std::string("CLIENT:: Msg for ") + row.name + " invalid or corrupt!\n";
                EXPECT_EQ(g.sink.lines, level >= row.lineLevel ? std::vector<std::string>{corrupt} : std::vector<std::string>{});
                // The next message is still taken.
                g.Send(0x7038, std::vector<uint8_t>{5, 0, 9, 0});
                EXPECT_EQ(g.game->m_data.m_own.data.weight, 5);
                // Reset so the weight check on the next wrong size starts from 0 again.
                g.game->m_data.m_own.data.weight = 0;
            }
        }
    }
}

} // namespace
