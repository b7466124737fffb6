// What arrives from the loopback servers reaches the game's own UI controller on the datagen game project, as
// the running client attaches it: lines in the message and information windows, the guild and clan pages
// filled and shown, an offer's question box answered with its buttons. The in-world side records.
#include "GameSession.h"
#include "HeldNames.h"
#include "TextFixture.h"

#include "gui/GUIObject.h"
#include "gui/GUIScrollTextBox.h"
#include "gui/GUITextBox.h"
#include "tests/support/TempFolder.h"
#include "tools/datagen/ProjectWriter.h"
#include "tools/datagen/UIProjectWriters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using U = CMVL_UIEvent;

constexpr uint32_t kMessageBox = 68;
constexpr uint32_t kInfoWindow = 665, kInfoBox = 670;
constexpr uint32_t kQuestionWindow = 1180, kQuestionText = 1183, kQuestionYes = 1185, kQuestionNo = 1184;
constexpr uint32_t kGuildInfoWindow = 1230, kGuildInfoBox = 1232;
constexpr uint32_t kClanInfoWindow = 927, kClanInfoBox = 931;
constexpr uint32_t kGuild = 0x00000777;

// The game in a zone with its own controller on the game project of the working folder; the in-world side
// records.
struct ControllerZone {
    ControllerZone() {
        folder.Write("FontList.dat", datagen::FontListText({{0, "DejaVu Sans"}}));
        folder.Write("game.prj", datagen::GameUIProject(800));
        LoadTexts(*s.game, folder,
                  {{160, u"(%s letters wait) VAL"}, {41, u"(%s came) PLAYER"}, {109, u"Join a party?"},
                   {55002, u"Clan Two"}, {931, u"Members:"}, {2298, u"Value"}, {2579, u"No wars"},
                   {2578, u"No alliances"}, {2604, u"Members here"}, {2603, u"Of the clan"}});
        StandInForHeldNames(*s.game, s.ports);
        s.game->AttachUIController();
        // The controller is the game's own; the in-world side stays the recording one.
        s.game->AttachWorldPort(&s.ports);
        Ui().SetOwner(s.game.get());
        EXPECT_TRUE(s.EnterZone());
        EXPECT_EQ(s.game->LoadUIProject("game.prj", U::kStateWorld), 1);
        Ui().ResetGameUI();
        s.game->m_inWorld = true;
        // The zone's OK_TO_PLAY is the road into the world, which this rig stands in for: its enter-world
        // event is taken off the queue instead of loading a scene.
        EXPECT_TRUE(s.DispatchUntil([&] { return s.game->m_events.Count() > 0; }));
        uint32_t kind = 0, a = 0, b = 0;
        for (int i = 0; i < 4; ++i) s.game->m_events.Pop(kind, a, b);
        EXPECT_EQ(s.game->m_events.Count(), 0u);
    }
    ~ControllerZone() { Ui().AttachProject(nullptr); }

    U& Ui() { return s.game->m_uiEvent; }
    bool Shown(uint32_t id) {
        const CGUIObject* object = Ui().FindObject(id);
        return object && object->IsShown();
    }
    std::u16string BoxText(uint32_t id) {
        CGUIObject* object = Ui().FindObject(id);
        if (auto* list = dynamic_cast<CGUIScrollTextBox*>(object)) return list->GetTextBox().GetText();
        auto* box = dynamic_cast<CGUITextBox*>(object);
        return box ? box->GetText() : u"<no text box>";
    }
    bool BoxHolds(uint32_t id, const std::u16string& text) { return BoxText(id).find(text) != std::u16string::npos; }
    void Click(uint32_t id) {
        int32_t click[2] = {0, 0};
        Ui().OnEvent(id, U::kEvClick, click, nullptr);
    }
    bool Pump(const std::function<bool()>& done) { return s.DispatchUntil(done); }
    void Send(uint16_t id, const peer::Bytes& payload) { s.session.servers->Send(id, payload, peer::kGuaranteed); }

    WorkFolder folder;
    GameSession s;
};

std::string Narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }

peer::Bytes Le(std::initializer_list<std::pair<size_t, uint32_t>> fields, size_t size, size_t width = 4) {
    peer::Bytes out(size, 0);
    for (const auto& [at, value] : fields)
        for (size_t i = 0; i < width && at + i < size; ++i) out[at + i] = static_cast<uint8_t>(value >> (8 * i));
    return out;
}

} // namespace

TEST(ControllerLoopback, MailAndAStringReachTheInformationAndMessageWindows)
{
    ControllerZone z;
    peer::SocialScript script;
    script.mailbox = {{u"Ann", u"See you"}, {u"Bob", u"Hi"}};
    script.characterNames = {{0x10000101, u"Bob"}};
    z.s.session.servers->SetSocialScript(script);
    z.s.game->RequestMail();
    ASSERT_TRUE(z.Pump([&] { return z.BoxHolds(kInfoBox, u"1 letters wait"); })) << Narrow(z.BoxText(kInfoBox));
    EXPECT_TRUE(z.BoxHolds(kInfoBox, u"Ann"));
    EXPECT_TRUE(z.BoxHolds(kInfoBox, u"See you"));
    EXPECT_TRUE(z.Shown(kInfoWindow));

    // A system line naming a player the client does not know yet: held until the zone server names him.
    peer::MessageValues came;
    came.values = {{"STRING", 41}, {"PARAM1", 0x10000101}, {"TYPE", 1}};
    z.Send(0x8005, peer::EncodeMessage("STRING", came));
    ASSERT_TRUE(z.Pump([&] { return z.BoxHolds(kMessageBox, u"Bob came"); })) << Narrow(z.BoxText(kMessageBox));
}

TEST(ControllerLoopback, GuildAndClanInformationFillTheirPages)
{
    ControllerZone z;
    peer::SocialScript script;
    script.guildNames = {{kGuild, u"Wolves"}};
    z.s.session.servers->SetSocialScript(script);
    // GUILD_INFO naming a guild the client has no name for: the name is asked for and the page filled after.
    z.Send(0xD02A, Le({{0, 2}, {4, 40}, {8, kGuild}}, 12));
    ASSERT_TRUE(z.Pump([&] { return z.Shown(kGuildInfoWindow); }));
    EXPECT_TRUE(z.BoxHolds(kGuildInfoBox, u"Wolves")) << Narrow(z.BoxText(kGuildInfoBox));
    EXPECT_TRUE(z.BoxHolds(kGuildInfoBox, u"Members here"));
    EXPECT_TRUE(z.BoxHolds(kGuildInfoBox, u"Of the clan"));

    // CLAN_INFO of clan 2, the list of relations ending at once: the clan page replaces the guild page.
    peer::Bytes clan = Le({{0, 2}, {4, 12}, {8, 3000}}, 372);
    clan[12] = 255;
    z.Send(0xD026, clan);
    ASSERT_TRUE(z.Pump([&] { return z.Shown(kClanInfoWindow); }));
    EXPECT_FALSE(z.Shown(kGuildInfoWindow));
    const std::string text = Narrow(z.BoxText(kClanInfoBox));
    for (const char* line : {"Clan Two", "Members:", "Value", "No alliances"})
        EXPECT_NE(text.find(line), std::string::npos) << line << " in " << text;
    EXPECT_EQ(text.find("No wars"), std::string::npos) << "the list ended early";
}

TEST(ControllerLoopback, AnOfferIsAnsweredWithTheQuestionBoxsButtons)
{
    struct Case { const char* what; uint32_t button; uint16_t reply; };
    const Case cases[] = {{"yes", kQuestionYes, 0xE001}, {"no", kQuestionNo, 0xE002}};
    ControllerZone z;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        z.s.game->SetReceived(0, nullptr, 0);
        peer::MessageValues offer;
        offer.values = {{"SRC_CHAR", 0x10000077}, {"DEST_CHAR", GameSession::kOwnId}};
        z.Send(0xE000, peer::EncodeMessage("OFFER_JOIN_PARTY", offer));
        ASSERT_TRUE(z.Pump([&] { return z.Shown(kQuestionWindow); }));
        EXPECT_EQ(z.BoxText(kQuestionText), u"Join a party?");

        // The button posts the answer; the frames' updates take the client events in turn and send it.
        const auto sent = z.s.Run([&](CMVL_Game& g) {
            z.Click(c.button);
            for (int frame = 0; frame < 16 && (frame < 2 || g.m_events.Count() > 0); ++frame) {
                g.m_lastReceiveTick = plat::GetTickCount();
                g.Update(1);
            }
        });
        EXPECT_FALSE(z.Shown(kQuestionWindow));
        int replies = 0;
        for (const peer::MessageRecord& m : sent.messages) {
            if (m.id != c.reply) continue;
            ++replies;
            const peer::DecodedRequest decoded = peer::DecodeZoneRequest(c.reply, m.payload);
            EXPECT_EQ(decoded.check, peer::RequestCheck::Ok) << peer::RequestCheckName(decoded.check);
            EXPECT_EQ(m.payload[0], 0x77);
            EXPECT_EQ(m.payload[4], 0x21);
        }
        EXPECT_EQ(replies, 1);
    }

    // An offer for another character raises no question.
    peer::MessageValues other;
    other.values = {{"SRC_CHAR", 0x10000077}, {"DEST_CHAR", 0x10000099}};
    z.Send(0xE000, peer::EncodeMessage("OFFER_JOIN_PARTY", other));
    ASSERT_TRUE(z.Pump([&] { return z.s.game->ReceiveRecord().id == 0xE000; }));
    EXPECT_FALSE(z.Shown(kQuestionWindow));
}

TEST(ControllerLoopback, APartyListReachesTheOpenSmallPartyWindow)
{
    ControllerZone z;
    peer::SocialScript script;
    script.characterNames = {{0x10000101, u"Ann"}, {0x10000102, u"Bob"}};
    script.party = {GameSession::kOwnId, 0x10000101, 0x10000102};
    z.s.session.servers->SetSocialScript(script);
    z.s.game->m_data.SetGuildName(GameSession::kOwnId, kCharacterName, u"Me", 2);
    z.Ui().ShowPartyWindow(1, 0, 3);
    ASSERT_TRUE(z.Ui().IsSmallPartyWindowOpen());
    z.s.ports.Take();
    z.s.game->RequestPartyList();
    const MVL_PartyRecord& party = z.s.game->m_data.m_own.party;
    ASSERT_TRUE(z.Pump([&] { return party.memberCount == 3 && party.members[2].nameLength == 3; }));
    const std::vector<std::string> calls = z.s.ports.Take();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "RefreshPartyWindow"), calls.end())
        << "the open window is refreshed by the in-world side";
}
