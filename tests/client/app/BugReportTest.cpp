// The player's bug report as the running client makes it: the window of the datagen game project, its send
// button's click, the mail job's progress on the 500 ms pass of the driven clock, the mail at a real SMTP
// server and the request at tools/peer.
#include "client/app/BugReportAddress.h"
#include "client/app/MVL_Game.h"
#include "gui/GUIObject.h"
#include "platform/core/Files.h"
#include "PeerSession.h"
#include "RecordingFramePorts.h"
#include "RunMarkers.h"
#include "tests/client/frontend/RecordingUIHost.h"
#include "tests/diag/MailSink.h"
#include "tests/support/TempFolder.h"
#include "tools/datagen/ProjectWriter.h"
#include "tools/datagen/UIProjectWriters.h"
#include "tools/peer/PeerEntities.h"
#include "tools/peer/PeerItems.h"
#include "tools/peer/PeerOwnMovement.h"
#include "tools/peer/RequestDecoder.h"

#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace {

using U = CMVL_UIEvent;

constexpr int kSubnet = 61;                  // 127.0.61.N: no other test binary uses it
// In decimal this is 268435489, which is why the stat file prints "268435489 (10000021)".
constexpr uint32_t kOwnId = 0x10000021;
constexpr uint32_t kWindow = 816, kAddressBox = 821, kTextBox = 824, kSendButton = 827, kScreenshotBox = 830;
// Each log gets two CRLF lines in SetUp; the mail must carry them unchanged as attachments 3 to 5.
const char* const kLogs[] = {"ZPHLog.txt", "ZPHEngineLog.txt", "NetLog.txt"};

// The in-world side's part of the flow, attached as it attaches its port: the send button's step, the
// screenshot event's step and the clean-up reach the game.
class WorldSide : public RecordingFramePorts {
public:
    explicit WorldSide(CMVL_Game& game) : m_game(game) {}
    // Records the step, then runs the game's real step and returns its result, so the send
    // button's click does the real work.
    int32_t RunBugReport(int32_t step) override {
        RecordingFramePorts::RunBugReport(step);
        return m_game.RunBugReport(step);
    }
    // Records the call, then lets the game delete the report files for real; the first test checks
    // they are gone afterwards.
    void DeleteBugReportFiles() override {
        RecordingFramePorts::DeleteBugReportFiles();
        m_game.DeleteBugReportFiles();
    }

private:
    CMVL_Game& m_game;
};

// The UI host forwards the bug-report step to the game without recording it.
class WorldHost : public RecordingUIHost {
public:
    explicit WorldHost(CMVL_Game& game) : m_game(game) {}
    int32_t RunBugReport(int32_t step) override { return m_game.RunBugReport(step); }

private:
    CMVL_Game& m_game;
};

class BugReportTest : public testing::Test {
protected:
    // The font list and the game project must be in the folder before LoadUIProject reads them.
    // The UI gets its owner and world host before the ports are attached. The zone is entered
    // before the project loads into the world state, which must return 1.
    void SetUp() override {
        m_folder.Write("FontList.dat", datagen::FontListText({{0, "DejaVu Sans"}}));
        m_folder.Write("game.prj", datagen::GameUIProject(800));
        for (const char* log : kLogs) m_folder.Write(log, std::string(log) + " line one\r\nline two\r\n");
        Ui().SetOwner(m_game.get());
        Ui().SetWorldHost(&m_host);
        m_game->AttachShellPorts(&Ui());
        m_game->AttachWorldPort(&m_world);
        ASSERT_TRUE(m_session.EnterZone());
        // The log-in's replies up to the play permission belong to the menu screens and the scene load, which
        // this test (no engine) stands in for: it starts in the world.
        m_session.TakeEvents();
        ASSERT_EQ(m_game->LoadUIProject("game.prj", U::kStateWorld), 1);
        Ui().ResetGameUI();
        m_game->m_inWorld = true;
        // Started at 500 ms, so a frame 500 ms later runs the pass that advances the mail job.
        m_game->m_shortTimer.Start(500);
        m_game->m_data.m_own.record.id = kOwnId;
        MVL_BugReportSettings& settings = m_game->m_data.m_bugReport;
        settings.sendTo = "bugs@example.org";
        settings.sendFrom = "client@example.org";
        // The version text appears in the mail's subject and in its body.
        std::snprintf(m_game->m_versionText, sizeof m_game->m_versionText, "0.9.61");
    }
    // TearDown runs before the members are destroyed, so the project is detached while the game
    // still exists.
    void TearDown() override { Ui().AttachProject(nullptr); }

    U& Ui() { return m_game->m_uiEvent; }
    // FindObject is checked first because the window may not exist.
    bool WindowShown() { return Ui().FindObject(kWindow) && Ui().FindObject(kWindow)->IsShown(); }
    void Type(uint32_t box, const std::u16string& text) {
        // The unit count is passed explicitly, so an empty string sets an empty text.
        Ui().SetObjectText(box, 0, text.c_str(), static_cast<int32_t>(text.size()), U::kKeepColour, 1, 0, 1);
    }
    void ClickSend() {
        int32_t click[2] = {0, 0};
        // The click goes through OnEvent with zeroed coordinates, as the UI dispatches a button
        // press.
        Ui().OnEvent(kSendButton, U::kEvClick, click, nullptr);
    }
    // The texts shown since the last call.
    std::vector<uint32_t> Shown() {
        // Only "ShowSystemString text,colour" calls count, and each must use the colour
        // 0xFFFF00FF. Every recorded call is dropped afterwards, so the next call sees only newer
        // ones.
        std::vector<uint32_t> texts;
        for (const std::string& call : m_world.calls) {
            unsigned text = 0, colour = 0;
            if (std::sscanf(call.c_str(), "ShowSystemString %u,%u", &text, &colour) == 2) {
                EXPECT_EQ(colour, 0xFFFF00FFu);
                texts.push_back(text);
            }
        }
        m_world.calls.clear();
        return texts;
    }
    // One frame 500 ms after the last: the 500 ms pass runs.
    void Tick() {
        m_session.Advance(500);
        m_game->m_lastReceiveTick = plat::GetTickCount();
        m_game->Update(1);
    }
    // Ticks until the mail job is done and reset, with the texts they showed. The mail goes at the pace of
    // the real server, so each tick waits (bounded by steps) for a status not yet shown.
    std::vector<uint32_t> TicksUntilReset() {
        std::vector<uint32_t> texts;
        const CMVL_BugReportMail& job = m_game->m_bugReportMail;
        // At most 20 ticks while the job is busy. Before each tick the loop yields until the job's
        // status differs from the one it last showed, so a tick is spent on a new status. The 400
        // million bound lets the tick go ahead even if the status never changes.
        for (int i = 0; i < 20 && job.IsBusy(); ++i) {
            for (long s = 0; s < 400000000 && job.GetStatus() == job.GetShownStatus(); ++s) std::this_thread::yield();
            Tick();
            for (uint32_t t : Shown()) texts.push_back(t);
        }
        return texts;
    }
    // Messages of the zone server, dispatched as the game's receive dispatches them, in order: the weight
    // sent after them says they are all in.
    void FromZone(const std::vector<std::pair<uint16_t, peer::Bytes>>& messages) {
        // All messages are sent guaranteed, followed by a weight message. maxWeight turns 900 only
        // when that last message is processed, since the character messages carry 800, so reaching
        // 900 means every earlier message was handled.
        for (const auto& [id, payload] : messages) m_session.servers->Send(id, payload, peer::kGuaranteed);
        peer::MessageValues last;
        last.values = {{"WEIGHT", 321}, {"MAX_WEIGHT", 900}};
        m_session.servers->Send(0x7038, peer::EncodeOwnMovementMessage("CUR_WEIGHT", last), peer::kGuaranteed);
        ASSERT_TRUE(m_session.StepUntil(
            [&] {
                m_session.Advance(10);
                for (const ClientDriver::Event& e : m_session.TakeEvents()) {
                    // Each event is stored, then processed, before the next one, as the game's own
                    // receive loop does.
                    m_game->SetReceived(e.id, e.payload.data(), static_cast<uint16_t>(e.payload.size()));
                    m_game->ProcessGameMessage();
                }
                return m_game->m_data.m_own.data.maxWeight == 900;
            },
            ClientDriver::kEnterBound));
    }
    // Points the mail job at the sink's address and port; the server's replies are waited for with
    // a timeout of 10.
    void PointMailAt(const MailSink& sink, const char* ip) {
        m_game->m_bugReportMail.SetServer(ip);
        m_game->m_bugReportMail.SetPort(sink.Port());
        m_game->m_bugReportMail.SetReplyTimeout(10);
    }

    // The folder comes first so the working folder exists before the game is constructed and
    // outlasts it. The session uses the game's comms, and the two port objects hold references to
    // *m_game, so all three follow the game.
    WorkFolder m_folder;
    std::unique_ptr<CMVL_Game> m_game = std::make_unique<CMVL_Game>();
    PeerSession m_session{kSubnet, true, &m_game->m_comms};
    WorldSide m_world{*m_game};
    WorldHost m_host{*m_game};
};

// A little-endian byte-order mark, each unit low byte first, then a two-byte zero terminator.
// Empty text gives FF FE 00 00.
std::string Utf16File(const std::u16string& text) {
    std::string bytes = "\xFF\xFE";
    for (char16_t unit : text) {
        bytes.push_back(static_cast<char>(unit & 0xFF));
        bytes.push_back(static_cast<char>(unit >> 8));
    }
    return bytes + std::string(2, '\0');
}

// The stat file of the character below, written out by hand.
std::string ExpectedStatFile() {
    // Weight reads 321 / 900 from the weight message FromZone sends last, not the 300 / 800 in the
    // inventory. The mouse line is HELD in decimal and hex, HELD_COUNT and HELD_IDENTIFIED as
    // flags. Resistance 1 was sent as 0xFFFB and prints as -5, and resistance 2 was never sent, so
    // it prints 0.
    std::string t = "CHAR STAT FILE FOR BUG REPORT, CHARID= 268435489 (10000021)\r\n\r\n"
                    "Level :\t17\r\nXP :\t123456\r\nFaction String :\t55003\r\nStatus String :\t1201\r\n"
                    "HP :\t150 / 200\r\nCP :\t30 / 40\r\nAR/DR :\t44 / 33\r\nPhysical Damage :\t5 / 9\r\n"
                    "Fire Damage :\t1 / 2\r\nCold Damage :\t3 / 4\r\nPoison Damage :\t0 / 0\r\n"
                    "Lightning Damage :\t6 / 8\r\nCurrent Stance/WeaponSlot :\t3 / 1\r\n"
                    "Resistances (F/C/Po/L/Py) :\t10 / -5 / 0 / 7 / 3\r\nStrength :\t21 / 20\r\nAgility :\t18 / 19\r\n"
                    "Constitution :\t25 / 22\r\nMind :\t12 / 10\r\nPerception :\t15 / 15\r\nAttribute Points :\t4\r\n\r\n\r\n"
                    "CHAR INV [format SLOT / ITEM DEC:HEX / QUANTITY / FLAGS]\r\n\r\n"
                    "Gold/Stash :\t5000 / 12000\r\nWeight :\t321 / 900\r\nMouse :\t0000983106:000F0042 / 3 / 00000001\r\n"
                    "Inventory :\r\n";
    // Empty slots from..to.
    const auto empty = [&](int from, int to) {
        // An empty slot prints a zero id as ten decimal and eight hex digits, a count of 0 and
        // flags of 0.
        for (int i = from; i <= to; ++i) t += "\t" + std::to_string(i) + " :\t0000000000:00000000 / 0 / 00000000\r\n";
    };
    // Slot numbers are 1-based: slot 1 is ITEM[0] of group 1, and 983056 is 0x000F0010.
    t += "\t1 :\t0000983056:000F0010 / 2 / 00000001\r\n";
    empty(2, 15);
    t += "\t16 :\t0000720928:000B0020 / 1 / 00000000\r\n";
    empty(17, 36);
    // Each group holds 16 slots, so group 3 starts at slot 33 and its ITEM[4] lands in slot 37;
    // the list ends at 48.
    t += "\t37 :\t0000983088:000F0030 / 5 / 00000001\r\n";
    empty(38, 48);
    // The equipment lines come from the named fields of the group 1 inventory message, printed in
    // this fixed order.
    t += "Ring 1 :\t0000589831:00090007\r\nRing 2 :\t0000655368:000A0008\r\nBracer :\t0000327683:00050003\r\n"
         "Footwear :\t0000393220:00060004\r\nAmulet :\t0000262146:00040002\r\nShoulder Pads :\t0000458757:00070005\r\n"
         "Armour :\t0000196609:00030001\r\nMask :\t0000524294:00080006\r\nWeapon :\t0000720905:000B0009\r\n"
         "Action Slots :\r\n\t1 :\t0000983120:000F0050 / 4 / 00000001\r\n";
    empty(2, 5);
    // Action slot 6 is side pocket ITEM[5], which has no IDENT, hence flags 0. The quick slots
    // come from the BAR_ID and BAR_KIND entries of the PC data message, with BAR_ID[0] as slot 1.
    t += "\t6 :\t0000983121:000F0051 / 1 / 00000000\r\n"
         "Quick Slots :\r\n\t1 :\t0000720897:000B0001 / 3 / 00000011\t(Weapon)\r\n";
    empty(2, 39);
    // Quick slot 40 is BAR_ID[39]. The skill and power ids are 0x00110001, 0x00110002 and
    // 0x00220005 in decimal. The position prints the own record's floats with two decimals. The
    // two neighbours show the appearance and label set in the test.
    t += "\t40 :\t0000983047:000F0007 / 2 / 00000009\t(Item)\r\n"
         "\r\n\r\nCHAR STANCES\r\n\r\nStance ID 3 :\tRank 2\r\nStance Points :\t0\r\n\r\n\r\n"
         "CHAR SKILLS\r\n\r\nSkill ID 1114113 :\tRank 3\r\nSkill ID 1114114 :\tRank 1\r\nSkill Points :\t6\r\n\r\n\r\n"
         "CHAR POWERS\r\n\r\nPower ID 2228229 :\tRank 4\r\nPower Points :\t2\r\n\r\n\r\n"
         "CHAR PARTY\r\n\r\n"
         "Char ID :\t268435489 (10000021)\r\n\tHP / CP :\t100% / 80%\r\nEffect Flags :\t00000001 80000000\r\n"
         "Char ID :\t536870914 (20000002)\r\n\tHP / CP :\t45% / 0%\r\nEffect Flags :\t00000000 00000000\r\n"
         "\r\n\r\nSURROUNDING ENVIRONMENT\r\n\r\n"
         "SceneID :\t4277009102\r\nModelID :\t0 (00000000)\r\nPosition :\tx=12.50 y=-3.25 z=100.00\r\n"
         "PC or NPC ID :\t536870914 (20000002)\r\n\tModelID :\t4660 (00001234)\t(model is not loaded)\r\n\tLabel :\t7\r\n\r\n"
         "Game Object ID :\t805306371 (30000003)\r\n\tModelID :\t17185 (00004321)\t(model is not loaded)\r\n\tLabel :\t9\r\n"
         "\r\n";
    return t;
}

// The own character's messages from the zone server: its data, attributes, inventory with equipment, a
// second inventory group, the three lists, its stance, its side pockets and its party.
std::vector<std::pair<uint16_t, peer::Bytes>> CharacterFromZone() {
    peer::MessageValues pc;
    pc.values = {{"HP", 150},           {"MAX_HP", 200},       {"CHI", 30},          {"MAX_CHI", 40},
                 {"HELD", 0x000F0042},  {"HELD_COUNT", 3},     {"HELD_IDENTIFIED", 1}, {"MOVE_MODE", 2},
                 {"ATTACK_MODE", 1},    {"BAR_ID[0]", 0x000B0001}, {"BAR_KIND[0]", 3}, {"BAR_ID[39]", 0x000F0007},
                 {"BAR_KIND[39]", 2}};
    peer::MessageValues attributes;
    // RESIST[1] is 0xFFFB, which prints as -5 in the stat file, so the client reads it as a signed
    // 16-bit value.
    attributes.values = {{"XP", 123456}, {"RESIST[0]", 10}, {"RESIST[1]", 0xFFFB}, {"RESIST[3]", 7}, {"RESIST[4]", 3},
                         {"MAX_CHI", 40}, {"CHI", 30}, {"MAX_HP", 200}, {"HP", 150}, {"AR", 44}, {"DR", 33},
                         {"MAX_WEIGHT", 800}, {"LEVEL", 17}, {"FACTION", 55003}, {"STATUS", 1201}, {"POINTS", 4}};
    // Current and base of strength, perception, agility, mind and constitution.
    const uint32_t values[] = {21, 20, 15, 15, 18, 19, 12, 10, 25, 22};
    // Low and high of physical, fire, cold, poison and lightning damage.
    const uint32_t damage[] = {5, 9, 1, 2, 3, 4, 0, 0, 6, 8};
    for (int i = 0; i < 10; ++i) {
        // Fills ATTRIBUTE[0..9] and DAMAGE[0..9] from the two tables above by index.
        attributes.values["ATTRIBUTE[" + std::to_string(i) + "]"] = values[i];
        attributes.values["DAMAGE[" + std::to_string(i) + "]"] = damage[i];
    }
    attributes.texts = {{"NAME", u"Hero"}};
    peer::MessageValues first;
    // The weight values here are later replaced by the weight message FromZone sends last.
    first.values = {{"GROUP", 1},          {"ITEM[0]", 0x000F0010}, {"COUNT[0]", 2},         {"IDENTIFIED[0]", 1},
                    {"ITEM[15]", 0x000B0020}, {"COUNT[15]", 1},     {"ARMOUR", 0x00030001}, {"AMULET", 0x00040002},
                    {"BRACER", 0x00050003}, {"FOOTWEAR", 0x00060004}, {"SHOULDER", 0x00070005}, {"MASK", 0x00080006},
                    {"RING1", 0x00090007},  {"RING2", 0x000A0008},  {"GOLD", 5000},         {"STASH", 12000},
                    {"WEIGHT", 300},        {"MAX_WEIGHT", 800},    {"WEAPON", 0x000B0009}};
    peer::MessageValues third;
    third.values = {{"GROUP", 3}, {"ITEM[4]", 0x000F0030}, {"COUNT[4]", 5}, {"IDENTIFIED[4]", 1}};
    peer::MessageValues skills, powers, stances;
    skills.values = {{"COUNT", 2}, {"POINTS", 6}, {"ID[0]", 0x00110001}, {"LEVEL[0]", 3}, {"ID[1]", 0x00110002}, {"LEVEL[1]", 1}};
    powers.values = {{"COUNT", 1}, {"POINTS", 2}, {"ID[0]", 0x00220005}, {"LEVEL[0]", 4}};
    stances.values = {{"COUNT", 1}, {"ID[0]", 3}, {"LEVEL[0]", 2}};
    peer::MessageValues stance;
    stance.values = {{"CHAR", kOwnId}, {"WEAPON", 0x000B0009}, {"STANCE", 3}, {"RANGE", 40}, {"WEAPONLOC", 1}};
    peer::MessageValues pockets;
    pockets.values = {{"ITEM[0]", 0x000F0050}, {"COUNT[0]", 4}, {"IDENT[0]", 1}, {"ITEM[5]", 0x000F0051}, {"COUNT[5]", 1}};
    peer::MessageValues party, update;
    party.values = {{"ID[0]", kOwnId}, {"ID[1]", 0x20000002}, {"NUM_OF_MEMBERS", 2}};
    update.values = {{"ID[0]", kOwnId}, {"HP[0]", 100}, {"CHI[0]", 80}, {"EFFECTS1[0]", 1}, {"EFFECTS2[0]", 0x80000000},
                     {"ID[1]", 0x20000002}, {"HP[1]", 45}, {"COUNT", 2}};
    // Listed in the order the server sends them; FromZone keeps this order.
    return {
        {0xD012, peer::EncodeOwnMovementMessage("PC_DATA", pc)},
        {0xD013, peer::EncodeOwnMovementMessage("CHAR_ATTRIBUTES", attributes)},
        {0xD011, peer::EncodeOwnMovementMessage("INVENTORY", first, 164)},
        {0xD011, peer::EncodeOwnMovementMessage("INVENTORY", third, 116)},
        {0xD014, peer::EncodeOwnMovementMessage("SKILL_LIST", skills)},
        {0xD015, peer::EncodeOwnMovementMessage("POWER_LIST", powers)},
        {0xD016, peer::EncodeOwnMovementMessage("STANCE_LIST", stances)},
        {0x5003, peer::EncodeEntityMessage("STANCE", stance)},
        {0x7034, peer::EncodeItemMessage("SIDEPOCKET_DATA", pockets)},
        {0xD018, peer::EncodeMessage("PARTY_DATA", party, 44)},
        {0xD01C, peer::EncodeMessage("PARTY_UPDATE", update)},
    };
}

// A player in a party of two beside a game object, reporting with the address kept from the last report and
// a screenshot asked for that the headless client cannot take.
TEST_F(BugReportTest, AReportGoesFromTheWindowToTheMailServerAndThePeer) {
    // Each mail test runs its own sink on its own loopback address.
    MailSink sink("127.0.0.86");
    ASSERT_TRUE(sink.Accepting());
    PointMailAt(sink, "127.0.0.86");
    CMVL_Data& data = m_game->m_data;
    data.m_bugReport.email = "player@example.org";
    // Where the engine's movement leaves it (no engine here, nor a scene entered: scene and model are none),
    // with the values, items, lists and party the zone server gives.
    MVL_CharacterRecord& own = data.m_own.record;
    own.x = 12.5f;
    own.y = -3.25f;
    own.z = 100.0f;
    FromZone(CharacterFromZone());
    // Beside it a character and a game object the client holds without their models (no engine here to
    // make them, which is where their info messages would fill their model and label in).
    MVL_CharacterRecord* other = data.CreateCharacter(0x20000002);
    other->appearance = 0x1234;
    other->label = 7;
    MVL_EntityRecord* object = data.CreateGameObject(0x30000003);
    object->appearance = 0x4321;
    object->label = 9;

    // The window opens with the address kept in the report settings and the focus in the text box.
    m_game->OpenBugReportWindow();
    ASSERT_TRUE(WindowShown());
    char address[64] = {};
    Ui().GetObjectTextA(kAddressBox, 0, address, sizeof address);
    EXPECT_STREQ(address, "player@example.org");
    ASSERT_NE(Ui().GetFocus(), nullptr);
    EXPECT_EQ(Ui().GetFocus()->GetEventId(), kTextBox);
    // The report includes non-ASCII units and englishOnly is off, so bugmsg.txt is written as
    // UTF-16 with a byte-order mark.
    const std::u16string report = u"Br\u00e9k\u2014";
    Type(kTextBox, report);
    // The screenshot is asked for, yet the body later says none was attached.
    Ui().SetCheckBox(kScreenshotBox, 1);

    // The click runs the real step through WorldSide: the window closes and both files are written
    // before it returns.
    ClickSend();
    EXPECT_FALSE(WindowShown());
    EXPECT_EQ(m_folder.Read("bugmsg.txt"), Utf16File(report));
    EXPECT_EQ(m_folder.Read("bugstat.txt"), ExpectedStatFile());
    EXPECT_FALSE(m_game->m_bugReportMail.IsBusy()) << "the mail waits for the screenshot's frame";
    EXPECT_EQ(Shown(), std::vector<uint32_t>{});

    peer::Inbox& inbox = m_session.servers->Received();
    const size_t messagesBefore = inbox.MessageCount();
    // Up to three frames until the job starts; those frames show texts 142 and 702.
    for (int i = 0; i < 3 && !m_game->m_bugReportMail.IsBusy(); ++i) m_game->Update(1);
    ASSERT_TRUE(m_game->m_bugReportMail.IsBusy());
    EXPECT_EQ(Shown(), (std::vector<uint32_t>{142, 702}));
    // Runs until the job has finished and reset; its last text must be 705.
    const std::vector<uint32_t> progress = TicksUntilReset();
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), 705u);
    EXPECT_TRUE(progress.size() == 1 || progress == (std::vector<uint32_t>{703, 705})) << "703 only while connected";
    // When the job resets, the game has deleted the report files and the screenshot file.
    for (const char* file : {"bugmsg.txt", "bugstat.txt", "bugscr.jpg"}) EXPECT_FALSE(m_folder.Exists(file)) << file;

    // The envelope's sender is the player's kept address, followed by the recipient.
    EXPECT_EQ(sink.Read("mail0/envelope.txt"), "player@example.org\nbugs@example.org\n");
    const std::string headers = sink.Read("mail0/headers.txt");
    EXPECT_NE(headers.find("From: <player@example.org>\n"), std::string::npos) << headers;
    std::smatch subject;
    // The eight hex digits in the subject are captured, and the zone request's SESSION_LOW must
    // equal them.
    ASSERT_TRUE(std::regex_search(headers, subject,
                                  std::regex("Subject: Bug Report Session ID 10000021 ([0-9A-F]{8}) , Client V. 0.9.61\n")))
        << headers;
    const std::string body = sink.Read("mail0/part0.bin");
    // Date and time vary, so only their digit layout is matched, and the user id is empty.
    EXPECT_TRUE(std::regex_match(body, std::regex("Player-initiated bug report\r\n===\r\n"
                                                  "Reported on: \\d\\d/\\d\\d/\\d\\d\r\nTime: \\d\\d:\\d\\d:\\d\\d\r\n"
                                                  "User ID: \r\nCharacter ID: 268435489 \\(10000021\\)\r\n"
                                                  "User did not attach screenshot.\r\n"
                                                  "This is an automated message generated by MVL Client Version 0.9.61\r\n"
                                                  "===\r\n")))
        << body;
    // The logs as they were when the mail went (the engine writes its own log as it runs).
    const std::string attachments[][2] = {{"bugmsg.txt", Utf16File(report)}, {"bugstat.txt", ExpectedStatFile()},
                                          {"ZPHLog.txt", m_folder.Read("ZPHLog.txt")},
                                          {"ZPHEngineLog.txt", m_folder.Read("ZPHEngineLog.txt")},
                                          {"NetLog.txt", m_folder.Read("NetLog.txt")}};
    EXPECT_EQ(attachments[2][1], "ZPHLog.txt line one\r\nline two\r\n");
    for (size_t i = 0; i < std::size(attachments); ++i) {
        SCOPED_TRACE(attachments[i][0]);
        const std::string part = "mail0/part" + std::to_string(i + 1);
        EXPECT_EQ(sink.Read(part + ".bin"), attachments[i][1]);
        EXPECT_NE(sink.Read(part + ".txt").find("filename=" + attachments[i][0] + "\n"), std::string::npos);
    }
    EXPECT_FALSE(sink.Exists("mail0/part6.bin"));

    MarkerTrail trail;
    // The markers are sent and awaited so that everything the client sent earlier has reached the
    // peer. Exactly one 0xC052 request, of class 7, must follow, with the own id as its session's
    // high half.
    ASSERT_TRUE(SendMarkersAndWait(m_session, messagesBefore, trail));
    const auto messages = inbox.Messages();
    int requests = 0;
    for (size_t i = messagesBefore; i < messages.size(); ++i) {
        if (messages[i].id != 0xC052) continue;
        ++requests;
        EXPECT_EQ(messages[i].cls, 7);
        const peer::DecodedRequest d = peer::DecodeZoneRequest(0xC052, messages[i].payload);
        ASSERT_EQ(d.check, peer::RequestCheck::Ok);
        EXPECT_EQ(d.Value("SESSION_HIGH"), kOwnId);
        EXPECT_EQ(d.Value("SESSION_LOW"), std::stoul(subject[1].str(), nullptr, 16));
    }
    EXPECT_EQ(requests, 1);
}

// Without a kept address the sender is the client's own, and an English text goes as its bytes.
TEST_F(BugReportTest, TheClientSendsWhenThePlayerGaveNoAddressOfHisOwn) {
    MailSink sink("127.0.0.87");
    ASSERT_TRUE(sink.Accepting());
    PointMailAt(sink, "127.0.0.87");
    // With englishOnly set, the text file holds the text's plain bytes, with no byte-order mark or
    // terminator.
    m_game->m_data.m_bugReport.englishOnly = 1;
    m_game->OpenBugReportWindow();
    // The buffer starts non-empty, so reading "" shows the call wrote an empty string.
    char address[8] = {1};
    Ui().GetObjectTextA(kAddressBox, 0, address, sizeof address);
    EXPECT_STREQ(address, "");
    Type(kAddressBox, u"me@host.example");
    Type(kTextBox, u"Stuck in a wall");
    ClickSend();
    // A valid typed address is kept in the report settings for the next report.
    EXPECT_EQ(m_game->m_data.m_bugReport.email, "me@host.example") << "kept as the option";
    EXPECT_EQ(Shown(), std::vector<uint32_t>{702});
    EXPECT_EQ(TicksUntilReset().back(), 705u);
    EXPECT_EQ(sink.Read("mail0/part1.bin"), "Stuck in a wall");
    EXPECT_EQ(sink.Read("mail0/envelope.txt"), "me@host.example\nbugs@example.org\n");

    // The same without the address: the client's sender under its display name.
    m_game->m_data.m_bugReport.email.clear();
    // Sends directly, without the window; with no kept address the sender is the configured one
    // under the "MVL Client" display name.
    m_game->SendBugReportMail(0);
    EXPECT_EQ(Shown(), std::vector<uint32_t>{702});
    EXPECT_EQ(TicksUntilReset().back(), 705u);
    // mail1 is the second mail the sink received.
    EXPECT_EQ(sink.Read("mail1/envelope.txt"), "client@example.org\nbugs@example.org\n");
    EXPECT_NE(sink.Read("mail1/headers.txt").find("From: \"MVL Client\" <client@example.org>\n"), std::string::npos);
}

TEST_F(BugReportTest, ABadAddressKeepsTheWindowOpenAndWritesNothing) {
    struct Case { const char* what; std::u16string address; };
    const Case cases[] = {
        {"empty", u""},
        {"its only dot before the at sign", u"first.last@example"},
        {"a unit the narrowing makes a CR", u"me@host.ex\u010Dample"},
        {"255 units", u"a@b." + std::u16string(251, u'c')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The window is reopened for each case; a refused address returns 0, shows 789 and leaves
        // the window open.
        m_game->OpenBugReportWindow();
        Type(kAddressBox, c.address);
        Type(kTextBox, u"text");
        EXPECT_EQ(m_game->RunBugReport(0), 0);
        EXPECT_EQ(Shown(), std::vector<uint32_t>{789});
        EXPECT_TRUE(WindowShown());
        EXPECT_FALSE(m_folder.Exists("bugmsg.txt"));
        EXPECT_FALSE(m_folder.Exists("bugstat.txt"));
        // A refused address is not kept.
        EXPECT_EQ(m_game->m_data.m_bugReport.email, "");
    }
}

TEST_F(BugReportTest, WhileAReportIsSentTheWindowStaysClosed) {
    // Nothing listens there, and the retry wait is 60000, so the job stays busy through the test;
    // Stop ends it.
    m_game->m_bugReportMail.SetServer("127.0.61.250");
    m_game->m_bugReportMail.SetPort(9);
    m_game->m_bugReportMail.SetRetryWait(60000);
    m_game->m_data.m_bugReport.email = "player@example.org";
    m_game->SendBugReportMail(0);
    ASSERT_TRUE(m_game->m_bugReportMail.IsBusy());
    EXPECT_EQ(Shown(), std::vector<uint32_t>{702});
    m_game->OpenBugReportWindow();
    // Opening the window while a report is being sent shows 1040 instead of the window.
    EXPECT_EQ(Shown(), std::vector<uint32_t>{1040});
    EXPECT_FALSE(WindowShown());
    m_game->m_bugReportMail.Stop();
}

TEST_F(BugReportTest, AnEmptyTextIsItsMarkOrNoFile) {
    m_game->OpenBugReportWindow();
    // Empty UTF-16 text gives just the byte-order mark and the terminator.
    Type(kTextBox, u"");
    m_game->WriteBugMessageFile("bugmsg.txt");
    EXPECT_EQ(m_folder.Read("bugmsg.txt"), std::string("\xFF\xFE\0\0", 4));
    // The file is deleted between the writes, so its absence afterwards comes from the second
    // write.
    plat::DeleteFileA("bugmsg.txt");
    m_game->m_data.m_bugReport.englishOnly = 1;
    // In englishOnly mode an empty text writes no file at all.
    m_game->WriteBugMessageFile("bugmsg.txt");
    EXPECT_FALSE(m_folder.Exists("bugmsg.txt"));
}

TEST(BugReportAddress, NeedsADotAfterTheFirstAtSignAndPlainUnits) {
    struct Case { const char* what; std::u16string text; bool valid; };
    const Case cases[] = {
        {"a dot after the at sign", u"player@example.org", true},
        {"the only dot before the at sign", u"first.last@example", false},
        {"a dot right after the at sign", u"a@.", true},
        {"a second at sign changes nothing", u"a@b@c.d", true},
        {"no at sign", u"example.org", false},
        {"empty", u"", false},
        {"a blank", u"a b@c.d", false},
        {"a CR", u"a@c.d\r", false},
        {"a unit cut to a CR", u"a@c.d\u010D", false},
        {"a unit above 0x7E", u"a@c.d\u00e9", false},
        {"an angle bracket", u"<a@c.d>", false},
        {"254 units", u"a@b." + std::u16string(250, u'c'), true},
        {"255 units", u"a@b." + std::u16string(251, u'c'), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The length is passed with the data, so no terminator is needed.
        EXPECT_EQ(IsBugReportAddress(c.text.data(), c.text.size()), c.valid);
    }
}

} // namespace
