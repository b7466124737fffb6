/*
 * Runs every network sender and every received message id of CMVL_Game with its in-world port left
 * empty, the state the program is in once the UI controller is attached but the world is not.
 * Sends go to a ScriptedMessages link, and send and receive traces go to the engine console, which
 * UnattachedGame drains after each step. The sender table marks the senders that need the in-world
 * side. For those rows nothing may be sent or logged; the other rows only have to return. The
 * handler test feeds each id with an empty payload and with a zero-filled one, and it passes if
 * nothing faults.
 */
#include "ScriptedMessages.h"

#include "client/app/MVL_Game.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using G = CMVL_Game;

// One sender under test: the name shown in a failure trace, a call with small fixed arguments (1,
// zero vectors or a short string), and whether the sender depends on the in-world side.
struct SenderRow {
    const char* name;
    std::function<void(G&)> call;
    bool needsWorld;                         // nothing may be sent or logged without the in-world side
};

// The application object as the program builds it: the UI controller attached, the in-world side not yet.
// Sends go to a recording link; the send traces show on the engine's console.
struct UnattachedGame {
    UnattachedGame() {
        game->AttachNetLink(&net);
        // The game is its own in-world side; taken away, nothing may reach through the empty port.
        game->AttachWorldPort(nullptr);
        // The UI event handler holds its own world host, so it is cleared as well. Otherwise the
        // handler would still have a path to the in-world side.
        game->m_uiEvent.SetWorldHost(nullptr);
        // Logout and activation pauses become no-ops, so senders that call them do nothing for the
        // pause.
        game->m_logoutPause = [](uint32_t) {};
        game->m_activationPause = [](uint32_t) {};
        // At log level 1, sends and receives write a trace to the console. That trace is how the
        // test sees whether a world-dependent sender did anything.
        game->SetSendLogLevel(1);
        game->SetRecvLogLevel(1);
        game->m_data.m_own.record.id = 0x10000021;
        // Drains whatever the setup wrote, so the first row's lines hold only that row's output.
        Lines();
    }
    // Returns every console line written since the last call, then clears the console. Each call
    // therefore sees only the output of the step just run.
    std::vector<std::string> Lines() {
        CZPH_Console& console = game->m_engineObject.Console();
        std::vector<std::string> lines;
        for (size_t i = 0; i < console.OutputCount(); ++i) lines.push_back(console.OutputLine(i));
        console.Clear();
        return lines;
    }
    std::unique_ptr<G> game = std::make_unique<G>();
    // Records every message handed to the link; each row clears the sent list before its call.
    ScriptedMessages net;
};

TEST(UnattachedPorts, EverySenderRunsWithoutTheInWorldSide) {
    // The four rows marked true are activating a power, requesting the own character's data, a
    // jump update, and the story quest request with -1.
    const SenderRow rows[] = {
        {"RequestEntityData", [](G& g) { g.RequestEntityData(1, 1, nullptr); }, false},
        {"RequestTarget", [](G& g) { g.RequestTarget(1); }, false},
        {"RequestUseEntity", [](G& g) { g.RequestUseEntity(1); }, false},
        {"RequestUseObject", [](G& g) { g.RequestUseObject(1, 1); }, false},
        {"RequestTalk", [](G& g) { g.RequestTalk(); }, false},
        {"SendDialogResponse", [](G& g) { g.SendDialogResponse(1); }, false},
        {"RequestAttack", [](G& g) { g.RequestAttack(1); }, false},
        {"SendAttackMode", [](G& g) { g.SendAttackMode(1); }, false},
        {"RequestStanceChange", [](G& g) { g.RequestStanceChange(1, 1, 1); }, false},
        {"RequestWeaponChange", [](G& g) { g.RequestWeaponChange(1, 1); }, false},
        {"RequestActivatePower", [](G& g) { g.RequestActivatePower(1, 1, MVL_Vec3{}, 1, 1); }, true},
        {"RequestNextStance", [](G& g) { g.RequestNextStance(); }, false},
        {"RequestStopAttack", [](G& g) { g.RequestStopAttack(); }, false},
        {"SendDuelChallenge", [](G& g) { g.SendDuelChallenge(1); }, false},
        {"SendTeamChallenge", [](G& g) { g.SendTeamChallenge(1); }, false},
        {"RequestAssist", [](G& g) { g.RequestAssist(); }, false},
        {"RequestActivateChainPower", [](G& g) { g.RequestActivateChainPower(1, 1); }, false},
        {"RequestChainPowerSlot", [](G& g) { g.RequestChainPowerSlot(1, 1); }, false},
        {"RequestChainPowers", [](G& g) { g.RequestChainPowers(); }, false},
        {"RequestMyPCData", [](G& g) { g.RequestMyPCData(); }, true},
        {"RequestCharAttributes", [](G& g) { g.RequestCharAttributes(); }, false},
        {"SendJumpUpdate", [](G& g) { g.SendJumpUpdate(1); }, true},
        {"RequestSkillList", [](G& g) { g.RequestSkillList(1); }, false},
        {"RequestPowerList", [](G& g) { g.RequestPowerList(1); }, false},
        {"RequestStanceList", [](G& g) { g.RequestStanceList(1); }, false},
        {"RequestTargetData", [](G& g) { g.RequestTargetData(1); }, false},
        {"SendMoveMode", [](G& g) { g.SendMoveMode(1); }, false},
        {"RequestLeaveScene", [](G& g) { g.RequestLeaveScene(); }, false},
        {"RequestRespawn", [](G& g) { g.RequestRespawn(); }, false},
        {"RequestRaiseAttribute", [](G& g) { g.RequestRaiseAttribute(1); }, false},
        {"SendTemplateFlag", [](G& g) { g.SendTemplateFlag(1); }, false},
        {"RequestStash", [](G& g) { g.RequestStash(1); }, false},
        {"SendInventoryOpen", [](G& g) { g.SendInventoryOpen(1, 1, 1); }, false},
        {"RequestSidePockets", [](G& g) { g.RequestSidePockets(); }, false},
        {"RequestExitTutorial", [](G& g) { g.RequestExitTutorial(); }, false},
        {"RequestActivateItem", [](G& g) { g.RequestActivateItem(1, 1, 1); }, false},
        {"RequestTrade", [](G& g) { g.RequestTrade(); }, false},
        {"SendTradeAgree", [](G& g) { g.SendTradeAgree(1); }, false},
        {"RequestEvaluate", [](G& g) { g.RequestEvaluate(1); }, false},
        {"RequestCloseLoot", [](G& g) { g.RequestCloseLoot(); }, false},
        {"RequestAuctionSell", [](G& g) { g.RequestAuctionSell(1, 1); }, false},
        {"RequestAuctionSearch", [](G& g) { g.RequestAuctionSearch(1, 1, 1, 1); }, false},
        {"RequestAuctionCollect", [](G& g) { g.RequestAuctionCollect(1); }, false},
        {"RequestAuctionList", [](G& g) { g.RequestAuctionList(1); }, false},
        {"RequestClickSlot", [](G& g) { g.RequestClickSlot(1, 1); }, false},
        {"RequestQuitTask", [](G& g) { g.RequestQuitTask(); }, false},
        {"RequestAction", [](G& g) { g.RequestAction(1); }, false},
        {"RequestBindSceneInfo", [](G& g) { g.RequestBindSceneInfo(); }, false},
        {"RequestSkillByNumber", [](G& g) { g.RequestSkillByNumber(1, 1); }, false},
        {"RequestSkillDetectHidden", [](G& g) { g.RequestSkillDetectHidden(); }, false},
        {"RequestSkillStealth", [](G& g) { g.RequestSkillStealth(); }, false},
        {"RequestSkillResuscitate", [](G& g) { g.RequestSkillResuscitate(1); }, false},
        {"RequestSkillStealing", [](G& g) { g.RequestSkillStealing(1); }, false},
        {"RequestSkillCraftMedicine", [](G& g) { g.RequestSkillCraftMedicine(); }, false},
        {"RequestSkillCraftWeapon", [](G& g) { g.RequestSkillCraftWeapon(); }, false},
        {"RequestSkillIdentify", [](G& g) { g.RequestSkillIdentify(); }, false},
        {"RequestSkillSprint", [](G& g) { g.RequestSkillSprint(); }, false},
        {"RequestSkillCraftWearable", [](G& g) { g.RequestSkillCraftWearable(); }, false},
        {"RequestSkillCraftJewelry", [](G& g) { g.RequestSkillCraftJewelry(); }, false},
        {"RequestRepair", [](G& g) { g.RequestRepair(1); }, false},
        {"RequestSkillTaunt", [](G& g) { g.RequestSkillTaunt(1); }, false},
        {"RequestSkillGuard", [](G& g) { g.RequestSkillGuard(1); }, false},
        {"RequestCancelGuard", [](G& g) { g.RequestCancelGuard(); }, false},
        {"RequestQuestJournal", [](G& g) { g.RequestQuestJournal(); }, false},
        {"SendEmote", [](G& g) { g.SendEmote(1); }, false},
        {"RequestStoryQuestInfo", [](G& g) { g.RequestStoryQuestInfo(1); }, false},
        {"RequestStoryQuest", [](G& g) { g.RequestStoryQuest(1); }, false},
        {"SendChat", [](G& g) { g.SendChat(u"hi", 2, 1, 1, 1); }, false},
        {"RequestSturc", [](G& g) { g.RequestSturc(); }, false},
        {"RequestChatFilters", [](G& g) { g.RequestChatFilters(1); }, false},
        {"RequestGameFilters", [](G& g) { g.RequestGameFilters(); }, false},
        {"RequestFriendlyFilters", [](G& g) { g.RequestFriendlyFilters(); }, false},
        {"RequestBugReport", [](G& g) { g.RequestBugReport(1, 1); }, false},
        {"RequestIgnoreChat", [](G& g) { g.RequestIgnoreChat(1); }, false},
        {"RequestIgnoreList", [](G& g) { g.RequestIgnoreList(1, 1); }, false},
        {"RequestModifyFriend", [](G& g) { g.RequestModifyFriend(1); }, false},
        {"RequestFriendList", [](G& g) { g.RequestFriendList(1, 1); }, false},
        {"RequestBrotherList", [](G& g) { g.RequestBrotherList(1, 1); }, false},
        {"RequestWho", [](G& g) { g.RequestWho(1, 1); }, false},
        {"RequestGMList", [](G& g) { g.RequestGMList(1); }, false},
        {"RequestPartyFinderList", [](G& g) { g.RequestPartyFinderList(1); }, false},
        {"RequestCharName", [](G& g) { g.RequestCharName(1); }, false},
        {"RequestGuildName", [](G& g) { g.RequestGuildName(1); }, false},
        {"RequestWhois", [](G& g) { g.RequestWhois(1); }, false},
        {"RequestPartyList", [](G& g) { g.RequestPartyList(); }, false},
        {"RequestPartyMemberUpdates", [](G& g) { g.RequestPartyMemberUpdates(); }, false},
        {"OfferJoinParty", [](G& g) { g.OfferJoinParty(); }, false},
        {"OfferJoinBrotherhood", [](G& g) { g.OfferJoinBrotherhood(); }, false},
        {"OfferJoinClan", [](G& g) { g.OfferJoinClan(); }, false},
        {"RequestLeaveParty", [](G& g) { g.RequestLeaveParty(); }, false},
        {"RequestLeaveBrotherhood", [](G& g) { g.RequestLeaveBrotherhood(); }, false},
        {"RequestLeaveClan", [](G& g) { g.RequestLeaveClan(); }, false},
        {"RequestKickBrother", [](G& g) { g.RequestKickBrother(1, 1); }, false},
        {"RequestClanInvite", [](G& g) { g.RequestClanInvite(1, 1); }, false},
        {"RequestClanBar", [](G& g) { g.RequestClanBar(1, 1); }, false},
        {"RequestClanUnban", [](G& g) { g.RequestClanUnban(1, 1); }, false},
        {"RequestClanStepDown", [](G& g) { g.RequestClanStepDown(1, 1); }, false},
        {"RequestClanSetRank", [](G& g) { g.RequestClanSetRank(1, 1, 1); }, false},
        {"RequestClanMemberList", [](G& g) { g.RequestClanMemberList(1, 1); }, false},
        {"RequestClanBanList", [](G& g) { g.RequestClanBanList(1, 1); }, false},
        {"RequestClanOfficerList", [](G& g) { g.RequestClanOfficerList(1, 1); }, false},
        {"RequestClanInfo", [](G& g) { g.RequestClanInfo(1); }, false},
        {"RequestClanHallList", [](G& g) { g.RequestClanHallList(1, 1); }, false},
        {"RequestHallMemberList", [](G& g) { g.RequestHallMemberList(1, 1, 1); }, false},
        {"RequestUpgradeClan", [](G& g) { g.RequestUpgradeClan(1, 1, 1); }, false},
        {"RequestClanRating", [](G& g) { g.RequestClanRating(); }, false},
        {"RequestWarDiary", [](G& g) { g.RequestWarDiary(); }, false},
        {"RequestPKList", [](G& g) { g.RequestPKList(); }, false},
        {"RequestCreateGuild", [](G& g) { g.RequestCreateGuild(u"hi", 2); }, false},
        {"RequestGuildList", [](G& g) { g.RequestGuildList(1, 1); }, false},
        {"RequestGuildMemberList", [](G& g) { g.RequestGuildMemberList(1, 1, 1); }, false},
        {"RequestGuildOfficerList", [](G& g) { g.RequestGuildOfficerList(1, 1); }, false},
        {"RequestGuildInfo", [](G& g) { g.RequestGuildInfo(); }, false},
        {"SendGuildInvite", [](G& g) { g.SendGuildInvite(1, 1); }, false},
        {"SendGuildStepDown", [](G& g) { g.SendGuildStepDown(1, 1); }, false},
        {"SendGuildSetRank", [](G& g) { g.SendGuildSetRank(1, 1, 1); }, false},
        {"SendGuildAlly", [](G& g) { g.SendGuildAlly(1, 1); }, false},
        {"RequestLeaveGuild", [](G& g) { g.RequestLeaveGuild(); }, false},
        {"RequestBreakAllegiance", [](G& g) { g.RequestBreakAllegiance(); }, false},
        {"SendMail", [](G& g) { g.SendMail(1, u"hi", 2); }, false},
        {"RequestMail", [](G& g) { g.RequestMail(); }, false},
        {"RequestMOTDList", [](G& g) { g.RequestMOTDList(); }, false},
        {"RequestMOTDVersion", [](G& g) { g.RequestMOTDVersion(); }, false},
        {"RequestMOTDLine", [](G& g) { g.RequestMOTDLine(1); }, false},
        {"SendAdminPurge", [](G& g) { g.SendAdminPurge(); }, false},
        {"SendAdminKill", [](G& g) { g.SendAdminKill(); }, false},
        {"SendAdminItem", [](G& g) { g.SendAdminItem(1, 1, 1, 1, 1); }, false},
        {"SendAdminXp", [](G& g) { g.SendAdminXp(1, 1, 1); }, false},
        {"SendAdminClan", [](G& g) { g.SendAdminClan(1, 1); }, false},
        {"SendAdminSpawn", [](G& g) { g.SendAdminSpawn(1, MVL_Vec3{}, 1, 1, 1); }, false},
        {"SendAdminNPCCommand", [](G& g) { g.SendAdminNPCCommand(1, 1, 1); }, false},
        {"SendAdminFind", [](G& g) { g.SendAdminFind(1, 1); }, false},
        {"SendAdminGoto", [](G& g) { g.SendAdminGoto(1, 1); }, false},
        {"SendAdminKick", [](G& g) { g.SendAdminKick(1, 1, 1); }, false},
        {"SendAdminBring", [](G& g) { g.SendAdminBring(1, 1); }, false},
        {"SendAdminVisible", [](G& g) { g.SendAdminVisible(1); }, false},
        {"SendAdminGotoNominate", [](G& g) { g.SendAdminGotoNominate(1, 1, 1); }, false},
        {"SendAdminSpawnStat", [](G& g) { g.SendAdminSpawnStat(1, 1, 1, 1, 1); }, false},
        {"SendAdminObjStat", [](G& g) { g.SendAdminObjStat(1, 1); }, false},
        {"SendAdminGMStat", [](G& g) { g.SendAdminGMStat(1, 1, 1); }, false},
        {"SendAdminTeleport", [](G& g) { g.SendAdminTeleport(MVL_Vec3{}); }, false},
        {"SendAdminCombatFlag", [](G& g) { g.SendAdminCombatFlag(1); }, false},
        {"SendAdminGetFlags", [](G& g) { g.SendAdminGetFlags(); }, false},
        {"SendAdminGetSpawnPoints", [](G& g) { g.SendAdminGetSpawnPoints(MVL_Vec3{}); }, false},
        {"SendAdminSpawnDetail", [](G& g) { g.SendAdminSpawnDetail(1); }, false},
        {"SendAdminServerSpawnInfo", [](G& g) { g.SendAdminServerSpawnInfo(); }, false},
        {"SendAdminClone", [](G& g) { g.SendAdminClone(1, MVL_Vec3{}); }, false},
        {"SendAdminRemove", [](G& g) { g.SendAdminRemove(); }, false},
        {"SendAdminSetHp", [](G& g) { g.SendAdminSetHp(1, 1, 1, 1, 1); }, false},
        {"SendAdminSetCp", [](G& g) { g.SendAdminSetCp(1, 1, 1, 1, 1); }, false},
        {"SendAdminCheckInv", [](G& g) { g.SendAdminCheckInv(1, 1, 1); }, false},
        {"SendAdminDelInv", [](G& g) { g.SendAdminDelInv(1, 1, 1); }, false},
        {"SendAdminRes", [](G& g) { g.SendAdminRes(1, 1); }, false},
        {"SendAdminScene", [](G& g) { g.SendAdminScene(1, 1); }, false},
        {"SendAdminTap", [](G& g) { g.SendAdminTap(1, 1); }, false},
        {"SendAdminMute", [](G& g) { g.SendAdminMute(1, 1, 1, 1); }, false},
        {"SendAdminFindPlayer", [](G& g) { g.SendAdminFindPlayer(1); }, false},
        {"SendAdminFindNPC", [](G& g) { g.SendAdminFindNPC(1, 1); }, false},
        {"SendAdminSceneParty", [](G& g) { g.SendAdminSceneParty(1, 1, 1, 1); }, false},
        {"SendAdminGroupScene", [](G& g) { g.SendAdminGroupScene(1, 1, 1); }, false},
        {"SendAdminGenData", [](G& g) { g.SendAdminGenData(1, 1, 1, 1); }, false},
        {"SendAdminClanList", [](G& g) { g.SendAdminClanList(1, 1); }, false},
        {"SendAdminWarList", [](G& g) { g.SendAdminWarList(1); }, false},
        {"RequestStoryQuest, the last page", [](G& g) { g.RequestStoryQuest(-1); }, true},
    };
    // One game serves all rows, so state left by one row can affect later rows. Clearing the sent
    // list and draining the console keeps each row's checks to its own call.
    UnattachedGame u;
    for (const SenderRow& row : rows) {
        SCOPED_TRACE(row.name);
        u.net.sent.clear();
        // Rows not marked needsWorld may send or log anything; they only have to return.
        row.call(*u.game);
        const std::vector<std::string> lines = u.Lines();
        if (row.needsWorld) {
            EXPECT_TRUE(u.net.sent.empty());
            // gtest builds the streamed message only when the expectation fails, so lines.front()
            // is reached only when there is a line to show.
            EXPECT_TRUE(lines.empty()) << lines.front();
        }
    }
}

// Every message id of the handler groups, empty and with 64 zero bytes, with no in-world side: the handlers
// skip what they would tell it, and nothing reaches through the missing port.
TEST(UnattachedPorts, EveryHandlerRunsWithoutTheInWorldSide) {
    // This is the same unattached game as in the sender test, so any handler that would update the
    // world finds the port empty.
    UnattachedGame u;
    // Receive tracing is off for this run, so the console holds only what the handlers themselves
    // write.
    u.game->SetRecvLogLevel(0);
    const std::vector<uint8_t> zeros(64, 0);
    // 0x1000 to 0xEFFF is 57344 ids, each sent twice, for 114688 messages. Every id fits the
    // uint16_t it is cast to.
    for (uint32_t id = 0x1000; id <= 0xEFFF; ++id) {
        // Length 0 gives a handler nothing to read, and 64 zero bytes give it fields that all read
        // as zero.
        for (uint16_t length : {uint16_t(0), uint16_t(zeros.size())}) {
            // SetReceived sets the current message; ProcessGameMessage then dispatches it by id.
            u.game->SetReceived(static_cast<uint16_t>(id), zeros.data(), length);
            u.game->ProcessGameMessage();
        }
        // The console is drained every 256 ids, which keeps its output bounded over the run.
        if ((id & 0xFF) == 0) u.Lines();
    }
    // Reaching here without a fault or a sanitizer report is the check.
}

}  // namespace
