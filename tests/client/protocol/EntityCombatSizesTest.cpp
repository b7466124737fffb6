// Every entity presence, combat, stance and stat message with a payload of the wrong size, at each receive
// log level: the corrupt line only at a non-zero level (never for ATTACK_MODE), nothing applied, nothing
// sent, and the message still counted as handled.
#include "EntityGame.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

// One message id, its name as written in the corrupt line, and the payload sizes its handler
// accepts; PC_INFO accepts either 92 or 52.
struct SizeRow {
    uint16_t id;
    const char* name;
    std::vector<uint32_t> sizes;
};

std::vector<SizeRow> SizeTable()
{
    // Several names cover more than one id, such as HITPOINT on 0x2006 and 0x2007.
    std::vector<SizeRow> rows = {
        {0xD00D, "PC_INFO", {92, 52}}, {0xD030, "PC_INFO", {92, 52}}, {0xD00E, "NPC_INFO", {36}},
        {0xD00F, "OBJECT_INFO", {12}}, {0xD010, "SPOBJ_INFO", {60}}, {0xD017, "TARGET_DATA", {8}},
        {0x1000, "TARGETING", {12}}, {0x1002, "ENTITY_STATE", {12}}, {0x1003, "REMOVE_ENTITY", {8}},
        {0x1006, "ADD_ATTACHMENT", {8}}, {0x1007, "REMOVE_ATTACHMENT", {8}}, {0x203E, "MODELID", {8}},
        {0x5001, "ATTACK_MODE", {1}}, {0x5002, "COMBAT_FEEDBACK", {16}}, {0x5003, "STANCE", {20}},
        {0x5004, "WEAPON", {20}}, {0x500A, "DUELCHALLENGE", {16}}, {0x5029, "RDY_WEAPON", {8}},
        {0x502F, "TEAMCHALLENGE", {16}}, {0x2005, "PRIMARY_STAT_UPDATE", {10}}, {0x200A, "DAMAGE_UPDATE", {4}},
        {0x2020, "TEMPLATE_UPDATE", {1}}, {0x202E, "LVL_GAUGE", {1}}, {0x9012, "RESUS_OFFER", {4}},
        {0x901A, "OFFER_GUARD", {16}}, {0x901B, "GUARD_RANGE", {8}}, {0x8001, "EFFECT", {20}},
        {0x6005, "ADD_EFFECT_ICON", {2}}, {0x6006, "REMOVE_EFFECT_ICON", {2}},
        {0x2006, "HITPOINT", {8}}, {0x2007, "HITPOINT", {8}}, {0x2008, "CHIPOINT", {8}}, {0x2009, "CHIPOINT", {8}},
    };
    for (uint16_t id : {0x203F, 0x2040, 0x2041, 0x2043})
        rows.push_back({id, "SET_FLAG", {8}});
    for (uint16_t id : {0x5032, 0x5033, 0x5034})
        rows.push_back({id, "COOLDOWN", {8}});
    // STAT_UPDATE covers 0x2000 to 0x2004, 0x200B to 0x2015 and 0x202A to 0x202D. The gap 0x2005
    // to 0x200A is listed above under its own names.
    for (uint32_t id = 0x2000; id <= 0x202D; ++id)
        if (id <= 0x2004 || (id >= 0x200B && id <= 0x2015) || id >= 0x202A)
            rows.push_back({static_cast<uint16_t>(id), "STAT_UPDATE", {8}});
    return rows;
}

std::vector<uint32_t> WrongSizes(const SizeRow& row)
{
    // The wrong sizes are 0, 1024 (the receive cap) and one byte either side of each accepted
    // size, with accepted sizes removed; the set sorts and drops duplicates. PC_INFO gives 0, 51,
    // 53, 91, 93, 1024, and ATTACK_MODE's size 1 gives 0, 2, 1024.
    std::set<uint32_t> wrong = {0, 1024};
    for (uint32_t size : row.sizes) {
        if (size > 0)
            wrong.insert(size - 1);
        wrong.insert(size + 1);
    }
    for (uint32_t size : row.sizes)
        wrong.erase(size);
    return {wrong.begin(), wrong.end()};
}

} // namespace

TEST(EntityCombatSizes, WrongSizesAreCorruptAndChangeNothing)
{
    constexpr uint32_t kNamed = 0x01010101;      // the id a payload of ones names
    for (uint32_t level : {0u, 1u, 2u}) {
        EntityGame g;
        g.game->SetRecvLogLevel(level);
        // The payload of ones reads as id 0x01010101. Making that the own id, giving that
        // character an engine model and creating object 0x31010101 means a wrong-size message
        // would find real entities to act on.
        g.game->m_data.m_own.record.id = kNamed;
        g.game->m_data.m_settings.ShowVFX = 1;
        MVL_CharacterRecord& named = g.Character(kNamed);
        named.engineHandle = g.registry.CreatePC(kNamed, 1, Matrix4(true));
        g.game->m_data.CreateGameObject(0x31010101);
        // Snapshot of the own data, compared after every row and size has been sent at this level.
        const MVL_OwnData before = g.game->m_data.m_own.data;
        for (const SizeRow& row : SizeTable()) {
            for (uint32_t size : WrongSizes(row)) {
                SCOPED_TRACE(std::string(row.name) + " id " + std::to_string(row.id) + " size " + std::to_string(size) +
                             " level " + std::to_string(level));
                g.Console();
                g.logLines.lines.clear();
                const std::vector<uint8_t> payload(size, 1);
                // Rejected for its size, the message still counts as handled.
                EXPECT_EQ(g.DispatchBytes(row.id, payload), 1);
                EXPECT_TRUE(g.ports.Take().empty());
                EXPECT_TRUE(g.link.sent.empty());
                EXPECT_TRUE(g.Console().empty());
                // ATTACK_MODE never writes the corrupt line, even when tracing.
                const bool silent = level == 0 || row.id == 0x5001;
                const std::string corrupt = std::string("CLIENT:: Msg for ") + row.name + " invalid or corrupt!\n";
                EXPECT_EQ(g.logLines.lines, silent ? std::vector<std::string>{} : std::vector<std::string>{corrupt});
            }
        }
        const MVL_OwnData& after = g.game->m_data.m_own.data;
        // The 16 bytes starting at hitPoints must be unchanged, and the fields below must still
        // hold their starting values.
        EXPECT_EQ(std::memcmp(&before.hitPoints, &after.hitPoints, sizeof(uint32_t) * 4), 0);
        EXPECT_EQ(after.attributes.xp, -1);
        EXPECT_EQ(after.attributes.level, 0);
        EXPECT_EQ(after.attackMode, 0);
        EXPECT_EQ(after.attributes.current[0], 0);
        EXPECT_EQ(named.flags, 0u);
        EXPECT_EQ(named.healthPercent, 100);
        EXPECT_EQ(g.game->m_objectModelQueue.Count(), 0);
        EXPECT_EQ(g.game->m_cooldowns.Count(), 0);
        EXPECT_EQ(g.game->m_trackedEntity.id, 0u);
        // Only the model created for the named character above is live.
        EXPECT_EQ(g.engine.characters.live.size(), 1u) << "no model made or released";
    }
}
