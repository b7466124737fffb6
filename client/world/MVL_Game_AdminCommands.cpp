/*
 * Parses slash commands from m_wordSplitter, with word 1 as the subcommand and the following words
 * as its arguments, and turns them into game-master, guild or clan requests. Argument errors go to
 * ReportCommand with a text id and the argument's number. A missing target shows the no-target
 * system text. Players are named either by a hash of their name or by the selected target's id;
 * kByName and kById, or the kWho types, tell the server which. Game-master commands are refused
 * with the unknown-command text for other players.
 */
#include "client/app/MVL_Game.h"
#include "client/app/PortCall.h"
#include "client/world/ChatCommandWords.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using chatwords::Is;
using chatwords::IsDigit;
using chatwords::Number;
using chatwords::StartsWith;
using chatwords::kNameChars;
using chatwords::kWordChars;

namespace {

constexpr int32_t kShortWord = 20;           // words read as at most 19 characters
constexpr uint32_t kNoTargetText = 1105;
constexpr uint32_t kNotSpawnPointText = 687;
constexpr uint32_t kBroadcastType = 128;
constexpr uint32_t kAllRadius = 9999;
constexpr uint8_t kByName = 1, kById = 0;    // game-master requests
constexpr uint8_t kWhoName = 0, kWhoTarget = 1, kWhoKiller = 2, kWhoSelf = 3, kWhoNobody = 4;
constexpr uint8_t kSpawnPointKind = 5;
constexpr uint32_t kEntityKindMask = 0x0FFFFFFFu;
constexpr uint16_t kClanInfoBase = 10536;

struct CategoryRow {
    const char* word;
    int32_t category;
};
// Both "mc" and "mxc" map to category 3.
constexpr CategoryRow kCategories[] = {{"ssc", 1}, {"koh", 2}, {"mc", 3}, {"mxc", 3}, {"swc", 4}, {"smc", 5}};

// A clan category by word or number; -1 for any other word.
int32_t Category(const char* word) {
    for (const CategoryRow& row : kCategories)
        if (Is(word, row.word)) return row.category;
    // A word starting with a digit is taken as a number; callers then check the range themselves.
    return IsDigit(word[0]) ? Number(word) : -1;
}

struct RankRow {
    const char* word;
    uint8_t rank;
};
constexpr RankRow kRanks[] = {{"leader", 1}, {"minister", 2}, {"master", 3}, {"senior", 4}, {"member", 5}, {"expel", 0}};

int32_t Rank(const char* word) {
    for (const RankRow& row : kRanks)
        if (Is(word, row.word)) return row.rank;
    // Besides the words, only a single digit 0 to 5 counts, so "6" and "12" give -1. The word
    // "expel" is rank 0.
    if (IsDigit(word[0]) && word[1] == 0 && word[0] <= '5') return word[0] - '0';
    return -1;
}

// "all" or a number.
uint32_t Radius(const char* word) { return Is(word, "all") ? kAllRadius : static_cast<uint32_t>(Number(word)); }

struct GenDataRow {
    const char* word;
    uint16_t id;
};
// These are reached only from a subcommand that starts with "char" and is longer than four
// characters, and it must match a row exactly.
constexpr GenDataRow kGenData[] = {{"charreset", 0x8A22}, {"charpower", 0x8A23}, {"charstance", 0x8A24},
                                   {"charskill", 0x8A25}, {"charpoints", 0x8A26}};

} // namespace

// ---- game-master commands ------------------------------------------------------------------------------

void CMVL_Game::ExecuteGMCommand()
{
    // A missing subcommand returns without any message. Words 2 to 4 are read up front as a, b and
    // c, and their lengths tell later branches which arguments were given.
    if (!IsGameMaster()) {
        CallPort(m_world, &CMVL_WorldPort::ShowSystemString, kUnknownCommandText, kSystemColour);
        return;
    }
    char sub[kWordChars], a[kWordChars], b[kWordChars], c[kWordChars];
    if (m_wordSplitter.GetWord(1, sub, kWordChars, false) <= 0) return;
    const int32_t aLength = m_wordSplitter.GetWord(2, a, kWordChars, false);
    const int32_t bLength = m_wordSplitter.GetWord(3, b, kWordChars, false);
    const int32_t cLength = m_wordSplitter.GetWord(4, c, kWordChars, false);
    const uint32_t target = SelectedTarget();
    const auto noTarget = [this] { CallPort(m_world, &CMVL_WorldPort::ShowSystemString, kNoTargetText, kSystemColour); };
    // The name is cut to kNameChars before hashing. An empty word means no name was given, and the
    // caller falls back to the target.
    const auto restName = [this](int32_t word, uint32_t& hash) {
        char16_t name[kWordChars] = {};
        const int32_t n = std::min(m_wordSplitter.GetWordW(word, name, kWordChars, true), kNameChars);
        if (n <= 0) return false;
        hash = NameHash(name, n);
        return true;
    };
    const MVL_CharacterRecord& own = m_data.m_own.record;
    const MVL_Vec3 ownPosition{own.x, own.y, own.z};
    uint32_t hash = 0;

    // A name given as word 2 takes precedence over the selected target; with neither, the
    // no-target text is shown.
    if (Is(sub, "bring") || Is(sub, "goto")) {
        const bool bring = Is(sub, "bring");
        if (restName(2, hash)) bring ? SendAdminBring(hash, kByName) : SendAdminGoto(hash, kByName);
        else if (target != 0) bring ? SendAdminBring(target, kById) : SendAdminGoto(target, kById);
        else noTarget();
    } else if (Is(sub, "br") || Is(sub, "broadcast")) {
        if (aLength <= 0) return;
        // A single "0" or "1" switches broadcastMode and sends nothing, so a broadcast that is
        // just that digit cannot be sent. Any other text from word 2 on goes out as chat type 128.
        if (aLength == 1 && (a[0] == '0' || a[0] == '1')) {
            m_commandSettings.broadcastMode = a[0] - '0';
            CommandFeedback(a[0] == '1' ? "GM BROADCAST ON" : "GM BROADCAST OFF");
            return;
        }
        char16_t text[kWordChars] = {};
        const int32_t n = m_wordSplitter.GetWordW(2, text, kWordChars, true);
        SendChat(text, n, kBroadcastType, 0, 0);
    } else if (StartsWith(sub, "char") && std::strlen(sub) > 4) {
        for (const GenDataRow& row : kGenData)
            if (Is(sub, row.word)) {
                SendAdminGenData(row.id, static_cast<uint32_t>(Number(a)), static_cast<uint32_t>(Number(b)),
                                 static_cast<uint32_t>(Number(c)));
                return;
            }
        // A "char" subcommand that matches no row is reported as unknown.
        ReportCommand(kUnknownCommandText, 0);
    } else if (Is(sub, "checkinv") || Is(sub, "delinv")) {
        // Without a target the command applies to the player. A selected target that is not a
        // player is refused instead of falling back to the player.
        uint32_t who = OwnId();
        if (target != 0) {
            if (!IsTargetPlayer()) return noTarget();
            who = target;
        }
        if (Is(sub, "checkinv")) {
            // With no arguments the range is 1 to 255. One argument checks only that number, and
            // two give low and high. Both are cut to 8 bits.
            const int32_t low = aLength > 0 ? Number(a) : 1;
            const int32_t high = bLength > 0 ? Number(b) : (aLength > 0 ? low : 255);
            SendAdminCheckInv(who, static_cast<uint8_t>(low), static_cast<uint8_t>(high));
        } else if (aLength <= 0) {
            ReportCommand(kMissingArgumentText, 1);
        } else if (bLength <= 0) {
            SendAdminDelInv(who, 0, static_cast<uint32_t>(Number(a)));
        } else {
            // Two arguments pack the second into the high 16 bits and the first into the low 16.
            // For example, "delinv 5 3" sends mode 1 with 0x00030005.
            SendAdminDelInv(who, 1, static_cast<uint32_t>(Number(b)) << 16 | (static_cast<uint32_t>(Number(a)) & 0xFFFF));
        }
    } else if (Is(sub, "cinfo")) {
        if (aLength <= 0) return ReportCommand(kMissingArgumentText, 1);
        const int32_t category = Category(a);
        // Only categories 1 to 5 are accepted, so a number outside them, or an unknown word, is
        // invalid.
        if (category < 1 || category > 5) return ReportCommand(kInvalidArgumentText, 1);
        RequestClanInfo(static_cast<uint16_t>(category));
    } else if (Is(sub, "clist") || Is(sub, "clanlist")) {
        if (aLength <= 0) return ReportCommand(kMissingArgumentText, 1);
        const int32_t category = Category(a);
        if (category < 1 || category > 5) return ReportCommand(kInvalidArgumentText, 1);
        // The optional word 3 is the page, 0 when absent.
        SendAdminClanList(static_cast<uint16_t>(category), static_cast<uint16_t>(bLength > 0 ? Number(b) : 0));
    } else if (Is(sub, "clone")) {
        if (target == 0) return noTarget();
        SendAdminClone(target, ownPosition);
    } else if (Is(sub, "combat") || Is(sub, "vis") || Is(sub, "invisible")) {
        char flag[kShortWord];
        if (m_wordSplitter.GetWord(2, flag, kShortWord, false) <= 0) return ReportCommand(kMissingArgumentText, 1);
        // Any number above 0 turns the flag on. "vis" and "invisible" both send the visible flag
        // with the same mapping.
        if (Is(sub, "combat")) SendAdminCombatFlag(Number(flag) > 0 ? 1 : 0);
        else SendAdminVisible(Number(flag) > 0 ? 1 : 0);
    } else if (Is(sub, "cp") || Is(sub, "hp")) {
        AdminPoints(Is(sub, "hp"));
    } else if (Is(sub, "find")) {
        AdminFind();
    } else if (Is(sub, "getflag") || Is(sub, "getflags")) {
        SendAdminGetFlags();
    } else if (Is(sub, "gscene")) {
        // Scene and radius are sent as absolute values. A scene of 0 counts as missing argument 2
        // and a radius of 0 as invalid argument 2.
        const int64_t scene = std::abs(int64_t{Number(a)});
        const int64_t radius = std::abs(int64_t{Number(b)});
        if (aLength <= 0 || scene == 0 || bLength <= 0) return ReportCommand(kMissingArgumentText, 2);
        if (radius == 0) return ReportCommand(kInvalidArgumentText, 2);
        uint32_t bits = 0;
        char option[kWordChars];
        // Option words start after the radius. Unknown options are skipped, and each known one
        // sets its bit: nodel 1, norm 2, nobind 4.
        for (int32_t w = 4; m_wordSplitter.GetWord(w, option, kWordChars, false) > 0; ++w) {
            // Options are compared by prefix and with case.
            if (std::strncmp(option, "nodel", 5) == 0) bits |= 1;
            else if (std::strncmp(option, "norm", 4) == 0) bits |= 2;
            else if (std::strncmp(option, "nobind", 6) == 0) bits |= 4;
        }
        SendAdminGroupScene(static_cast<uint32_t>(scene), static_cast<uint32_t>(radius), bits);
    } else if (Is(sub, "item")) {
        AdminItem();
    } else if (Is(sub, "jump") || Is(sub, "tele") || Is(sub, "teleport")) {
        if (aLength <= 0 || bLength <= 0 || cLength <= 0) return ReportCommand(kMissingArgumentText, 3);
        MVL_Vec3 to{static_cast<float>(Number(a)), static_cast<float>(Number(b)), static_cast<float>(Number(c))};
        // "jump" treats the numbers as an offset from the player, while the others treat them as
        // absolute. For example, jump 10 0 -5 from (100, 20, 50) goes to (110, 20, 45).
        if (Is(sub, "jump")) to = {own.x + to.x, own.y + to.y, own.z + to.z};
        SendAdminTeleport(to);
    } else if (Is(sub, "kick")) {
        if (aLength <= 0) return ReportCommand(kMissingArgumentText, 1);
        // Minutes are cut to 16 bits. The name is read from word 3, after the minutes.
        const uint16_t minutes = static_cast<uint16_t>(Number(a));
        if (restName(3, hash)) SendAdminKick(hash, minutes, kByName);
        else if (target != 0) SendAdminKick(target, minutes, kById);
        else noTarget();
    } else if (Is(sub, "kill")) {
        SendAdminKill();
    } else if (Is(sub, "purge")) {
        SendAdminPurge();
    } else if (Is(sub, "rem") || Is(sub, "remove")) {
        SendAdminRemove();
    } else if (Is(sub, "mute")) {
        if (aLength <= 0) return ReportCommand(kMissingArgumentText, 1);
        const uint32_t minutes = static_cast<uint32_t>(Number(a));
        // A second word turns the mute into an area mute with no target, where "all" stands for
        // radius 9999. Otherwise the selected target must be a player.
        if (bLength > 0) SendAdminMute(0, Radius(b), minutes, 1);
        else if (IsTargetPlayer()) SendAdminMute(target, 0, minutes, 1);
        else noTarget();
    } else if (Is(sub, "unmute")) {
        // For unmute, word 2 is the radius.
        if (aLength > 0) SendAdminMute(0, Radius(a), 0, 0);
        else if (IsTargetPlayer()) SendAdminMute(target, 0, 0, 0);
        else noTarget();
    } else if (Is(sub, "res")) {
        // With no argument, the selected target is resurrected in mode 0, or mode 2 is sent with
        // id 0 when nothing is selected. "all" sends mode 1.
        if (aLength <= 0) SendAdminRes(target, target != 0 ? 0 : 2);
        else if (Is(a, "all")) SendAdminRes(0, 1);
        else ReportCommand(kInvalidArgumentText, 1);
    } else if (Is(sub, "scene")) {
        if (aLength <= 0) return ReportCommand(kMissingArgumentText, 1);
        // A scene of 0 is refused. The scene number is cut to 16 bits.
        const int32_t scene = Number(a);
        if (scene == 0) return ReportCommand(kInvalidArgumentText, 1);
        // The target when asked for and there is one, else the player.
        SendAdminScene(Is(b, "target") && target != 0 ? target : OwnId(), static_cast<uint16_t>(scene));
    } else if (Is(sub, "sceneigr")) {
        if (aLength <= 0) return ReportCommand(kMissingArgumentText, 3);
        const char kindLetter = chatwords::Lower(a[0]);
        // Only the first letter counts, without case, so "party" and "p" both give kind 1: c gives
        // 2, p gives 1, s gives 3.
        const uint8_t kind = kindLetter == 'c' ? 2 : kindLetter == 'p' ? 1 : kindLetter == 's' ? 3 : 0;
        if (kind == 0) return ReportCommand(kInvalidArgumentText, 1);
        if (bLength <= 0) return ReportCommand(kMissingArgumentText, 3);
        const int32_t scene = Number(b);
        if (scene == 0) return ReportCommand(kInvalidArgumentText, 2);
        if (!IsTargetPlayer()) return noTarget();
        uint8_t team = 0;
        // The s kind takes no team. The others need team 0, 1 or 2, and team 0 is sent as 99.
        if (kind != 3) {
            if (cLength <= 0) return ReportCommand(kMissingArgumentText, 3);
            const int32_t t = Number(c);
            if (t < 0 || t > 2) return ReportCommand(kInvalidArgumentText, 3);
            team = t == 0 ? 99 : static_cast<uint8_t>(t);
        }
        SendAdminSceneParty(target, static_cast<uint16_t>(scene), kind, team);
    } else if (Is(sub, "spawn") || Is(sub, "spawntag")) {
        if (aLength <= 0 || bLength <= 0) return ReportCommand(kMissingArgumentText, 2);
        MVL_Vec3 at = ownPosition;
        // The spawn is placed at the selected target's entity record when one is found, and at the
        // player otherwise.
        if (const MVL_EntityRecord* record = target != 0 ? m_data.FindEntity(target) : nullptr)
            at = {record->x, record->y, record->z};
        // The count defaults to 1 and is cut to 8 bits. "spawntag" differs only in sending flag 1.
        const int32_t count = cLength > 0 ? Number(c) : 1;
        SendAdminSpawn(static_cast<uint32_t>(Number(a)), at, static_cast<uint16_t>(Number(b)),
                       Is(sub, "spawntag") ? 1 : 0, static_cast<uint8_t>(count));
    } else if (Is(sub, "spoint")) {
        AdminSpawnPoint();
    } else if (Is(sub, "tag")) {
        // With no matching word the kind is 1. "rem" or "remove" sends kind 4 with no target and
        // returns; the other kinds need a selected target.
        uint8_t kind = 1;
        if (Is(a, "all")) kind = 2;
        else if (Is(a, "att") || Is(a, "attack")) kind = 3;
        else if (Is(a, "rem") || Is(a, "remove")) return static_cast<void>(SendAdminNPCCommand(4, 0, 0));
        if (target == 0) return noTarget();
        SendAdminNPCCommand(kind, target, 0);
    } else if (Is(sub, "untag")) {
        // Sent with whatever target is selected, including none.
        SendAdminNPCCommand(0, target, 0);
    } else if (Is(sub, "tap")) {
        if (aLength <= 0) return ReportCommand(kMissingArgumentText, 2);
        // For clan, an unknown category word counts as 0. Guild is sent only when no further word
        // follows. "player" is accepted, and any other word is invalid.
        if (Is(a, "clan")) SendAdminTap(1, static_cast<uint8_t>(bLength > 0 ? std::max(Category(b), 0) : 0));
        else if (Is(a, "guild")) {
            if (bLength <= 0) SendAdminTap(2, 0);
        } else if (!Is(a, "player")) {
            ReportCommand(kInvalidArgumentText, 1);
        }
    } else if (Is(sub, "warlist")) {
        if (aLength <= 0) return ReportCommand(kMissingArgumentText, 1);
        // "all" is category 0, and numbers 0 to 5 are accepted.
        int32_t category = Is(a, "all") ? 0 : Category(a);
        if (category < 0 || category >= 6) return ReportCommand(kInvalidArgumentText, 1);
        SendAdminWarList(static_cast<uint16_t>(category));
    } else if (Is(sub, "xp")) {
        if (aLength <= 0) return ReportCommand(kMissingArgumentText, 1);
        int32_t value = 0;
        uint8_t type = 0;
        // A sign with at least one digit is a relative change (type 1), and a trailing '!' is an
        // absolute value (type 0). A bare "+" or a plain number is invalid.
        if ((a[0] == '+' || a[0] == '-') && aLength >= 2) {
            value = Number(a);
            type = 1;
        } else if (a[aLength - 1] == '!') {
            value = Number(a);
        } else {
            return ReportCommand(kInvalidArgumentText, 1);
        }
        SendAdminXp(value, bLength > 0 ? Radius(b) : 0, type);
    } else {
        ReportCommand(kUnknownCommandText, 0);
    }
}

// Word 2 is the value. A trailing '%' is removed and marks it as a percentage, and a leading sign
// makes it relative. For example, "-20%" sends percent 1 and absolute 0. Word 3 is an optional
// radius. The selected target is used, or the player when none is selected.
void CMVL_Game::AdminPoints(bool hp)
{
    char value[kShortWord], radiusWord[kWordChars];
    int32_t n = m_wordSplitter.GetWord(2, value, kShortWord, false);
    if (n <= 0) return ReportCommand(kMissingArgumentText, 1);
    uint8_t percent = 0;
    if (value[n - 1] == '%') {
        value[--n] = 0;
        percent = 1;
    }
    const uint8_t absolute = (value[0] == '+' || value[0] == '-') ? 0 : 1;
    const uint32_t radius = m_wordSplitter.GetWord(3, radiusWord, kWordChars, false) > 0 ? Radius(radiusWord) : 0;
    const uint32_t who = SelectedTarget() != 0 ? SelectedTarget() : OwnId();
    if (hp) SendAdminSetHp(who, radius, Number(value), percent, absolute);
    else SendAdminSetCp(who, radius, Number(value), percent, absolute);
}

void CMVL_Game::AdminFind()
{
    char what[kWordChars], criterion[kWordChars];
    if (m_wordSplitter.GetWord(2, what, kWordChars, false) <= 0) return ReportCommand(kMissingArgumentText, 1);
    if (Is(what, "npc")) {
        const int32_t n = m_wordSplitter.GetWord(3, criterion, kWordChars, false);
        if (n <= 0) return ReportCommand(kMissingArgumentText, 1);
        // Each criterion must have something after its prefix. attrib= sends mode 1, level= mode 2
        // and level> mode 3.
        if (StartsWith(criterion, "attrib=") && n > 7) SendAdminFindNPC(static_cast<uint32_t>(Number(criterion + 7)), 1);
        else if (StartsWith(criterion, "level=") && n >= 7) SendAdminFindNPC(static_cast<uint32_t>(Number(criterion + 6)), 2);
        else if (StartsWith(criterion, "level>") && n >= 7) SendAdminFindNPC(static_cast<uint32_t>(Number(criterion + 6)), 3);
        else ReportCommand(kInvalidArgumentText, 1);
        return;
    }
    if (Is(what, "pc")) {
        // The player is looked up by the hash of word 3, cut to kNameChars.
        char16_t name[kWordChars] = {};
        const int32_t n = std::min(m_wordSplitter.GetWordW(3, name, kWordChars, true), kNameChars);
        if (n <= 0) return ReportCommand(kMissingArgumentText, 1);
        SendAdminFindPlayer(NameHash(name, n));
        return;
    }
    ReportCommand(kInvalidArgumentText, 1);
}

// An optional "range=" word comes first, with at least one character after it; "all" means 9999.
// Up to five numbers follow, and a sixth word makes the count 6, which is reported like too few.
void CMVL_Game::AdminItem()
{
    char word[kWordChars];
    uint32_t numbers[5] = {};
    int32_t count = 0;
    uint32_t range = 0;
    int32_t w = 2;
    const int32_t first = m_wordSplitter.GetWord(w, word, kWordChars, false);
    if (first >= 7 && StartsWith(word, "range=")) {
        range = Is(word + 6, "all") ? kAllRadius : static_cast<uint32_t>(Number(word + 6));
        ++w;
    }
    for (; m_wordSplitter.GetWord(w, word, kWordChars, false) > 0; ++w) {
        if (count == 5) {
            count = 6;
            break;
        }
        numbers[count++] = static_cast<uint32_t>(Number(word));
    }
    switch (count) {
    // With three numbers the first must be 0, and the other two are sent as the second and fourth
    // values.
    case 3:
        if (numbers[0] != 0) return ReportCommand(kInvalidArgumentText, 1);
        SendAdminItem(0, numbers[1], range, static_cast<uint8_t>(numbers[2]), 0);
        break;
    case 4:
        SendAdminItem(numbers[0], numbers[1] & 0xFF, range, static_cast<uint8_t>(numbers[2]), static_cast<uint8_t>(numbers[3]));
        break;
    case 5:
        // With five numbers the first two are packed as high and low 16 bits. For example, 2 and 7
        // give 0x00020007.
        SendAdminItem(numbers[0] << 16 | (numbers[1] & 0xFFFF), numbers[2] & 0xFF, range, static_cast<uint8_t>(numbers[3]),
                      static_cast<uint8_t>(numbers[4]));
        break;
    default:
        ReportCommand(kMissingArgumentText, 4);
    }
}

void CMVL_Game::AdminSpawnPoint()
{
    char sub[kWordChars], arg[kWordChars];
    const MVL_CharacterRecord& own = m_data.m_own.record;
    // A bare "spoint" means "show". Show, stat and hide need no target, and hide removes the
    // markers on the client only.
    if (m_wordSplitter.GetWord(2, sub, kWordChars, false) <= 0 || Is(sub, "show")) {
        SendAdminGetSpawnPoints(MVL_Vec3{own.x, own.y, own.z});
        return;
    }
    if (Is(sub, "stat") || Is(sub, "status")) {
        SendAdminServerSpawnInfo();
        return;
    }
    if (Is(sub, "hide")) {
        CallPort(m_world, &CMVL_WorldPort::RemoveSpawnPointMarkers);
        return;
    }
    const int32_t argLength = m_wordSplitter.GetWord(3, arg, kWordChars, false);
    const bool onOff = Is(sub, "on") || Is(sub, "off");
    const bool max = Is(sub, "max");
    const bool attrib = Is(sub, "attrib");
    // "max" needs "on" or "off", and "attrib" needs any word. These checks come before the target
    // check, so a bad command is reported even without a target.
    if (!onOff && !max && !attrib) return ReportCommand(kUnknownCommandText, 0);
    if ((max || attrib) && argLength <= 0) return ReportCommand(kMissingArgumentText, 1);
    if (max && !Is(arg, "on") && !Is(arg, "off")) return ReportCommand(kUnknownCommandText, 0);
    const uint32_t target = SelectedTarget();
    if (target == 0) {
        CallPort(m_world, &CMVL_WorldPort::ShowSystemString, kNoTargetText, kSystemColour);
        return;
    }
    const MVL_EntityRecord* record = m_data.FindGameObject(target);
    // The target must be a game object of kind 5. Its id is sent with the top four bits cleared.
    if (!record || record->kind != kSpawnPointKind) {
        CallPort(m_world, &CMVL_WorldPort::ShowSystemString, kNotSpawnPointText, kSystemColour);
        return;
    }
    const uint32_t id = target & kEntityKindMask;
    // The codes are: on 1, off 0, max on 2, max off 3, attrib with a number 4, and attrib reset 5.
    if (onOff) SendAdminSpawnStat(id, Is(sub, "on") ? 1 : 0, 0, 0, 0);
    else if (max) SendAdminSpawnStat(id, Is(arg, "on") ? 2 : 3, 0, 0, 0);
    else if (Is(arg, "reset")) SendAdminSpawnStat(id, 5, 0, 0, 0);
    else SendAdminSpawnStat(id, 4, static_cast<uint32_t>(Number(arg)), 0, 0);
}

// ---- guild and clan commands ---------------------------------------------------------------------------

bool CMVL_Game::GuildWho(int32_t word, bool self, bool nobody, uint8_t& type, uint32_t& data)
{
    // Resolves a command's subject in this order: "<killer>", then "<self>" where allowed, then
    // any other word as a name hash, then the selected target, then nobody where allowed. With
    // none of these it shows the no-target text and returns false. Data stays 0 for killer, self
    // and nobody.
    char16_t name[kWordChars] = {};
    char who[kWordChars];
    const int32_t n = m_wordSplitter.GetWord(word, who, kWordChars, false);
    data = 0;
    if (n > 0 && Is(who, "<killer>")) {
        type = kWhoKiller;
        return true;
    }
    if (n > 0 && self && Is(who, "<self>")) {
        type = kWhoSelf;
        return true;
    }
    if (n > 0) {
        const int32_t length = std::min(m_wordSplitter.GetWordW(word, name, kWordChars, false), kNameChars);
        type = kWhoName;
        data = NameHash(name, length);
        return true;
    }
    if (SelectedTarget() != 0) {
        type = kWhoTarget;
        data = SelectedTarget();
        return true;
    }
    if (nobody) {
        type = kWhoNobody;
        return true;
    }
    CallPort(m_world, &CMVL_WorldPort::ShowSystemString, kNoTargetText, kSystemColour);
    return false;
}

void CMVL_Game::ExecuteGuildCommand()
{
    char sub[kWordChars], rankWord[kWordChars];
    if (m_wordSplitter.GetWord(1, sub, kWordChars, false) <= 0) return;
    uint8_t type = 0;
    uint32_t data = 0;
    // Only list, kimak, invite, leave, quitpost, rank, breakally, offerally and info are known;
    // other words are reported as unknown.
    if (Is(sub, "list")) {
        RequestGuildMemberList(0, 0, 1);
    } else if (Is(sub, "kimak")) {
        RequestGuildOfficerList(0, 1);
    } else if (Is(sub, "invite")) {
        if (GuildWho(2, false, false, type, data)) SendGuildInvite(type, data);
    } else if (Is(sub, "leave")) {
        RequestLeaveGuild();
    } else if (Is(sub, "quitpost")) {
        // Nobody is allowed here, so quitpost with no word and no target still sends a request.
        if (GuildWho(2, false, true, type, data)) SendGuildStepDown(type, data);
    } else if (Is(sub, "rank")) {
        if (m_wordSplitter.GetWord(2, rankWord, kWordChars, false) <= 0) return ReportCommand(kMissingArgumentText, 2);
        const int32_t rank = Rank(rankWord);
        if (rank < 0) return ReportCommand(kInvalidArgumentText, 2);
        // The rank word is word 2 and the subject word 3, where "<self>" is allowed.
        if (GuildWho(3, true, false, type, data)) SendGuildSetRank(type, static_cast<uint8_t>(rank), data);
    } else if (Is(sub, "breakally")) {
        RequestBreakAllegiance();
    } else if (Is(sub, "offerally")) {
        // Offering an alliance needs a selected player; a name word is not read.
        if (!IsTargetPlayer()) {
            CallPort(m_world, &CMVL_WorldPort::ShowSystemString, kNoTargetText, kSystemColour);
            return;
        }
        SendGuildAlly(1, SelectedTarget());
    } else if (Is(sub, "info")) {
        RequestGuildInfo();
    } else {
        ReportCommand(kUnknownCommandText, 0);
    }
}

void CMVL_Game::ExecuteClanCommand()
{
    char sub[kWordChars], rankWord[kWordChars];
    if (m_wordSplitter.GetWord(1, sub, kWordChars, false) <= 0) return;
    uint8_t type = 0;
    uint32_t data = 0;
    if (Is(sub, "list")) {
        // Game masters get the clan member list, and other players the clan hall list.
        if (IsGameMaster()) RequestClanMemberList(0, 1);
        else RequestClanHallList(0, 1);
    } else if (Is(sub, "hall")) {
        RequestHallMemberList(0, 0, 1);
    } else if (Is(sub, "info")) {
        // Asked only when the player is in a clan; the id sent is the clan id plus 10536, so clan
        // 3 asks for 10539.
        if (m_data.m_own.clanId != 0) RequestClanInfo(static_cast<uint16_t>(m_data.m_own.clanId + kClanInfoBase));
    } else if (Is(sub, "kimak")) {
        RequestClanOfficerList(0, 1);
    } else if (Is(sub, "invite")) {
        if (GuildWho(2, false, false, type, data)) RequestClanInvite(type, data);
    } else if (Is(sub, "leave")) {
        RequestLeaveClan();
    } else if (Is(sub, "quitpost")) {
        if (GuildWho(2, false, true, type, data)) RequestClanStepDown(type, data);
    } else if (Is(sub, "rank")) {
        if (m_wordSplitter.GetWord(2, rankWord, kWordChars, false) <= 0) return ReportCommand(kMissingArgumentText, 2);
        const int32_t rank = Rank(rankWord);
        if (rank < 0) return ReportCommand(kInvalidArgumentText, 2);
        // As with the guild, the rank is word 2 and the subject word 3, where "<self>" is allowed.
        if (GuildWho(3, true, false, type, data)) RequestClanSetRank(type, static_cast<uint8_t>(rank), data);
    } else if (Is(sub, "ally")) {
        RequestGuildList(0, 1);
    } else if (Is(sub, "pklist")) {
        RequestPKList();
    } else if (Is(sub, "rating")) {
        RequestClanRating();
    } else {
        ReportCommand(kUnknownCommandText, 0);
    }
}
