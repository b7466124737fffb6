// The combat, stance and stat messages dispatched as the receive loop does: combat lines and floating
// numbers, poses after a stance change, offers, cooldowns, the player's numbers and effects.
#include "EntityGame.h"
#include "TextFixture.h"

#include "platform/core/Clock.h"
#include "tests/support/TempFolder.h"
#include "tools/peer/RequestDecoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

// kOwn is the player's id (the calls print it as 268435489); kFoe, printed 268435541, is shown
// with a model, and kStranger, printed 268435575, gets at most a record.
constexpr uint32_t kOwn = EntityGame::kOwn;
constexpr uint32_t kFoe = 0x10000055;
constexpr uint32_t kStranger = 0x10000077;

bool Has(const std::vector<std::string>& calls, const std::string& call)
{
    // True if the call appears anywhere in the recorded list; order is ignored.
    return std::find(calls.begin(), calls.end(), call) != calls.end();
}

// Each text shows its id and the values it was given (as numbers), so a line tells which row made it.
std::vector<std::pair<uint32_t, std::u16string>> CombatTexts()
{
    std::vector<std::pair<uint32_t, std::u16string>> texts;
    // Widens the decimal digits of n into a u16string.
    auto id = [](uint32_t n) { const std::string t = std::to_string(n); return std::u16string(t.begin(), t.end()); };
    for (uint32_t n : {62u, 63u, 64u, 65u, 66u, 67u, 129u, 294u, 700u, 889u, 890u})
        texts.emplace_back(n, u"(T" + id(n) + u" %u %u) VAL,VAL");
    for (uint32_t n : {80u, 697u, 699u})
        texts.emplace_back(n, u"(T" + id(n) + u" %u) VAL");
    for (uint32_t n : {127u, 128u, 569u, 570u})
        texts.emplace_back(n, u"T" + id(n));
    return texts;
}

struct CombatGame : EntityGame {
    explicit CombatGame(const WorkFolder& folder) {
        LoadTexts(*game, folder, CombatTexts());
        // Mode 2 gives both the line and the floating number; the miss and avoid texts are what
        // floating numbers show for feedback -1 and -2.
        game->m_data.m_settings.FeedbackMode = 2;
        game->m_data.m_missText = "MISS";
        game->m_data.m_avoidText = "AVOID";
        ports.coloursInLines = true;
    }
    MVL_CharacterRecord& Shown(uint32_t id, const char16_t* name) {
        // Gives the record a model through the registry and a display name copied without a
        // terminator, its length kept apart; the name must fit displayName.
        MVL_CharacterRecord& record = Character(id);
        record.engineHandle = registry.CreatePC(id, 1, Matrix4(true));
        const std::u16string text(name);
        std::copy(text.begin(), text.end(), record.displayName);
        record.displayNameLength = static_cast<uint32_t>(text.size());
        return record;
    }
    void Feedback(uint32_t attacker, uint32_t target, int32_t feedback, uint32_t kind, uint32_t health = 50) {
        // Sends one COMBAT_FEEDBACK; a negative feedback travels as its 32-bit two's complement,
        // so a miss (-1) is 0xFFFFFFFF; health defaults to 50.
        peer::MessageValues v;
        v.values = {{"ATT", attacker}, {"TAR", target}, {"FEEDBACK", static_cast<uint32_t>(feedback)}, {"KIND", kind},
                    {"HEALTH", health}};
        Dispatch("COMBAT_FEEDBACK", v);
    }
};

std::string Hex(uint32_t colour)
{
    char text[16];
    // Appends the colour as a bar and eight upper-case hex digits, e.g. 0xFF00FF00 becomes
    // |FF00FF00, so text and colour compare as one string.
    std::snprintf(text, sizeof text, "|%08X", colour);
    return text;
}

} // namespace

TEST(CombatMessages, EachCombatTextRow)
{
    WorkFolder folder;
    const uint32_t dealt = msgcolour::Argb(1.0f, 0.0f, 0.5f, 1.0f);
    const uint32_t taken = msgcolour::Argb(1.0f, 1.0f, 0.0f, 0.0f);
    struct Case { const char* what; uint32_t attacker; uint32_t target; int32_t feedback; uint32_t kind; std::string line; };
    const std::string foe = std::to_string(kFoe);
    // Dealt and taken hits choose their text by kind and side: taken kinds 2 and 6 share text 64,
    // taken kind 5 and hits on a stranger without a model show nothing, and an attacker without a
    // record uses 127, 128 or 129, the last with 0 as its second value.
    const Case cases[] = {
        {"dealt avoid", kOwn, kFoe, -2, 1, "T66 " + foe + " 0" + Hex(dealt)},
        {"dealt miss", kOwn, kFoe, -1, 1, "T65 " + foe + " 0" + Hex(dealt)},
        {"dealt kind 3", kOwn, kFoe, 30, 3, "T889 " + foe + " 30" + Hex(msgcolour::Argb(1.0f, 0.5f, 0.75f, 1.0f))},
        {"dealt kind 4", kOwn, kFoe, 30, 4, "T700 30 " + foe + Hex(msgcolour::Argb(1.0f, 1.0f, 0.0f, 0.0f))},
        {"dealt kind 5", kOwn, kFoe, 30, 5, "T697 30" + Hex(dealt)},
        {"dealt kind 1", kOwn, kFoe, 30, 1, "T67 " + foe + " 30" + Hex(dealt)},
        {"dealt to a stranger", kOwn, kStranger, 30, 1, ""},
        {"taken avoid", kFoe, kOwn, -2, 1, "T63 " + foe + " 0" + Hex(taken)},
        {"taken miss", kFoe, kOwn, -1, 1, "T62 " + foe + " 0" + Hex(taken)},
        {"taken kind 1", kFoe, kOwn, 30, 1, "T294 " + foe + " 30" + Hex(taken)},
        {"taken kind 3", kFoe, kOwn, 30, 3, "T890 " + foe + " 30" + Hex(msgcolour::Argb(1.0f, 1.0f, 0.5f, 0.5f))},
        {"taken kind 4", kFoe, kOwn, 30, 4, "T699 30" + Hex(msgcolour::Argb(1.0f, 0.0f, 0.5f, 1.0f))},
        {"taken kind 5", kFoe, kOwn, 30, 5, ""},
        {"taken kind 2", kFoe, kOwn, 30, 2, "T64 " + foe + " 30" + Hex(taken)},
        {"taken kind 6", kFoe, kOwn, 30, 6, "T64 " + foe + " 30" + Hex(taken)},
        {"taken avoid from no record", 0x10000999, kOwn, -2, 1, "T128" + Hex(taken)},
        {"taken miss from no record", 0x10000999, kOwn, -1, 1, "T127" + Hex(taken)},
        {"taken hit from no record", 0x10000999, kOwn, 30, 1, "T129 30 0" + Hex(taken)},
        {"neither is the player", kFoe, kStranger, 30, 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CombatGame g(folder);
        g.Shown(kFoe, u"Foe");
        g.Character(kStranger);
        g.Feedback(c.attacker, c.target, c.feedback, c.kind);
        std::vector<std::string> lines;
        for (const std::string& line : g.ports.messageLines)
            lines.push_back(line + Hex(g.ports.messageColours[lines.size()]));
        EXPECT_EQ(lines, c.line.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.line});
    }
}

TEST(CombatMessages, FeedbackModeZeroShowsNoLineAndOneNoNumber)
{
    WorkFolder folder;
    for (int32_t mode : {0, 1, 2}) {
        SCOPED_TRACE(mode);
        CombatGame g(folder);
        g.game->m_data.m_settings.FeedbackMode = mode;
        g.Shown(kFoe, u"Foe");
        g.Feedback(kOwn, kFoe, 30, 1);
        // Mode 0 shows no line, mode 1 a line but no floating number, mode 2 both.
        EXPECT_EQ(g.ports.messageLines.size(), mode == 0 ? 0u : 1u);
        EXPECT_EQ(g.game->m_data.CountFloatingTexts(kFoe), mode == 2 ? 1 : 0);
    }
}

TEST(CombatMessages, HitsReactSoundAndRememberTheAttacker)
{
    WorkFolder folder;
    CombatGame g(folder);
    g.Shown(kFoe, u"Foe");
    g.game->m_data.m_own.record.x = 10.0f;
    // A foe's hit on the player remembers the foe as the last target and plays the player's hurt
    // sound and hurt action.
    g.Feedback(kFoe, kOwn, 30, 1);
    EXPECT_EQ(g.game->m_worldEntry.lastTargetId, kFoe);
    std::vector<std::string> calls = g.ports.Take();
    EXPECT_TRUE(Has(calls, "PlayOwnHurtSound"));
    EXPECT_TRUE(Has(calls, "PlayHurtAction 268435489"));

    // An avoided attack queues sound 109 at the foe's model, placed relative to the player at x
    // 10, hence -10 on x.
    g.Feedback(kOwn, kFoe, -2, 1);
    calls = g.ports.Take();
    EXPECT_TRUE(Has(calls, "QueueSoundAt 109,-10.0000,0.0000,0.0000")) << "at the entity, from the player";

    g.ports.following = true;
    g.ports.followMode = 1;
    g.game->m_data.m_stateWords[CMVL_Data::kSelectedTarget] = kFoe;
    // With the foe selected while following in mode 1, a hit reporting health 25 shows 25 percent
    // for the target, stops following and stores 25 in the foe's record.
    g.Feedback(kOwn, kFoe, 30, 1, 25);
    calls = g.ports.Take();
    EXPECT_TRUE(Has(calls, "SetTargetHealthPercent 25"));
    EXPECT_TRUE(Has(calls, "StopFollowing 2096"));
    EXPECT_TRUE(Has(calls, "PlayHurtAction 268435541"));
    EXPECT_EQ(g.game->m_data.FindCharacter(kFoe)->healthPercent, 25);
}

TEST(CombatMessages, FloatingNumbersAndTheEleventh)
{
    WorkFolder folder;
    plat::DrivenClock clock(10000);
    CombatGame g(folder);
    g.Shown(kFoe, u"Foe");
    // A miss from an attacker with no record floats MISS over the player's own record.
    g.Feedback(0x10000999, kOwn, -1, 1);
    g.game->m_data.RewindFloatingTexts();
    const MVL_FloatingText* miss = g.game->m_data.NextFloatingText();
    ASSERT_NE(miss, nullptr);
    EXPECT_EQ(miss->entity, &g.game->m_data.m_own.record);
    EXPECT_STREQ(miss->text, "MISS");
    EXPECT_EQ(g.ports.messageLines.size(), 1u) << "text 127 as well";

    // Ten hits of 1 to 10 on the foe, the last of kind 3, which floats as -10!; their starts step
    // from the clock's 10000 by 500 ms, so the tenth starts at 10000 + 9 * 500 = 14500.
    for (int32_t n = 1; n <= 10; ++n)
        g.Feedback(kOwn, kFoe, n, n == 10 ? 3 : 1);
    EXPECT_EQ(g.game->m_data.CountFloatingTexts(kFoe), 10);
    std::vector<uint32_t> starts;
    std::vector<std::string> texts;
    g.game->m_data.RewindFloatingTexts();
    while (const MVL_FloatingText* t = g.game->m_data.NextFloatingText())
        if (t->entity && t->entity->id == kFoe) {
            starts.push_back(t->startTick);
            texts.push_back(t->text);
        }
    EXPECT_EQ(starts.front(), 10000u);
    EXPECT_EQ(starts.back(), 10000u + 9 * 500);
    EXPECT_EQ(texts.back(), "-10!");

    // 100 ms later an eleventh hit keeps the count at ten, and the remaining numbers get new
    // starts, still 500 ms apart.
    clock.Advance(100);
    g.Feedback(kOwn, kFoe, 11, 1);
    EXPECT_EQ(g.game->m_data.CountFloatingTexts(kFoe), 10) << "the eleventh trims the oldest";
    starts.clear();
    g.game->m_data.RewindFloatingTexts();
    while (const MVL_FloatingText* t = g.game->m_data.NextFloatingText())
        if (t->entity && t->entity->id == kFoe)
            starts.push_back(t->startTick);
    ASSERT_FALSE(starts.empty());
    for (size_t i = 1; i < starts.size(); ++i)
        EXPECT_EQ(starts[i] - starts[i - 1], 500u) << "restarted 500 ms apart";

    // An entity without a model or fading out shows nothing.
    g.Character(kStranger);
    g.Feedback(kOwn, kStranger, 5, 1);
    EXPECT_EQ(g.game->m_data.CountFloatingTexts(kStranger), 0);
}

TEST(CombatMessages, StanceReposesTheDeadAndRestingAfterItsModeReset)
{
    struct Case { const char* what; uint32_t id; uint8_t state; bool handle; uint8_t kind; bool posed; };
    // Dead (state 1) and resting (2) are reposed for the player and for a kind-1 character with a
    // model; standing, no model, kind 2 and state 3 are not.
    const Case cases[] = {
        {"own dead", kOwn, 1, false, 1, true},
        {"own resting", kOwn, 2, false, 1, true},
        {"own standing", kOwn, 0, false, 1, false},
        {"player dead", kFoe, 1, true, 1, true},
        {"player resting without a model", kFoe, 2, false, 1, false},
        {"non-player dead", kFoe, 1, true, 2, false},
        {"player translucent", kFoe, 3, true, 1, false},
    };
    WorkFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CombatGame g(folder);
        MVL_CharacterRecord& record = c.id == kOwn ? g.game->m_data.m_own.record : g.Character(kFoe);
        record.state = c.state;
        record.kind = c.kind;
        record.jumpRunning = 1;                        // a jump the entity update started
        if (c.handle)
            record.engineHandle = g.registry.CreatePC(kFoe, 1, Matrix4(true));
        peer::MessageValues v;
        v.values = {{"CHAR", c.id}, {"WEAPON", 700}, {"STANCE", 4}, {"RANGE", 90}, {"WEAPONLOC", 2}};
        g.Dispatch("STANCE", v);
        const std::vector<std::string> calls = g.ports.Take();
        // The expected pose repeats the record's id and state, then 1; jumpRunning drops to 0 only
        // when the pose is sent.
        const std::string pose = "PoseCharacter " + std::to_string(c.id) + "," + std::to_string(c.state) + ",1";
        EXPECT_EQ(Has(calls, pose), c.posed);
        EXPECT_EQ(record.jumpRunning, c.posed ? 0u : 1u);
        // Only for the player: the inventory refreshes and the range and slot are kept.
        if (c.id == kOwn) {
            EXPECT_TRUE(Has(calls, "RefreshInventoryIfShown"));
            EXPECT_EQ(g.game->m_data.m_own.data.weaponRange, 90);
            EXPECT_EQ(g.game->m_data.m_own.data.weaponSlot, 2);
        }
    }
    CombatGame g(folder);
    g.game->m_data.m_own.data.weaponRange = 5;
    // WEAPON 0 zeroes both range and slot even though RANGE 90 and WEAPONLOC 2 are sent, replacing
    // the earlier range of 5.
    g.Dispatch("STANCE", {{{"CHAR", kOwn}, {"WEAPON", 0}, {"RANGE", 90}, {"WEAPONLOC", 2}}, {}});
    EXPECT_EQ(g.game->m_data.m_own.data.weaponRange, 0) << "no weapon drawn: no range";
    EXPECT_EQ(g.game->m_data.m_own.data.weaponSlot, 0);

}

TEST(CombatMessages, OffersPrepareTheirRepliesAndAskTheirQuestion)
{
    struct Case { const char* form; peer::MessageValues values; std::string question; uint16_t accept; uint16_t decline;
                  std::vector<uint32_t> words; };
    // Per offer: the question call sent first, the accept and decline reply ids, and the
    // little-endian words each reply must carry; a duel's reply is the challenger, the player and
    // two zero words.
    const Case cases[] = {
        {"DUELCHALLENGE", {{{"SRC_CHAR", kFoe}, {"DEST_CHAR", kOwn}, {"REL_ID", 8}}, {}}, "ShowQuestion 1,629,268435541,8",
         0x500B, 0x500C, {kFoe, kOwn, 0, 0}},
        {"TEAMCHALLENGE", {{{"SRC_CHAR", kFoe}, {"DEST_CHAR", kOwn}, {"REL_ID", 8}, {"TYPE", 2}}, {}},
         "ShowQuestion 1,1958,268435541,2530", 0x5030, 0x5031, {kFoe, kOwn, 2, 0}},
        {"RESUS_OFFER", {{{"CHAR", kFoe}}, {}}, "ShowQuestion 1,608,268435541", 0x9013, 0x9014, {kFoe}},
        {"OFFER_GUARD", {{{"CHAR", kFoe}, {"LVL", 3}, {"RANK", 4}, {"PREVCHAR", kStranger}, {"PREVLVL", 5}, {"PREVRANK", 6}}, {}},
         "ShowQuestion 1,2500,268435541,3,4,268435575,5,6", 0x901C, 0x901D, {kFoe, kOwn}},
    };
    WorkFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form);
        CombatGame g(folder);
        // The player's x of 7 becomes the replies' anchor, checked below beside the delivery
        // class.
        g.game->m_data.m_own.record.x = 7.0f;
        g.Dispatch(c.form, c.values);
        const std::vector<std::string> calls = g.ports.Take();
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls[0], c.question);
        CMVL_DialogReplies& replies = g.game->m_dialogReplies;
        EXPECT_EQ(replies.DeliveryClass(), 7u);
        EXPECT_EQ(replies.m_anchor[0], 7.0f);
        for (int32_t button : {CMVL_DialogReplies::kAccept, CMVL_DialogReplies::kDecline}) {
            NetMessage reply;
            ASSERT_EQ(replies.GetReply(button, reply), 1);
            EXPECT_EQ(reply.id, button == CMVL_DialogReplies::kAccept ? c.accept : c.decline);
            const peer::Bytes payload(reply.data, reply.data + reply.length);
            // Each reply must decode as a well-formed zone request and hold exactly four bytes per
            // expected word.
            const peer::DecodedRequest decoded = peer::DecodeZoneRequest(reply.id, payload);
            EXPECT_EQ(decoded.check, peer::RequestCheck::Ok) << peer::RequestCheckName(decoded.check);
            ASSERT_EQ(payload.size(), c.words.size() * 4);
            for (size_t w = 0; w < c.words.size(); ++w)
                EXPECT_EQ(payload[4 * w] | payload[4 * w + 1] << 8 | payload[4 * w + 2] << 16 |
                              static_cast<uint32_t>(payload[4 * w + 3]) << 24,
                          c.words[w]);
        }
        // Only the team challenge keeps a topic, kind 1 with the REL_ID 8, and makes one more call
        // after the question.
        if (std::string(c.form) == "TEAMCHALLENGE") {
            EXPECT_EQ(replies.m_topicKind, 1u);
            EXPECT_EQ(replies.m_topicValue, 8u);
            EXPECT_EQ(calls, (std::vector<std::string>{c.question, "ShowEnabled 1187,1"}));
        }
    }
    // Challenges addressed to another character open nothing; the resuscitation and guard offers name no one.
    for (const char* form : {"DUELCHALLENGE", "TEAMCHALLENGE"}) {
        CombatGame g(folder);
        // The challenge names kStranger as its target, so no question is shown and GetReply finds
        // no reply to give.
        g.Dispatch(form, {{{"SRC_CHAR", kFoe}, {"DEST_CHAR", kStranger}}, {}});
        EXPECT_TRUE(g.ports.Take().empty()) << form;
        NetMessage reply;
        EXPECT_EQ(g.game->m_dialogReplies.GetReply(CMVL_DialogReplies::kAccept, reply), 0);
    }
}

TEST(CombatMessages, GuardRangeTracksAndEnds)
{
    WorkFolder folder;
    CombatGame g(folder);
    g.Shown(kFoe, u"Foe");
    // A range of 70000 squares to 4.9e9, above 2^32 = 4294967296, so the stored square is right
    // only if it is not taken in 32 bits.
    g.Dispatch("GUARD_RANGE", {{{"CHAR", kFoe}, {"RANGE", 70000}}, {}});
    EXPECT_EQ(g.game->m_trackedEntity.id, kFoe);
    EXPECT_FLOAT_EQ(g.game->m_trackedEntity.rangeSquared, 4.9e9f) << "squared without a 32-bit wrap";
    EXPECT_EQ(g.game->m_trackedEntity.inRange, 1);
    EXPECT_EQ(g.ports.Take(), (std::vector<std::string>{"ShowGuardRangeWindow 1,1", "RefreshTrackedEntity"}));
    // kStranger has no record in this test, so tracking is marked out of range.
    g.Dispatch("GUARD_RANGE", {{{"CHAR", kStranger}, {"RANGE", 10}}, {}});
    EXPECT_EQ(g.game->m_trackedEntity.inRange, 0) << "no record";
    g.ports.Take();
    // CHAR 0 ends tracking: the id clears and the window hides.
    g.Dispatch("GUARD_RANGE", {{{"CHAR", 0}, {"RANGE", 10}}, {}});
    EXPECT_EQ(g.game->m_trackedEntity.id, 0u);
    EXPECT_EQ(g.ports.Take(), (std::vector<std::string>{"ShowGuardRangeWindow 0,1"}));
}

TEST(CombatMessages, CooldownsStartRestartAndExpire)
{
    WorkFolder folder;
    plat::DrivenClock clock(1000);
    CombatGame g(folder);
    auto cooldown = [&](uint16_t id, uint32_t item, uint32_t seconds) {
        g.DispatchBytes(id, peer::EncodeEntityMessage("COOLDOWN", {{{"ID", item}, {"TIME", seconds}}, {}}));
    };
    // At clock 1000, time 0 for an item not yet tracked creates nothing; then 30 s on 0x5032 runs
    // from 1000 to 1000 + 30 * 1000 = 31000.
    cooldown(0x5032, 7, 0);
    EXPECT_EQ(g.game->m_cooldowns.Count(), 0) << "time 0 for an unknown id makes nothing";
    cooldown(0x5032, 7, 30);
    // The same item 7 on 0x5033 is a separate entry from the one on 0x5032, and item 8 on 0x5034
    // makes a third.
    cooldown(0x5033, 7, 5000000);
    cooldown(0x5034, 8, 1);
    ASSERT_EQ(g.game->m_cooldowns.Count(), 3);
    const MVL_Cooldown* a = g.game->m_cooldowns.Find(7, 2);
    const MVL_Cooldown* b = g.game->m_cooldowns.Find(7, 3);
    ASSERT_TRUE(a && b && g.game->m_cooldowns.Find(8, 100));
    EXPECT_EQ(a->startTick, 1000u);
    EXPECT_EQ(a->endTick, 31000u);
    EXPECT_EQ(b->endTick, 1000u + 0x7FFFFFFFu) << "5,000,000 s held to the longest span";
    // Time 0 for a tracked cooldown marks it finished instead of removing it.
    cooldown(0x5032, 7, 0);
    EXPECT_EQ(a->flags & MVL_Cooldown::kFinished, MVL_Cooldown::kFinished);
    clock.Advance(500);
    // 500 ms later, 2 s restarts the same entry: flags clear and it runs from 1500 to 3500, with
    // the count still 3.
    cooldown(0x5032, 7, 2);
    EXPECT_EQ(a->flags, 0);
    EXPECT_EQ(a->startTick, 1500u);
    EXPECT_EQ(a->endTick, 3500u);
    EXPECT_EQ(g.game->m_cooldowns.Count(), 3);
}

TEST(CombatMessages, HitAndChiPointsTakeTheMagnitude)
{
    WorkFolder folder;
    CombatGame g(folder);
    g.ports.uiState = 0x2001;
    struct Case { uint16_t id; int32_t value; uint32_t MVL_OwnData::*field; uint32_t stored; };
    // Each message stores the magnitude of a signed value: -40 stores 40, and INT32_MIN, whose
    // magnitude an int32 cannot hold, stores 0x80000000.
    const Case cases[] = {
        {0x2006, -40, &MVL_OwnData::hitPoints, 40},
        {0x2007, std::numeric_limits<int32_t>::min(), &MVL_OwnData::maxHitPoints, 0x80000000u},
        {0x2008, 12, &MVL_OwnData::chiPoints, 12},
        {0x2009, -2147483647, &MVL_OwnData::maxChiPoints, 2147483647u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // Each update refreshes the character window while the UI state is 0x2001.
        g.DispatchBytes(c.id, peer::EncodeEntityMessage("HITPOINT", {{{"VALUE", static_cast<uint32_t>(c.value)}}, {}}));
        EXPECT_EQ(g.game->m_data.m_own.data.*c.field, c.stored);
        EXPECT_EQ(g.ports.Take(), (std::vector<std::string>{"RefreshCharacterWindow"}));
    }
}

TEST(CombatMessages, StatUpdatesStoreTheirRows)
{
    WorkFolder folder;
    CombatGame g(folder);
    g.ports.uiState = 0x2001;
    auto stat = [&](uint16_t id, uint32_t value, uint32_t second = 0) {
        g.DispatchBytes(id, peer::EncodeEntityMessage("STAT_UPDATE", {{{"VALUE", value}, {"SECOND", second}}, {}}));
        return g.ports.Take();
    };
    const MVL_OwnData& d = g.game->m_data.m_own.data;
    const MVL_OwnAttributes& s = d.attributes;
    // AGL is the record's third attribute (STR, PER, AGL, MIN, CON).
    EXPECT_EQ(stat(0x2001, 0x10017, 0x20009), (std::vector<std::string>{"RefreshCharacterWindow"}));
    EXPECT_EQ(s.current[2], 0x17);
    EXPECT_EQ(s.base[2], 9);
    stat(0x2004, 31, 30);
    EXPECT_EQ(s.current[1], 31) << "PER";
    EXPECT_EQ(s.base[1], 30);
    // AR keeps the full 70000, beyond 16 bits.
    stat(0x200B, 70000);
    EXPECT_EQ(s.ar, 70000u);
    stat(0x200C, 5);
    EXPECT_EQ(s.dr, 5u);
    // 0xFFFFFFF6 read as signed is -10, stored as the first resistance; 0x2011 and 0x2012 fill
    // resistances 3 and 4.
    stat(0x200E, 0xFFFFFFF6);
    EXPECT_EQ(s.resistances[0], -10);
    stat(0x2012, 9);
    EXPECT_EQ(s.resistances[4], 9);
    EXPECT_EQ(stat(0x2011, 4), (std::vector<std::string>{"RefreshCharacterWindow"}));
    EXPECT_EQ(s.resistances[3], 4);
    // 0x12345 keeps only its low 16 bits, 0x2345, and 0x2015 below makes no UI call.
    stat(0x2013, 0x12345);
    EXPECT_EQ(s.statistic2013, 0x2345);
    EXPECT_TRUE(stat(0x2015, 1).empty());
    stat(0x202A, 3);
    EXPECT_EQ(s.attributePoints, 3u);
    // The skill, power and stance lists refresh only while their own UI state is set, and each
    // keeps its points in its own list.
    g.ports.uiState = 0x2003;
    EXPECT_EQ(stat(0x202B, 4), (std::vector<std::string>{"RefreshSkillList"}));
    EXPECT_EQ(d.skills.points, 4) << "the list's own points";
    g.ports.uiState = 0x2005;
    EXPECT_EQ(stat(0x202C, 5), (std::vector<std::string>{"RefreshPowerList"}));
    EXPECT_EQ(d.powers.points, 5);
    g.ports.uiState = 0x2004;
    EXPECT_EQ(stat(0x202D, 6), (std::vector<std::string>{"RefreshStanceList"}));
    EXPECT_EQ(d.stances.points, 6);

    // The level: gauge back to 0 and the notice, unless one is open or the option silences it.
    g.ports.uiState = 0x2000;
    g.game->m_data.m_own.data.levelGauge = 40;
    // Gauge 40 is reset to 0; the next two updates keep only the gauge call, first with a notice
    // open, then with character flag 4.
    EXPECT_EQ(stat(0x200D, 12), (std::vector<std::string>{"SetGaugeValue 58,0,0", "ShowNotice 1,963,0,0"}));
    EXPECT_EQ(s.level, 12);
    EXPECT_EQ(d.levelGauge, 0);
    g.ports.noticeOpen = true;
    EXPECT_EQ(stat(0x200D, 13), (std::vector<std::string>{"SetGaugeValue 58,0,0"}));
    g.ports.noticeOpen = false;
    g.game->m_data.m_own.characterFlags = 4;
    EXPECT_EQ(stat(0x200D, 14), (std::vector<std::string>{"SetGaugeValue 58,0,0"}));
}

TEST(CombatMessages, ExperienceAnnouncesOnlyGains)
{
    WorkFolder folder;
    CombatGame g(folder);
    // XP 100, 150, 120, 121: the first sets the value without a line, 150 announces 50, the drop
    // to 120 is silent and 121 announces 1.
    for (uint32_t xp : {100u, 150u, 120u, 121u})
        g.DispatchBytes(0x2014, peer::EncodeEntityMessage("STAT_UPDATE", {{{"VALUE", xp}}, {}}));
    EXPECT_EQ(g.ports.messageLines, (std::vector<std::string>{"T80 50", "T80 1"}));
    EXPECT_EQ(g.ports.messageColours.front(), msgcolour::Argb(1.0f, 0.0f, 1.0f, 0.0f));
    EXPECT_EQ(g.game->m_data.m_own.data.attributes.xp, 121);
}

TEST(CombatMessages, PrimaryDamageTemplateAndLevelGauge)
{
    WorkFolder folder;
    CombatGame g(folder);
    g.Dispatch("PRIMARY_STAT_UPDATE", {{{"STR", 1}, {"AGL", 2}, {"CON", 3}, {"MIN", 4}, {"PER", 5}}, {}});
    const MVL_OwnData& d = g.game->m_data.m_own.data;
    const MVL_OwnAttributes& s = d.attributes;
    // The message's STR 1, AGL 2, CON 3, MIN 4, PER 5 land in the order 1, 5, 2, 4, 3.
    EXPECT_EQ(std::vector<uint16_t>(s.current, s.current + 5), (std::vector<uint16_t>{1, 5, 2, 4, 3}))
        << "kept STR, PER, AGL, MIN, CON";
    g.Dispatch("DAMAGE_UPDATE", {{{"MIN_DMG", 7}, {"MAX_DMG", 19}}, {}});
    EXPECT_EQ(s.damage[0][0], 7);
    EXPECT_EQ(s.damage[0][1], 19);
    // Flag 1 writes text 569 and flag 0 text 570, both in 0xFFFF00FF.
    g.Dispatch("TEMPLATE_UPDATE", {{{"FLAG", 1}}, {}});
    g.Dispatch("TEMPLATE_UPDATE", {{{"FLAG", 0}}, {}});
    EXPECT_EQ(g.ports.messageLines, (std::vector<std::string>{"T569", "T570"}));
    EXPECT_EQ(g.ports.messageColours.front(), 0xFFFF00FFu);
    g.Dispatch("LVL_GAUGE", {{{"VAL", 77}}, {}});
    EXPECT_EQ(d.levelGauge, 77);
    // MODE 3 is stored as attack mode 2.
    g.Dispatch("ATTACK_MODE", {{{"MODE", 3}}, {}});
    EXPECT_EQ(d.attackMode, 2);
}

TEST(CombatMessages, EffectsPlayWhereTheyMayAndNonFinitePositionsAreCorrupt)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case { const char* what; uint32_t target; float x; bool vfx; std::vector<std::string> calls; bool corrupt; };
    // Target 0 plays at X, Y, Z; the player or a shown character plays on its model; a target with
    // no record, or effects switched off, plays nothing; a NaN or infinite X plays nothing and
    // logs one corrupt line, even with a target set.
    const Case cases[] = {
        {"at a position", 0, 1.5f, true, {"PlayEffectAt 44,1.5000,2.0000,3.0000"}, false},
        {"on the player", kOwn, 0.0f, true, {"PlayEffectOn 44,268435489"}, false},
        {"on a shown character", kFoe, 0.0f, true, {"PlayEffectOn 44,268435541"}, false},
        {"on a stranger", 0x10000999, 0.0f, true, {}, false},
        {"effects off", 0, 1.5f, false, {}, false},
        {"NaN x", 0, nan, true, {}, true},
        {"infinite x", kOwn, inf, true, {}, true},
    };
    WorkFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CombatGame g(folder);
        // Receive log level 1 lets the corrupt-position line reach logLines.
        g.game->SetRecvLogLevel(1);
        g.Shown(kFoe, u"Foe");
        g.game->m_data.m_settings.ShowVFX = c.vfx ? 1 : 0;
        g.Dispatch("EFFECT", {{{"SFXID", 44}, {"TARGET", c.target}, {"X", peer::FloatBits(c.x)}, {"Y", peer::FloatBits(2.0f)},
                               {"Z", peer::FloatBits(3.0f)}}, {}});
        EXPECT_EQ(g.ports.Take(), c.calls);
        EXPECT_EQ(g.logLines.lines.size(), c.corrupt ? 1u : 0u);
    }
    // A dead player, a dead or fading character: nothing; a character without a model is asked for.
    CombatGame g(folder);
    MVL_CharacterRecord& foe = g.Shown(kFoe, u"Foe");
    g.game->m_data.m_own.record.state = 1;
    foe.state = 1;
    for (uint32_t target : {kOwn, kFoe})
        g.Dispatch("EFFECT", {{{"SFXID", 44}, {"TARGET", target}}, {}});
    g.Character(kStranger);
    // kStranger has a record but no model, so the effect plays nothing and the only message sent
    // is a 0xC005 request for it.
    g.Dispatch("EFFECT", {{{"SFXID", 44}, {"TARGET", kStranger}}, {}});
    EXPECT_TRUE(g.ports.Take().empty());
    EXPECT_EQ(g.link.Ids(), (std::vector<uint16_t>{0xC005}));
}
