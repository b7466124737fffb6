#pragma once
#include "client/app/CombatState.h"
#include "client/app/ConsoleLog.h"
#include "client/app/DataNameSource.h"
#include "client/app/HeldMessageList.h"
#include "client/app/MVL_Data.h"
#include "client/app/MVL_EntityTableManager.h"
#include "client/app/MVL_WindowPorts.h"
#include "client/app/MVL_EngineLink.h"
#include "client/app/MVL_EnginePort.h"
#include "client/app/LoginCredentials.h"
#include "client/app/MenuSceneLink.h"
#include "client/app/MVL_GamePorts.h"
#include "client/app/MVL_FramePort.h"
#include "client/app/MVL_WorldPort.h"
#include "client/app/MessageRecords.h"
#include "client/protocol/PayloadFields.h"
#include "client/app/MVL_WorldEntryState.h"
#include "client/app/MVL_SceneLink.h"
#include "client/app/MVL_NetLink.h"
#include "client/app/PreparedReplies.h"
#include "client/app/ScreenImage.h"
#include "client/app/MVL_ShellPorts.h"
#include "client/app/MVL_InputPorts.h"
#include "client/app/MVL_InputState.h"
#include "client/app/ServerNameList.h"
#include "client/app/ShopList.h"
#include "client/frontend/CreationRecord.h"
#include "client/world/AvatarMovement.h"
#include "client/world/ChatFilter.h"
#include "client/world/ChatLog.h"
#include "client/world/CommandSettings.h"
#include "client/world/ContextMenu.h"
#include "client/world/FilterWindow.h"
#include "client/world/MacroList.h"
#include "client/world/MapView.h"
#include "client/world/TipState.h"
#include "client/world/WordSplitter.h"
// Targeting, labels and target markers
#include "client/world/TargetMarkers.h"
#include "client/world/TargetingState.h"
#include "renderer/BitmapFont.h"
#include "client/frontend/EventQueue.h"
#include "client/frontend/FrontEndState.h"
#include "client/frontend/MenuScene.h"
#include "client/frontend/MessageLog.h"
#include "client/frontend/SavePassword.h"
#include "client/frontend/TextTable.h"
#include "client/frontend/UIEvent.h"
#include "client/frontend/UIHost.h"
#include "client/frontend/UILink.h"
#include "diag/MVL_BugReportMail.h"
#include "Engine/core/Console.h"
#include "Engine/core/Crc32.h"
#include "Engine/core/EngineEvent.h"
#include "Engine/core/Frustum.h"
#include "Engine/core/LogWriter.h"
#include "Engine/core/MathLib.h"
#include "Engine/core/PooledList.h"
#include "Engine/core/Timers.h"
#include "Engine/engine/Application.h"
#include "Engine/engine/Engine.h"
#include "Engine/engine/EngineScenes.h"
#include "gui/GUIIconTable.h"
#include "gui/GUIProject.h"
#include "gui/InputMethod.h"
#include "net/Comms.h"
#include "platform/core/ByteIO.h"
#include "platform/window/Window.h"
// Item, trade, container and world-state messages
#include "client/app/CameraScript.h"
#include "client/app/ItemRecords.h"
#include "client/app/WorldStateRecords.h"
// Item slots and item windows
#include "client/world/ItemCursor.h"
// Action bar, cooldowns, journal and the amount dialog
#include "client/app/CooldownList.h"
#include <initializer_list>

#include <array>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class CZPH_Engine;
class CZPH_FileLocator;
class CZPH_InputListener;
class CZPH_ObjectRegistry;
class CZPH_RegistryEntry;
class CZPH_AudioManager;
class CZPH_CharBase;
class CZPH_CharEffectService;

// The application object: it holds the engine, the network client, the client data and tables, the GUI
// project and the UI controller by value, starts them in order in Run and writes the settings back when it
// is destroyed. The protocol code reaches the engine's log and console through pointers (the engine's own
// unless a test attaches others), the UI controller and the in-world side through their ports. The engine
// calls it as its application: the per-frame update, the render hook, the console commands and the load
// progress. It is the UI controller's game.
class CMVL_Game : public CZPH_Application, public CMVL_UIHost, public CMVL_MenuReplyPort, public CMVL_UIFrontEndHost,
                  public CMVL_UIWorldHost, public CMVL_WorldPort {
public:
    CMVL_Game();
    ~CMVL_Game();
    CMVL_Game(const CMVL_Game&) = delete;
    CMVL_Game& operator=(const CMVL_Game&) = delete;

    // ---- application object (MVL_Game.cpp, MVL_Game_Run.cpp, MVL_Game_UIProject.cpp) -------------
    // Start-up, the main loop until WM_QUIT and the orderly end: 0, or -1 when the start-up failed.
    int32_t Run();
    // The engine started in the main window: its result.
    int32_t InitEngine();
    // The UI project file of a UI state's family (0x1000 menus, 0x2000 game) for the screen width: 800, or
    // 1024 and wider; any other width shows "Critical UI Error". 1, or 0 with nothing copied.
    int32_t GetUIProjectFile(uint32_t state, char* out, size_t size);
    // The family's texture list of the language and width into the GUI project; 1, or 0 when there is none.
    int32_t LoadUITextures(uint32_t state);
    // The family's project into the GUI project, handed to the UI controller. A project that does not load
    // ends the program ("UI Project Error", exit code -1). 1.
    int32_t LoadUIProject(const char* file, uint32_t state);
    // The receive thread's priority and the network priority of the NetPriority setting, then its console line.
    void ApplyNetPriority();
    // Every record back to its list's free records; the blocks stay.
    void ClearBufferedMessages();
    void ClearNameWaitQueue();

    // ---- crash prompt (MVL_Game_CrashPrompt.cpp) ------------------------------------------------------
    // The crash handler's callback, set by Run: the process goes on as a fresh image of the program given
    // the prompt's option and the report's name. Only a program that runs the prompt enables it; elsewhere
    // the callback returns and the fault ends the process.
    static void ShowCrashPrompt();
    static void EnableCrashPrompt();
    static const char* CrashPromptOption();     // "--crash-prompt"
    // The prompt image's work, before any window, engine or network: the report's stack named, the player
    // asked, and on Yes the logs and the report mailed inline through mail. Returns 1, the exit code.
    static int32_t RunCrashPrompt(const char* reportName, CMVL_BugReportMail& mail);

    // ---- bug report flow (MVL_Game_BugReport.cpp) -----------------------------------------------------
    // The window with the player's address in it, unless a report is still being sent (text 1040).
    void OpenBugReportWindow();
    // Step 0 (the send button): address checked (text 789 and 0 when refused), files written, window
    // closed, the mail sent or the screenshot left to step 1 on a later frame (client event 10). 1.
    int32_t RunBugReport(int32_t step) override;
    // The bug report's own files out of the working folder: "bugscr.jpg", "bugmsg.txt" and "bugstat.txt".
    void DeleteBugReportFiles() override;
    void WriteBugMessageFile(const char* name);
    void WriteBugStatFile(const char* name);
    void SendBugReportMail(int32_t attached);

private:
    // The two scene kinds, then the engine over them: every later member may hold the engine's textures and
    // shaders, so the engine is built first and destroyed last.
    CZPH_EngineScenes m_scenes;

public:
    CZPH_Engine m_engineObject{m_scenes.Landscape(), m_scenes.Portal()};

    void AttachLogs(CZPH_Console* console, CZPH_LogWriter* engineLog);
    void AttachPorts(CMVL_UIPort* ui);
    // The in-world side every part of the game reaches it through (null: its calls are skipped).
    void AttachWorldPort(CMVL_WorldPort* world) { m_world = world; }
    // The engine's event sink, through which the game sets the engine's clocks.
    void AttachEngineEvents(CZPH_EventHandler* engine) { m_engineEvents = engine; }

    // ---- shared game routines (MVL_Game_Clock.cpp) ------------------------------------------------
    // The world clock: the speed first when above 0 (engine event 59), then the time of day in hours (58).
    void SetGameTime(float hours, float speed);

    // ---- dispatch (MVL_Game_Dispatch.cpp) ---------------------------------------------------------
    // The message in the receive record; 0 ends the frame's receive loop.
    int32_t ProcessGameMessage();
    // Puts a message into the receive record, cut to the 1024-byte buffer (no data: length 0), received
    // now or at a tick count the caller has already read.
    void SetReceived(uint16_t id, const uint8_t* data, uint16_t length);
    void SetReceived(uint16_t id, const uint8_t* data, uint16_t length, uint32_t tick);
    NetMessage& ReceiveRecord() { return m_received; }

    int32_t HandleMsgGroup1000(uint16_t id);
    int32_t HandleMsgGroup2000(uint16_t id);
    int32_t HandleMsgGroup4000(uint16_t id);
    int32_t HandleMsgGroup5000(uint16_t id);
    int32_t HandleMsgGroup6000(uint16_t id);
    int32_t HandleMsgGroup7000(uint16_t id);
    int32_t HandleMsgGroup8000(uint16_t id);
    int32_t HandleMsgGroup9000(uint16_t id);
    int32_t HandleCommsStatus(uint16_t id);
    int32_t HandleMsgGroupD000(uint16_t id);
    int32_t HandleMsgGroupE000(uint16_t id);

    // The console commands of the three trace settings; each answers on the console.
    void SetRecvLogLevel(uint32_t level);
    void SetSendLogLevel(uint32_t level);
    void SetIdFilter(uint32_t id);
    uint32_t GetRecvLogLevel() const { return m_recvLogLevel; }
    uint32_t GetSendLogLevel() const { return m_sendLogLevel; }
    uint32_t GetIdFilter() const { return m_idFilter; }

    // Handler conventions. A size that does not match writes the corrupt line (at a non-zero receive log
    // level) and gives false; the handler then returns without using the payload.
    bool CheckSize(const char* name, uint32_t size);
    bool CheckSizes(const char* name, uint32_t size, uint32_t otherSize);
    // Received traces at a non-zero receive log level; the filtered form also needs the ID filter to be
    // off or to name the entity; the movement form needs level 2.
    void TraceReceived(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void TraceReceivedFor(uint32_t entity, const char* format, ...) __attribute__((format(printf, 3, 4)));
    void TraceMovement(uint32_t entity, const char* format, ...) __attribute__((format(printf, 3, 4)));
    // The movement trace's condition, for the handlers of every frame's position reports to test before
    // they pass its arguments.
    bool TracesMovement(uint32_t entity) const
    {
        return m_recvLogLevel >= 2 && (m_idFilter == 0 || m_idFilter == entity);
    }
    // The payload of the receive record, bounded by its length.
    plat::ByteReader ReceivedPayload() const
    {
        return plat::ByteReader(m_receiveBuffer, m_received.length < kMaxMessagePayload ? m_received.length
                                                                                         : kMaxMessagePayload);
    }

    // ---- gameplay requests (MVL_Game_Requests.cpp) -------------------------------------------------
    int32_t RequestEntityData(uint32_t id, uint8_t kind, MVL_EntityRecord* record);
    int32_t RequestTarget(uint32_t target);
    int32_t RequestUseEntity(uint32_t id);
    int32_t RequestUseObject(uint32_t objectId, uint32_t label);
    int32_t RequestTalk();
    int32_t SendDialogResponse(uint32_t response) override;
    int32_t RequestAttack(uint8_t attack);
    int32_t SendAttackMode(uint8_t mode);
    int32_t RequestStanceChange(uint16_t stance, uint32_t weapon, uint8_t loc);
    int32_t RequestWeaponChange(uint32_t weapon, uint8_t loc);
    int32_t RequestActivatePower(uint32_t power, uint32_t target, const MVL_Vec3& position, uint8_t first,
                                 uint8_t second);
    int32_t RequestNextStance();
    int32_t RequestStopAttack();
    int32_t SendDuelChallenge(uint8_t challenge);
    int32_t SendTeamChallenge(uint32_t type);
    int32_t RequestAssist();
    int32_t RequestActivateChainPower(uint32_t target, uint32_t id);
    int32_t RequestChainPowerSlot(uint32_t slot, uint32_t power);
    int32_t RequestChainPowers();
    int32_t RequestMyPCData();
    int32_t RequestCharAttributes() override;
    int32_t SendJumpUpdate(uint8_t flags);
    int32_t RequestSkillList(uint16_t index) override;
    int32_t RequestPowerList(uint16_t index) override;
    int32_t RequestStanceList(uint16_t index) override;
    int32_t RequestTargetData(uint32_t id);
    int32_t SendMoveMode(uint8_t mode);
    int32_t RequestLeaveScene();
    int32_t RequestRespawn();
    int32_t RequestRaiseAttribute(int32_t attribute) override;
    int32_t SendTemplateFlag(uint8_t flag);
    int32_t RequestStash(int32_t group);
    int32_t SendInventoryOpen(uint8_t flag, int32_t group, uint8_t getAll) override;
    int32_t RequestSidePockets() override;
    int32_t RequestExitTutorial();
    int32_t RequestActivateItem(uint32_t item, uint32_t target, uint8_t loc);
    int32_t RequestTrade();
    int32_t SendTradeAgree(uint8_t flag) override;
    int32_t RequestEvaluate(uint32_t id);
    int32_t RequestCloseLoot();
    int32_t RequestAuctionSell(uint32_t set, uint32_t gold);
    int32_t RequestAuctionSearch(uint32_t set, uint32_t index, uint32_t item, uint32_t gold);
    int32_t RequestAuctionCollect(uint32_t set);
    int32_t RequestAuctionList(uint32_t set);
    int32_t RequestClickSlot(uint8_t loc, uint8_t flags);
    int32_t RequestQuitTask() override;
    int32_t RequestAction(uint8_t action);
    int32_t RequestBindSceneInfo();
    int32_t RequestSkillByNumber(uint32_t number, uint32_t target);
    int32_t RequestSkillDetectHidden();
    int32_t RequestSkillStealth();
    int32_t RequestSkillResuscitate(uint32_t target);
    int32_t RequestSkillStealing(uint32_t target);
    int32_t RequestSkillCraftMedicine();
    int32_t RequestSkillCraftWeapon();
    int32_t RequestSkillIdentify();
    int32_t RequestSkillSprint();
    int32_t RequestSkillCraftWearable();
    int32_t RequestSkillCraftJewelry();
    int32_t RequestRepair(uint8_t slot);
    int32_t RequestSkillTaunt(uint32_t target);
    int32_t RequestSkillGuard(uint32_t character);
    int32_t RequestCancelGuard() override;
    int32_t RequestQuestJournal() override;
    int32_t SendEmote(uint16_t emote);
    int32_t RequestStoryQuestInfo(uint16_t id) override;
    int32_t RequestStoryQuest(int32_t index) override;
    int32_t SendChat(const char16_t* text, int32_t length, uint32_t type, uint32_t param1, uint32_t param2);
    int32_t RequestSturc();
    int32_t RequestChatFilters(uint32_t tab) override;
    int32_t RequestGameFilters();
    int32_t RequestFriendlyFilters();
    int32_t RequestBugReport(uint32_t sessionHigh, uint32_t sessionLow);

    // ---- social, guild and clan requests (MVL_Game_SocialRequests.cpp) ----------------------------
    int32_t RequestIgnoreChat(uint32_t hash);
    int32_t RequestIgnoreList(uint16_t index, int32_t refresh);
    int32_t RequestModifyFriend(uint32_t hash);
    int32_t RequestFriendList(uint16_t index, int32_t refresh);
    int32_t RequestBrotherList(uint16_t index, int32_t refresh);
    int32_t RequestWho(uint16_t index, int32_t refresh);
    int32_t RequestGMList(uint16_t index);
    int32_t RequestPartyFinderList(uint16_t index);
    int32_t RequestCharName(uint32_t id);
    int32_t RequestGuildName(uint32_t id);
    int32_t RequestWhois(uint32_t target);
    int32_t RequestPartyList() override;
    int32_t RequestPartyMemberUpdates();
    int32_t OfferJoinParty();
    int32_t OfferJoinBrotherhood();
    int32_t OfferJoinClan();
    int32_t RequestLeaveParty() override;
    int32_t RequestLeaveBrotherhood();
    int32_t RequestLeaveClan();
    int32_t RequestKickBrother(uint32_t id, uint8_t type);
    int32_t RequestClanInvite(uint8_t type, uint32_t data);
    int32_t RequestClanBar(uint8_t type, uint32_t data);
    int32_t RequestClanUnban(uint8_t type, uint32_t data);
    int32_t RequestClanStepDown(uint8_t type, uint32_t data);
    int32_t RequestClanSetRank(uint8_t type, uint8_t rank, uint32_t data);
    int32_t RequestClanMemberList(uint16_t index, int32_t refresh);
    int32_t RequestClanBanList(uint16_t index, int32_t refresh);
    int32_t RequestClanOfficerList(uint16_t index, int32_t refresh);
    int32_t RequestClanInfo(uint16_t id);
    int32_t RequestClanHallList(uint16_t index, int32_t refresh);
    int32_t RequestHallMemberList(uint32_t id, uint16_t index, int32_t refresh);
    int32_t RequestUpgradeClan(uint32_t type, uint32_t loc, uint32_t id);
    int32_t RequestClanRating();
    int32_t RequestWarDiary() override;
    int32_t RequestPKList();
    int32_t RequestCreateGuild(const char16_t* name, int32_t length);
    int32_t RequestGuildList(uint16_t index, int32_t refresh);
    int32_t RequestGuildMemberList(uint32_t id, uint16_t index, int32_t refresh);
    int32_t RequestGuildOfficerList(uint16_t index, int32_t refresh);
    int32_t RequestGuildInfo();
    int32_t SendGuildInvite(uint8_t type, uint32_t data);
    int32_t SendGuildStepDown(uint8_t type, uint32_t data);
    int32_t SendGuildSetRank(uint8_t type, uint8_t rank, uint32_t data);
    int32_t SendGuildAlly(uint8_t type, uint32_t data);
    int32_t RequestLeaveGuild();
    int32_t RequestBreakAllegiance();
    int32_t SendMail(uint32_t hash, const char16_t* text, int32_t length);
    int32_t RequestMail();
    int32_t RequestMOTDList();
    int32_t RequestMOTDVersion();
    int32_t RequestMOTDLine(uint8_t index);

    // ---- game-master requests (MVL_Game_AdminRequests.cpp) ----------------------------------------
    int32_t SendAdminPurge();
    int32_t SendAdminKill();
    int32_t SendAdminItem(uint32_t id, uint32_t quantity, uint32_t value, uint8_t loc, uint8_t flag);
    int32_t SendAdminXp(int32_t value, uint32_t callerValue, uint8_t type);
    int32_t SendAdminClan(uint8_t clan, uint8_t rank);
    int32_t SendAdminSpawn(uint32_t id, const MVL_Vec3& position, uint16_t value, uint8_t tag, uint8_t count);
    int32_t SendAdminNPCCommand(uint8_t type, uint32_t param1, uint32_t param2);
    int32_t SendAdminFind(uint32_t id, uint8_t type);
    int32_t SendAdminGoto(uint32_t id, uint8_t type);
    int32_t SendAdminKick(uint32_t id, uint16_t time, uint8_t type);
    int32_t SendAdminBring(uint32_t id, uint8_t type);
    int32_t SendAdminVisible(uint8_t flag);
    int32_t SendAdminGotoNominate(uint32_t id, uint8_t type, uint8_t nominate);
    int32_t SendAdminSpawnStat(uint32_t id, uint8_t stat, uint32_t value1, uint32_t value2, uint32_t value3);
    int32_t SendAdminObjStat(uint32_t id, uint8_t stat);
    int32_t SendAdminGMStat(uint32_t id, uint8_t type, uint8_t stat);
    int32_t SendAdminTeleport(const MVL_Vec3& position);
    int32_t SendAdminCombatFlag(uint8_t flag);
    int32_t SendAdminGetFlags();
    int32_t SendAdminGetSpawnPoints(const MVL_Vec3& position);
    int32_t SendAdminSpawnDetail(uint32_t id);
    int32_t SendAdminServerSpawnInfo();
    int32_t SendAdminClone(uint32_t id, const MVL_Vec3& position);
    int32_t SendAdminRemove();
    int32_t SendAdminSetHp(uint32_t id, uint32_t callerValue, int32_t value, uint8_t percent, uint8_t absolute);
    int32_t SendAdminSetCp(uint32_t id, uint32_t callerValue, int32_t value, uint8_t percent, uint8_t absolute);
    int32_t SendAdminCheckInv(uint32_t id, uint8_t min, uint8_t max);
    int32_t SendAdminDelInv(uint32_t id, uint8_t type, uint32_t data);
    int32_t SendAdminRes(uint32_t id, uint8_t type);
    int32_t SendAdminScene(uint32_t id, uint16_t scene);
    int32_t SendAdminTap(uint8_t type, uint8_t id);
    int32_t SendAdminMute(uint32_t id, uint32_t radius, uint32_t callerValue, uint8_t flag);
    int32_t SendAdminFindPlayer(uint32_t id);
    int32_t SendAdminFindNPC(uint32_t id, uint32_t type);
    int32_t SendAdminSceneParty(uint32_t id, uint16_t scene, uint8_t type, uint8_t team);
    int32_t SendAdminGroupScene(uint32_t scene, uint32_t radius, uint32_t flags);
    int32_t SendAdminGenData(uint16_t id, uint32_t p1, uint32_t p2, uint32_t p3);
    int32_t SendAdminClanList(uint16_t id, uint16_t index);
    int32_t SendAdminWarList(uint16_t id);

    // ---- login, menu requests and logout (MVL_Game_Login.cpp) -------------------------------------
    static constexpr uint32_t kWorldListBlockSize = 31052;
    static constexpr uint32_t kWorldAddressText = 256;     // each world's dotted address leads its entry
    static constexpr uint32_t kLogoutWaitMs = 3000;
    static constexpr uint32_t kLogoutPollGapMs = 500;

    void AttachShellPorts(CMVL_ShellUIPort* ui);
    // Tries each login server in turn; the result of the last CComms::Login, or E_FAIL.
    int32_t Login(const char* user, const char* password, int32_t retry);
    // The stored name and password at the login server after the one in use; 0, or E_FAIL.
    int32_t RetryLogin();
    int32_t Logout(int32_t restart) override;
    int32_t RequestWorldList();
    int32_t SelectWorld() override;
    // The world's dotted address text in the world list block as a number; 0 for a world whose text does not
    // lie whole inside the block.
    uint32_t WorldAddressKey(uint32_t world) const;
    int32_t SendCharacterListRequest();
    int32_t RequestClassTemplate(uint8_t classIndex);
    int32_t RequestCharacterCreation() override;
    int32_t RequestZoneInfo() override;
    // Asks whether to delete the chosen character, its accept reply prepared as the delete request; 1 (nothing
    // asked) on the "new character" row, else 0.
    int32_t PrepareCharacterDelete() override;
    const char* GetForumServerName(int32_t flag);
    // Wipes the stored user name and password text (the login screen was left).
    void ClearCredentials() { m_credentials.Clear(); }
    void ForgetPassword() { m_credentials.ClearPassword(); }
    const CMVL_LoginCredentials& Credentials() const { return m_credentials; }

    int32_t m_loginRetry = 0;                // 1 while the login is an automatic repeat
    CMVL_CountdownTimer m_responseCountdown; // the menu screens' wait for a reply
    uint8_t m_worldList[kWorldListBlockSize] = {};
    uint32_t m_chosenWorld = 0;              // index into the world list
    uint32_t m_chosenRow = 0;                // the character row chosen on the character screen
    uint32_t m_newCharacterRow = 0;          // the row of the "new character" entry
    // What Logout does between two polls: sleeps the gap. Tests drive the clock here instead.
    std::function<void(uint32_t)> m_logoutPause;

    // ---- lobby replies, world and character rows (client/frontend/MVL_Game_Lobby.cpp) ---------------
    static constexpr uint32_t kInUseRetries = 5;             // COMMS_IN_USE answers waited out before giving up

    // The reply handlers of the menu screens; each reads the receive record.
    void OnLoggedIn() override;
    void OnWorldList() override;
    void OnWorldAccepted() override;
    void OnCharacterList() override;
    void OnCharGenOK() override;
    void OnCharGenFail() override;
    void OnOkToPlay() override;
    void OnGeneralFailure() override;
    void OnCommsZoneFail() override;
    void OnDisconnected() override;
    void OnCommsError() override;
    void OnCharDisabled() override;
    void OnCommsInUse() override;
    void OnCommsDisabled() override;
    void OnZoneRefused() override;
    void OnNoCredit() override;
    void OnBillingIssue() override;
    void OnResponseTimeout() override;
    void ShowWorldRows();
    // Row 1..6 of the world list screen.
    void SelectWorldRow(int32_t row) override;
    void ScrollWorldRows(int32_t up) override;
    void ShowCharacterRows();
    // Row 1..8 of the character list; only a row with a name is taken.
    void SelectCharacterRow(int32_t row);
    // The network client's state, through the attached link when there is one.
    int CommsState() const;

    MVL_FrontEnd m_frontEnd;
    CMVL_ScreenImage m_menuBackground;       // the picture behind the character list

    // ---- the way back from a world (client/frontend/MVL_Game_MenuReturn.cpp) ---------------------------
    static constexpr uint32_t kNoScene = 0xFEEDFACE;

    // Type 3 also ends the program once logged out.
    void ReturnToMainMenu(uint32_t type);
    // Every engine handle the game holds is given back before the scene is removed.
    void ClearWorld();
    void ResetPlayFlags();

    uint32_t m_sceneId = kNoScene;           // the scene loaded, or none

    // ---- character creation pages (client/frontend/MVL_Game_Creation.cpp) ----------------------------
    static constexpr int32_t kCreationPages = 9;   // page 9 shows the current page again

    void SetCreationPage(int32_t page) override;
    void CreationNext(int32_t forward) override;
    // Row 1..14 of the current list.
    void ClickCreationEntry(int32_t row) override;
    void ScrollCreationList(int32_t up) override;
    // Attribute 1..5.
    void ChangeAttribute(int32_t attribute, int32_t up) override;
    void ResetCreationValues(int32_t takeFigure) override;
    void ShowAttributeHelp(int32_t attribute) override;
    void ShowEntryHelp(int32_t row) override;
    void FreeCreationData();
    void OnNewCharacterData() override;
    void OnTemplateData() override;
    // The typed name into the record; false, with the refusal shown, unless it may be sent.
    bool CheckCharacterName();
    void SendNewCharacter();
    void ShowCreationDescription();
    void ShowCreationHint();
    // The current page's choices from the scroll offset on, the current ones marked.
    void ShowCreationList();
    // The on-screen background of a menu screen: "Eexui07.dds" for creation and looks, "Eexui02.dds" for the
    // line-up.
    void ShowMenuBackground(uint32_t state);

    std::unique_ptr<MVL_CreationRecord> m_creation;   // none outside character creation
    int32_t m_creationPage = 0;
    int32_t m_creationScroll = 0;

    // ---- character previews and the template line-up (client/frontend/MVL_Game_Previews.cpp) --------
    static constexpr uint32_t kHandSlotLow = 9, kHandSlotHigh = 10;
    static constexpr int32_t kLineUpPlaces = 6;

    // The selected row's character, unless it is the new-character row.
    void BuildCharacterPreview();
    void ReleaseCharacterPreview();
    // A preview of the appearance word, or null when its body, head or animations cannot be loaded.
    std::unique_ptr<CZPH_CharWithAttachments> BuildCreationPreview(uint32_t appearance);
    // The record's preview made again from its appearance word, then posed.
    void RebuildCreationPreview();
    void RefreshPreviewPose();
    void CycleHair(int32_t forward) override;
    void CycleHairColour(int32_t forward) override;
    void CycleFace(int32_t forward) override;
    void CycleBodySkin(int32_t forward) override;
    void BuildLineUp() override;
    void RotateLineUp(int32_t forward) override;
    void PickLineUpFigure(int32_t x, int32_t y) override;
    void TakeLineUpFigure() override;
    void PlaceMenuCamera(int32_t toggle, int32_t view) override;
    void AbortConnect() override;
    // The appearance word of a line-up place from the per-place tables.
    uint32_t LineUpAppearance(int32_t place) const;

    std::unique_ptr<CZPH_CharWithAttachments> m_listPreview;   // the selected row's character
    uint32_t m_listPreviewAppearance = 0;
    int32_t m_menuCameraView = 0;            // the view the camera was placed with last

    // ---- auction window actions (MVL_Game_Auction.cpp) --------------------------------------------
    static constexpr uint32_t kAuctionPageRows = 6;
    static constexpr uint32_t kAmountBid = 3;        // the amount dialog's type for an auction bid

    // Row n (1 to 6) of the shown page: selected, or unselected when it was.
    void OnAuctionSelect(int32_t n) override;
    void OnAuctionPage(int32_t back, int32_t n) override;
    void OnAuctionBid() override;
    void OnAuctionSell() override;
    void OnAuctionCollect() override;
    void OnAuctionPriceEntered() override;
    void CloseDialogWindow() override;

    // The item held on the mouse cursor (item-location entry 0); item 0 when none.
    using ItemPlace = MVL_ItemPlace;
    ItemPlace m_mouseSlot;

    // ---- main window, window procedure and main loop (MVL_Game_Window.cpp) --------------------------
    static constexpr int32_t kMainWindowX = 100;
    static constexpr int32_t kMainWindowY = 100;
    static constexpr const char* kProductTitle = "MorvaIen";   // the first caption; it heads later ones too
    static constexpr uint32_t kSocketMessage = plat::WM_USER + 1;

    // Registers the main window class with the procedure and creates the window, windowed or full screen
    // as the engine's "window" setting says, its client area the engine's screen size, at (100, 100); then
    // shows it, updates it and brings it to the foreground. The window, or null when it was not made.
    plat::HWND CreateMainWindow(plat::WNDPROC procedure);
    // Pumps the window messages until WM_QUIT and runs one frame whenever none waits; the quit's wParam.
    plat::WPARAM MainLoop();
    // The main window's handling of one message, for the game given.
    static plat::LRESULT WndProc(CMVL_Game* game, plat::HWND window, plat::UINT message, plat::WPARAM wParam,
                                 plat::LPARAM lParam);
    // The click modifiers of a left double click: the double-click bit, Shift from the message's key flags,
    // Alt from the key's state now.
    static uint32_t DoubleClickModifiers(plat::WPARAM keys);
    // The in-world exit a close asks for while in the world (null: the close does nothing there).
    void AttachExitPort(CMVL_ExitPort* exit) { m_exitPort = exit; }
    // Told after every frame of the main loop (null: nobody).
    void AttachFrameObserver(CMVL_FrameObserver* observer) { m_frameObserver = observer; }
    plat::HWND MainWindow() const { return m_mainWindow; }

    bool m_running = false;                  // the main loop runs: input, sockets and activation reach the game

    // ---- world and screen geometry (MVL_Game_Geometry.cpp) ----------------------------------------
    // The camera as the last frame left it: the renderer's view and projection, its back-buffer size and
    // the engine's screen size.
    struct ScreenView {
        Matrix4 view{true};
        Matrix4 projection{true};
        int32_t backBufferWidth = 0;
        int32_t backBufferHeight = 0;
        int32_t screenWidth = 0;
        int32_t screenHeight = 0;
    };
    static constexpr float kNearScreenDepth = 500.0f;

    // Points nearer than kNearScreenDepth are divided by that depth: a stable place near the camera.
    void WorldToScreen(const Vector3& point, int32_t& sx, int32_t& sy) const;
    void ScreenToWorldRay(int32_t x, int32_t y, Vector3& origin, Vector3& direction) const;
    void GetScreenSize(int32_t& width, int32_t& height) const override;
    // Takes the frame's camera and screen; the view-projection product is formed here once.
    void SetScreenView(const ScreenView& view);
    // The screen size and the back buffer's from the renderer's back buffer (nothing without a device): at
    // start-up and after every device reset, the engine's resize included.
    void TakeScreenSize();
    void OnDeviceReset() override;
    // A windowed device's back buffer resized to the window's new client area, so the screen follows it.
    void FollowWindowSize(int32_t width, int32_t height);
    const ScreenView& GetScreenView() const { return m_screenView; }
    // The movement flag value of a mount or movement type (low 8 bits).
    static uint32_t GetMountFlags(uint32_t type);
    // Entity handles are the object registry's entries: kinds 2 and 3 hold a character handle, kind 0 a
    // game object, read by its placed model (its world matrix, its bounding sphere).
    Vector3& GetAvatarPosition(Vector3& out) const;
    // No handle: (0, 0, 0); a kind without a readable object leaves out as it was.
    Vector3& GetEntityPosition(Vector3& out, const CZPH_RegistryEntry* handle) const;
    // The world matrix with the position as its translation; nothing is written for other kinds or no handle.
    void GetEntityMatrix(const CZPH_RegistryEntry* handle, Vector3& position, Matrix4& matrix) const;
    // From the own character; squared with the flag 1; 0 for no handle.
    float GetDistanceToEntity(const CZPH_RegistryEntry* handle, int32_t squared) const;
    // 1 when the entity's bounding sphere lies at least partly in the view of the frame's camera.
    int32_t IsEntityInView(const CZPH_RegistryEntry* handle) const;

    // ---- player input (MVL_Game_Input.cpp) -------------------------------------------------------------
    static constexpr uint32_t kChatInputBox = 946;
    static constexpr uint32_t kWorldNotReadyText = 130;
    static constexpr uint32_t kStopFollowingText = 2096;
    static constexpr uint32_t kOutOfRangeText = 1059;
    static constexpr uint32_t kRangeTextColour = 0xFF00FF00u;
    static constexpr float kMinCameraDistance = 1.0f;
    static constexpr float kMaxCameraDistance = 400.0f;
    static constexpr float kMinFollowPitch = -0.25f;       // the follow camera's pitch after a drag
    static constexpr float kMaxFollowPitch = 0.5f;
    static constexpr float kClickRangeSquared = 9000000.0f;   // 3000 units
    static constexpr float kUseRangeSquared = 22500.0f;       // 150 units
    static constexpr float kMoveRayLength = 5000.0f;
    static constexpr int32_t kDragDistanceSquared = 9;        // 3 pixels
    // Buttons as the listener reports them; click modifiers.
    static constexpr uint32_t kLeftButton = 1, kRightButton = 4;
    static constexpr uint32_t kShiftModifier = 1, kAltModifier = 2, kDoubleClickModifier = 4;

    void AttachInputPorts(CMVL_InputUIPort* ui);
    // Where the Shift, Alt and held-key tests read the asynchronous key state.
    void SetKeyStateReader(std::function<int16_t(int32_t)> reader) { m_keyState = std::move(reader); }

    void OnMouseUp(CZPH_InputListener* source, uint32_t button) override;
    void OnMouseDown(CZPH_InputListener* source, uint32_t button) override;
    void OnMouseMove(CZPH_InputListener* source, int32_t x, int32_t y) override;
    void OnChar(CZPH_InputListener* source, uint32_t character) override;
    void OnKeyUp(CZPH_InputListener* source, uint32_t key) override;
    void OnMouseWheel(uint32_t keys, int32_t delta, int32_t x, int32_t y);
    void OnClick(int32_t x, int32_t y, uint32_t button, uint32_t modifiers);
    // Posts {4, 0, 0}; on success the world click is blocked until the next frame. The post result.
    int32_t BlockWorldClick(int32_t ignored) override;
    // Posts {5, 1, 0}; on success the game keys are blocked. The post result.
    int32_t BlockGameKeys() override;
    void CancelImeComposition();
    // 1 when the main window has the keyboard focus and the key is down.
    int32_t IsKeyDown(int32_t virtualKey) const;

    MVL_InputState m_input;
    MVL_PlayerControl m_control;

    // ---- option setters (MVL_Game_Options.cpp) -------------------------------------------------------
    static constexpr int32_t kMinMouseSpeed = 1;
    static constexpr int32_t kMaxMouseSpeed = 20;

    // The audio manager the sound setters drive (the engine's).
    void AttachAudio(CZPH_AudioManager* audio) { m_audio = audio; }
    // Slider v (low 8 bits) to an attenuation in hundredths of a decibel: 0 silent, 100 full.
    static int32_t SliderAttenuation(int32_t v);
    void SetMusicVolume(int32_t v) override;
    void SetSoundVolume(int32_t v) override;
    void SetRepeatMusic(int32_t flag) override;
    void SetDefaultSoundOptions() override;

    // The engine the graphics setters and the camera turn speed drive.
    void AttachEngine(CMVL_EnginePort* engine) { m_engine = engine; }
    // v (low 8 bits) in hundredths: 50 leaves the picture as it is.
    void SetGamma(int32_t v) override;
    // Index 0, 1, 3, 4 to 16000, 20000, 40000, 50000 units; any other index 30000.
    void SetViewRange(int32_t index) override;
    // Presets 0-3 (the character preset's low 8 bits) of the character, environment and shadow detail;
    // other presets change nothing.
    void SetCharacterDetail(int32_t preset) override;
    void SetEnvironmentDetail(int32_t preset) override;
    void SetShadowDetail(int32_t preset) override;
    // Presets 0-3 (low 8 bits): gamma 50 and every detail and the view range of the preset's own number.
    void SetGraphicsPreset(int32_t preset) override;
    void SetDefaultGraphics() override;

    // The system speed held to 1..20; the setting keeps the speed as given.
    void SetMouseSpeed(int32_t speed) override;
    void SetSystemMouseSpeed(int32_t speed);
    void SetFeedbackMode(int32_t value) override;
    void SetToolTipsEnabled(int32_t on) override;
    void SetToolTipSpeed(int32_t milliseconds) override;
    void SetCameraTurnSpeed(int32_t speed) override;
    void SetDefaultInterfaceOptions() override;
    void SetShowVFX(int32_t value) override;
    // A ticked box (flag not 0) clears the bit of the per-character flags, an unticked one sets it.
    void SetMessageFilterBit2(int32_t flag) override;
    void SetMessageFilterBit4(int32_t flag) override;
    void SetMessageFilterBit8(int32_t flag) override;
    void SetShowMotionBlur(int32_t flag) override;
    void SetDefaultEffectOptions() override;

    // ---- the UI controller's game (MVL_Game_UIHost.cpp) -----------------------------------------------
    // The controller gets the game as its host and serves the protocol's and the login flow's UI ports; the
    // option setters get the engine.
    void AttachUIController();
    void GetWindowMargins(int32_t& x, int32_t& y) const override;
    void GetLastMousePos(int32_t& x, int32_t& y) const override;
    int32_t IsLeftButtonHeld() const override;
    void PostQuit() override;
    // The question box is gone: the answer rules' bit 7 is cleared.
    void ClearDialogReplyPending() override;
    void StoreQuestPage(int32_t page) override;
    void WriteMessageLogLine(const char16_t* text, int32_t length) override;
    void WriteChatLogLine(const char16_t* text, int32_t length) override;
    int32_t SendChat(const char16_t* text, int32_t length, uint32_t type) override;
    bool IsValidName(const char* userName, const char* password) override;
    // The controller's login: the first try, retry count 0.
    int32_t Login(const char* userName, const char* password) override;
    bool IsNewCharacterRowSelected() const override;
    void AcceptDialog() override;
    void DeclineDialog() override;
    void SendFirstAmountReply() override;
    void SendSecondAmountReply() override;
    void SendThirdAmountReply() override;
    void SendSelectedAmountReply() override;

    CMVL_EngineLink m_engineLink{m_engineObject};

    // ---- merchant, clan upgrade and trade requests (MVL_Game_ShopRequests.cpp) ---------------------
    // With a trade partner END_TRADE; the partner is forgotten in any case.
    int32_t SendEndTrade() override;
    // Nothing is sent at the special vendor.
    int32_t SendAppraise() override;
    int32_t SendIdentify() override;
    // VENDOR_SELL at the special vendor, else REQ_SELL.
    int32_t SendSell() override;
    // The buy request of the list's kind for the selected entry; VENDOR_BUY at the special vendor.
    int32_t BuySelected() override;
    void ScrollMerchantList(int32_t up, int32_t rows) override;
    void SelectMerchantRow(int32_t row, int32_t flags) override;
    void ScrollClanUpgradeList(int32_t up, int32_t rows) override;
    void SelectClanUpgradeRow(int32_t row, int32_t flags) override;
    // The selected upgrade requested, then the clan upgrade window closed.
    int32_t BuyClanUpgrade() override;

    std::optional<MVL_ShopList> m_merchantList;       // none while the merchant window is closed
    std::optional<MVL_ShopList> m_clanUpgradeList;    // none while the clan upgrade window is closed
    uint32_t m_ownSellValue = 0;                  // the own character's sell value VENDOR_SELL carries

    // ---- per-frame update (MVL_Game_Update.cpp, MVL_Game_Render.cpp) --------------------------------
    static constexpr uint32_t kSystemColour = 0xFFFF00FF;     // opaque magenta: every system text
    static constexpr uint32_t kNoticeSpanMs = 20000;          // the exit request's countdown
    static constexpr uint32_t kWorldObjectsPerTick = 3;
    static constexpr float kTargetDropDistanceSq = 9000000.0f;  // 3000 units
    static constexpr uint32_t kReactivationPauseMs = 500;

    // Once per frame; rendered is 1 when the engine drew the frame (the menus always pass 1).
    void Update(int32_t rendered) override;
    // While the engine draws: the game's overlays into the screen-item layer.
    void Render(int32_t layer) override;
    // The client's console commands 1024 to 1034, with the command's first argument.
    void OnConsoleCommand(CZPH_EngineEvent* event, float mode, void* object) override;
    // While the loading screen shows: the progress bar, and the progress reported to the server.
    void OnLoadProgress(const char* text, int32_t step, int32_t steps, float percent) override;

    // A null UI or reply port puts the game's own back.
    void AttachFramePorts(CMVL_FrameUIPort* ui, CMVL_MenuReplyPort* replies);
    // Polls and sends through the link instead of the network client (null: the network client again).
    void AttachNetLink(CMVL_NetLink* link) { m_netLink = link; }

    // A received message held while the engine draws no frames in the world.
    struct BufferedMessage {
        uint16_t id;
        uint16_t length;
        uint8_t payload[kMaxMessagePayload];
    };
    CPooledList<BufferedMessage> m_bufferedMessages;
    struct RemovalEntry {
        uint32_t entityId;
    };
    CPooledList<RemovalEntry> m_removalQueue;          // characters to take out at the next drawn frame
    CPooledList<MVL_EntityRecord> m_objectModelQueue;  // world objects waiting for their engine model
    CMVL_IntervalTimer m_shortTimer;         // 500 ms
    CMVL_IntervalTimer m_scanTimer;          // 6000 ms
    CMVL_IntervalTimer m_musicTimer;         // 5000 ms
    // The exit request's countdown: 5000 ms steps from its start tick, then the exit code (0: none) as the
    // leave event's parameter.
    CMVL_IntervalTimer m_noticeTimer;
    uint32_t m_noticeStartTick = 0;
    uint32_t m_noticeParameter = 0;
    int32_t m_frameRendered = 0;             // the argument of the current update
    bool m_inWorld = false;                  // from world entry until the return to the menus
    bool m_worldReady = true;                // cleared by the play acknowledgement until the scene is loaded
    bool m_hideInterface = false;            // also set while a screenshot is taken
    // Set by an END_OF_ZONE naming one zone, cleared by the next scene load: no position reports or
    // corrections, auto-run, music or area names meanwhile.
    bool m_holdFlag = false;
    bool m_dialogueShown = false;            // a non-player dialogue is in the information window
    uint32_t m_lastReceiveTick = 0;          // when the zone was last heard from (world ready only)
    // What the sound refresh after a window activation does for its pause: sleeps. Tests drive the clock.
    std::function<void(uint32_t)> m_activationPause;
    std::optional<uint32_t> m_soundRefreshFrames;   // frames until that refresh; none when none waits
    // The load progress last reported to the server: its step and tick.
    int32_t m_loadStep = 0;
    uint32_t m_loadReportTick = 0;

    // ---- world entry and exit (client/world/MVL_Game_WorldEntry.cpp) -------------------------------------
    static constexpr uint32_t kExitStepMs = 5000;

    // Code 255 logs out and quits at once. Any other code asks to sit first; seated (or dead) the countdown
    // starts and the world is left at its first step past 20 s.
    void RequestExit(uint8_t code);
    // An exit code is set.
    bool IsExitCountdownRunning() const;
    // The exit code, start tick and timer cleared; the caller tells the server and the player.
    void CancelExitCountdown();
    // LEAVE_WORLD when start is not 0, else CANCEL_LEAVE.
    int32_t SendLeaveWorld(int32_t start);
    int32_t SendLoadProgress(uint8_t percent);
    int32_t SendEcho();
    // The world's message row of OK_TO_PLAY: the same handler as on the menu screens.
    void OnOkToPlayInWorld(uint32_t);

    // ---- scene loading and the own character (client/world/MVL_Game_SceneLoad.cpp) -----------------------
    static constexpr uint32_t kTextNoSceneFile = 69;
    static constexpr uint32_t kTextSceneFailed = 70;

    // The stored scene entry's world, the entry given (null: none) first replacing it. The same scene only
    // puts the own character back; another scene is loaded after the old world is saved and cleared. A scene
    // that cannot be loaded leaves the world for the title screen with its message.
    void LoadScene(const MVL_WorldEntryPoint* entry);
    // The in-world state set up for the entry, whose scene is loaded.
    void EnterWorld(const MVL_WorldEntryPoint& entry);
    // 1 when the own character was made.
    int32_t LoadAvatar(uint32_t appearance);
    void ReleaseAvatar();
    // The own character back in its default pose, stance and weapon.
    void ResetPCState();
    void ApplyDetailSettings();
    // A null port puts the engine's own back.
    void AttachScenePort(CMVL_ScenePort* scene) { m_scene = scene ? scene : &m_sceneLink; }

    MVL_WorldEntryState m_worldEntry;
    CMVL_SceneLink m_sceneLink{m_engineObject};

    // ---- in-world update passes (client/world/MVL_Game_UpdatePasses.cpp) --------------------------------
    // The engine's time of day as whole hours and minutes.
    void GetGameClock(uint32_t& hours, uint32_t& minutes) const;
    // "hh:mm" into the clock box.
    void UpdateClockText();
    // The time as a system line.
    void ShowGameClock();
    static constexpr float kFarDistanceSq = 9000000.0f;        // 3000 units: released, target dropped
    static constexpr uint32_t kStaleEntityMs = 20000;
    static constexpr uint32_t kMOTDDelayMs = 120000;
    // GUI objects 3, 5, 4 lit for a round trip up to 300 ms, up to 750 ms, and above.
    void UpdatePingIndicator() override;
    // Characters not heard of for 20 s or farther than 3000 units given back with their records, old far
    // objects of kind 4 too; then the target, guard and party refreshes and the message of the day.
    void ScanEntities();
    // The music of the place the camera is in, posted when it changes while the weapon is sheathed.
    void UpdateAreaMusic();
    // Texts 786 on entering a landmark's circle and 787 on leaving it.
    void UpdateAreaName();
    // Combat music while the weapon is drawn; the area's otherwise.
    void UpdateMusic(int32_t forced);
    // The compass needle's target from the own character's heading.
    void UpdateCompassHeading();
    // The needle turned toward its target the shorter way, at most a quarter turn per second.
    void RotateCompass();

    // ---- entity states and the per-frame entity update (client/world/MVL_Game_EntityStates.cpp) ----------
    static constexpr uint32_t kFadeOutMs = 1000;
    static constexpr float kNPCDrop = 3.0f;                    // non-player characters stand this much lower
    static constexpr uint32_t kNoEffect = 0xDEADBEEF;          // an effect slot's "remove only"
    // A state message (0 normal, 1 dead, 2 seated, 3 translucent, 4 the fifth) of the own character or
    // another; a sequence older than the applied one is dropped.
    void SetEntityState(uint32_t id, uint8_t state, uint32_t sequence);
    // A character fades out over a second and goes in the frame after; a game object goes at once.
    void RemoveEntity(uint32_t id);
    // Every character: fading, movement playback, queued actions and jumps.
    void UpdateEntities();
    void SetDeathPresentation(CZPH_RegistryEntry* handle);
    // One of the ten own effect slots replaced; kNoEffect only empties it.
    void SetOwnEffectSlot(int32_t slot, uint32_t effect);
    // The effect manager the effect slots play through (null: the engine's).
    void AttachEffects(CZPH_CharEffectService* effects) { m_effects = effects; }

    // ---- entity presentation (client/world/MVL_Game_EntityPresentation.cpp) ------------------------------
    static constexpr uint32_t kBareHandedWeapon = 0x130001;    // drawn, with no model
    void SetEntityStance(uint32_t id, uint32_t stance);
    // store: remember the item as the drawn weapon; sheathed: on the back slots.
    void SetEntityWeapon(uint32_t id, uint32_t item, int32_t store, int32_t sheathed);
    // Item-list entry index (1-based; 0 empties the slot) on an attachment slot.
    void SetEntityAttachment(uint32_t id, uint32_t index, int32_t slot);
    void SetEntityEffectSlot(MVL_CharacterRecord& record, int32_t slot, uint32_t effect);
    // The status flags' effects put on or taken off (own: the own slots).
    void UpdateEntityFlagEffects(MVL_CharacterRecord& record, int32_t own);
    void PlayEntityHitAction(uint32_t id);
    // The action played, turned toward the target when one is given.
    void PlayEntityAction(uint32_t id, uint32_t action, uint32_t target, int32_t clearQueue);
    void PlayEmoteAction(uint32_t actor, uint32_t action, uint32_t target);
    void ShowEmoteText(uint32_t emote, uint32_t actor, uint32_t target);
    // Game objects removed at once, characters faded out.
    void RemoveAllEntities();

    // ---- character poses, hurt actions, sounds and effects at places (client/world/MVL_Game_PosesAndEffects.cpp) --
    // Dead (1) and resting (2) take the last and the one-before-last mode, a non-player character its death or
    // rest action instead; any other state plays action 0. afterStance: the stance message reset the mode.
    void PoseCharacter(MVL_CharacterRecord& character, uint8_t state, int32_t afterStance) override;
    // A player character re-skinned keeping its mode, its trail switched on again when it was on.
    void ChangeCharacterAppearance(MVL_CharacterRecord& character, uint32_t appearance) override;
    void PlayHurtAction(MVL_CharacterRecord& character) override;
    void PlayOwnHurtSound() override;
    void QueueSoundAt(uint32_t sound, const MVL_Vec3& relative) override;
    void PlayEffectAt(uint32_t effect, const MVL_Vec3& position) override;
    void PlayEffectOn(uint32_t effect, MVL_CharacterRecord& character) override;
    // The avatar for the own record, else the record's engine character; null when none is shown.
    CZPH_CharBase* ShownCharacterOf(const MVL_CharacterRecord& character) const;
    // ---- engine statistics and leaving a world (client/world/MVL_Game_StatisticsAndLeaving.cpp) ----------
    void ToggleEngineStatistics() override;
    void SavePlayerFiles(uint32_t characterId) override;
    void CloseWorldWindows() override;
    // The hotbar page, chat channel and auction set the player-data file keeps.
    MVL_PlayerSession CurrentPlayerSession() const;

    // ---- own movement and position reports (client/world/MVL_Game_Movement.cpp) ---------------------
    // Every frame in a world: keys, auto-run, following and click-to-move become the own character's
    // movement flags; it moves, and the chase camera follows.
    void UpdateAvatarMovement();
    // POSITION_UPDATE on the 500 ms tick; standing still, only every second tick.
    void SendPositionUpdate();
    void ToggleRunWalk();
    void ToggleAutoRun();
    // The run action's speed in units per second; the run animation plays at speed / 230.
    void SetAvatarRunSpeed(float speed) override;
    void ResetAvatarSpeeds();
    // Turns the own character about the vertical axis to the point (within 1 unit: not at all).
    void FaceAvatarTowards(const Vector3& point, int32_t updateCamera);
    void FaceEntity(uint32_t id, int32_t updateCamera);
    void DebugTeleport(float x, float y, float z);

    MVL_AvatarMovement m_movement;
    MVL_CameraScript m_cameraScript;         // runs while m_control.cameraCommand is set

    // ---- camera control (client/world/MVL_Game_Camera.cpp) --------------------------------------------
    // The orbit camera is on, the mouse-held mode is not 1 and no button is held or dragging.
    bool CameraKeysTurn() const;
    // The screen-edge scroll of the orbit camera.
    void UpdateCameraKeys();
    // The chase camera's tilt target, kept within -0.5 .. 0.25.
    void AdjustCameraPitch(float delta);
    // The orbit camera on or off, each mode keeping its own distance (and the orbit its yaw and pitch).
    void ToggleCameraMode(int32_t on);
    void ShowCameraModeText();
    // Bit 0: also without click-to-move; bit 1: the movement update's call of every frame.
    void TurnCameraBehindAvatar(int32_t flags);

    MVL_CameraControl m_camera;

    // ---- account, social, text and party messages: their records (client/protocol) -------------------
    MVL_MOTDState m_motd;
    MVL_ReplyTarget m_replyTarget;
    MVL_WarDiary m_warDiary;
    MVL_StoryQuests m_storyQuests;
    bool m_ownDataArrived = false;           // the own character's data came since the last scene entry
    bool m_tutorialPending = false;          // the tutorial is offered once the own data has come
    bool m_guildCreating = false;            // the guild name dialog waits for the player's name

    // Helpers of these handlers (client/protocol/MVL_Game_MessageText.cpp).
    // An "any" message shorter than the bytes its handler reads is corrupt (longer ones are taken).
    bool CheckAtLeast(const char* name, uint32_t size);
    // The receive record's payload read by offsets, bounded by its length.
    PayloadFields ReceivedFields() const;
    // The text formatted with the values into out (256 units): its length, 0 or less for nothing to show.
    int32_t FormatInto(uint32_t textId, char16_t* out, uint8_t count = 0, const uint32_t* values = nullptr);
    // The text table's last formatting met a name that is not cached: the message is held, its name asked.
    bool NameMissing();
    // A message line in the colour; the message window opens when its option is on.
    void AddMessageText(const char16_t* text, int32_t length, uint32_t colour);
    void AddMessageTextId(uint32_t textId, uint32_t colour, uint8_t count = 0, const uint32_t* values = nullptr);
    void AddInfoText(const char16_t* text, int32_t length, uint32_t colour, int32_t tag = 0, int32_t clear = 0);
    void AddInfoBlank(uint32_t colour);
    int32_t AddInfoTextId(uint32_t textId, uint32_t colour, uint8_t count = 0, const uint32_t* values = nullptr,
                          int32_t clear = 0);
    // The receive record held under (key, kind) and the name asked for (REQ_CHAR_NAME for kind 1,
    // REQ_GUILD_NAME for kind 0); false when no record could be had and the message is dropped.
    bool HoldReceivedMessage(uint32_t key, uint32_t kind);
    // The messages held for (key, kind) dispatched again, each from a copy; the receive record is put back.
    void ReplayBufferedMessages(uint32_t key, uint32_t kind) override;

    // ---- connection status, message of the day and mail (client/protocol/MVL_Game_AccountMessages.cpp) ----
    void OnEndOfZone(uint32_t);
    void OnRequestResult(uint32_t id);
    void OnFriendUpdateResult(uint32_t id);
    void OnMailSendOk(uint32_t);
    void OnMailSendFail(uint32_t);
    void OnMailFail(uint32_t);
    void OnMOTDVer(uint32_t);
    void OnMOTDMessage(uint32_t);
    void OnMOTDData(uint32_t);
    void OnMailData(uint32_t);
    void OnTutorialZoneIn(uint32_t);
    void OnTradeWindow(uint32_t);

    // An offer's DEST_CHAR must be the player (else the debugger line and false); then the yes/no replies,
    // {SRC_CHAR, own id, 8 bytes 0} each, are prepared with the player's position as their anchor.
    bool PrepareOfferReplies(uint16_t acceptId, uint16_t declineId);

    // ---- social messages (client/protocol/MVL_Game_SocialMessages.cpp) ---------------------------------
    void OnFriendList(uint32_t);
    void OnIgnoreList(uint32_t);
    void OnClanBarList(uint32_t);
    void OnGMList(uint32_t);
    void OnWho(uint32_t);
    void OnBrotherhood(uint32_t);
    void OnClanMemberList(uint32_t);
    void OnHallMemberList(uint32_t);
    void OnGuildMemberList(uint32_t);
    void OnClanOfficerList(uint32_t);
    void OnGuildOfficerList(uint32_t);
    void OnHallList(uint32_t);
    void OnGuildList(uint32_t);
    void OnArenaScore(uint32_t);
    void OnPKList(uint32_t);
    void OnCharName(uint32_t);
    void OnGuildName(uint32_t);
    void OnOfferJoinBrother(uint32_t);
    void OnOfferJoinClan(uint32_t);
    void OnOfferJoinGuild(uint32_t);
    void OnOfferGuildAlly(uint32_t);
    void OnClanUpdate(uint32_t);
    void OnClanWarList(uint32_t);
    void OnGuildWarList(uint32_t);
    void OnClanWarDeclare(uint32_t);
    void OnGuildWarDeclare(uint32_t);
    void OnWarDiary(uint32_t);
    void OnClanInfo(uint32_t);
    void OnGuildInfo(uint32_t);
    void OnClanPrestigeLog(uint32_t);
    void OnWhois(uint32_t);
    void OnGuildCreate(uint32_t);
    void OnClanTreasury(uint32_t);
    // A page is taken when its start condition holds: a new list of the kind when the reset flag or another
    // kind asks for one, its index (when it has one) and total taken.
    bool BeginListPage(int32_t kind, bool start, uint32_t total, const uint32_t* index);
    // The social window redrawn when the page brought entries.
    void EndListPage(int32_t firstRow, int32_t rowLimit);
    // Column 0 from the name cache of the kind; a missing name marks the row pending (0x80) and asks for it.
    void NameColumn(MVL_ListRow& row, uint32_t id, uint32_t kind, uint32_t colour);
    // The text into a column; its length.
    int32_t TextColumn(MVL_ListRow& row, int32_t column, uint32_t textId, uint32_t colour, uint8_t count = 0,
                       const uint32_t* values = nullptr);
    void StatusColumn(MVL_ListRow& row, int32_t column, uint8_t online);
    // The member and officer list pages of their layouts.
    void MemberListPage(const char* name, const char* trace, int32_t kind, uint32_t longSize);
    void OfficerListPage(const char* name, int32_t kind, bool clan);
    void GroupListPage(const char* name, const char* trace, int32_t kind, bool halls);
    void NameListPage(const char* name, const char* trace, int32_t kind, uint32_t colour);
    void WarListPage(const char* name, const char* trace, bool clans);
    void WarDeclarePage(const char* name, const char* trace, bool clans);
    void OfferQuestion(uint16_t acceptId, uint16_t declineId, uint32_t textId, uint8_t count, const uint32_t* values);

    // ---- party messages (client/protocol/MVL_Game_PartyMessages.cpp) -----------------------------------
    void OnOfferJoinParty(uint32_t);
    void OnPartyData(uint32_t);
    void OnPartyUpdate(uint32_t);
    void OnPartyFinder(uint32_t);
    // The small party window is open or the party screen is shown.
    bool PartyShown() const;

    // ---- world text, chat and held messages (client/protocol/MVL_Game_TextMessages.cpp) -----------------
    void OnString(uint32_t id);
    void OnBufferString(uint32_t id);
    void OnVarString(uint32_t id);
    void OnMultiStr(uint32_t id);
    void OnNPCMessage(uint32_t);
    void OnChat(uint32_t);
    void OnGenEmote(uint32_t);
    // The server text of a TYPE shown where the type says; VAR_STRING shows 0xF1 in white, raised.
    void ShowTypedText(const char16_t* text, int32_t length, uint8_t type, bool varString);
    // ---- own character data messages (client/protocol/MVL_Game_OwnDataMessages.cpp) --------------------
    static constexpr uint32_t kHitPointGauge = 56, kChiPointGauge = 57, kLevelGauge = 58;
    static constexpr uint32_t kFactionEffectSlot = 5;

    void OnPCData(uint32_t);
    void OnCharAttributes(uint32_t);
    void OnInventory(uint32_t);
    // Argument 0 skills, 1 powers, 2 stances.
    void OnAbilityList(uint32_t list);
    void OnChainPowList(uint32_t);
    void OnGoldUpdate(uint32_t);
    void OnCurWeight(uint32_t);
    // current x 100 / maximum in floating point, truncated; 0 when the maximum is 0.
    static int32_t GaugePercent(uint32_t current, uint32_t maximum);
    void SetGauge(uint32_t gauge, int32_t value);
    void ShowFactionEffect();


    // ---- entity movement messages (client/protocol/MVL_Game_MovementMessages.cpp) ----------------------
    static constexpr float kFacingStep = 0.034906585f;        // one facing byte step in radians
    static constexpr float kCreateRangeSquared = 9000000.0f;  // 3000 units
    static constexpr float kSlowDownRangeSquared = 250000.0f; // 500 units
    static constexpr float kMoveLockReportSquared = 25000.0f;
    static constexpr uint8_t kPlacement = 240, kSlowDown = 241, kLock = 242;
    static constexpr uint8_t kSprintMode = 3;
    static constexpr float kDefaultRunSpeed = 230.0f;

    void OnMovement(uint32_t);
    void OnJump(uint32_t);
    void OnAnimate(uint32_t);
    void OnAnimQueue(uint32_t);
    void OnMoveSpeedAllowed(uint32_t);
    void OnBeginSprint(uint32_t);
    void OnMoveSpeedCurrent(uint32_t);
    void OnMoveMarker(uint32_t);
    void OnMoveVector(uint32_t);
    void OnRelicPos(uint32_t);
    // The movement messages' size check: their corrupt line only at receive log level 2.
    bool CheckMovementSize(const char* name, uint32_t size);
    // The corrupt line of a message whose position, facing or rate is not a finite number.
    void ReportCorrupt(const char* name, bool movementLevel);
    // Level 2 trace lines of the own position that no ID filter holds back.
    void TraceOwnMovement(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // The own character moved and turned, the camera jumping with it; nothing when it is already there.
    void PlaceOwnCharacter(float x, float y, float z, float facing);
    // The squared distance from the player's position.
    float DistanceSquaredFromPlayer(float x, float y, float z) const;
    // The record a position message makes for an id the client does not know, placed and faced: characters
    // and class-3 objects only within 3000 units of the player (the squared distance the message gives),
    // class-2 objects at any distance, other classes never. The server is asked for the entity with the
    // request kind. Null when the rule refuses or no record can be had.
    MVL_EntityRecord* CreateEntityInRange(uint32_t id, float x, float y, float z, float facing, double distanceSquared,
                                          uint8_t requestKind);
    // The out-of-range bit of a character's handle cleared when it is back in range at the position;
    // players are asked again.
    void BackInRange(MVL_CharacterRecord& record, bool stale, float x, float y, float z);
    // The follow-on ids of an animation queue into the character's queued actions, played as each action ends.
    static void FillFollowOn(MVL_CharacterRecord& record, const uint16_t* ids, uint8_t count, float rate);

    bool m_clockResync = false;              // the next MOVEMENT re-bases the server clock

    // ---- item, trade, merchant, container and auction messages (client/protocol/MVL_Game_ItemMessages.cpp) ----
    static constexpr uint32_t kSpecialVendor = 0xFEEDFACE;   // the merchant id of a vendor list
    static constexpr uint32_t kMaxAuctionRowsPerMessage = 2;

    void OnMouseSlot(uint32_t);
    void OnSetItem(uint32_t);
    void OnSetItem2(uint32_t);
    void OnSidePocketData(uint32_t);
    void OnPCTradeReq(uint32_t);
    void OnBeginTrade(uint32_t);
    void OnBeginWager(uint32_t);
    void OnTradeAgree(uint32_t);
    void OnTradeData(uint32_t);
    void OnEndTrade(uint32_t);
    void OnEndWager(uint32_t);
    void OnTradeSlot(uint32_t);
    void OnTradeGold(uint32_t);
    void OnTradeFlag(uint32_t);
    void OnMerchantInventory(uint32_t id);
    void OnVendorList(uint32_t);
    void OnClanUpgrInv(uint32_t);
    void OnLootData(uint32_t);
    void OnStashData(uint32_t);
    void OnRelicData(uint32_t);
    void OnAuctionList(uint32_t);
    void OnItemEvaluated(uint32_t);
    void OnIdentPrice(uint32_t);
    void OnBreakItemIcon(uint32_t);
    // 0x10 for the item types 11-14 and 111-114 (the upper 16 bits), 8 for other items, 0 for item 0.
    static uint8_t ItemKindFlag(uint32_t item);
    void BeginTrade(const char* trace, uint32_t wager, uint32_t title);
    void EndTrade(const char* trace);
    // The container message's record filled and its stash tab byte; false when its size does not match.
    bool TakeContainer(const char* name, const char* trace, uint32_t type, uint8_t& tab);
    // The shop list from a received page of ids and their prices, until the first zero id.
    MVL_ShopList ReadShopList(plat::ByteReader& r, uint32_t merchant, uint32_t kind, uint32_t page, uint32_t ids);
    void OpenInventoryUnlessShown();
    // The yes/no replies emptied with the own avatar's position now as their anchor.
    void ResetDialogReplies();

    MVL_ItemDealings m_items;

    // ---- item slots, the mouse cursor and item placement (client/world/MVL_Game_ItemSlots.cpp) ----------
    static constexpr uint32_t kSlotLocations = 230;            // 0 the ground, 1 the cursor, 2-229 the slots
    static constexpr uint32_t kTooltipChars = 1024;

    // One server placement; the windows that show the location are drawn again.
    void PlaceItem(uint32_t item, uint8_t count, uint8_t loc, uint8_t flags);
    // left 1 for the left button; keys bit 0 Shift, bit 1 Alt.
    void OnItemSlotClick(int32_t loc, int32_t left, int32_t x, int32_t y, int32_t keys) override;
    // Slot 1-6 of the loot window or 1-16 of the stash or relic vault window; other slots do nothing.
    void OnContainerSlotClick(int32_t slot, int32_t left, int32_t x, int32_t y, int32_t keys) override;
    void UsePower(uint32_t power);
    void UseSkill(uint32_t skill);
    // Table type 0 items, 2 powers, 3 skills; tooltip flags bit 0 leaves the description out.
    void ShowSlotTooltip(uint32_t id, uint32_t type, uint32_t tooltipFlags, uint32_t object, int32_t detailed,
                         const char16_t* extra, int32_t extraLength);
    // Into out (capacity characters), each piece ended by the GUI's line break; the length.
    int32_t BuildItemTooltip(uint32_t id, uint32_t type, uint32_t tooltipFlags, int32_t detailed,
                             const char16_t* extra, int32_t extraLength, char16_t* out, int32_t capacity);
    void ResetCursorMode() override;
    // The record of a location; none for a location that holds nothing (a container location only while
    // its container type is open, the partner's offer only during a trade).
    std::optional<MVL_SlotRef> ItemSlot(uint32_t loc);

    // Helpers of the slot clicks.
    void ClickActionBarSlot(uint32_t loc, int32_t keys);
    void RightClickSlot(uint32_t loc, int32_t keys);
    // The entry onto the cursor: mode 2 skill, 3 power, 4 chain power.
    void PickOntoCursor(int32_t mode, uint32_t id, int32_t icon);
    // The context item set and the item menu opened at the mouse.
    void OpenItemMenu(uint32_t item, uint8_t count, uint32_t loc);
    // The action bar drawn again when it shows the page of the location.
    void RefreshActionBarFor(uint32_t loc);
    void SendWeapon(uint32_t item, uint32_t loc);
    MVL_ItemCursor m_cursor;

    // ---- inventory, container, merchant, trade and auction windows (client/world/MVL_Game_ItemWindows.cpp) --
    // Each window is drawn whole from the slot records and lists; nothing is kept between fills.
    void RefreshInventoryWindow() override;
    void RefreshInventoryIfShown() override;
    void SelectInventoryGroup(int32_t group) override;
    void SelectStashGroup(int32_t group) override;
    void RefreshContainerWindow() override;
    void TakeAllFromContainer() override;
    void CloseLootWindow() override;
    void ShowGoldInfo() override;
    void RefreshSidePockets() override;
    void RefreshTradeWindow() override;
    // show 1: a trade record's session ended first, the window shown (emptied with clear); 0: closed.
    void OpenTradeWindow(int32_t show, int32_t clear) override;
    void RefreshMerchantWindow() override;
    void RefreshClanUpgradeWindow() override;
    void CloseMerchant() override;
    void RefreshAuctionWindow() override;
    // An item's icon, count and tooltip into a slot object; false (the slot cleared) for an empty slot or
    // an item not in the table.
    bool ShowItemInSlot(uint32_t object, uint32_t item, uint8_t count, uint8_t flags);
    void ShowEmptySlotText(uint32_t object, uint32_t textId, uint32_t colour);
    void SetNumberText(uint32_t object, uint32_t colour, const char* format, uint32_t first, uint32_t second = 0);
    struct ShopRowObjects {
        uint32_t icon, name, price;
    };
    void FillShopRows(const MVL_ShopList& list, uint32_t tableType, const ShopRowObjects (&rows)[7]);

    // ---- world state, camera, journal and game-master messages (client/protocol/MVL_Game_WorldMessages.cpp) --
    void OnWeather(uint32_t);
    void OnGameTime(uint32_t);
    void OnConstFX(uint32_t);
    void OnCameraCommand(uint32_t);
    void OnUICommandMessage(uint32_t);
    void OnQuestDynamic(uint32_t);
    void OnQuestStory(uint32_t);
    void OnSpawnDetail(uint32_t);
    void OnSpawnPos(uint32_t);
    void OnServerSpawn(uint32_t);
    void OnTagFlag(uint32_t);
    void OnGMWarList(uint32_t);
    // The corrupt line of a message whose values cannot be used.
    void ReportCorrupt(const char* name);
    // The character the constant effects of an id play on; null when none may.
    CZPH_CharBase* ConstantEffectTarget(uint32_t id);
    // Information lines in the colours, the first one written clearing the box; a text that formats to
    // nothing adds no line. Then the information window is shown.
    struct InfoText {
        uint32_t textId;
        uint32_t value;
        uint32_t colour;
    };
    void ShowInfoTexts(std::initializer_list<InfoText> texts);

    MVL_DynamicQuests m_dynamicQuests;
    MVL_GMWarList m_gmWarList;

    // ---- server UI commands (client/world/MVL_Game_UICommands.cpp) ---------------------------------------
    // The server's window command: window 0-22 (19 none) and its element; command 0 hide, 1 show, 2 show
    // and light the element's indicator for param ms (0: until switched off), 3 indicator off, 4 page or
    // zoom (param non-zero: back or up), 5 select row param + 1 of the merchant (window 22).
    void OnUICommand(uint8_t window, uint8_t sub, uint8_t command, uint32_t param) override;
    // Windows 6-12 by their screen's UI state, 13-18 by their open flag; the others are never skipped.
    bool IsCommandedWindowShown(uint8_t window);
    void HideCommandedWindow(uint8_t window);
    // Windows 1-7 open every time; 8-18 with their list request, only when not shown yet.
    void ShowCommandedWindow(uint8_t window);
    void SetCommandedIndicator(uint8_t window, uint8_t element, int32_t on, uint32_t milliseconds);
    void PageCommandedWindow(uint8_t window, int32_t back);

    // ---- entity presence messages (client/protocol/MVL_Game_EntityMessages.cpp) --------------------------
    static constexpr uint32_t kFallbackNPCType = 425;

    void OnPCInfo(uint32_t);
    void OnNPCInfo(uint32_t);
    void OnSpObjInfo(uint32_t);
    void OnObjectInfo(uint32_t);
    void OnTargetData(uint32_t);
    void OnTargeting(uint32_t);
    void OnEntityState(uint32_t);
    void OnRemoveEntity(uint32_t);
    void OnAddAttachment(uint32_t);
    void OnRemoveAttachment(uint32_t);
    void OnModelID(uint32_t);
    void OnSetFlag(uint32_t id);
    // The class of an entity id, its top four bits: 1 and 4 characters, 2 and 3 game objects.
    static uint32_t EntityClass(uint32_t id) { return id >> 28; }
    static bool IsCharacterId(uint32_t id) { return EntityClass(id) == 1 || EntityClass(id) == 4; }
    static bool IsObjectId(uint32_t id) { return EntityClass(id) == 2 || EntityClass(id) == 3; }
    bool m_targetConfirmed = false;          // the server confirmed the selected target

    // ---- combat, stance and stat messages (client/protocol/MVL_Game_CombatMessages.cpp) -------------------
    void OnAttackMode(uint32_t);
    void OnCombatFeedback(uint32_t);
    void OnStance(uint32_t);
    void OnWeapon(uint32_t);
    void OnRdyWeapon(uint32_t);
    void OnDuelChallenge(uint32_t);
    void OnTeamChallenge(uint32_t);
    void OnResusOffer(uint32_t);
    void OnOfferGuard(uint32_t);
    void OnGuardRange(uint32_t);
    void OnHitPoint(uint32_t id);
    void OnChiPoint(uint32_t id);
    void OnStatUpdate(uint32_t id);
    void OnPrimaryStatUpdate(uint32_t);
    void OnDamageUpdate(uint32_t);
    void OnTemplateUpdate(uint32_t);
    void OnLvlGauge(uint32_t);
    void OnEffect(uint32_t);
    void OnAddEffectIcon(uint32_t);
    void OnRemoveEffectIcon(uint32_t);
    // The target health of a character: the bar, and the target window's gauge or the whole window.
    void ShowTargetHealth(const MVL_CharacterRecord& character, uint8_t percent, bool relationChanged);
    void CombatLine(const MVL_CharacterRecord* attacker, uint32_t attackerId, uint32_t targetId, int32_t feedback,
                    uint8_t hitKind);
    void FloatingNumber(uint32_t targetId, int32_t feedback, uint8_t hitKind);
    // The offer's yes/no replies, both with the payload, anchored at the player's position.
    void SetOfferReplies(uint16_t acceptId, uint16_t declineId, const plat::ByteWriter& payload);
    void RedrawCharacterWindowIfShown();
    // Where the entity's record places it, seen from the player's.
    MVL_Vec3 FromPlayer(const MVL_EntityRecord& entity) const;

    MVL_TrackedEntity m_trackedEntity;
    // ---- action bar, chain powers and cooldowns (client/world/MVL_Game_ActionBar.cpp) -------------------
    static constexpr uint32_t kFirstActionSlotObject = 24;
    static constexpr uint32_t kFirstBarLocation = 28;
    static constexpr uint32_t kBarSlots = 10;
    static constexpr uint32_t kCellFullText = 2104;

    // The ten slots of the shown page (only while the hotbar is shown), then the cooldowns.
    void RefreshActionBar() override;
    // Slot 0-9 of the shown page used as its kind says.
    void UseActionSlot(int32_t slot) override;
    // Every shown slot of a running cooldown faded; records found over are released.
    void UpdateCooldowns() override;
    // A running cooldown's fade: 0.25 at its start to 0.5 before its end, 1.0 at and past its end.
    static float GetCooldownAlpha(const MVL_Cooldown& record, uint32_t now);
    // The three shown chains (only while their window is shown), then the cooldowns.
    void RefreshChainPowerBar() override;
    void ScrollChainPowerBar(int32_t down) override;
    // Row 1-3 of the shown chains; left 1 for the left button, 0 for the right; keys bit 1 is Alt.
    void OnChainPowerSlot(int32_t row, int32_t left, int32_t keys) override;
    // Row 1-3, cell 1-5.
    void OnChainPowerGridClick(int32_t row, int32_t cell, int32_t left) override;
    // Leaving the world: every record back to the pool.
    void ClearCooldowns() { m_cooldowns.Clear(); }
    // COOLDOWN 0x5032 (power), 0x5033 (skill), 0x5034 (chain power) (client/protocol/MVL_Game_CooldownMessages.cpp).
    void OnCooldown(uint32_t messageId);

    static constexpr uint32_t kMaxCooldownMs = 0x7FFFFFFF;
    CooldownList m_cooldowns;

    // ---- journal, item descriptions and the amount dialog (client/world/MVL_Game_Journal.cpp) -------------
    static constexpr uint32_t kJournalBox = 623;
    static constexpr uint32_t kAmountEntryBox = 106;
    static constexpr int32_t kStoryQuestsShown = 22;

    void RefreshJournalWindow() override;
    void ShowGMWarList();
    // Only for a game master: the war-list line's (1-based) details in the information window.
    void OpenWarEntryDetails(int32_t line);
    void ShowWarEntryDetails(int32_t line);
    void PageStoryQuests(int32_t next) override;
    // The typed amount (its magnitude) into the replies of the dialog's kind.
    void PrepareAmountReplies() override;
    // The magnitude of the typed decimal number, held to 2147483647.
    static uint32_t ParseAmount(const char* text);
    // With the stash open: the amount dialog for gold into or out of it.
    void OpenGoldEntryForStash();
    // The amount dialog for the own gold of the trade window.
    void OpenGoldEntryForTrade();

    // ---- item descriptions, set texts, effect icons, the respawn prompt and the forum ----------------------
    // ---- (client/world/MVL_Game_InfoWindows.cpp) -----------------------------------------------------------
    static constexpr uint32_t kDescriptionParts = 5;     // the part ids an evaluated item can name
    static constexpr uint32_t kFirstEffectIcon = 806;
    static constexpr uint32_t kEffectIcons = 10;

    // Name, extra-data lines and (unless flags bit 0) description of the entry into the scrolling box, then
    // the parts' (at most five); clear non-zero empties the box first. The box takes the wheel.
    void ShowItemDescription(uint32_t box, uint32_t item, uint32_t type, int32_t clear, uint8_t parts,
                             const uint32_t* partIds, int32_t flags) override;
    // The set's bonus lines into the information box; false for a set without any.
    bool ShowSetItemText(uint32_t set) override;
    // The icon's tooltip on a slot object whose icon is set: kind is the table type, value the tooltip flags.
    void SetSlotIcon(uint32_t id, uint32_t kind, uint32_t value, uint32_t object, int32_t tooltip, int32_t first,
                     int32_t second) override;
    // The own effects (newest first) on the effect bar.
    void RefreshEffectIcons() override;
    // The item of the open question in the information window.
    void ShowDialogItemInfo() override;
    // While the death notice is up: yes asks to respawn, no says so in the information window.
    void AnswerRespawnPrompt(int32_t yes) override;
    // The forum window closed when open, else opened for this player at the first login server.
    void ToggleForumWindow() override;
    void ShowChainPowers() override;
    void ClearNpcMessageFlag() override { m_dialogueShown = false; }
    // The journal's war-list line clicked.
    void ShowQuestStepDetails(int32_t tag) override { OpenWarEntryDetails(tag); }
    void OpenGoldEntryForTarget() override { OpenGoldEntryForStash(); }
    void OpenGoldEntryForMerchant() override { OpenGoldEntryForTrade(); }

    // ---- slash commands (client/world/MVL_Game_ChatCommands.cpp, MVL_Game_AdminCommands.cpp) ----------
    // The own flags word the server gives (PC_DATA, the flag messages) marks a game master.
    static constexpr uint32_t kGameMasterPrivilege = 0x8000;
    bool IsGameMaster() const { return (m_data.m_own.record.flags & kGameMasterPrivilege) != 0; }
    static constexpr uint32_t kUnknownCommandText = 147;
    static constexpr uint32_t kInvalidArgumentText = 148;
    static constexpr uint32_t kMissingArgumentText = 149;

    // A line of at least two characters that begins with "/": "/" and one digit runs that macro, anything
    // else is split without its slash and interpreted. What the last command answered.
    int32_t PreprocessChatLine(const char16_t* text, int32_t length) override;
    // The line in the word splitter; word 0 is the command word.
    int32_t ExecuteChatCommand();
    void ExecuteGMCommand();
    void ExecuteGuildCommand();
    void ExecuteClanCommand();
    // A number of 0 closes the log file (text 146), any other opens it (143, 144 when open, 145 when it
    // cannot be made). The message log shows no text.
    void ToggleChatLog(const char* text);
    void ToggleMessageLog(const char* text);
    // The selected target's handle is a player character, a non-player character, a game object.
    int32_t IsTargetPlayer();
    int32_t IsTargetNPC();
    int32_t IsTargetObject();

    // ---- chat display (client/world/MVL_Game_ChatDisplay.cpp) -------------------------------------------
    static constexpr int32_t kAnnouncements = 16;
    static constexpr int32_t kAnnouncementChars = 256;
    static constexpr uint32_t kPrefixColour = 0xFF7FFFFFu;

    // The sender prefix of a chat line into buffer (kSenderChars units): "*" for clan and officer lines of
    // level 1501 and above, the name, the rank's text in parentheses (cut to what fits), ": ". -1 while the
    // name is not cached.
    int32_t FormatChatSender(uint32_t characterId, char16_t* buffer, uint32_t type, uint32_t rank, uint32_t level) override;
    // In a world a line of the message box in the colour; outside it the message box dialog.
    void ShowSystemString(uint32_t textId, uint32_t colour) override;
    // The last 16 announcements with the time they came, for the history command.
    void RecordAnnouncement(const char16_t* text, int32_t length, uint32_t colour) override;
    void ShowAnnouncementHistory() override;
    // The chat box redrawn from the chat lines with the tab's chat types (game-master broadcasts always).
    void ShowChatTab(int32_t tab) override;
    // The selected channel tab's name into the label of the current layout.
    void RefreshChatTabLabel();

    struct Announcement {
        char16_t text[kAnnouncementChars];
        uint32_t length;
        uint32_t colour;
        int64_t time;                        // seconds since 1970
    };
    CPooledList<Announcement> m_announcements;
    std::function<int64_t()> m_wallClock;    // seconds since 1970; the system's unless a test sets its own

    // ---- chat input, layouts, chat lines and held names (client/world/MVL_Game_ChatInput.cpp) ------------
    // 1 the next layout, any other the previous; the chat box redrawn and the layout kept for the screen width.
    void CycleChatLayout(int32_t step) override;
    // 1 puts the prompt (text 960) into the chat entry box, 0 empties it for typing; the prompt flag follows.
    void ActivateChatInput(int32_t on) override;
    bool IsChatInputActive() const override;
    // The menu action's command prefix typed into the chat entry box (the guild form for a guild variant
    // code), then the pending list entry's name or the player target's name where the prefix takes one.
    void StartChatWithPrefix(uint32_t actionCode) override;
    // Entity 0 is the target; the first character typed with the flag, a blank after the name when asked.
    void TypeEntityNameIntoChat(int32_t entity, int32_t firstFlag, int32_t blank) override;
    // The text into the chat entry box, its first character starting the input afresh.
    void TypeIntoChatInput(const char* text);
    // "/", the selected tell partner, "> "; false when no partner with a name is selected.
    bool StartTellToSelectedName() override;
    bool IsBroadcastMode() const override;
    bool IsBroadcastPopupOn() const override;
    // The window layout's open flags of the message and chat windows: new lines show them again.
    bool IsMessageWindowOptionOn() const override;
    bool IsChatWindowOptionOn() const override;
    uint32_t GetSelectedChatTab() const override;
    // The first quest of the journal page last shown.
    uint16_t GetLastStoryQuestIndex() const override;
    void AddChatLogLine(const char16_t* text, int32_t length, uint32_t type, const char16_t* prefix,
                        int32_t prefixLength, uint32_t colour) override;
    void FilterChatLine(char16_t* text, int32_t length) override;
    void ClearChatLog() override;
    // 1 when the text table's last formatting missed a character or guild name: the received message is
    // held (when a record can be had) and the name asked for.
    int32_t RequestMissingName() override;

    uint32_t m_pendingListName = 0;          // the social list entry clicked last, until a prefix takes its name

    // ---- filter option window (client/world/MVL_Game_FilterWindow.cpp) ---------------------------------
    // Each opens the window on one mask (an open one is cancelled first): a chat tab's 0-5, the friendly
    // filter in view 0 (the mask) or 1 (its complement), the game filters, the label filter.
    void OpenChatTabSettings(int32_t tab) override;
    void OpenTargetFilterSettings(int32_t view);
    void OpenGameFilterSettings();
    void OpenLabelFilterSettings();
    void RefreshFilterWindow();
    // Row 1-7 of the page shown; a chat tab's own type stays set.
    void ToggleFilterOption(int32_t row) override;
    void PageFilterOptions(int32_t previous) override;
    // The mask sent for its filters (a chat tab only while it is the selected channel), the window closed.
    void ApplyFilterSettings() override;
    // The mask put back as it was when the window opened, the window closed.
    void CancelFilterSettings() override;

    MVL_FilterWindow m_filterWindow;

    // ---- skill, power and stance lists; character and party windows (client/world/MVL_Game_AbilityLists.cpp,
    //      MVL_Game_CharacterWindows.cpp) -----------------------------------------------------------------
    enum AbilityListKind : uint32_t { kSkillList, kPowerList, kStanceList };
    // One list's store as its screen reads it; an index at or past the capacity is never loaded.
    struct AbilityListView {
        MVL_AbilityEntry* entries;
        uint32_t capacity;
        uint16_t count;
        int32_t points;
        uint32_t& firstShown;
        const MVL_AbilityEntry* Loaded(int64_t index) const;
        // Loaded and below the server's count.
        const MVL_AbilityEntry* Listed(int64_t index) const;
    };
    AbilityListView AbilityList(AbilityListKind kind);
    // The seven rows from the first shown, the points and the raise buttons (shown only with points).
    void RefreshAbilityList(AbilityListKind kind);
    // Down asks the server for the page when its last row is not held yet.
    void PageAbilityList(AbilityListKind kind, int32_t up, int32_t step);
    // Row 1-7 of the shown page.
    void RaiseAbility(AbilityListKind kind, int32_t row);
    // Row 1-7; keys bit 1 (Alt) puts the entry on the shown action-bar page, a plain left click picks it.
    void OnAbilityListClick(AbilityListKind kind, int32_t row, int32_t leftButton, int32_t keys);
    void RefreshSkillList() override;
    void RefreshPowerList() override;
    void RefreshStanceList() override;
    void PageSkillList(int32_t up, int32_t step) override;
    void PagePowerList(int32_t up, int32_t step) override;
    void PageStanceList(int32_t up, int32_t step) override;
    void RaiseSkill(int32_t row) override;
    void RaisePower(int32_t row) override;
    void RaiseStance(int32_t row) override;
    void OnSkillListClick(int32_t row, int32_t leftButton, int32_t keys) override;
    void OnPowerListClick(int32_t row, int32_t leftButton, int32_t keys) override;
    void RefreshCharacterWindow() override;
    // The party screen's five panels and, when shown, the small party window.
    void RefreshPartyWindow() override;
    void PagePartyMembers(int32_t up) override;
    void TogglePartyDisplay() override;

    // ---- loading screen images (client/world/MVL_Game_LoadingScreen.cpp) ----------------------------
    struct ScreenPlacement {
        int32_t x = 0, y = 0, width = 0, height = 0;
    };
    // On: mask, a picture other than the one shown last, bar shadow and bar, once until switched off, and
    // only when the progress-bar file names pictures. Off: the four images released.
    void ShowLoadingScreen(int32_t on);
    // Kind 1 percent of the screen, 2 a pixel rectangle, 3 centred, any other the whole screen; all one
    // pixel up and left. Worked in 64 bits, so a picture wider than the screen is centred too.
    ScreenPlacement PlaceByDisplayType(int32_t kind, const MVL_Rect& rect) const;
    // ---- context menus and menu actions (client/world/MVL_Game_ContextMenus.cpp) ------------------------
    // Menu type 1-34 filled and shown at the last mouse position, or in place (flag 0, for submenus); a type
    // without rows shows nothing. The type.
    int32_t BuildContextMenu(int32_t type, int32_t atMouse) override;
    // The menu window with count rows (at most 10) at (x, y), each row's label written.
    void ShowPopupMenu(const uint32_t* codes, int32_t count, int32_t x, int32_t y);
    // The menu of an entity by its handle's kind: players 1, non-players 2, game objects without flag bit 0 3.
    void OpenContextMenuFor(uint32_t handleKind, uint32_t flags);
    void OpenTargetContextMenu() override;
    // Row 1-10 of the menu run; rows outside it only hide the menu.
    void ExecuteMenuAction(int32_t row) override;
    // Invitations of a player target; nothing without a target.
    int32_t InviteTargetToClan();
    int32_t InviteTargetToGuild();
    // The yes/no question whether to act on the context item's slot; nothing without one.
    void ConfirmMenuItemSlotClick();
    // The selected tell partner dropped (text 291), the tell label refreshed.
    void ClearTellTarget() override;

    MVL_ContextMenu m_contextMenu;
    // ---- social lists, their pages and the tell target (client/world/MVL_Game_SocialWindow.cpp) --------
    // The list window's rows into the text box of its kind: clear first, rows skipped by the scroll offset
    // (those marked never skipped excepted), at most rowLimit numbered rows when above 0.
    void FillSocialList(int32_t clear, int32_t firstRow, int32_t rowLimit) override;
    // Previous 1 the page before, 0 the next: server lists ask for 22 entries from the page's first index,
    // another list shown starts the list from 0; the request marks the list window to start anew.
    void PageFriendList(int32_t previous) override;
    void PageBrotherList(int32_t previous) override;
    void PageIgnoreList(int32_t previous) override;
    void PageClanBanList(int32_t previous) override;
    // The who list, the party finder or the game masters, whichever is shown; else the who list from 0.
    void PageWhoLists(int32_t previous) override;
    // Clan members (a game master's by category), hall members back to the halls, guild members back to
    // the guilds; any other list: the guild list from 0.
    void PageClanLists(int32_t previous) override;
    // Lists that arrive whole scroll locally by 16 or 8 rows.
    void ScrollLargeSocialList(int32_t previous) override;
    void ScrollSmallSocialList(int32_t previous) override;
    // Guilds and guild officers scroll by 16; guild members ask the server by 10.
    void PageGuildLists(int32_t previous) override;
    // The entry's name becomes the pending name; a hall or guild opens its members, any other entry starts
    // a chat line with its name.
    void OnSocialListEntryClicked(int32_t tag) override;
    void OpenSocialListMenu() override;
    // The selected tell partner's name into the tell tab, shown (with show) when hidden; no partner hides it.
    void RefreshTellTargetLabel(int32_t show) override;
    // The ability list's screen from that page.
    void SetListPage(CMVL_UIWorldHost::ListPage list, int32_t page) override;
    // The guild name dialog's name sent once the server offered the creation; the dialog closed always.
    void SubmitGuildCreation() override;

    // ---- options window pages (client/world/MVL_Game_OptionsWindow.cpp) ---------------------------------
    // Each page's controls written back from the stored settings, so a page always shows the stored state.
    void ShowGraphicsOptions() override;
    void ShowSoundOptions() override;
    void ShowInterfaceOptions() override;
    void ShowEffectOptions() override;

    // ---- tips, message of the day and tutorial prompt (client/world/MVL_Game_Tips.cpp) -------------------
    static constexpr uint32_t kTipsOffFlag = 0x02;       // of the own character's client flags
    static constexpr uint32_t kWelcomeShownFlag = 0x20;
    static constexpr int32_t kWelcomeLines = 10;         // tip entries 0-9 greet a new player; the tips follow

    // The ten welcome lines the first time, later a random tip; nothing while tips are turned off.
    void ShowTipOfTheDay();
    // The tip after the current one, the first tip after the last.
    void ShowNextTip() override;
    // Tips turned off when the window's box is checked, on otherwise; the window hidden.
    void CloseTipWindow() override;
    // The stored lines into the information window.
    void ShowMOTD();
    void OfferTutorial();
    void AnswerTutorialPrompt(int32_t stay) override;
    // Open 1 opens the help window (an open forum window closed first), 0 hides it.
    void ToggleHelpWindow(int32_t open) override;
    // The tip entry formatted from the tip table into out (256 units): its length, 0 or less for none.
    int32_t FormatTip(int32_t index, char16_t* out);

    MVL_TipState m_tips;

    // ---- shared game routines (client/world/MVL_Game_SharedRoutines.cpp) -----------------------------
    void AttackTarget(int32_t flag) override;
    // 0 for the dead (1) and seated (2) states.
    static int32_t IsActiveState(uint8_t state);
    // Whether the own character can act: not dead, not seated.
    bool IsActiveState() const override;
    static uint32_t GetCarriedItemEffect(uint32_t item);
    // Clan values of 55000 and above are clan marks; 0 has no logo.
    uint32_t GetClanLogoFor(uint32_t clan) const;

    // ---- targeting, following and the target window (client/world/MVL_Game_Targeting.cpp) ----------------
    static constexpr float kTargetRangeSq = 9000000.0f;       // 3000 units
    static constexpr float kFollowRangeSq = 2250000.0f;       // 1500 units
    // Quiet 0 announces the new target and asks for no target data; none (null) deselects.
    void SelectTarget(CZPH_RegistryEntry* entry, int32_t quiet) override;
    void FaceTarget() override;
    // 1 when the entity is or became the target.
    int32_t TargetEntityById(uint32_t id);
    void ReselectLastTarget() override;
    // 1 players, 2 non-players, 3 flagged non-players, 4 friendly players, 5 hostile characters.
    void CycleTarget(int32_t kind) override;
    // Mode 0 follow, 1 approach to attack, 2 approach to use; 1 when following began.
    int32_t FollowTarget(int32_t mode) override;
    void StopFollowing(uint32_t textId) override;
    void TargetTellName() override;
    // The guarded entity made the target; false when there is none or it cannot be targeted.
    bool TargetTrackedEntity() override;
    // Row from 1: of the small party window (skipping the own character) or of the party screen's panels.
    void TargetPartyMember(int32_t row, int32_t skipOwn) override;
    void RefreshTrackedEntity() override;
    void RefreshTargetWindow(int32_t savePosition) override;
    // The label colour of a character by its relation (flag bit 0: yellow).
    static uint32_t RelationColour(const MVL_EntityRecord& record);

    MVL_TargetingState m_targeting;

    // ---- targets, the own character, world objects and the windows' open flags
    //      (client/world/MVL_Game_AvatarAndObjects.cpp; the power range in MVL_Game_ItemSlots.cpp, the take-all
    //      check in MVL_Game_ItemWindows.cpp) ---------------------------------------------------------------
    static constexpr uint32_t kMoveMarkerEffect = 497;
    bool IsFollowing() const override;
    // 0 follow, 1 to attack, 2 to approach; meaningful while following.
    int32_t GetFollowMode() const override;
    // Characters and objects with flag bit 0 (the peaceful ones, named in yellow) and the dead never are.
    bool CanAttack(const MVL_EntityRecord& entity) const override;
    // Kind 1 powers reach as far as the drawn weapon, kind 2 up to 3000 units; false for the others.
    bool GetPowerRange(uint32_t power, float& range) const override;
    // The own pending action and its running flag.
    void ClearActionFlags() override;
    // False while there is no own model.
    bool GetOwnModelPose(MVL_Vec3& position, float& heading) const override;
    void StopAutoRun() override;
    // About the vertical axis, the camera following at once.
    void TurnAvatar(float radians) override;
    void SetTargetHealthPercent(uint32_t percent) override;
    void ReleaseWorldCamera() override;
    void ClearMovementQueues() override;
    void SetEntityAnimationRate(uint32_t id, float rate) override;
    void PlaceWorldObject(CZPH_RegistryEntry* handle, const Matrix4& world) override;
    void FollowAvatar(const Matrix4& placement) override;
    // The queued object's engine model at its record's place; 1 when it was made.
    int32_t CreateWorldObject(MVL_EntityRecord& record) override;
    // The record's engine model of the type, named by the label text, stamped with the kind; 1 when made.
    int32_t MakeObjectModel(MVL_EntityRecord& record, uint32_t model, uint32_t label, uint8_t kind);
    void RemoveSpawnPointMarkers() override;
    // 0x11-0x13 rain, 0x21-0x23 snow, light to heavy; any other code stops the weather.
    void SetWeather(uint32_t weather) override;
    bool IsActionBarShown() const override;
    bool IsContainerWindowOpen() const override;
    bool IsTradeWindowOpen() const override;
    // The open container is of a type that has a take-all request.
    bool CanTakeAllFromContainer() const override;
    // The click-to-move marker at the destination while click-to-move runs, put there again when the
    // destination changed; gone once it ends.
    void UpdateMoveMarker();
    // The marker given back, at every world entry and with the world camera.
    void ReleaseMoveMarker();

    // ---- name labels, floating texts, target markers and HUD gauges (client/world/MVL_Game_Labels.cpp) ---
    static constexpr float kLabelRangeSq = 2250000.0f;        // 1500 units
    static constexpr float kFloatingTextRise = 75.0f;
    void UpdateCharacterMarkers(MVL_CharacterRecord& record, const Vector3& own);
    void UpdateCharacterLabel(MVL_CharacterRecord& record, int32_t show) override;
    void UpdateObjectLabels() override;
    void UpdateObjectLabel(MVL_EntityRecord& record, int32_t show);
    void DrawFloatingTexts() override;
    void DrawTargetMarkers() override;
    void UpdateHUDGauges(int32_t animate) override;
    // Bits 1-6 select the clan marks 55001-55006, bit 0 characters of none of them.
    static bool MatchesClanMask(const MVL_CharacterRecord& record, uint32_t mask);
    // The box of a character or game object in its own space, the matrix moved to the box's centre; false
    // without an engine object.
    bool GetEntityBox(const CZPH_RegistryEntry* entry, Vector3& half, Matrix4& matrix) const;

    // ---- target health bar and arrow (client/world/TargetMarkers.cpp) ------------------------------------
    // Start-up: the arrow, the health bar from their settings and the floating texts' font; 0 when the health
    // bar's texture is missing.
    int32_t InitTargetMarkers(CZPH_Renderer* renderer);

    CMVL_TargetHealthBar m_targetHealthBar;
    CMVL_TargetArrow m_targetArrow;
    CZPH_Font m_floatingTextFont;            // "iarial.fnt", the font of the engine's statistics

    CMVL_WordSplitter m_wordSplitter;
    CMVL_MacroList m_macroList;
    CMVL_ChatLog m_chatLines;                // the lines of the chat box, for redrawing it by channel tab
    CMVL_ChatFilter m_chatFilter;
    MVL_CommandSettings m_commandSettings;

    // ---- map views and map markers (client/world/MVL_Game_MapViews.cpp) --------------------------------
    static constexpr uint32_t kMiniMapObject = 35;
    static constexpr uint32_t kMiniMapNameObject = 36;        // its tooltip names what is under the pointer
    static constexpr uint32_t kWorldMapObject = 892;
    static constexpr uint32_t kWorldMapPointBox = 895;
    static constexpr uint32_t kWorldMapAreaBox = 900;
    static constexpr float kNearPointSq = 40000.0f;           // 200 units
    // Pointer kinds of both map windows.
    static constexpr int32_t kMapPointerMoved = 0, kMapPointerClicked = 1, kMapPointerEvent = 2, kMapPointerLeft = 3,
                             kMapResized = 4;

    // Start-up: both views get the renderer, the marker textures and rotation 3; the world map is opaque
    // and shows its own marker large and blinking.
    void SetUpMapViews(CZPH_Renderer* renderer);
    // World entry: the scene's map into both views, around the entry point.
    void EnterMapViews(const MVL_WorldEntryPoint& entry);
    // The minimap's zoom halved (flag set) or doubled, remembered as the saved zoom.
    void ZoomMap(int32_t halve) override;
    void OnMinimapPointer(int32_t kind, int32_t x, int32_t y) override;
    void OnWorldMapPointer(int32_t kind, int32_t x, int32_t y) override;
    // The first landmark of the scene whose circle holds the point; null and index -1 when none.
    const MVL_Landmark* FindLandmark(float x, float z, int32_t& index) const;
    // The first character (not being removed) or game object with an engine handle within 200 units.
    MVL_CharacterRecord* FindCharacterNear(float x, float z);
    MVL_EntityRecord* FindGameObjectNear(float x, float z);
    // Map 0 the minimap, 1 the world map.
    void SetMapMarker(int32_t map, uint32_t id, const MVL_Vec3& position, uint32_t flags);
    void RemoveMapMarker(uint32_t id);
    float SavedMapZoom() const { return m_data.m_windowLayout.values[0]; }

    CMVL_MapView m_miniMap;
    CMVL_MapView m_worldMap;
    struct MapPointer {
        int32_t x = 0, y = 0;
    };
    MapPointer m_miniMapPointer;
    MapPointer m_worldMapPointer;

    // ---- members ----------------------------------------------------------------------------------
    CComms m_comms;
    CCrc32 m_nameHasher;
    CMVL_Data m_data;
    CMVL_EntityTableManager m_tables;
    CMVL_TextTable m_textTable;
    CMVL_EventQueue m_events;

    // Filled by the handlers that the senders read.
    // The item a context menu or an evaluation acts on; item 0 when none.
    struct EvaluationPick {
        uint32_t item = 0;
        uint8_t loc = 0;
        uint8_t count = 0;
    };
    EvaluationPick m_evaluationPick;
    bool m_evaluating = false;               // an evaluation is under way
    uint32_t m_offerPartner = 0;             // the partner of the pending trade or party offer, 0 when none
    uint8_t m_motdHeldKey = 0;               // the message-of-the-day key the client holds

    // ---- application object: members held by value (MVL_Game.cpp) ------------------------------------
    // Messages held until the character (kind 1) or guild (kind 0) name they show is known.
    HeldMessageList m_heldMessages;
    CMVL_DataNameSource m_names{m_data};
    CMVL_MenuScene m_menuScene;
    CMVL_BugReportMail m_bugReportMail;
    CMVL_InputMethod m_inputMethod;
    CMVL_UIEvent m_uiEvent;
    CMVL_UILink m_uiLink{m_uiEvent};         // the UI controller as the update's and the input handlers' port
    // After the controller: the tree goes first, while the controller its objects report to still lives.
    CGUIProject m_guiProject;
    CMVL_ConsoleLog m_consoleLog{m_engineObject.Console()};   // the icon table's log
    CGUIIconTable m_iconTable;
    CMVL_MessageLog m_chatLog;
    CMVL_MessageLog m_messageLog;
    CMVL_SavePassword m_savePassword;        // "login.dat": complete, though no screen uses it

    // ---- prepared replies, screen images, version and server lists (MVL_Game_StartupLists.cpp) ------
    // Start-up readers through the engine's file locator. The version text stays as it was when
    // "version.txt" cannot be read; a list reader gives 0 when its file cannot be read.
    void ReadVersionText(CZPH_FileLocator& locator);
    int32_t LoadLoginServerList(CZPH_FileLocator& locator);
    int32_t LoadForumServerList(CZPH_FileLocator& locator);

    CMVL_DialogReplies m_dialogReplies{&m_events};
    CMVL_GoldEntryReplies m_goldEntryReplies{&m_events};
    CMVL_LoadingScreen m_loadingScreen;
    char m_versionText[256] = {};            // at most 255 bytes of "version.txt", always terminated
    MVL_ServerNameList m_loginServers;       // from "forumdatas.txt", in the file's order
    MVL_ServerNameList m_forumServers;       // from "ForumList.txt"

private:
    // Sends the payload as the request id with the delivery class through the outgoing header.
    int32_t SendRequest(uint16_t id, const plat::ByteWriter& payload, uint8_t deliveryClass);
    void TraceSent(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void ConsoleLine(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void PrintV(const char* format, va_list args) __attribute__((format(printf, 2, 0)));
    int32_t RunMessageRow(uint16_t id);
    void ShowCommsStatus(uint16_t id);
    // The text as a system line in the message box; the message window opens when the option asks.
    void AddSystemText(uint32_t textId, uint8_t count = 0, const uint32_t* values = nullptr);
    // After a list request with the refresh flag: empties the social list, sets the list kind the answer
    // fills (when not -1) and hides the page (all five clan and guild pages when null).
    using SocialPage = void (CMVL_UIPort::*)(int32_t show, int32_t keepPosition);
    void PrepareListWindow(int32_t refresh, int32_t listKind, SocialPage hidden);
    int32_t UnknownMessage(uint16_t id);
    // An offer to join the group to the selected target; nothing without one.
    int32_t OfferToTarget(uint16_t id, const char* group);
    uint32_t SelectedTarget() const { return m_data.m_stateWords[CMVL_Data::kSelectedTarget]; }
    uint32_t OwnId() const { return m_data.m_own.record.id; }

    NetMessage m_received;                   // data points at m_receiveBuffer
    uint32_t m_receivedTick = 0;             // when the message in the receive record arrived
    uint8_t m_receiveBuffer[kMaxMessagePayload] = {};
    NetMessage m_outgoing;
    uint32_t m_recvLogLevel = 0;
    uint32_t m_sendLogLevel = 0;
    uint32_t m_idFilter = 0;
    CZPH_Console* m_console = nullptr;
    CZPH_LogWriter* m_engineLog = nullptr;
    CZPH_AudioManager* m_audio = nullptr;
    CMVL_EnginePort* m_engine = nullptr;
    CMVL_UIPort* m_ui = nullptr;
    CMVL_WorldPort* m_world = nullptr;
    CZPH_EventHandler* m_engineEvents = nullptr;
    plat::HWND m_mainWindow = nullptr;
    CMVL_ExitPort* m_exitPort = nullptr;
    CMVL_FrameObserver* m_frameObserver = nullptr;
    plat::LRESULT DefaultWindowProc(plat::HWND window, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam);
    CMVL_ShellUIPort* m_shellUi = nullptr;
    CMVL_InputUIPort* m_inputUi = &m_uiLink;   // the UI controller unless a test attaches its own
    std::function<int16_t(int32_t)> m_keyState;
    CMVL_LoginCredentials m_credentials;
    CMVL_MenuSceneLink m_menuSceneLink{m_engineObject};
    bool m_settingsLoaded = false;           // "MVConfig.ini" was read, so it is written back at the end
    int32_t m_savedMouseSpeed = 0;           // the system's speed before start, put back at the end
    CZPH_UserShader* m_alphaShader = nullptr;   // "Alpha.USH", held from start-up to the end
    int32_t EngineScreenWidth() const;
    // A start-up that cannot go on: the reason in the engine log, the cursor shown again when it was hidden,
    // the window class unregistered; -1.
    int32_t EndStartUp(const char* reason, bool cursorHidden);
    ScreenView m_screenView;
    Matrix4 m_viewProjection{true};
    // Per-frame update steps; each gives true when the update ends there.
    bool RunFrame();
    bool RunClientEvents();
    void PreviewClientEvent(const ClientEvent& event, bool& blockSeen);
    bool ActOnClientEvent(const ClientEvent& event, bool blockSeen);
    void SendPreparedReply(const NetMessage& reply, uint8_t deliveryClass, const char* trace);
    void RefreshSoundAfterActivation();
    void RemoveQueuedCharacters();
    bool RunWorldFrame();
    bool TimedOut(uint32_t now);
    bool ReplayLoadingMessages();
    bool ReceiveWorldMessages();
    void RunNoticeTick();
    void StartExitCountdown();
    void RunShortTick();
    void CreateQueuedWorldObjects();
    void DropDistantTarget();
    void ShowMailProgress();
    void RunMenuFrame();
    void ShowSystemText(uint32_t textId);
    float EngineTime() const;
    int PollMessage();
    int SendToNetwork(const NetMessage& message, uint8_t deliveryClass);
    CMVL_NetLink* m_netLink = nullptr;
    CMVL_FrameUIPort* m_frameUi = &m_uiLink;
    CMVL_MenuReplyPort* m_menuReplies = this;
    CMVL_ScenePort* m_scene = &m_sceneLink;
    // Entity states and presentation helpers (client/world).
    CZPH_CharEffectService* m_effects = nullptr;
    CZPH_CharEffectService* Effects();
    CZPH_CharBase* RecordCharacter(const MVL_CharacterRecord& record) const;
    CZPH_CharBase* AvatarCharacter() const;
    // The character's engine character, or null after its data was asked for (no record, fading: null).
    CZPH_CharBase* PresentableCharacter(uint32_t id, MVL_CharacterRecord*& record);
    void PlaceCharacter(MVL_CharacterRecord& record, Matrix4 placement);
    void DeselectTarget(bool requestFirst);
    void ReleaseCharacter(MVL_CharacterRecord& record);
    void SetOwnEntityState(uint8_t state, uint32_t sequence);
    void CloseDealingsAtDeath();             // containers, merchants, auction and the gold entry
    void SetOtherEntityState(MVL_CharacterRecord& record, uint8_t state, uint32_t sequence);
    // character: the record's engine character (RecordCharacter), found by the caller's walk.
    void UpdateEntity(MVL_CharacterRecord& record, CZPH_CharBase* character, uint32_t now, float engineTime);
    void AttachItemModels(CZPH_CharBase& character, uint32_t characterType, uint32_t item, int32_t sheathed,
                          bool withEffects);
    // The status flags' slots of the own character or a player character.
    void PutFlagEffect(MVL_CharacterRecord& record, int32_t own, int32_t slot, uint32_t effect);
    // After a scene that cannot be loaded: out of the world (or logged out), the title screen and the text.
    void LeaveFailedScene(bool wasInWorld, uint32_t textId);
    CZPH_Frustum m_viewFrustum;              // the planes of the frame's camera, in world space
    uint32_t& FilterWindowMask();
    void OpenFilterWindow(int32_t kind, int32_t tab, int32_t view, uint32_t title);
    // Slash command helpers (client/world/MVL_Game_ChatCommands.cpp).
    // Text 147, 148 or 149 with the value (none when 0) as a magenta line.
    void ReportCommand(uint32_t textId, uint32_t value);
    // A literal feedback line in magenta.
    void CommandFeedback(const char* text);
    void AddCommandLine(const char16_t* text, int32_t length);
    void RunMacro(const char16_t* text, int32_t length);
    uint32_t NameHash(const char16_t* name, int32_t length) const;
    // Who a guild or clan request names (word index): the type and data of the request; false after "no
    // target" was shown.
    bool GuildWho(int32_t word, bool self, bool nobody, uint8_t& type, uint32_t& data);
    bool ChatWordCommand(const char* word);
    bool SimpleCommand(const char* word);
    bool ArgumentCommand(const char* word);
    bool WindowCommand(const char* word);
    bool SettingCommand(const char* word);
    void TellCommand();
    void ReplyCommand();
    void SelectTellPartner(const char16_t* name, int32_t length, uint32_t hash);
    void DebugCommand();
    void FilterCommand();
    void ChannelCommand();
    void ShowDirection();
    void ToggleLogFile(CMVL_MessageLog& log, int32_t open, bool report);
    void AdminItem();
    void AdminSpawnPoint();
    void AdminFind();
    void AdminPoints(bool hp);
    // Player input helpers (MVL_Game_Input.cpp).
    bool KeyHeld(int32_t virtualKey) const;
    bool InterfaceShown() const;
    // The UI controller's reduced-interface mode, which keeps the GUI but refuses the editing keys.
    bool ReducedInterface() const;
    bool ConsoleOpen() const;
    bool TextEntryActive();
    // No button held, no drag and no double click pending.
    bool ButtonsIdle() const;
    bool PopupMenuOpen();
    void ShowInputText(uint32_t textId, uint32_t colour);
    void RefuseUntilWorldReady();
    // The binding tables, Shift's or the plain one; the first row of the key runs.
    void RunKeyBinding(uint32_t key, bool shift);
    void ToggleWindowKey(CMVL_InputUIPort::Window window);
    void AttackKey(bool shifted);
    void WorldKey(int32_t what);
    void SwitchFollowCameraOff();
    void StartChatLine();
    void CloseTopWindow();
    void ReadCursor(CZPH_InputListener* source, int32_t& x, int32_t& y) const;
    uint32_t ClickModifiers() const;
    void ChangeCameraDistance(int32_t dy);
    static int32_t EdgeAt(int32_t x, int32_t y, int32_t width, int32_t height);
    void FreeCameraDrag(int32_t dx, int32_t dy, bool moved, int32_t width, int32_t height);
    void FollowCameraMove(int32_t x, int32_t y, int32_t dx, int32_t dy, bool moved, int32_t width, int32_t height);
    void DropCursorThing();
    void EndTargeting();
    void MakeTarget(CZPH_RegistryEntry& entry);
    void ClickEntity(CZPH_RegistryEntry& entry, uint32_t button, uint32_t modifiers);
    void ClickGround(int32_t x, int32_t y, uint32_t button, uint32_t modifiers);
    void ClickToMove(int32_t x, int32_t y, bool shift);

    // Logs in at the cursor's server and each one after it until one takes the request.
    int32_t LoginFromCursor(const char* firstServer);
    void SetMessageFilterBit(uint32_t bit, int32_t flag);

    std::optional<uint32_t> m_lastJumpTick;  // none before the first jump
    // Own movement and camera helpers (client/world/MVL_Game_Movement.cpp, MVL_Game_Camera.cpp).
    CZPH_CharBase* AvatarBody() const;
    // The own character moved by its animation, placed in the scene when asked, the chase camera after it.
    void MoveAvatar(bool place);
    void StopFollowingFor(uint32_t textId);
    void FadeNearCamera(CZPH_CharBase& body, float dt);
    void AfterAvatarMoved(CZPH_CharBase& body, uint32_t flags, bool reportJump);
    void AnswerQuestionOnTheMove(const Vector3& position);
    // The action the server asked of the own character, then its queued actions one by one as each ends;
    // true when the asked action started this frame, which then holds the character still.
    bool PlayOwnActions(CZPH_CharBase& body);
    void RunCameraScript();
};

// A received message's handler; the argument is the row's (0 or 1) or the message id.
using MVL_MessageHandler = void (CMVL_Game::*)(uint32_t);

// The application the main window class's procedure reaches: set by WinMain for the application's life.
extern CMVL_Game* g_application;
// The main window class's procedure: CMVL_Game::WndProc for g_application (the default processing alone
// while there is none).
plat::LRESULT MainWndProc(plat::HWND window, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam);
