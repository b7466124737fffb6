/*
 * Builds the text script that the peer tool plays as the demo's server, and writes it into a
 * folder. The script opens with header lines: the account, the world, the characters, the zone,
 * the names, the guild, the party, and named counters given by "state". After these come "on"
 * rules, whose indented "reply", "set" and "end" lines follow the rule above them. A reply reads a
 * counter's current value through "@name", and "if" guards test a counter before the rule runs.
 * The small helpers below turn ids, floats, names, places and headings into the fields these lines
 * use.
 */
#include "tools/datagen/SampleSession.h"

#include "platform/core/Files.h"
#include "tools/datagen/SampleClientData.h"
#include "tools/datagen/SampleData.h"
#include "tools/datagen/SampleLandscape.h"
#include "tools/datagen/SampleWorld.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace datagen {

namespace {

// The hero starts at 60 of 100 health. Each of the three potions adds 30, so one potion brings the
// hero to 90.
constexpr uint32_t kHeroMaxHp = 100, kHeroHp = 60, kPotionHeal = 30, kPotions = 3;
// A beast with 100 health drops to 60, then to 20, after two blows of 40; the finishing rule then
// takes the last 20.
constexpr uint32_t kBeastHp = 100, kHitDamage = 40;
// After the trade the gold counter reads 100 + 25 = 125.
constexpr uint32_t kHeroGold = 100, kTradedGold = 25;
constexpr uint32_t kHeroAttributePoints = 3;       // to spend by the character window's raise buttons
constexpr uint32_t kChatSay = 1;
constexpr uint32_t kWalkingSpeed = 2;
constexpr uint32_t kStateDead = 1, kStateSeated = 2;
constexpr uint32_t kSitAction = 1;
constexpr uint32_t kFirstBagLocation = 86;          // the inventory's first group, slot 0
constexpr uint32_t kFirstLootLocation = 175;        // the loot window's first slot
// Slot 88 of the first group. Slot 86 holds the potions and the traded sword goes into slot 87, so
// the looted potion lands next to them.
constexpr uint32_t kLootedPotionLocation = kFirstBagLocation + 2;
// The characters' levels for the character list; the hero's is the one its attributes give.
constexpr uint32_t kHeroLevel = 1, kAltLevel = 3;
// For example, the character list's info3 is 4700 plus the meadow's scene id.
constexpr uint32_t kAreaNames = 4700;               // + scene id: the text of a scene's name
constexpr uint32_t kLeaveDelayMs = 21000;           // the client's 20-second countdown, then the zone ends
constexpr uint32_t kFriendLevel = 4;
// The member ranks of the guild's and the hall's lists, by their texts: the leader and a member.
constexpr uint32_t kRankLeader = 1501, kRankMember = 1505;
// CLAN_UPDATE's flag that sets the own clan and guild without a line in the message window.
constexpr uint32_t kClanSetQuietly = 1;
// The clan's rating: what each member's deeds added, and the whole.
constexpr uint32_t kHeroRating = 40, kFriendRating = 25, kClanRating = kHeroRating + kFriendRating;
// Two members, the hero and the second player, matching the two rows of the shared member list.
constexpr uint32_t kClanMembers = 2;
constexpr float kPi = 3.14159265f;
// The second player and the beast stand facing the start point's view.
constexpr float kFriendFacing = kSampleWorldFacing + kPi, kBeastFacing = kFriendFacing;

std::string Number(uint32_t v) { return std::to_string(v); }

// Eight hex digits with zero padding, so 42 becomes "0x0000002A"; the ten characters and the
// terminator fit in the 16-byte buffer.
std::string Hex(uint32_t v) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", v);
    return text;
}

// The value is rounded to one decimal, so 12.34f is written as "12.3".
std::string Decimal(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", static_cast<double>(v));
    return text;
}

// The string is read up to its first zero char16_t.
std::string Quoted(const char16_t* text) {
    std::string out = "\"";
    for (const char16_t* c = text; *c; ++c)
        out += static_cast<char>(*c);      // the sample names are ASCII
    return out + "\"";
}

// On the hills' ground there: the client stands a character at the height the server gives.
std::string At(const float place[3], float dx, float dz) {
    // The height ignores place[1] and comes from the hill's surface at the shifted x and z, so a
    // character always stands on the ground there.
    const float x = place[0] + dx, z = place[2] + dz;
    return "X=" + Decimal(x) + " Y=" + Decimal(SampleHillHeight(x, z)) + " Z=" + Decimal(z);
}

// A heading in MOVEMENT's 2-degree steps; radians about the vertical, 0 facing +z, a quarter turn facing -x.
uint32_t FacingSteps(float radians) {
    // Adding 720 keeps fmod's argument positive for headings down to two turns backwards. For
    // example, -pi/2 gives -90 + 720 = 630, which wraps to 270 degrees and becomes 135 steps.
    const float degrees = std::fmod(radians * 180.0f / kPi + 720.0f, 360.0f);
    // Rounding can reach 180 steps for an angle just under 360 degrees; the modulo folds that back
    // to 0.
    return static_cast<uint32_t>(std::lround(degrees / 2.0f)) % 180;
}

// The heading of a walk by (dx, dz).
float Heading(float dx, float dz) { return std::atan2(-dx, dz); }

// A MOVEMENT of a character at a place, facing a heading, at a server time, after a delay.
std::string Movement(uint32_t id, const float place[3], float dx, float dz, float facing, uint32_t time, uint32_t speed,
                     uint32_t delayMs) {
    // The line starts with two spaces, so it becomes a reply of whichever "on" rule was written
    // just before it.
    return "  reply MOVEMENT delay=" + Number(delayMs) + " CHAR=" + Hex(id) + " TIME=" + Number(time) + " " +
           At(place, dx, dz) + " FACING=" + Number(FacingSteps(facing)) + " SPEED=" + Number(speed) + "\n";
}

} // namespace

// The hero, the second player and the beast are named by their ids in hex throughout the script.
std::string SampleSessionText(const std::string& account, const std::string& passwordHash) {
    const std::string hero = Hex(kSampleHeroId), buddy = Hex(kSampleFriendId), beast = Hex(kSampleBeastId);
    std::string s;
    s += "# The demo's session for tools/peer, written by tools/datagen from the sample set's records.\n";
    s += "account " + account + " " + passwordHash + "\n";
    // The world line carries the world's name, its server and its status in hex.
    s += "world " + std::string(kSampleWorldName) + " " + kSampleServer + " " + Hex(kSampleWorldStatus) + "\n";
    // Each character's level, and where it stands: the meadow's name.
    const std::string where = " info3=" + Number(kAreaNames + kSampleWorldSceneId);
    s += "character " + Quoted(kSampleHeroName) + " info1=" + Number(kHeroLevel) + where + "\n";
    s += "character " + Quoted(kSampleAltName) + " info1=" + Number(kAltLevel) + where + "\n";
    // Template 1 gives five attributes of 5 each.
    s += "template 1 text=" + Number(kSampleTemplateText) + " attributes=5,5,5,5,5\n";
    s += "chargen max=3\n";
    // The zone line gives the scene id, the hero's id, a 0, the start point's x, y and z, and the
    // facing in radians. Unlike At, it writes the start point's own height.
    s += "zone " + Number(kSampleWorldSceneId) + " " + hero + " 0 " + Decimal(kSampleWorldStart[0]) + " " +
         Decimal(kSampleWorldStart[1]) + " " + Decimal(kSampleWorldStart[2]) + " " + Decimal(kSampleWorldFacing) + "\n";
    s += "motd \"Welcome to Morvalen, the sample world.\"\n";
    s += "name " + hero + " " + Quoted(kSampleHeroName) + "\n";
    s += "name " + buddy + " " + Quoted(kSampleFriendName) + "\n";
    s += "guild " + Number(kSampleGuildId) + " " + Quoted(kSampleGuildName) + "\n";
    s += "party " + hero + " " + buddy + "\n";
    // These are the counters' starting values. The "set" lines below change them, and the "@"
    // fields and "if" guards read them.
    s += "state hero_hp " + Number(kHeroHp) + "\n";
    s += "state potions " + Number(kPotions) + "\n";
    s += "state beast_hp " + Number(kBeastHp) + "\n";
    s += "state gold " + Number(kHeroGold) + "\n";
    s += "state traded 0\n";
    s += "state seated 0\n";
    s += "state looted 0\n";
    s += "state attribute_points " + Number(kHeroAttributePoints) + "\n";

    s += "\n# Entering the world: the own character's data, then who stands around.\n";
    s += "on REQ_MY_PC_DATA\n";
    s += "  reply PC_DATA HP=@hero_hp MAX_HP=" + Number(kHeroMaxHp) + " CHI=40 MAX_CHI=40 BAR_ID[0]=" +
         Number(kSamplePotionItem) + " BAR_KIND[0]=@potions ATTACK_MODE=1 MOVE_MODE=2 LEVEL_GAUGE=20 TIME=12.0\n";
    s += "  reply INVENTORY size=164 GROUP=1 ITEM[0]=" + Number(kSamplePotionItem) +
         " COUNT[0]=@potions IDENTIFIED[0]=1 GOLD=@gold WEIGHT=5 MAX_WEIGHT=100\n";
    s += "  reply CLAN_UPDATE ID=" + hero + " GUILD=" + Number(kSampleGuildId) + " STR=" + Number(kSampleClanText) +
         " FLAG=" + Number(kClanSetQuietly) + "\n";
    // Both the second player and the beast are sent standing (speed 0) at their own places, 200 ms
    // after the character data.
    s += Movement(kSampleFriendId, kSampleFriendPlace, 0, 0, kFriendFacing, 1000, 0, 200);
    s += Movement(kSampleBeastId, kSampleBeastPlace, 0, 0, kBeastFacing, 1000, 0, 200);
    // The five attributes, each its current value and its base: 5 of 5.
    std::string attributes = "  reply CHAR_ATTRIBUTES NAME=" + Quoted(kSampleHeroName) + " HP=@hero_hp MAX_HP=" +
                             Number(kHeroMaxHp) + " CHI=40 MAX_CHI=40 LEVEL=1 MAX_WEIGHT=100";
    // This writes ten fields, two for each of the five attributes, all fixed at 5.
    for (int i = 0; i < 10; ++i) attributes += " ATTRIBUTE[" + std::to_string(i) + "]=5";
    attributes += " POINTS=@attribute_points\n";
    s += "on REQ_CHAR_ATTRIBUTES\n";
    s += attributes;
    // The same attributes line is replayed, so after a raise only POINTS changes. The guard stops
    // raises once all three points are spent.
    s += "# Each raise spends a point; the attributes again, with the points left.\n";
    s += "on REQ_RAISE_ATTRIBUTE if attribute_points>0\n";
    s += "  set attribute_points-=1\n";
    s += attributes;
    s += "on REQ_MOTD_VERSION\n";
    // COUNT=2 matches the two lines, which are asked for by index 1 and 2.
    s += "  reply MOTD_VER VER=1 COUNT=2\n";
    s += "on REQ_MOTD_LINE IDX=1\n";
    s += "  reply MOTD_MSG ID=1 LINE=\"Welcome to Morvalen, the sample world.\"\n";
    s += "on REQ_MOTD_LINE IDX=2\n";
    s += "  reply MOTD_MSG ID=2 LINE=\"Bren waits down the slope; a horned beast grazes beside him.\"\n";

    s += "\n# The hero's power and skill lists, each a single entry at level 1.\n";
    s += "on REQ_POWER_LIST\n";
    s += "  reply POWER_LIST COUNT=1 INDEX=0 POINTS=0 ID[0]=" + Number(kSampleFireBoltPower) + " LEVEL[0]=1\n";
    s += "on REQ_SKILL_LIST\n";
    s += "  reply SKILL_LIST COUNT=1 INDEX=0 POINTS=0 ID[0]=" + Number(kSampleSprintSkill) + " LEVEL[0]=1\n";
    s += "\n# The second player: shown, then walking up the slope and back.\n";
    s += "on REQ_UNKNOWN_ENTITY ENTITY=" + buddy + "\n";
    s += "  reply PC_INFO size=92 CHAR=" + buddy + " MODEL=0 NAME=" + Quoted(kSampleFriendName) + "\n";
    // Up the slope towards the start point's camera and back: seen from the front or the back, clear of the hero
    // and the beast, his middle never behind an arm.
    const float round[][2] = {{40, 0}, {70, 0}, {40, 0}, {0, 0}};
    // step numbers the corners from 1, and from holds the last corner, so each leg's heading comes
    // from its own offset.
    uint32_t step = 0;
    float from[2] = {0, 0};
    for (const auto& corner : round) {
        ++step;
        // Each corner is timed 1000 ms after the one before. The first leg, from 0 to 40 in x,
        // gives a heading of -pi/2 (135 steps). The legs back give pi/2 (45 steps). The last
        // corner comes at time 5000 after a 4000 ms delay.
        s += Movement(kSampleFriendId, kSampleFriendPlace, corner[0], corner[1], Heading(corner[0] - from[0], corner[1] - from[1]),
                      1000 + 1000 * step, kWalkingSpeed, 1000 * step);
        from[0] = corner[0];
        from[1] = corner[1];
    }
    s += "\n# Who stands around, told again with each of the player's position reports: the client lets go of a\n"
         "# character the zone server has said nothing of for 20 seconds.\n";
    s += "on POSITION_UPDATE\n";
    // After the loop step is 4, so this report tells the second player's place at time 5000, the
    // walk's last time.
    s += Movement(kSampleFriendId, kSampleFriendPlace, 0, 0, kFriendFacing, 1000 + 1000 * step, kWalkingSpeed, 0);
    s += Movement(kSampleBeastId, kSampleBeastPlace, 0, 0, kBeastFacing, 1000, 0, 0);
    s += "on REQ_UNKNOWN_ENTITY ENTITY=" + beast + "\n";
    s += "  reply NPC_INFO CHAR=" + beast + " MODEL=" + Number(kSampleBeastNpc) + " NAME=" + Number(kSampleBeastNameText) +
         " MOVERATE=40 HALFMOVE=16 STATE=0\n";
    s += "on REQ_TARGET_DATA ID=" + beast + "\n";
    s += "  reply TARGET_DATA CHAR=" + beast + " HP=@beast_hp RELATION=2\n";
    s += "on REQ_TARGET_DATA ID=" + buddy + "\n";
    s += "  reply TARGET_DATA CHAR=" + buddy + " HP=100 RELATION=1\n";

    s += "\n# Chat: the line comes back to its speaker, and the second player answers.\n";
    s += "on REQ_CHAT TYPE=" + Number(kChatSay) + "\n";
    // The first reply sends the request's own text and type back with the hero as speaker, through
    // the $TEXT and $TYPE fields.
    s += "  reply CHAT CHARID=" + hero + " TEXT=$TEXT PARAM1=$TYPE\n";
    s += "  reply CHAT delay=1000 CHARID=" + buddy + " TEXT=\"Well met! Right-click me to trade.\" PARAM1=" +
         Number(kChatSay) + "\n";

    s += "\n# The fight: each blow takes " + Number(kHitDamage) + " of the beast's health, the last one kills it.\n";
    // With 100 health the guard holds at 100 and at 60. At 20 only the next rule's guard holds,
    // and that rule ends the beast at 0.
    s += "on REQ_ATTACK TARGET=" + beast + " if beast_hp>" + Number(kHitDamage) + "\n";
    s += "  set beast_hp-=" + Number(kHitDamage) + "\n";
    s += "  reply ATTACK_MODE MODE=2\n";
    s += "  reply COMBAT_FEEDBACK ATT=" + hero + " TAR=" + beast + " FEEDBACK=" + Number(kHitDamage) +
         " HEALTH=@beast_hp KIND=1\n";
    // The beast's answer comes 800 ms later and reports the hero's current health.
    s += "  reply COMBAT_FEEDBACK delay=800 ATT=" + beast + " TAR=" + hero + " FEEDBACK=-1 HEALTH=@hero_hp KIND=1\n";
    s += "on REQ_ATTACK TARGET=" + beast + " if beast_hp>0\n";
    s += "  set beast_hp=0\n";
    s += "  reply COMBAT_FEEDBACK ATT=" + hero + " TAR=" + beast + " FEEDBACK=" + Number(kHitDamage) + " HEALTH=0 KIND=1\n";
    // The beast is marked dead, combat mode goes back to 1, and the loot arrives a second later.
    s += "  reply ENTITY_STATE SEQUENCE=1 CHAR=" + beast + " STATE=" + Number(kStateDead) + "\n";
    s += "  reply ATTACK_MODE MODE=1\n";
    s += "  reply LOOT_DATA delay=1000 ITEM[0]=" + Number(kSamplePotionItem) + " COUNT[0]=1\n";
    s += "\n# The loot's potion, taken, goes into the bag.\n";
    s += "on REQ_TAKE_ALL_LOOT if looted=0\n";
    s += "  set looted=1\n";
    // The first reply empties loot slot 175 and the second puts the potion into the bag. The
    // looted guard lets this happen once.
    s += "  reply SET_ITEM ITEM=0 COUNT=0 LOC=" + Number(kFirstLootLocation) + " FLAGS=0\n";
    s += "  reply SET_ITEM ITEM=" + Number(kSamplePotionItem) + " COUNT=1 LOC=" + Number(kLootedPotionLocation) +
         " FLAGS=1\n";

    s += "\n# A potion: one fewer, health up, its effect on the drinker.\n";
    s += "on REQ_ACTIVATE_ITEM ITEM=" + Number(kSamplePotionItem) + " if potions>0\n";
    s += "  set potions-=1\n";
    s += "  set hero_hp+=" + Number(kPotionHeal) + "\n";
    // The new count is sent twice: once to the location the request named through $LOC, and once
    // to bag slot 86.
    s += "  reply SET_ITEM ITEM=" + Number(kSamplePotionItem) + " COUNT=@potions LOC=$LOC FLAGS=1\n";
    s += "  reply SET_ITEM ITEM=" + Number(kSamplePotionItem) + " COUNT=@potions LOC=" + Number(kFirstBagLocation) +
         " FLAGS=1\n";
    s += "  reply HITPOINT VALUE=@hero_hp\n";
    s += "  reply EFFECT SFXID=" + Number(kSamplePotionEffect) + " TARGET=" + hero + "\n";

    s += "\n# The trade: the second player accepts, offers the sword and gold, and agrees; the hero's agreement ends it.\n";
    // The traded guard allows one trade. The second player's acceptance, offer and agreement come
    // at 500, 1000 and 1500 ms.
    s += "on PCTRADE_REQ TARGET=" + buddy + " if traded=0\n";
    s += "  reply BEGIN_TRADE delay=500 SRC_CHAR=" + hero + " DEST_CHAR=" + buddy + "\n";
    s += "  reply TRADE_DATA delay=1000 TRADER=" + buddy + " ITEM[0]=" + Number(kSampleSwordItem) +
         " COUNT[0]=1 IDENT[0]=1 GOLD=" + Number(kTradedGold) + "\n";
    s += "  reply TRADE_AGREE delay=1500 CHAR=" + buddy + " FLAG=1\n";
    // The hero's agreement closes the trade, adds the 25 gold, and delivers the sword to bag slot
    // 87.
    s += "on TRADE_AGREE FLAG=1 if traded=0\n";
    s += "  set traded=1\n";
    s += "  set gold+=" + Number(kTradedGold) + "\n";
    s += "  reply TRADE_AGREE CHAR=" + hero + " FLAG=1\n";
    s += "  reply END_TRADE delay=500\n";
    s += "  reply SET_ITEM delay=500 ITEM=" + Number(kSampleSwordItem) + " COUNT=1 LOC=" + Number(kFirstBagLocation + 1) + " FLAGS=1\n";
    s += "  reply GOLD_UPDATE delay=500 CHAR=" + hero + " VALUE=@gold\n";

    s += "\n# The lists of the HUD's menus: who is here, the friends, the brotherhood, the party's health, the clan,\n"
         "# its halls and its rating, the guild and its members.\n";
    s += "on REQ_WHO\n";
    s += "  reply WHO ID[0]=" + hero + " LEVEL[0]=" + Number(kHeroLevel) + " ID[1]=" + buddy + " LEVEL[1]=" +
         Number(kFriendLevel) + " COUNT=2 IDX=0 TOTAL=2\n";
    s += "on REQ_FRIEND_LIST\n";
    s += "  reply FRIENDLIST ID[0]=" + buddy + " ONLINE[0]=1 COUNT=1 IDX=0 TOTAL=1\n";
    s += "on REQ_BROTHER_LIST\n";
    s += "  reply BROTHERHOOD size=60 LEADER=" + hero + " LEADER_ONLINE=1 ID[0]=" + buddy + " ONLINE[0]=1 COUNT=1 TOTAL=1\n";
    s += "on REQ_PARTY_MEMBER_UPDATES\n";
    s += "  reply PARTY_UPDATE ID[0]=" + hero + " HP[0]=@hero_hp CHI[0]=100 ID[1]=" + buddy +
         " HP[1]=100 CHI[1]=100 COUNT=2\n";
    // One member list, the hero as leader and the second player as member, is shared by the hall's
    // and the guild's replies.
    const std::string members = "ID[0]=" + hero + " RANK[0]=" + Number(kRankLeader) + " ONLINE[0]=1 ID[1]=" + buddy +
                                " RANK[1]=" + Number(kRankMember) + " ONLINE[1]=1 COUNT=2 IDX=0 TOTAL=2";
    s += "on REQ_CLAN_INFO ID=" + Number(kSampleClan) + "\n";
    // The clan's value is 40 + 25 = 65, the sum of the two rating lines below.
    s += "  reply CLAN_INFO CLAN=" + Number(kSampleClan) + " MEMBERS=" + Number(kClanMembers) + " VALUE=" +
         Number(kClanRating) + "\n";
    s += "on REQ_CLAN_HALL_LIST\n";
    s += "  reply HALL_LIST ID[0]=" + Number(kSampleGuildId) + " COUNT=1 IDX=0 TOTAL=1 TITLE=" + Number(kSampleClanText) +
         " MEMBERS=" + Number(kClanMembers) + "\n";
    s += "on REQ_HALL_MEMBERLIST ID=" + Number(kSampleGuildId) + "\n";
    s += "  reply HALL_MEMBERLIST " + members + " GROUP=" + Number(kSampleGuildId) + "\n";
    s += "on REQ_CLAN_RATING\n";
    // Each rating line credits one member. The amounts 40 and 25 add up to kClanRating.
    s += "  reply CLAN_PRESTIGE_LOG TEXT[0]=" + Number(kSampleRatingLineText) + " VALUE1[0]=" + hero +
         " VALUE2[0]=" + Number(kSampleClan) + " IS_CLAN[0]=1 AMOUNT[0]=" + Number(kHeroRating) + " TEXT[1]=" +
         Number(kSampleRatingLineText) + " VALUE1[1]=" + buddy + " VALUE2[1]=" + Number(kSampleClan) +
         " IS_CLAN[1]=1 AMOUNT[1]=" + Number(kFriendRating) + "\n";
    s += "on REQ_GUILD_INFO\n";
    s += "  reply GUILD_INFO CLAN=" + Number(kSampleClan) + " VALUE=" + Number(kClanMembers) + " GUILD=" +
         Number(kSampleGuildId) + "\n";
    s += "on REQ_GUILD_MEMBERLIST ID=" + Number(kSampleGuildId) + "\n";
    s += "  reply GUILD_MEMBERLIST size=88 " + members + " GUILD=" + Number(kSampleGuildId) + "\n";

    s += "\n# Leaving: sitting down, then the zone server lets the character go.\n";
    // The seated guard means only the first sit request changes the hero's state.
    s += "on REQ_ACTION ID=" + Number(kSitAction) + " if seated=0\n";
    s += "  set seated=1\n";
    s += "  reply ENTITY_STATE SEQUENCE=2 CHAR=" + hero + " STATE=" + Number(kStateSeated) + "\n";
    s += "on LEAVE_WORLD\n";
    // The zone waits 21000 ms after the leave request before the session ends.
    s += "  end delay=" + Number(kLeaveDelayMs) + "\n";
    return s;
}

// Returns the result of WriteFileReplacing for the file kSampleSessionFile inside the folder.
bool WriteSampleSession(const std::string& folder, const std::string& account, const std::string& passwordHash) {
    const std::string text = SampleSessionText(account, passwordHash);
    return plat::WriteFileReplacing((folder + "/" + kSampleSessionFile).c_str(), text.data(), text.size());
}

} // namespace datagen
