// The game-master, guild and clan commands as the requests the peer reads from them.
#include "CommandRig.h"

#include "Engine/engine/RegistryEntry.h"
#include "tests/client/OwnFlags.h"

#include <cstring>

namespace {

using Lines = std::vector<std::string>;

// The value the expected requests carry wherever the name Bob is typed; the rows compare it only
// as decimal text.
constexpr uint32_t kBob = 941824843;
// The own character's id; /gm checkinv, delinv, cp, hp and scene fall back to it when no usable
// target is selected.
constexpr uint32_t kOwn = FrameRig::kOwnId;
// Registered below as a player character, so target-taking rows accept it.
constexpr uint32_t kPlayer = 0x10000077;
// Registered below as a game object of kind 5, which the /gm spoint rows take as their target,
// while /gm checkinv and /gm clone refuse it with kNoTarget.
constexpr uint32_t kMarker = 0x20000042;
// What Type records when a command needs a target and the selected one is missing or of a kind the
// command refuses.
const std::string kNoTarget = "ShowSystemString 1105,4294902015";

// Requests print floats as their raw 32-bit words, so expected lines are built the same way: for
// example, 10.0f has the bits 0x41200000 and gives "1092616192".
std::string F(float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    return std::to_string(bits);
}
// The own position set in AdminRig, in the form that clone, spawn, spawntag and spoint requests
// print it.
const std::string kOwnXyz = "X=" + F(10.0f) + " Y=" + F(20.0f) + " Z=" + F(30.0f);

// Grants the game-master privilege and gives the own character a fixed place. It also registers
// one player and one game object whose engine handles point at this rig's own members, so those
// records are only usable while the rig lives.
struct AdminRig : CommandRig {
    AdminRig() {
        // Without this privilege every /gm line is refused before its arguments are read, as
        // PlayersAreRefused shows.
        ReceiveOwnFlags(*game, CMVL_Game::kGameMasterPrivilege);
        game->m_data.m_own.record.x = 10.0f;
        game->m_data.m_own.record.y = 20.0f;
        game->m_data.m_own.record.z = 30.0f;
        // The entry's kind is what target-taking commands check; "/gm spoint on" answers the
        // player with one system string and sends ADMIN_SPAWNSTAT only for the marker.
        player.kind = CZPH_RegistryEntry::kPlayerCharacter;
        player.id = kPlayer;
        marker.kind = CZPH_RegistryEntry::kGameObject;
        marker.id = kMarker;
        MVL_CharacterRecord* p = game->m_data.CreateCharacter(kPlayer);
        p->engineHandle = &player;
        // Any x works here; the record only needs to exist with a handle so the player can be
        // looked up as a target.
        p->x = 1.0f;
        MVL_EntityRecord* m = game->m_data.CreateGameObject(kMarker);
        m->engineHandle = &marker;
        // Kind 5 on the record is what the spoint rows depend on; the handle alone is not enough.
        m->kind = 5;
    }
    // Writes the selected-target word directly, so no TARGETING request is recorded; 0 leaves
    // nothing selected.
    void Target(uint32_t id) { game->m_data.m_stateWords[CMVL_Data::kSelectedTarget] = id; }
    CZPH_RegistryEntry player, marker;
};

// One typed line, the target selected before it, and every line Type records for it in order; an
// empty list means nothing is sent or shown.
struct Case {
    const char* line;
    uint32_t target;
    Lines results;
};

// One rig serves the whole table, so state set by a row carries into later rows, for example "/gm
// br 1" before "/gm br 0". Only the target is reset for each row.
void RunTable(AdminRig& rig, const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        rig.Target(c.target);
        // SCOPED_TRACE names the failing row, because all rows share this one EXPECT.
        EXPECT_EQ(rig.Type(c.line), c.results);
    }
}

} // namespace

TEST(AdminCommands, GameMasterRequests) {
    AdminRig rig;
    // Worked rows: "/gm cp -50" wraps -50 to 2^32-50 = 4294967246; "/gm item 2 3 4 5 6" packs
    // 2*65536+3 = 131075 as ID; "/gm item 100 300 7 1" keeps 300 mod 256 = 44; "/gm jump 1 2 3"
    // adds to the own (10,20,30) to give 11, 22, 33.
    const std::string bob = std::to_string(kBob), player = std::to_string(kPlayer);
    // "all" turns CALLER or RADIUS into 9999. An out-of-range xp or a gscene of -2147483648 both
    // print 2147483648. Excess or missing arguments name the argument number that failed. A bare
    // "/gm" records nothing.
    RunTable(rig, {
        {"/gm", 0, {}},
        {"/gm bring Bob", 0, {"ADMIN_BRING ID=" + bob + " TYPE=1"}},
        {"/gm bring", kPlayer, {"ADMIN_BRING ID=" + player + " TYPE=0"}},
        {"/gm goto", 0, {kNoTarget}},
        {"/gm br 1", 0, {"line: GM BROADCAST ON"}},
        {"/gm br 0", 0, {"line: GM BROADCAST OFF"}},
        {"/gm br 10", 0, {"REQ_CHAT PARAM1=0 PARAM2=0 TYPE=128 TEXT=10"}},
        {"/gm charpower 1 2 3", 0, {"ADMIN_GEN_DATA P1=1 P2=2 P3=3"}},
        {"/gm charxyz", 0, {"line: Unknown command"}},
        {"/gm checkinv", 0, {"ADMIN_CHECK_INV ID=" + std::to_string(kOwn) + " MAX=255 MIN=1"}},
        {"/gm checkinv 4", kPlayer, {"ADMIN_CHECK_INV ID=" + player + " MAX=4 MIN=4"}},
        {"/gm checkinv", kMarker, {kNoTarget}},
        {"/gm delinv 5 6", 0, {"ADMIN_DEL_INV DATA_HIGH=6 DATA_LOW=5 ID=" + std::to_string(kOwn) + " TYPE=1"}},
        {"/gm cinfo koh", 0, {"REQ_CLAN_INFO ID=2"}},
        {"/gm cinfo 6", 0, {"line: Bad argument 1"}},
        {"/gm cinfo", 0, {"line: Missing argument 1"}},
        {"/gm clone", 0, {kNoTarget}},
        {"/gm clone", kPlayer, {"ADMIN_CLONE ID=" + player + " " + kOwnXyz}},
        {"/gm combat 1", 0, {"ADMIN_COMBAT_FLAG FLAG=1"}},
        {"/gm vis 0", 0, {"ADMIN_VISIBLE FLAG=0"}},
        {"/gm cp 50% all", 0, {"ADMIN_SET_CP ABS=1 CALLER=9999 ID=" + std::to_string(kOwn) + " PERC=1 VAL=50"}},
        {"/gm cp -50", kPlayer, {"ADMIN_SET_CP ABS=0 CALLER=0 ID=" + player + " PERC=0 VAL=4294967246"}},
        {"/gm hp 30 7", 0, {"ADMIN_SET_HP ABS=1 CALLER=7 ID=" + std::to_string(kOwn) + " PERC=0 VAL=30"}},
        {"/gm find npc level>12", 0, {"ADMIN_FIND_NPC ID=12 TYPE=3"}},
        {"/gm find npc attrib=", 0, {"line: Bad argument 1"}},
        {"/gm find pc Bob", 0, {"ADMIN_FIND_PLAYER ID=" + bob}},
        {"/gm find thing", 0, {"line: Bad argument 1"}},
        {"/gm gscene 12 0", 0, {"line: Bad argument 2"}},
        {"/gm gscene 12 500 NODEL", 0, {"ADMIN_GROUPSCENE FLAGS=0 RADIUS=500 SCENE=12"}},
        {"/gm gscene -12 500 nodel normal", 0, {"ADMIN_GROUPSCENE FLAGS=3 RADIUS=500 SCENE=12"}},
        {"/gm gscene -2147483648 5", 0, {"ADMIN_GROUPSCENE FLAGS=0 RADIUS=5 SCENE=2147483648"}},
        {"/gm item 0 5 7", 0, {"ADMIN_ITEM CALLER=0 FLAG=0 ID=0 LOC=7 QTTY=5"}},
        {"/gm item 1 5 7", 0, {"line: Bad argument 1"}},
        {"/gm item 100 300 7 1", 0, {"ADMIN_ITEM CALLER=0 FLAG=1 ID=100 LOC=7 QTTY=44"}},
        {"/gm item 2 3 4 5 6", 0, {"ADMIN_ITEM CALLER=0 FLAG=6 ID=131075 LOC=5 QTTY=4"}},
        {"/gm item range=all 100 2 7 1", 0, {"ADMIN_ITEM CALLER=9999 FLAG=1 ID=100 LOC=7 QTTY=2"}},
        {"/gm item range=25 0 2 7", 0, {"ADMIN_ITEM CALLER=25 FLAG=0 ID=0 LOC=7 QTTY=2"}},
        {"/gm item 1 2", 0, {"line: Missing argument 4"}},
        {"/gm item 1 2 3 4 5 6", 0, {"line: Missing argument 4"}},
        {"/gm jump 1 2 3", 0, {"ADMIN_TELEPORT X=" + F(11.0f) + " Y=" + F(22.0f) + " Z=" + F(33.0f)}},
        {"/gm tele 1 2", 0, {"line: Missing argument 3"}},
        {"/gm kick 10 Bob", 0, {"ADMIN_KICK ID=" + bob + " TIME=10 TYPE=1"}},
        {"/gm kick", 0, {"line: Missing argument 1"}},
        {"/gm mute 5 all", 0, {"ADMIN_MUTE CALLER=5 FLAG=1 ID=0 RADIUS=9999"}},
        {"/gm mute 5", kPlayer, {"ADMIN_MUTE CALLER=5 FLAG=1 ID=" + player + " RADIUS=0"}},
        {"/gm unmute", 0, {kNoTarget}},
        {"/gm res", 0, {"ADMIN_RES ID=0 TYPE=2"}},
        {"/gm res all", 0, {"ADMIN_RES ID=0 TYPE=1"}},
        {"/gm scene 0", 0, {"line: Bad argument 1"}},
        {"/gm scene", 0, {"line: Missing argument 1"}},
        {"/gm scene 12", 0, {"ADMIN_SCENE ID=" + std::to_string(kOwn) + " SCENE=12"}},
        {"/gm scene 12", kPlayer, {"ADMIN_SCENE ID=" + std::to_string(kOwn) + " SCENE=12"}},
        {"/gm scene 12 target", kPlayer, {"ADMIN_SCENE ID=" + player + " SCENE=12"}},
        {"/gm scene 12 target", 0, {"ADMIN_SCENE ID=" + std::to_string(kOwn) + " SCENE=12"}},
        {"/gm sceneigr c 12 0", kPlayer, {"ADMIN_SCENEPARTY ID=" + player + " SCENE=12 TEAM=99 TYPE=2"}},
        {"/gm sceneigr s 12", kPlayer, {"ADMIN_SCENEPARTY ID=" + player + " SCENE=12 TEAM=0 TYPE=3"}},
        {"/gm sceneigr p 12 3", kPlayer, {"line: Bad argument 3"}},
        {"/gm sceneigr q 12", kPlayer, {"line: Bad argument 1"}},
        {"/gm spawn 7 2", 0, {"ADMIN_SPAWN CALLER=2 COUNT=1 ID=7 TAG=0 " + kOwnXyz}},
        {"/gm spawntag 7 2 3", 0, {"ADMIN_SPAWN CALLER=2 COUNT=3 ID=7 TAG=1 " + kOwnXyz}},
        {"/gm spoint", 0, {"ADMIN_GET_SPAWN_POINTS " + kOwnXyz}},
        {"/gm spoint stat", 0, {"ADMIN_SERVER_SPAWN_INFO"}},
        {"/gm spoint hide", 0, {"RemoveSpawnPointMarkers"}},
        {"/gm spoint on", 0, {kNoTarget}},
        {"/gm spoint on", kPlayer, {"ShowSystemString 687,4294902015"}},
        {"/gm spoint on", kMarker, {"ADMIN_SPAWNSTAT CALLER1=0 CALLER2=0 CALLER3=0 ID=66 STAT=1"}},
        {"/gm spoint max off", kMarker, {"ADMIN_SPAWNSTAT CALLER1=0 CALLER2=0 CALLER3=0 ID=66 STAT=3"}},
        {"/gm spoint max", kMarker, {"line: Missing argument 1"}},
        {"/gm spoint attrib 9", kMarker, {"ADMIN_SPAWNSTAT CALLER1=9 CALLER2=0 CALLER3=0 ID=66 STAT=4"}},
        {"/gm spoint attrib reset", kMarker, {"ADMIN_SPAWNSTAT CALLER1=0 CALLER2=0 CALLER3=0 ID=66 STAT=5"}},
        {"/gm spoint zzz", kMarker, {"line: Unknown command"}},
        {"/gm tag rem", 0, {"ADMIN_NPC_COMMAND PARAM1=0 PARAM2=0 TYPE=4"}},
        {"/gm tag att", kPlayer, {"ADMIN_NPC_COMMAND PARAM1=" + player + " PARAM2=0 TYPE=3"}},
        {"/gm tap clan swc", 0, {"ADMIN_TAP ID=4 TYPE=1"}},
        {"/gm tap guild", 0, {"ADMIN_TAP ID=0 TYPE=2"}},
        {"/gm tap", 0, {"line: Missing argument 2"}},
        {"/gm warlist all", 0, {"ADMIN_WARLIST ID=0"}},
        {"/gm warlist 6", 0, {"line: Bad argument 1"}},
        {"/gm xp +100", 0, {"ADMIN_XP CALLER=0 TYPE=1 VAL=100"}},
        {"/gm xp 100!", 0, {"ADMIN_XP CALLER=0 TYPE=0 VAL=100"}},
        {"/gm xp 100", 0, {"line: Bad argument 1"}},
        {"/gm xp", 0, {"line: Missing argument 1"}},
        {"/gm xp -99999999999 all", 0, {"ADMIN_XP CALLER=9999 TYPE=1 VAL=2147483648"}},
        {"/gm zzz", 0, {"line: Unknown command"}},
    });
}

// Without the privilege every game-master line is refused and nothing is sent.
TEST(AdminCommands, PlayersAreRefused) {
    // A fresh rig receives the game-master privilege first, so this second call is what takes it
    // away.
    AdminRig rig;
    // The expected refusal shows that 0x7FFF does not carry the game-master privilege, even though
    // it sets many other flags.
    ReceiveOwnFlags(*rig.game, 0x7FFF);
    // A bare "/gm" is refused too, so the privilege check runs before any subcommand or argument
    // parsing.
    for (const char* line : {"/gm xp +100", "/gm", "/gm item 0 1 2", "/gm br 1"}) {
        SCOPED_TRACE(line);
        // The same refusal string for every line, and no request line beside it.
        EXPECT_EQ(rig.Type(line), Lines{"ShowSystemString 147,4294902015"});
    }
}

// Covers /guild and /clan and their short forms /gu and /cl. A typed name gives TYPE=0, the
// selected target TYPE=1, <killer> TYPE=2 and <self> TYPE=3, with DATA 0 for the last two.
TEST(AdminCommands, GuildAndClanRequests) {
    AdminRig rig;
    const std::string bob = std::to_string(kBob), player = std::to_string(kPlayer);
    // "/guild list" sends one request and then records seven window calls in this fixed order.
    RunTable(rig, {
        {"/guild", 0, {}},
        {"/guild list", 0, {"REQ_GUILD_MEMBERLIST ID=0 IDX=0", "ui: ShowClanWindow 0,1", "ui: ShowHallListWindow 0,1",
                            "ui: ShowClanInfoWindow 0,1", "ui: ShowClanOfficerWindow 0,1", "ui: ShowGuildInfoWindow 0,1,0",
                            "ui: ShowGuildInfoWindow 1,1,13"}},
        {"/gu invite Bob", 0, {"GUILD_INVITE DATA=" + bob + " TYPE=0"}},
        {"/gu invite <killer>", 0, {"GUILD_INVITE DATA=0 TYPE=2"}},
        {"/gu invite", kPlayer, {"GUILD_INVITE DATA=" + player + " TYPE=1"}},
        {"/gu invite", 0, {kNoTarget}},
        {"/gu quitpost", 0, {"GUILD_STEPDOWN DATA=0 TYPE=4"}},
        {"/guild rank 7", 0, {"line: Bad argument 2"}},
        {"/guild rank", 0, {"line: Missing argument 2"}},
        {"/guild rank leader <self>", 0, {"GUILD_SET_RANK DATA=0 RANK=1 TYPE=3"}},
        {"/guild rank 4 Bob", 0, {"GUILD_SET_RANK DATA=" + bob + " RANK=4 TYPE=0"}},
        {"/guild offerally", 0, {kNoTarget}},
        {"/guild offerally", kPlayer, {"GUILD_ALLY DATA=" + player + " TYPE=1"}},
        {"/guild leave", 0, {"REQ_LEAVE_GUILD"}},
        {"/guild breakally", 0, {"REQ_BREAK_ALLEGIANCE"}},
        {"/guild zzz", 0, {"line: Unknown command"}},
        {"/clan info", 0, {}},
        {"/cl invite Bob", 0, {"REQ_CLAN_INVITE DATA=" + bob + " TYPE=0"}},
        {"/cl rank expel <self>", 0, {"REQ_CLAN_SET_RANK DATA=0 RANK=0 TYPE=3"}},
        {"/cl quitpost <killer>", 0, {"REQ_CLAN_STEPDOWN DATA=0 TYPE=2"}},
        {"/clan leave", 0, {"REQ_LEAVE_CLAN"}},
        {"/clan rating", 0, {"REQ_CLAN_RATING"}},
        {"/clan ban Bob", 0, {"line: Unknown command"}},
    });
    // The table's "/clan info" ran with no clan id and recorded nothing; once the own clan id is
    // set, the same line sends a request.
    rig.game->m_data.m_own.clanId = 3;
    // The expected ID is the value this request carries for clan id 3; it is compared as it
    // stands.
    EXPECT_EQ(rig.Type("/clan info"), Lines{"REQ_CLAN_INFO ID=10539"});
}
