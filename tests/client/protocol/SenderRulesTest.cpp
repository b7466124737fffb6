// The special rules of the senders, on the driven clock, read back by the loopback servers.
#include "GameSession.h"
#include "TextFixture.h"

#include "platform/core/DebugOutput.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The session's target id, used below as the selected target when a case needs one.
constexpr uint32_t kTarget = GameSession::kTarget;

// Reduces the messages to their ids in send order, so cases can compare which requests went out
// and in what order.
std::vector<uint16_t> Ids(const std::vector<peer::MessageRecord>& messages)
{
    std::vector<uint16_t> ids;
    for (const auto& m : messages)
        ids.push_back(m.id);
    return ids;
}

// Decodes a zone request by its id. The result carries a check status and the fields by name.
peer::DecodedRequest Decode(const peer::MessageRecord& m)
{
    return peer::DecodeZoneRequest(m.id, m.payload);
}

// Appends the pattern until the string is at least n long, then truncates. For example,
// "abcdefghij" with n 25 gives two full copies plus "abcde".
std::u16string Repeat(const std::u16string& pattern, size_t n)
{
    std::u16string s;
    while (s.size() < n)
        s += pattern;
    s.resize(n);
    return s;
}

} // namespace

// A request with a record goes out again only once 3000 ms have passed since the tick stored in
// the record. The unsigned difference holds across the clock wrap: 0xFFFFFA00 + 3000 wraps to
// 1464, and the second request still goes out. When only one is sent, the record keeps the start
// tick.
TEST(SenderRules, EntityRequestsAtMostEvery3000Ms)
{
    struct Case { const char* what; uint32_t start; uint32_t gap; size_t sent; };
    const Case cases[] = {
        {"2999 ms apart", 1000000, 2999, 1},
        {"3000 ms apart", 1000000, 3000, 2},
        {"2999 ms across the wrap", 0xFFFFFA00u, 2999, 1},
        {"3000 ms across the wrap", 0xFFFFFA00u, 3000, 2},
    };
    // One zone session serves all cases; each case sets the clock itself.
    GameSession s;
    ASSERT_TRUE(s.EnterZone());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh record per case, so the tick stored by an earlier case cannot block this one.
        MVL_EntityRecord record;
        const auto sent = s.Messages([&](CMVL_Game& g) {
            s.session.clock->Set(c.start);
            g.RequestEntityData(0x40000077, 1, &record);
            s.session.Advance(c.gap);
            g.RequestEntityData(0x40000077, 1, &record);
        });
        EXPECT_EQ(sent.size(), c.sent);
        // The expected tick is computed in uint32_t, so it wraps the same way as the clock (1464
        // in the last case).
        EXPECT_EQ(record.lastRequestTick, c.sent == 2 ? c.start + c.gap : c.start);
    }
    // Without a record the request always goes out.
    EXPECT_EQ(s.Messages([](CMVL_Game& g) {
        // With a null record there is nothing to hold a tick, so both identical requests are sent.
        g.RequestEntityData(0x40000078, 0, nullptr);
        g.RequestEntityData(0x40000078, 0, nullptr);
    }).size(), 2u);
}

// Jumps go out at most once per 1000 ms, including across the wrap: 0xFFFFFE00 + 999 wraps to 487,
// still inside the second. A jump needs the own model. The flag and heading passes after that
// advance 1000 ms each time, so the limit never hides a jump.
TEST(SenderRules, JumpsAtMostEverySecondWithTheirFlagsAndDirection)
{
    GameSession s;
    ASSERT_TRUE(s.EnterZone());
    // A second jump after the gap given.
    struct GapCase { const char* what; uint32_t start; uint32_t gap; size_t sent; };
    const GapCase gaps[] = {
        {"999 ms later", 2000000, 999, 1},
        {"1000 ms later", 2100000, 1000, 2},
        {"999 ms later, across the wrap", 0xFFFFFE00u, 999, 1},
        {"1000 ms later, across the wrap", 0xFFFFFD00u, 1000, 2},
    };
    for (const auto& c : gaps) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(s.Messages([&](CMVL_Game& g) {
            s.session.clock->Set(c.start);
            g.SendJumpUpdate(0);
            s.session.Advance(c.gap);
            g.SendJumpUpdate(0);
        }).size(), c.sent);
    }
    // Without the own model no jump is sent, even a full second later.
    s.ports.ownModel = false;
    EXPECT_TRUE(s.Messages([&](CMVL_Game& g) { s.session.Advance(1000); g.SendJumpUpdate(0); }).empty());
    s.ports.ownModel = true;

    struct FlagCase { uint8_t flags; uint32_t jumpFlags; };
    // The input flags 0 to 7 against the JUMP_FLAGS value expected on the wire. Even inputs all
    // give 1, while 1, 3, 5 and 7 give 3, 5, 2 and 4.
    const FlagCase flags[] = {{0, 1}, {1, 3}, {2, 1}, {3, 5}, {4, 1}, {5, 2}, {6, 1}, {7, 4}};
    for (const auto& c : flags) {
        SCOPED_TRACE(static_cast<int>(c.flags));
        const auto sent = s.Messages([&](CMVL_Game& g) { s.session.Advance(1000); g.SendJumpUpdate(c.flags); });
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(Decode(sent[0]).Value("JUMP_FLAGS"), c.jumpFlags);
    }

    struct HeadingCase { const char* what; float heading; uint32_t direction; };
    // The heading is wrapped into one turn and scaled, so pi gives 90 and just under 2 pi gives
    // 180. -pi, 3 pi and 5 pi all land on pi's 90, and NaN gives 0.
    const HeadingCase headings[] = {
        {"-pi", -3.14159265f, 90},
        {"0", 0.0f, 0},
        {"just under 2 pi", std::nextafter(6.2831855f, 0.0f), 180},
        {"3 pi", 3 * 3.14159265f, 90},
        {"5 pi, beyond one turn of wrapping", 5 * 3.14159265f, 90},
        {"not a number", std::nanf(""), 0},
    };
    for (const auto& c : headings) {
        SCOPED_TRACE(c.what);
        s.ports.heading = c.heading;
        const auto sent = s.Messages([&](CMVL_Game& g) { s.session.Advance(1000); g.SendJumpUpdate(0); });
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(Decode(sent[0]).Value("DIRECTION"), c.direction);
    }
}

// Chat text is cut at 80 characters and a guild name at 20. A negative length sends an empty
// field. In every case the request must still decode with an Ok check.
TEST(SenderRules, TextsAreCutAtTheirFields)
{
    GameSession s;
    ASSERT_TRUE(s.EnterZone());
    // "abcdefghij" ten times, so a cut shows as a prefix of known length.
    const std::u16string hundred = Repeat(u"abcdefghij", 100);
    struct Case { const char* what; std::function<void(CMVL_Game&)> call; std::string field; std::u16string text; uint32_t length; };
    const Case cases[] = {
        {"chat of 100 characters", [&](CMVL_Game& g) { g.SendChat(hundred.data(), 100, 1, 0, 0); }, "TEXT",
         hundred.substr(0, 80), 0},
        {"chat of a negative length", [&](CMVL_Game& g) { g.SendChat(hundred.data(), -5, 1, 0, 0); }, "TEXT", u"", 0},
        {"guild name of 25", [&](CMVL_Game& g) { g.RequestCreateGuild(hundred.data(), 25); }, "NAME",
         hundred.substr(0, 20), 0},
        {"guild name of 20", [&](CMVL_Game& g) { g.RequestCreateGuild(hundred.data(), 20); }, "NAME",
         hundred.substr(0, 20), 0},
        {"guild name of 5", [&](CMVL_Game& g) { g.RequestCreateGuild(hundred.data(), 5); }, "NAME",
         hundred.substr(0, 5), 0},
        {"guild name of a negative length", [&](CMVL_Game& g) { g.RequestCreateGuild(hundred.data(), -1); }, "NAME",
         u"", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto sent = s.Messages(c.call);
        ASSERT_EQ(sent.size(), 1u);
        const auto d = Decode(sent[0]);
        ASSERT_EQ(d.check, peer::RequestCheck::Ok);
        EXPECT_EQ(d.Text(c.field), c.text);
    }
}

// Mail goes out through the world server; the decoded text is as long as the given length kept, at
// most 80. For example, 120 gives 80, 3 gives 3 and -4 gives 0.
TEST(SenderRules, MailIsCutAt80Characters)
{
    // Mail travels to the world server, which gets the characters the length kept.
    GameSession s;
    ASSERT_TRUE(s.EnterZone());
    struct Case { int32_t length; uint32_t stored; };
    // The source always holds 120 characters, so only the length argument limits the text.
    for (const Case c : {Case{120, 80}, Case{80, 80}, Case{3, 3}, Case{-4, 0}}) {
        SCOPED_TRACE(c.length);
        const auto sent = s.Run([&](CMVL_Game& g) { g.SendMail(0x42, Repeat(u"m", 120).data(), c.length); }, 1);
        ASSERT_EQ(sent.requests.size(), 1u);
        const auto d = peer::DecodeWorldRequest(39, peer::Bytes(sent.requests[0].payload.begin() + 13,
                                                                sent.requests[0].payload.end()));
        EXPECT_EQ(d.Text("TEXT").size(), c.stored);
    }
}

// One member alone sends no update. Three members send a count of 3. Twelve are capped at a count
// of 10. Slots past the count go out as 0.
TEST(SenderRules, PartyMemberUpdatesCarryAtMostTenMembers)
{
    GameSession s;
    ASSERT_TRUE(s.EnterZone());
    struct Case { uint8_t members; size_t sent; uint32_t count; };
    for (const Case c : {Case{1, 0, 0}, Case{3, 1, 3}, Case{12, 1, 10}}) {
        SCOPED_TRACE(static_cast<int>(c.members));
        MVL_PartyRecord& party = s.game->m_data.m_own.party;
        party.memberCount = c.members;
        // Every slot gets an id, so the zeros expected past the count come from the sender and not
        // from the record.
        for (uint32_t i = 0; i < kPartyMembers; ++i)
            party.members[i].id = 0x10000100 + i;
        const auto sent = s.Messages([](CMVL_Game& g) { g.RequestPartyMemberUpdates(); });
        ASSERT_EQ(sent.size(), c.sent);
        if (c.sent == 0)
            continue;
        const auto d = Decode(sent[0]);
        ASSERT_EQ(d.check, peer::RequestCheck::Ok);
        EXPECT_EQ(d.Value("COUNT"), c.count);
        for (uint32_t i = 0; i < kPartyMembers; ++i)
            EXPECT_EQ(d.Value("MEMBER" + std::to_string(i)), i < c.count ? 0x10000100 + i : 0) << i;
    }
}

// Attribute numbers 1 to 5 and skill numbers 3, 4, 6, 7 and 8 each map to one request id.
// Attributes 0 and 6 and skills 5 and 9 send nothing and write their debug text. With the log
// level at 1, each of the two bad skills also prints one console line.
TEST(SenderRules, AttributesAndSkillsByNumber)
{
    GameSession s;
    ASSERT_TRUE(s.EnterZone());
    s.game->SetSendLogLevel(1);
    struct Case { const char* what; std::function<void(CMVL_Game&)> call; std::vector<uint16_t> ids; const char* debug; };
    const Case cases[] = {
        {"attribute 1", [](CMVL_Game& g) { g.RequestRaiseAttribute(1); }, {0x2018}, ""},
        {"attribute 2", [](CMVL_Game& g) { g.RequestRaiseAttribute(2); }, {0x201C}, ""},
        {"attribute 3", [](CMVL_Game& g) { g.RequestRaiseAttribute(3); }, {0x2019}, ""},
        {"attribute 4", [](CMVL_Game& g) { g.RequestRaiseAttribute(4); }, {0x201B}, ""},
        {"attribute 5", [](CMVL_Game& g) { g.RequestRaiseAttribute(5); }, {0x201A}, ""},
        {"attribute 0", [](CMVL_Game& g) { g.RequestRaiseAttribute(0); }, {}, "Invalid attribute ID\n"},
        {"attribute 6", [](CMVL_Game& g) { g.RequestRaiseAttribute(6); }, {}, "Invalid attribute ID\n"},
        {"skill 3", [](CMVL_Game& g) { g.RequestSkillByNumber(3, 1); }, {0x9001}, ""},
        {"skill 4", [](CMVL_Game& g) { g.RequestSkillByNumber(4, 1); }, {0x9003}, ""},
        {"skill 5", [](CMVL_Game& g) { g.RequestSkillByNumber(5, 1); }, {}, "Invalid skill ID; nothing to send\n"},
        {"skill 6", [](CMVL_Game& g) { g.RequestSkillByNumber(6, 1); }, {0x9005}, ""},
        {"skill 7", [](CMVL_Game& g) { g.RequestSkillByNumber(7, 1); }, {0x9004}, ""},
        {"skill 8", [](CMVL_Game& g) { g.RequestSkillByNumber(8, 1); }, {0x9002}, ""},
        {"skill 9", [](CMVL_Game& g) { g.RequestSkillByNumber(9, 1); }, {}, "Invalid skill ID; nothing to send\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A capture per case, so the debug text compared is only this case's.
        plat::DebugOutputCapture debug;
        EXPECT_EQ(Ids(s.Messages(c.call)), c.ids);
        EXPECT_EQ(debug.Text(), c.debug);
    }
    const auto lines = s.ConsoleLines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "CLIENT:: Invalid Skill ID detected "), 2);
}

// A picked item (0x555 at loc 6) and a selected target decide what goes out. When no pick is under
// way, evaluate sends the pick as 0x702A, clears it, and then sends 0x9003 for the target. Use
// instead sends 0x7002 and keeps the pick. When a pick is under way, or evaluate is given an id,
// only the target request goes out and the pick is kept.
TEST(SenderRules, EvaluateAndUseEntityPaths)
{
    GameSession s;
    ASSERT_TRUE(s.EnterZone());
    struct Case {
        const char* what;
        bool picked, evaluating, target;
        std::function<void(CMVL_Game&)> call;
        std::vector<uint16_t> ids;
        bool pickKept;
    };
    const Case cases[] = {
        {"evaluate: the pick, then the target", true, false, true, [](CMVL_Game& g) { g.RequestEvaluate(0); },
         {0x702A, 0x9003}, false},
        {"evaluate: pick under way, only the target", true, true, true, [](CMVL_Game& g) { g.RequestEvaluate(0); },
         {0x9003}, true},
        {"evaluate: the pick without a target", true, false, false, [](CMVL_Game& g) { g.RequestEvaluate(0); },
         {0x702A}, false},
        {"evaluate: nothing", false, false, false, [](CMVL_Game& g) { g.RequestEvaluate(0); }, {}, false},
        {"evaluate: the id given", true, false, false, [](CMVL_Game& g) { g.RequestEvaluate(0x40000090); },
         {0x9003}, true},
        {"use: the pick is activated", true, false, true, [](CMVL_Game& g) { g.RequestUseEntity(0); }, {0x7002}, true},
        {"use: pick under way, the target", true, true, true, [](CMVL_Game& g) { g.RequestUseEntity(0); }, {0x1004},
         true},
        {"use: the target", false, false, true, [](CMVL_Game& g) { g.RequestUseEntity(0); }, {0x1004}, false},
        {"use: nothing", false, false, false, [](CMVL_Game& g) { g.RequestUseEntity(0); }, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CMVL_Game& g = *s.game;
        // The pick is reset each case; only picked cases then get item 0x555 at loc 6.
        g.m_evaluationPick = {};
        if (c.picked) {
            g.m_evaluationPick.item = 0x555;
            g.m_evaluationPick.loc = 6;
        }
        g.m_evaluating = c.evaluating;
        g.m_data.m_stateWords[CMVL_Data::kSelectedTarget] = c.target ? kTarget : 0;
        const auto sent = s.Messages(c.call);
        EXPECT_EQ(Ids(sent), c.ids);
        // Item 0 is how the test tells a cleared pick from a kept one.
        EXPECT_EQ(g.m_evaluationPick.item != 0, c.pickKept);
        for (const auto& m : sent) {
            const auto d = Decode(m);
            ASSERT_EQ(d.check, peer::RequestCheck::Ok);
            if (m.id == 0x702A) {
                EXPECT_EQ(d.Value("ID"), 0x555u);
            }
            if (m.id == 0x7002) {
                EXPECT_EQ(d.Value("ITEM"), 0x555u);
                EXPECT_EQ(d.Value("TARGET"), 0u);
                EXPECT_EQ(d.Value("LOC"), 6u);
            }
        }
    }
}

// Responses 0xF001, 0xF003 and 0xF004 need an offer partner. Without one they send nothing and
// show text 1040 as a message line. 0xF000, 0xF005 and 0xFFFF send nothing and show nothing. A
// talk response such as 0x0042 goes out as 0xB002 with no offer.
TEST(SenderRules, DialogResponsesAnswerOnlyAPendingOffer)
{
    WorkFolder folder;
    GameSession s;
    LoadTexts(*s.game, folder, {{1040, u"Nothing to answer"}, {612, u"Leaving cancelled"}});
    ASSERT_TRUE(s.EnterZone());
    struct Case { const char* what; uint32_t partner; uint32_t response; std::vector<uint16_t> ids; size_t lines; };
    const Case cases[] = {
        {"trade accept", 0x10000099, 0xF001, {0x7008}, 0},
        {"trade accept without an offer", 0, 0xF001, {}, 1},
        {"party reject without an offer", 0, 0xF004, {}, 1},
        {"0xF000 answers nothing", 0x10000099, 0xF000, {}, 0},
        {"0xF005 answers nothing", 0x10000099, 0xF005, {}, 0},
        {"0xFFFF answers nothing", 0x10000099, 0xFFFF, {}, 0},
        {"a talk response needs no offer", 0, 0x0042, {0xB002}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared per case, so the count of lines is this case's alone.
        s.ports.messageLines.clear();
        s.game->m_offerPartner = c.partner;
        EXPECT_EQ(Ids(s.Messages([&](CMVL_Game& g) { g.SendDialogResponse(c.response); })), c.ids);
        ASSERT_EQ(s.ports.messageLines.size(), c.lines);
        if (c.lines) {
            EXPECT_EQ(s.ports.messageLines[0], "Nothing to answer");
        }
    }
    // An answer clears the offer: a second answer finds none.
    s.game->m_offerPartner = 0x10000099;
    EXPECT_EQ(Ids(s.Messages([](CMVL_Game& g) {
        g.SendDialogResponse(0xF003);
        g.SendDialogResponse(0xF003);
    })), std::vector<uint16_t>{0xE001});
    EXPECT_EQ(s.game->m_offerPartner, 0u);
}

TEST(SenderRules, AnActionCancelsTheExitCountdown)
{
    WorkFolder folder;
    GameSession s;
    LoadTexts(*s.game, folder, {{612, u"Leaving cancelled"}});
    ASSERT_TRUE(s.EnterZone());
    struct Case { const char* what; bool countdown; uint8_t action; bool option; bool cancelled; };
    const Case cases[] = {
        {"no countdown", false, 5, false, false},
        {"action 1 keeps the countdown", true, 1, false, false},
        {"action 5 cancels it", true, 5, false, true},
        {"action 5 cancels it, message window shown", true, 5, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        s.ports.calls.clear();
        s.ports.messageLines.clear();
        s.game->m_noticeParameter = c.countdown ? 1 : 0;
        s.ports.messageWindowOption = c.option;
        // Datagrams are counted from here on, so cancel-leave packets from earlier cases are not
        // counted.
        const size_t datagramsBefore = s.session.servers->Received().DatagramCount();
        EXPECT_EQ(Ids(s.Messages([&](CMVL_Game& g) { g.RequestAction(c.action); })), std::vector<uint16_t>{0x801F});
        const auto datagrams = s.session.servers->Received().Datagrams();
        size_t cancelLeave = 0;
        for (size_t i = datagramsBefore; i < datagrams.size(); ++i)
            cancelLeave += datagrams[i].packet.type == peer::kPktCancelLeave;
        EXPECT_EQ(cancelLeave, c.cancelled ? 1u : 0u);
        std::vector<std::string> calls;
        if (c.cancelled) {
            calls = {"AddMessageLine 1"};
            if (c.option)
                calls.push_back("ShowMessageWindow 1,1,1");
        }
        EXPECT_EQ(s.ports.calls, calls);
        EXPECT_EQ(s.ports.messageLines, c.cancelled ? std::vector<std::string>{"Leaving cancelled"} : std::vector<std::string>{});
        EXPECT_EQ(s.game->IsExitCountdownRunning(), c.countdown && !c.cancelled);
    }
}

TEST(SenderRules, TargetsGivenSelectedOrNone)
{
    GameSession s;
    ASSERT_TRUE(s.EnterZone());
    CMVL_Game& g = *s.game;
    // Three target kinds for talk: 0x40000200 has a record with label 0x31, 0x40000201 has a
    // record without a label, and 0x40000202 has no record.
    g.m_data.CreateCharacter(0x40000200)->label = 0x31;
    g.m_data.CreateCharacter(0x40000201);
    struct Case {
        const char* what;
        uint32_t selected;
        std::function<void(CMVL_Game&)> call;
        std::vector<uint16_t> ids;
        std::string field;
        uint32_t value;
    };
    // Most senders need a target and send nothing without one; talk also needs a labelled record.
    // Taunt uses the id given over the selected one. A chain power falls back to the own id, while
    // an attack and an emote go out with target 0.
    const Case cases[] = {
        {"trade without a target", 0, [](CMVL_Game& g) { g.RequestTrade(); }, {}, "", 0},
        {"target data without either", 0, [](CMVL_Game& g) { g.RequestTargetData(0); }, {}, "", 0},
        {"target data of the selected", 0x40000200, [](CMVL_Game& g) { g.RequestTargetData(0); }, {0xC00E}, "ID",
         0x40000200},
        {"party offer without a target", 0, [](CMVL_Game& g) { g.OfferJoinParty(); }, {}, "", 0},
        {"brotherhood offer without a target", 0, [](CMVL_Game& g) { g.OfferJoinBrotherhood(); }, {}, "", 0},
        {"clan offer without a target", 0, [](CMVL_Game& g) { g.OfferJoinClan(); }, {}, "", 0},
        {"duel without a target", 0, [](CMVL_Game& g) { g.SendDuelChallenge(1); }, {}, "", 0},
        {"talk without a target", 0, [](CMVL_Game& g) { g.RequestTalk(); }, {}, "", 0},
        {"talk to a target without a label", 0x40000201, [](CMVL_Game& g) { g.RequestTalk(); }, {}, "", 0},
        {"talk to a target without a record", 0x40000202, [](CMVL_Game& g) { g.RequestTalk(); }, {}, "", 0},
        {"talk to a labelled target", 0x40000200, [](CMVL_Game& g) { g.RequestTalk(); }, {0xB002}, "LABEL", 0x31},
        {"resuscitate the selected", 0x40000200, [](CMVL_Game& g) { g.RequestSkillResuscitate(0); }, {0x9004},
         "TARGET_ID", 0x40000200},
        {"taunt the one given", 0x40000200, [](CMVL_Game& g) { g.RequestSkillTaunt(0x40000203); }, {0x9018},
         "TARGET_ID", 0x40000203},
        {"chain power on the selected", 0x40000200, [](CMVL_Game& g) { g.RequestActivateChainPower(0, 1); },
         {0x502B}, "TARGET", 0x40000200},
        {"chain power on oneself", 0, [](CMVL_Game& g) { g.RequestActivateChainPower(0, 1); }, {0x502B}, "TARGET",
         GameSession::kOwnId},
        {"attack without a target", 0, [](CMVL_Game& g) { g.RequestAttack(0); }, {0x5000}, "TARGET", 0},
        {"emote without a target", 0, [](CMVL_Game& g) { g.SendEmote(2); }, {0xC019}, "TARGET", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case sets the selected target itself, since the game is shared across cases.
        g.m_data.m_stateWords[CMVL_Data::kSelectedTarget] = c.selected;
        const auto sent = s.Messages(c.call);
        EXPECT_EQ(Ids(sent), c.ids);
        // Only the first message's named field is compared against the expected value.
        if (!sent.empty()) {
            EXPECT_EQ(Decode(sent[0]).Value(c.field), c.value);
        }
    }
}
