/*
 * Tests the peer's session scripts. ReadSession parses a text script into accounts, worlds, lobby,
 * zone, social data and rules, and refuses a bad script with an error naming its line while
 * leaving the session untouched. AnswerSessionRequest then answers a decoded zone request from
 * those rules, reading and changing a state map the caller keeps across requests, so the order of
 * requests decides the replies. Replies are read back through the peer's own reply tables. Last, a
 * live Peer on loopback UDP plays a script, releasing delayed replies and the zone's end only when
 * the test advances a driven clock and steps the peer.
 */
#include "ByteTables.h"
#include "PeerTestSupport.h"

#include "platform/core/Clock.h"
#include "tools/datagen/SampleClientData.h"
#include "tools/datagen/SampleSession.h"
#include "tools/datagen/SampleWorld.h"
#include "tools/peer/RequestTable.h"
#include "tools/peer/SessionFile.h"
#include "tools/peer/SessionForms.h"

#include <map>

using namespace peer;
using namespace peertest;

namespace {

// Numeric and text field values by name, used to fill a request form.
struct Fields {
    std::map<std::string, uint32_t> values;
    std::map<std::string, std::u16string> texts;
};

// A request as the client sends it: the named form's bytes with the given fields, zeros elsewhere.
DecodedRequest Request(const std::string& name, const Fields& fields, Bytes* payloadOut = nullptr)
{
    for (const RequestForm& form : ZoneRequestForms()) {
        if (name != form.name)
            continue;
        Bytes payload(form.size, 0);
        for (const RequestField& field : form.fields) {
            // Text is written as UTF-16LE while a whole code unit still fits the field. A width of
            // 8 holds 4 units, and no terminator space is kept.
            if (field.type == FieldType::Text) {
                const auto text = fields.texts.find(field.name);
                for (size_t i = 0; text != fields.texts.end() && i < text->second.size() && 2 * i + 1 < field.width; ++i) {
                    payload[field.offset + 2 * i] = static_cast<uint8_t>(text->second[i]);
                    payload[field.offset + 2 * i + 1] = static_cast<uint8_t>(text->second[i] >> 8);
                }
                continue;
            }
            const auto value = fields.values.find(field.name);
            // Numbers are written little-endian in the field's own width. Any field not given
            // stays zero.
            const size_t width = field.type == FieldType::U8 ? 1 : field.type == FieldType::U16 ? 2 : 4;
            for (size_t i = 0; value != fields.values.end() && i < width; ++i)
                payload[field.offset + i] = static_cast<uint8_t>(value->second >> (8 * i));
        }
        if (payloadOut)
            *payloadOut = payload;
        // Decoding through DecodeZoneRequest gives the rules the request as the peer would see it,
        // including its check.
        return DecodeZoneRequest(form.id, payload);
    }
    ADD_FAILURE() << "no request form " << name;
    return {};
}

// A reply as the peer's own table reads it back.
struct ReadBack {
    std::string name;
    uint32_t delayMs = 0;
    MessageValues fields;
};

// Outputs that end the zone are named "end". Any other output is matched by both id and payload
// size, since one id can have forms of several sizes. Anything unmatched is named "unknown" so the
// expectations fail visibly.
std::vector<ReadBack> ReadBackAll(const std::vector<SessionOutput>& outputs)
{
    std::vector<ReadBack> out;
    for (const SessionOutput& o : outputs) {
        ReadBack r;
        r.delayMs = o.delayMs;
        if (o.endZone) {
            r.name = "end";
        } else if (const MessageForm* form = FindReplyFormById(o.id, o.payload.size())) {
            r.name = form->name;
            EXPECT_TRUE(DecodeForm(*form, o.payload, r.fields));
        } else {
            r.name = "unknown";
        }
        out.push_back(r);
    }
    return out;
}

// Fails the test with the reader's own error text when the script is refused.
Session Read(const std::string& text)
{
    Session session;
    std::string error;
    EXPECT_TRUE(ReadSession(text, session, error)) << error;
    return session;
}

TEST(SessionFile, RefusesWhatThePeersTablesDoNotHaveNamingTheLine)
{
    struct Case {
        const char* what;
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"unknown statement", "state a 1\nsend X\n", "line 2: unknown statement 'send'"},
        {"unknown request", "on REQ_FLY\n", "line 1: unknown request 'REQ_FLY'"},
        {"unknown message", "on REQ_CHAT\n  reply SHOUT\n", "line 2: unknown message 'SHOUT'"},
        {"message size it lacks", "on REQ_CHAT\n  reply PC_INFO size=60\n", "line 2: unknown message 'PC_INFO' of size 60"},
        {"unknown reply field", "on REQ_CHAT\n  reply CHAT LOUDNESS=3\n", "line 2: unknown field 'LOUDNESS' of CHAT"},
        {"array element past its end", "on REQ_CHAT\n  reply TRADE_DATA ITEM[6]=1\n", "line 2: unknown field 'ITEM[6]' of TRADE_DATA"},
        {"unknown request field", "on REQ_ATTACK VICTIM=3\n", "line 1: unknown field 'VICTIM' of REQ_ATTACK"},
        {"unknown field copied", "on REQ_ATTACK\n  reply CHAT CHARID=$VICTIM\n", "line 2: unknown field 'VICTIM' of REQ_ATTACK"},
        {"text copied into a number", "on REQ_CHAT\n  reply CHAT CHARID=$TEXT\n", "line 2: the field 'TEXT' does not fit 'CHARID'"},
        {"unknown state in a condition", "on REQ_CHAT if mood=1\n", "line 1: unknown state 'mood'"},
        {"unknown state set", "on REQ_CHAT\n  set mood=1\n", "line 2: unknown state 'mood'"},
        {"unknown state given", "on REQ_CHAT\n  reply HITPOINT VALUE=@mood\n", "line 2: unknown state 'mood'"},
        {"number into a text field", "on REQ_CHAT\n  reply CHAT TEXT=5\n", "line 2: the text field 'TEXT' takes a quoted text"},
        {"text into a number field", "on REQ_CHAT\n  reply CHAT CHARID=\"x\"\n", "line 2: bad number for 'CHARID': '\"x\"'"},
        {"number past 32 bits", "on REQ_CHAT\n  reply CHAT CHARID=4294967296\n", "line 2: bad number for 'CHARID': '4294967296'"},
        {"quote left open", "motd \"Welcome\n", "line 1: a text's quote is not closed"},
        {"action before a rule", "# first\nreply CHAT\n", "line 2: an action before any rule ('on')"},
        {"float field compared", "on POSITION_UPDATE X=1\n", "line 1: the float field 'X' cannot be compared"},
        {"delivery class", "on REQ_CHAT\n  reply CHAT class=2\n", "line 2: class takes 1, 3, 5 or 7"},
        {"zone short of its facing", "zone 2 7 0 0.0 0.0 0.0\n", "line 1: zone takes a scene, a character, a model, x, y, z and facing"},
        {"bad UTF-8", "name 5 \"\xC3\"\n", "line 1: name takes an id and a quoted name"},
        {"info word past 16 bits", "character \"Ann\" info2=65536\n", "line 1: bad number for info2: '65536'"},
        {"guild name unquoted", "guild 7 Hearth\n", "line 1: guild takes an id and a quoted name"},
        {"guild without its name", "guild 7\n", "line 1: guild takes an id and a quoted name"},
        {"guild id not a number", "guild seven \"Hearth\"\n", "line 1: bad number for the id: 'seven'"},
        {"party of no one", "party\n", "line 1: party takes one to 10 member ids"},
        {"party past its ten", "party 1 2 3 4 5 6 7 8 9 10 11\n", "line 1: party takes one to 10 member ids"},
        {"party member 0", "party 5 0\n", "line 1: bad number for a member: '0'"},
        {"party member not a number", "party 5 Bren\n", "line 1: bad number for a member: 'Bren'"},
        {"who list past its ten", "on REQ_WHO\n  reply WHO ID[10]=1\n", "line 2: unknown field 'ID[10]' of WHO"},
        {"brotherhood of a size it lacks", "on REQ_BROTHER_LIST\n  reply BROTHERHOOD size=56\n",
         "line 2: unknown message 'BROTHERHOOD' of size 56"},
        {"short brotherhood has no leader", "on REQ_BROTHER_LIST\n  reply BROTHERHOOD size=52 LEADER=1\n",
         "line 2: unknown field 'LEADER' of BROTHERHOOD"},
        {"clan information past its twenty clans", "on REQ_CLAN_INFO\n  reply CLAN_INFO RELATION[20]=1\n",
         "line 2: unknown field 'RELATION[20]' of CLAN_INFO"},
        {"guild member list's guild not a number", "on REQ_GUILD_MEMBERLIST\n  reply GUILD_MEMBERLIST GUILD=\"x\"\n",
         "line 2: bad number for 'GUILD': '\"x\"'"},
        {"rating log's text field misspelt", "on REQ_CLAN_RATING\n  reply CLAN_PRESTIGE_LOG TEXTS[0]=1\n",
         "line 2: unknown field 'TEXTS[0]' of CLAN_PRESTIGE_LOG"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Session session;
        // The session starts with one account, so each case can show that a refused script adds
        // nothing and keeps what was there.
        session.accounts.push_back({"kept", "", kReplyLoggedIn, ""});
        std::string error;
        EXPECT_FALSE(ReadSession(c.text, session, error));
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(session.accounts.size(), 1u) << "a refused file leaves the session as it was";
    }
}

TEST(SessionFile, ReadsTheServersScript)
{
    const Session s = Read("# the servers\n"
                           "account hero ab12cd\n"
                           "world Amber 127.0.0.9 2\n"
                           "character \"Ann \\\"the\\\" Bold\" appearance=7 pose=2 hands=1 info1=12 info3=40\n"
                           "template 1 text=33 attributes=5,6,7,8,9\n"
                           "chargen max=2 created=11 refused=12\n"
                           "zone 2 7001 0 1.5 -2.0 3.25 0.5 address=127.0.0.10\n"
                           "motd \"Hello \xE4\xB8\x96\"\n"
                           "name 0x10000002 \"Bren\"\n"
                           "guild 2001 \"Hearthguard\"\n"
                           "party 0x10000001 0x10000002\n"
                           "state hp -5\n"
                           "on REQ_ATTACK TARGET=0x40000001 ATTACK!=0 if hp>=-5\n"
                           "\treply HITPOINT delay=250 class=7 VALUE=@hp\n"
                           "  set hp+=10\n"
                           "  end delay=5\n");
    ASSERT_EQ(s.accounts.size(), 1u);
    EXPECT_EQ(s.accounts[0].passwordHash, "ab12cd");
    ASSERT_EQ(s.worlds.size(), 1u);
    EXPECT_EQ(s.worlds[0].address, "127.0.0.9");
    EXPECT_EQ(s.worlds[0].status, 2);
    ASSERT_TRUE(s.lobby);
    ASSERT_EQ(s.lobby->characters.size(), 1u);
    EXPECT_EQ(s.lobby->characters[0].name, u"Ann \"the\" Bold");
    EXPECT_EQ(s.lobby->characters[0].appearance, 7u);
    EXPECT_EQ(s.lobby->characters[0].info, (std::array<uint16_t, 3>{12, 0, 40}));
    EXPECT_EQ(s.lobby->options.templateText[0], 33u);
    EXPECT_EQ(s.lobby->templates.at(1).attributes[4], 9);
    EXPECT_EQ(s.lobby->maxCharacters, 2);
    EXPECT_EQ(s.lobby->refusedText, 12);
    ASSERT_TRUE(s.zone);
    EXPECT_EQ(s.zone->characterId, 7001u);
    EXPECT_EQ(s.zone->z, 3.25f);
    EXPECT_EQ(s.zoneAddress, "127.0.0.10");
    ASSERT_TRUE(s.social);
    EXPECT_EQ(s.social->motd.lines, std::vector<std::u16string>{u"Hello \u4E16"});
    EXPECT_EQ(s.social->characterNames.at(0x10000002), u"Bren");
    EXPECT_EQ(s.social->guildNames.at(2001), u"Hearthguard");
    EXPECT_EQ(s.social->party, (std::vector<uint32_t>{0x10000001, 0x10000002}));
    ASSERT_EQ(s.rules.rules.size(), 1u);
    const SessionRule& rule = s.rules.rules[0];
    // Rules remember their source line so later errors can name it.
    EXPECT_EQ(rule.line, 13u);
    EXPECT_EQ(rule.fields.size(), 2u);
    ASSERT_EQ(rule.actions.size(), 3u);
    EXPECT_EQ(rule.actions[0].cls, 7);
    EXPECT_EQ(rule.actions[0].delayMs, 250u);
}

TEST(SessionRules, TheFirstMatchingRuleAnswersAndTheStateDecides)
{
    // hp starts at 50. The first attack matches the first rule: hp becomes 20 before the reply, so
    // VALUE reads 20. Next time hp>20 fails and the second rule answers with VALUE=0 and the end.
    // The chat rule copies the request's TEXT and TYPE into its reply.
    const Session s = Read("state hp 50\n"
                           "on REQ_ATTACK TARGET=9 if hp>20\n"
                           "  set hp-=30\n"
                           "  reply HITPOINT VALUE=@hp\n"
                           "on REQ_ATTACK TARGET=9\n"
                           "  reply HITPOINT VALUE=0\n"
                           "  end delay=100\n"
                           "on REQ_CHAT TEXT=\"hi\"\n"
                           "  reply CHAT TEXT=$TEXT PARAM1=$TYPE\n");
    // The states are copied from the script, and each AnswerSessionRequest call changes this copy,
    // so the steps below depend on their order.
    std::map<std::string, int32_t> states = s.rules.states;
    struct Step {
        const char* what;
        DecodedRequest request;
        std::vector<std::string> replies;
        uint32_t value;
    };
    const Step steps[] = {
        {"first blow", Request("REQ_ATTACK", {{{"TARGET", 9}}, {}}), {"HITPOINT"}, 20},
        {"the state no longer allows the first rule", Request("REQ_ATTACK", {{{"TARGET", 9}}, {}}), {"HITPOINT", "end"}, 0},
        {"another target: no rule", Request("REQ_ATTACK", {{{"TARGET", 8}}, {}}), {}, 0},
        {"text condition", Request("REQ_CHAT", {{{"TYPE", 4}}, {{"TEXT", u"hi"}}}), {"CHAT"}, 4},
        {"text condition not met", Request("REQ_CHAT", {{}, {{"TEXT", u"hey"}}}), {}, 0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        const std::vector<ReadBack> got = ReadBackAll(AnswerSessionRequest(s.rules, states, step.request));
        std::vector<std::string> names;
        for (const ReadBack& r : got)
            names.push_back(r.name);
        EXPECT_EQ(names, step.replies);
        if (!got.empty() && got[0].name == "HITPOINT") {
            EXPECT_EQ(got[0].fields.values.at("VALUE"), step.value);
        }
        if (!got.empty() && got[0].name == "CHAT") {
            EXPECT_EQ(got[0].fields.texts.at("TEXT"), u"hi");
            EXPECT_EQ(got[0].fields.values.at("PARAM1"), step.value);
        }
    }
    // A request refused by its form is never played.
    DecodedRequest refused = Request("REQ_ATTACK", {{{"TARGET", 9}}, {}});
    // The rules are skipped when the request failed its form's check, even though the fields
    // match.
    refused.check = RequestCheck::NonZeroByte;
    EXPECT_TRUE(AnswerSessionRequest(s.rules, states, refused).empty());
}

// The demo's session as datagen writes it: each request of the play, in the order a player makes them, to
// the replies the peer's own tables read back.
TEST(SessionRules, TheSampleSessionAnswersEachRequestOfThePlay)
{
    // The account and password hash are passed in, and the script is read with the same
    // ReadSession as any other file.
    const Session s = Read(datagen::SampleSessionText("demo", "deadbeef"));
    ASSERT_EQ(s.accounts.size(), 1u);
    EXPECT_EQ(s.accounts[0].name, "demo");
    ASSERT_EQ(s.worlds.size(), 1u);
    EXPECT_EQ(s.worlds[0].name, datagen::kSampleWorldName);
    ASSERT_TRUE(s.lobby);
    EXPECT_EQ(s.lobby->characters.size(), 2u);
    ASSERT_TRUE(s.zone);
    EXPECT_EQ(s.zone->scene, datagen::kSampleWorldSceneId);
    EXPECT_EQ(s.zone->characterId, datagen::kSampleHeroId);
    EXPECT_EQ(s.social->characterNames.at(datagen::kSampleFriendId), datagen::kSampleFriendName);

    const uint32_t hero = datagen::kSampleHeroId, buddy = datagen::kSampleFriendId, beast = datagen::kSampleBeastId;
    const uint32_t potion = datagen::kSamplePotionItem;
    struct Expect {
        std::string name;
        uint32_t delayMs;
        std::map<std::string, uint32_t> values;
        std::map<std::string, std::u16string> texts;
    };
    struct Step {
        const char* what;
        std::string request;
        Fields fields;
        std::vector<Expect> replies;
    };
    // In the demo script the monster's HP drops by 40 per blow (100, 60, 20, 0), and once it is
    // dead attacks get no reply. The potion takes its count from 3 to 2 in two locations and
    // raises HP from 60 to 90. The trade adds 25 gold to 100, giving 125. Delays are counted from
    // the request.
    const std::vector<Step> steps = {
        {"zone entry", "REQ_MY_PC_DATA", {{{"OWN", hero}}, {}},
         {{"PC_DATA", 0, {{"HP", 60}, {"MAX_HP", 100}, {"BAR_ID[0]", potion}, {"BAR_KIND[0]", 3}}, {}},
          {"INVENTORY", 0, {{"GROUP", 1}, {"ITEM[0]", potion}, {"COUNT[0]", 3}, {"GOLD", 100}}, {}},
          {"CLAN_UPDATE", 0, {{"ID", hero}, {"GUILD", datagen::kSampleGuildId}, {"STR", datagen::kSampleClanText}}, {}},
          {"MOVEMENT", 200, {{"CHAR", buddy}}, {}},
          {"MOVEMENT", 200, {{"CHAR", beast}}, {}}}},
        {"attributes", "REQ_CHAR_ATTRIBUTES", {}, {{"CHAR_ATTRIBUTES", 0, {{"HP", 60}}, {{"NAME", datagen::kSampleHeroName}}}}},
        {"message of the day", "REQ_MOTD_VERSION", {}, {{"MOTD_VER", 0, {{"COUNT", 2}}, {}}}},
        {"its first line", "REQ_MOTD_LINE", {{{"IDX", 1}}, {}}, {{"MOTD_MSG", 0, {{"ID", 1}}, {}}}},
        {"the second player", "REQ_UNKNOWN_ENTITY", {{{"ENTITY", buddy}}, {}},
         {{"PC_INFO", 0, {{"CHAR", buddy}}, {{"NAME", datagen::kSampleFriendName}}},
          {"MOVEMENT", 1000, {{"CHAR", buddy}, {"SPEED", 2}}, {}},
          {"MOVEMENT", 2000, {{"CHAR", buddy}}, {}},
          {"MOVEMENT", 3000, {{"CHAR", buddy}}, {}},
          {"MOVEMENT", 4000, {{"CHAR", buddy}}, {}}}},
        {"who stands around, told again", "POSITION_UPDATE", {},
         {{"MOVEMENT", 0, {{"CHAR", buddy}, {"SPEED", 2}}, {}}, {"MOVEMENT", 0, {{"CHAR", beast}, {"SPEED", 0}}, {}}}},
        {"the monster", "REQ_UNKNOWN_ENTITY", {{{"ENTITY", beast}}, {}},
         {{"NPC_INFO", 0, {{"CHAR", beast}, {"MODEL", datagen::kSampleBeastNpc}, {"NAME", datagen::kSampleBeastNameText}}, {}}}},
        {"chat", "REQ_CHAT", {{{"TYPE", 1}}, {{"TEXT", u"hello"}}},
         {{"CHAT", 0, {{"CHARID", hero}, {"PARAM1", 1}}, {{"TEXT", u"hello"}}},
          {"CHAT", 1000, {{"CHARID", buddy}}, {}}}},
        {"the monster's health", "REQ_TARGET_DATA", {{{"ID", beast}}, {}}, {{"TARGET_DATA", 0, {{"HP", 100}}, {}}}},
        {"first blow", "REQ_ATTACK", {{{"OWN", hero}, {"TARGET", beast}}, {}},
         {{"ATTACK_MODE", 0, {{"MODE", 2}}, {}},
          {"COMBAT_FEEDBACK", 0, {{"TAR", beast}, {"FEEDBACK", 40}, {"HEALTH", 60}}, {}},
          {"COMBAT_FEEDBACK", 800, {{"TAR", hero}}, {}}}},
        {"second blow", "REQ_ATTACK", {{{"OWN", hero}, {"TARGET", beast}}, {}},
         {{"ATTACK_MODE", 0, {{"MODE", 2}}, {}},
          {"COMBAT_FEEDBACK", 0, {{"HEALTH", 20}}, {}},
          {"COMBAT_FEEDBACK", 800, {}, {}}}},
        {"the killing blow", "REQ_ATTACK", {{{"OWN", hero}, {"TARGET", beast}}, {}},
         {{"COMBAT_FEEDBACK", 0, {{"HEALTH", 0}}, {}},
          {"ENTITY_STATE", 0, {{"CHAR", beast}, {"STATE", 1}}, {}},
          {"ATTACK_MODE", 0, {{"MODE", 1}}, {}},
          {"LOOT_DATA", 1000, {{"ITEM[0]", potion}}, {}}}},
        {"the dead do not fight", "REQ_ATTACK", {{{"OWN", hero}, {"TARGET", beast}}, {}}, {}},
        {"the potion", "REQ_ACTIVATE_ITEM", {{{"ITEM", potion}, {"TARGET", hero}, {"LOC", 4}}, {}},
         {{"SET_ITEM", 0, {{"ITEM", potion}, {"COUNT", 2}, {"LOC", 4}}, {}},
          {"SET_ITEM", 0, {{"ITEM", potion}, {"COUNT", 2}, {"LOC", 86}}, {}},
          {"HITPOINT", 0, {{"VALUE", 90}}, {}},
          {"EFFECT", 0, {{"TARGET", hero}}, {}}}},
        {"the trade", "PCTRADE_REQ", {{{"OWN", hero}, {"TARGET", buddy}}, {}},
         {{"BEGIN_TRADE", 500, {{"DEST_CHAR", buddy}}, {}},
          {"TRADE_DATA", 1000, {{"TRADER", buddy}, {"ITEM[0]", datagen::kSampleSwordItem}, {"GOLD", 25}}, {}},
          {"TRADE_AGREE", 1500, {{"CHAR", buddy}, {"FLAG", 1}}, {}}}},
        {"both agreed", "TRADE_AGREE", {{{"OWN", hero}, {"FLAG", 1}}, {}},
         {{"TRADE_AGREE", 0, {{"CHAR", hero}}, {}},
          {"END_TRADE", 500, {}, {}},
          {"SET_ITEM", 500, {{"ITEM", datagen::kSampleSwordItem}, {"LOC", 87}}, {}},
          {"GOLD_UPDATE", 500, {{"VALUE", 125}}, {}}}},
        {"sitting", "REQ_ACTION", {{{"ID", 1}}, {}}, {{"ENTITY_STATE", 0, {{"CHAR", hero}, {"STATE", 2}}, {}}}},
        {"leaving", "LEAVE_WORLD", {}, {{"end", 21000, {}, {}}}},
    };
    // One state map carries through all the steps, as it would through a play.
    std::map<std::string, int32_t> states = s.rules.states;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        const std::vector<ReadBack> got =
            ReadBackAll(AnswerSessionRequest(s.rules, states, Request(step.request, step.fields)));
        ASSERT_EQ(got.size(), step.replies.size());
        for (size_t i = 0; i < got.size(); ++i) {
            const Expect& want = step.replies[i];
            SCOPED_TRACE(want.name);
            EXPECT_EQ(got[i].name, want.name);
            EXPECT_EQ(got[i].delayMs, want.delayMs);
            for (const auto& [key, value] : want.values)
                EXPECT_EQ(got[i].fields.values.count(key) ? got[i].fields.values.at(key) : ~0u, value) << key;
            for (const auto& [key, text] : want.texts)
                EXPECT_EQ(got[i].fields.texts.count(key) ? got[i].fields.texts.at(key) : u"(none)", text) << key;
        }
    }
}

// The rules played by the zone server itself: replies after their delay as the driven clock moves, the
// leave packet as LEAVE_WORLD.
class PeerSession : public ::testing::Test {
protected:
    void SetUp() override
    {
        // autoStep is off, so the peer acts only when Step is called, after the test has advanced
        // the clock.
        PeerConfig c;
        c.address = "127.0.0.41";
        c.autoStep = false;
        m_peer = std::make_unique<Peer>(c);
        m_peer->SetSessionRules(Read("state said 0\n"
                                     "on REQ_CHAT if said=0\n"
                                     "  set said=1\n"
                                     "  reply CHAT CHARID=5 TEXT=$TEXT PARAM1=$TYPE\n"
                                     "  reply CHAT delay=1000 CHARID=6 TEXT=\"well met\"\n"
                                     "on LEAVE_WORLD\n"
                                     "  end delay=300\n")
                                    .rules);
        ASSERT_TRUE(m_peer->Start()) << m_peer->LastError();
        // The hello datagram carries the account in a 13-byte field and must be accepted before
        // any zone traffic.
        m_client.SendTo(c.address, kHelloPort, Cat({{kPktHello, 0, kQuick, 0}, Text("hero", 13)}));
        ASSERT_EQ(m_client.Receive()[0], kPktAccept);
    }
    void ToZone(uint8_t type, uint8_t seq, const Bytes& payload)
    {
        // Zone traffic goes as guaranteed, uncompressed datagrams, with the sequence chosen by the
        // caller.
        m_client.SendTo(m_peer->Address(), kZonePort, EncodeDatagram(type, seq, kGuaranteed, 0, payload));
    }
    // The next datagram that is not an acknowledgement alone; its type and messages.
    uint8_t Next(std::vector<GameMessage>& messages, int looks = kLooks)
    {
        messages.clear();
        for (;;) {
            const Bytes d = m_client.Receive(nullptr, looks);
            Packet p;
            if (d.empty() || DecodeDatagram(d.data(), d.size(), p) != DecodeStatus::Ok)
                return 0;
            // Datagrams holding only acknowledgements are skipped. A timeout or an undecodable
            // datagram returns 0.
            if (p.type == kPktAcks && p.payload.size() <= kAckBytes)
                continue;
            if (p.type == kPktMessages)
                SplitMessages(p.payload, 0, messages);
            return p.type;
        }
    }

    // Members are built in declaration order and destroyed in reverse. So m_winsock exists before
    // the client and the peer and outlives both, and the clock exists before the peer.
    Winsock m_winsock;
    plat::DrivenClock m_clock{1000};
    UdpClient m_client;
    std::unique_ptr<Peer> m_peer;
};

TEST_F(PeerSession, RepliesAsTheClockMovesAndEndsTheZoneOnLeave)
{
    Bytes chat;
    // The request bytes are taken from the CHAT request form, then packed as message 0xC020 into
    // one datagram.
    Request("REQ_CHAT", {{{"TYPE", 1}}, {{"TEXT", u"hello"}}}, &chat);
    Bytes packet;
    AppendMessage(packet, 0xC020, chat);
    ToZone(kPktMessages, 1, packet);
    std::vector<GameMessage> got;
    // Only the undelayed reply comes at once. The second reply has a 1000 ms delay.
    ASSERT_EQ(Next(got), kPktMessages);
    ASSERT_EQ(got.size(), 1u);
    MessageValues echo;
    ASSERT_TRUE(DecodeForm(*FindReplyForm("CHAT"), got[0].payload, echo));
    EXPECT_EQ(echo.texts["TEXT"], u"hello");
    EXPECT_EQ(echo.values["CHARID"], 5u);

    // At 999 ms the delayed reply is not yet due. The 1 ms after makes exactly 1000.
    m_clock.Advance(999);
    m_peer->Step();
    EXPECT_EQ(Next(got, 50), 0) << "the answer waits for its delay";
    m_clock.Advance(1);
    m_peer->Step();
    ASSERT_EQ(Next(got), kPktMessages);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].id, 0x6010);

    // The leave is accepted at once, and the zone ends only after the rule's 300 ms delay.
    ToZone(kPktLeave, 2, {});
    ASSERT_EQ(Next(got), kPktAccept) << "the leave is accepted at once";
    m_clock.Advance(300);
    m_peer->Step();
    EXPECT_EQ(Next(got), kPktLeave) << "and the zone ends after the rule's delay";
    // The state moved on: the same chat finds no rule now.
    ToZone(kPktMessages, 3, packet);
    ASSERT_TRUE(m_peer->Received().WaitMessages(2, 5000));
    EXPECT_EQ(Next(got, 50), 0);
}

} // namespace
