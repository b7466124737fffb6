#pragma once
#include "Engine/core/Timers.h"
#include "client/app/OwnCharacterRecords.h"

#include <cstdint>
#include <string>
#include <vector>

class CZPH_RegistryEntry;
class CMVL_MovementQueue;
class CZPH_CharEffect;

// The records that CMVL_Data keeps: settings, data-file contents, per-character data and the registries.

inline constexpr uint32_t kNameFieldChars = 20;           // display, guild and tell-partner names
inline constexpr uint32_t kHotbarSlots = 40;
inline constexpr uint32_t kTellPartnerSlots = 5;
inline constexpr uint32_t kIconMapEntries = 64;
inline constexpr uint32_t kTextFieldBytes = 256;          // every 8-bit text setting, terminator included

struct MVL_Vec3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

// Windows virtual-key codes, one per action, section "Key_Bindings" of "MVConfig.ini".
struct MVL_KeyBindings {
    int32_t Forward = 87, Back = 83, TurnLeft = 65, TurnRight = 68, Jump = 32;
    int32_t MLook = 77, MView = 9, GameMap = 71, Attack = 17, RunToggle = 86;
    int32_t CharacterScreen = 67, InventoryScreen = 73, SkillScreen = 75, Stance = 84, Power = 80;
    int32_t Party = 78, Brotherhood = 66, Clan = 76, Settings = 79, QuestJournal = 81;
    int32_t ActivateSlot1 = 49, ActivateSlot2 = 50, ActivateSlot3 = 51, ActivateSlot4 = 52, ActivateSlot5 = 53;
    int32_t ActivateSlot6 = 54, ActivateSlot7 = 55, ActivateSlot8 = 56, ActivateSlot9 = 57, ActivateSlot10 = 48;
    int32_t SlotGroup1 = 112, SlotGroup2 = 113, SlotGroup3 = 114, SlotGroup4 = 115;
    int32_t ScreenShot = 123;
    int32_t TargetLastAttacker = 116, TargetNearestPC = 117, TargetNearestNPC = 118, TargetNearestObject = 119;
    int32_t TargetNearestFriendly = 120, TargetNearestHostile = 121;
    int32_t ToggleIME = 45, AutoRunToggle = 82, FaceTarget = 70, ToggleSit = 90, ToggleCombatMode = 69;
};

// Section "System" of "MVConfig.ini"; the clamps are applied when it is read.
struct MVL_SystemSettings {
    uint32_t Language = 0;
    uint32_t NetPriority = 3;
    uint32_t NetTimeOutValue = 20000;        // 5000..120000
    uint32_t MenuTimeOutValue = 60000;       // at least 5000
    int32_t MusicVolume = 0;
    int32_t RepeatMusic = 0;
    int32_t SoundVolume = 0;
    int32_t FeedbackMode = 2;
    int32_t ShowVFX = 1;
    int32_t ShowMotionBlur = 1;
    int32_t DebugRecvMessages = 0;
    int32_t DebugSendMessages = 0;
    uint32_t LightWeatherCount = 250;
    uint32_t MediumWeatherCount = 500;
    uint32_t HeavyWeatherCount = 700;
    std::string ItemTable = "map.bin";
    std::string StringTable = "string.bin";
    std::string MOTDTable = "motd.bin";
    std::string TOTDTable = "tip.bin";
    std::string IconMapFile = "iconmap.dat";
    uint8_t PCDetailValue = 2;
    int32_t PCAnimDetail = 1;
    int32_t MaxChar = 60;
    int32_t CutoffDistance = 4000;
    uint8_t ShadowDetailValue = 2;           // at most 2
    int32_t ShadowDetail = 0;                // at most 2
    uint8_t EnvironmentDetailValue = 2;
    int32_t SkyDetail = 0;
    int32_t WaterDetail = 2;
    int32_t BillboardDetail = 2;
    int32_t MaxViewDistance = 30000;         // at least 16000
    int32_t Gamma = 50;
    int32_t ChatLogEnabled = 0;
    int32_t MessageLogEnabled = 0;
    int32_t EnableToolTip = 1;
    int32_t ToolTipSpeed = 250;
    int32_t MouseSpeed = 10;                 // at least 1
    int32_t CameraTurnSpeed = 2;             // 1..4
    int32_t ScaleRecticle = 0;
    int32_t RecticleSize = 0;
    int32_t IndicatorPosition = 0;
    int32_t IndicatorAlignment = 0;
    int32_t IndicatorLength = 0;
    int32_t Console = 0;
    int32_t AutoFaceTarget = 1;
    int32_t ChatFiltering = 1;
    int32_t MovedDataFiles = 0;              // 2 once the user files were moved into "userdata"
    std::string ChatLogName = "chat";
    std::string MessageLogName = "message";
    std::string ChatLogDir;
    std::string MessageLogDir;
};

// Sections "800x600" and "1024x768".
struct MVL_ResolutionSettings {
    int32_t SmallWidth = 0;
    int32_t SmallHeight = 0;
    int32_t BigWidth = 0;
    int32_t BigHeight = 0;
};

// Section "Interface" (read only).
struct MVL_InterfaceSettings {
    std::string SelectionRecticleTexture = "arrow.dds";
    std::string HealthBarIndicatorTexture = "indicator.dds";
    float MinRecticleSize = 25.0f;
    int32_t FontSize = 12;
};

// Section "Language" (read only) and the input-method pair derived from InputMethod.
struct MVL_LanguageSettings {
    int32_t InputMethod = 2;
    int32_t inputMethodPair[2] = {2, 1};
    std::string ChanJieSimpFile = "cjsimp.bin", ChanJieTradFile = "cjtrad.bin";
    std::string ChinYiSimpFile = "cjsimp.bin", ChinYiTradFile = "cjtrad.bin";
    std::string PingYinSimpFile = "pysimp.bin", PingYinTradFile = "pytrad.bin";
    int32_t ChanJieSimpValue = 0, ChinYiSimpValue = 2, PingYinSimpValue = 0;
    int32_t ChanJieTradValue = 0, ChinYiTradValue = 2, PingYinTradValue = 0;
};

// "MVLSceneMap.ini"
struct MVL_SceneEntry {
    uint32_t sceneId = 0;
    uint32_t musicId = 0;
    uint32_t zone = 0;
    std::string fileName;                    // at most 259 characters
};

// "MVLMapData.dat", one record per scene index 1..512.
struct MVL_MapInfo {
    uint32_t present = 0;
    std::string mapName;                     // at most 255 characters
    MVL_Vec3 corners[4];                     // (MinX,0,MinY) (MinX,0,MaxY) (MaxX,0,MaxY) (MaxX,0,MinY)
    uint32_t sceneNameId = 0;
};

inline constexpr uint32_t kMapScenes = 512;
inline constexpr uint32_t kLandmarks = 64;

struct MVL_Landmark {
    float x = 0.0f;
    float z = 0.0f;
    float radius = 0.0f;
    uint32_t textId = 0;
};

struct MVL_Landmarks {
    uint32_t loaded = 0;
    uint32_t sceneIndex = 0;
    MVL_Landmark marks[kLandmarks];
};

// "MVLCharWnd.dat": per character type, the default parts and the camera of each screen width.
inline constexpr uint32_t kCharTypes = 16;

struct MVL_CharWindowCamera {
    MVL_Vec3 cameraPos;
    MVL_Vec3 cameraTarget;
    MVL_Vec3 zoomCameraPos;
    MVL_Vec3 zoomCameraTarget;
};

struct MVL_CharWindowViews {
    int32_t headModel[kCharTypes] = {};
    int32_t bodyModel[kCharTypes] = {};
    int32_t hairModel[kCharTypes] = {};
    int32_t headTexture[kCharTypes] = {};
    int32_t bodyTexture[kCharTypes] = {};
    int32_t hairTexture[kCharTypes] = {};
    MVL_CharWindowCamera cameras[kCharTypes][2] = {};     // [type][0: 800 wide, 1: 1024 wide]
};

// "MVLProgBar.dat"
inline constexpr uint32_t kProgressBarImages = 10;

struct MVL_Rect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

struct MVL_ProgressBarImage {
    int32_t displayType = 0;
    MVL_Rect rect;
    std::string texture;
};

struct MVL_ProgressBar {
    uint32_t imageCount = 0;                 // at most kProgressBarImages
    int32_t displayType = 0;
    int32_t shownImage = -1;                 // not in the file; the in-world code moves it
    MVL_Rect barRect;
    std::string maskTexture;
    std::string barTexture;
    std::string barShadowTexture;
    MVL_ProgressBarImage images[kProgressBarImages];
};

// "MVLUIDef.dat"
inline constexpr uint32_t kUILanguages = 4;               // "Eng", "TradCh", "SimpCh", "Malay"

struct MVL_UITextureLists {
    std::string menu800 = "uimenutex_EN800.dat";
    std::string menu1024 = "uimenutex_EN1024.dat";
    std::string game800 = "uigametex_EN800.dat";
    std::string game1024 = "uigametex_EN1024.dat";
};

struct MVL_UIDefinition {
    std::string menu800 = "uimenu800.prj";
    std::string menu1024 = "uimenu1024.prj";
    std::string game800 = "uigame800.prj";
    std::string game1024 = "uigame1024.prj";
    MVL_UITextureLists languages[kUILanguages];
};

// "MVLPCGen.dat"
inline constexpr uint32_t kPCGenModels = 16;

struct MVL_PCGenModel {
    int32_t listId = -1;
    int32_t actualModelId = 0;
    float charDistance = 0.0f;
};

struct MVL_PCGenView {
    MVL_Vec3 cameraPos;
    MVL_Vec3 cameraTarget;
    MVL_Vec3 charFace;
    int32_t charMinX = 0;
    int32_t charMaxX = 0;
    MVL_PCGenModel models[kPCGenModels];
    MVL_Vec3 viewDirection;                  // unit vector of the camera's view turned upright
};

// "logo.dat"
inline constexpr uint32_t kClanLogos = 32;

struct MVL_ClanLogo {
    uint32_t clanId = 0;
    uint32_t logo = 0;
};

// "bugrpt.ini" and "bugrptop.ini"
inline constexpr uint32_t kMailServers = 10;

struct MVL_BugReportSettings {
    std::string sendTo;
    std::string sendFrom;                    // the sender address of reports whose player gave none
    std::vector<std::string> servers;        // at most kMailServers, at least one after loading
    std::string email;
    int32_t englishOnly = 0;
    int32_t imageQuality = 1;
    std::string altSmtp;
};

// The message-of-the-day record that "motd.dat" caches.
inline constexpr uint32_t kMOTDLines = 10;
inline constexpr uint32_t kMOTDLineChars = 250;

struct MVL_MOTDRecord {
    uint32_t version = 0;
    uint8_t lineCount = 0;
    uint8_t language = 0;
    char16_t lines[kMOTDLines][kMOTDLineChars] = {};
    uint32_t lengths[kMOTDLines] = {};
};

// A hot-bar slot of the own character; the type is one of the bits below (the action bar's flags, which also
// mark items 0x08 and weapons 0x10; the player-data file keeps only these three).
inline constexpr uint8_t kSlotTypeSkill = 0x20;           // file kind 3
inline constexpr uint8_t kSlotTypePower = 0x40;           // file kind 2
inline constexpr uint8_t kSlotTypeChainPower = 0x80;      // file kind 100

struct MVL_HotbarSlot {
    uint32_t id = 0;
    uint8_t filled = 0;
    uint8_t type = 0;
};

// The three values of the application object that the player-data file also keeps.
struct MVL_PlayerSession {
    uint32_t slotGroup = 0;                  // 0..4
    uint32_t chatTab = 0;                    // 0..5
    uint32_t auctionSet = 1;
};

// The saved window layout: two layouts (800 and 1024 wide screens) of 19 window slots.
inline constexpr uint32_t kLayoutSlots = 19;
inline constexpr int32_t kUnsetPosition = static_cast<int32_t>(0xFEEDFACEu);

struct MVL_WindowPosition {
    int32_t x = kUnsetPosition;
    int32_t y = kUnsetPosition;
};

struct MVL_WindowLayout {
    uint32_t layoutValue = 1;
    uint32_t openFlags[7] = {1, 1, 1, 1, 1, 1, 1};
    uint32_t firstValue = 0;                 // the first of the six saved values
    float values[5] = {0.125f, 0.5f, 0.22268f, 350.0f, 350.0f};
    MVL_WindowPosition positions[2][kLayoutSlots];      // [layout][slot - 1]
    // The chat layout kept for each layout's screens, saved after its positions: [0] for every width but
    // 1024, [1] for 1024.
    uint32_t chatLayouts[2] = {1, 1};
    uint32_t& ChatLayoutFor(int32_t screenWidth) { return chatLayouts[screenWidth == 1024 ? 1 : 0]; }
    // The UI controller's, kept while the client runs: the layout file does not say which of its values they are.
    int32_t marginX = 0;                     // how far a window may be pushed past the left and right edges
    int32_t marginY = 0;                     // past the top and bottom edges
    int32_t questPage = 0;
};

// The remembered tell partners.
struct MVL_TellPartners {
    int32_t replyTarget = -1;
    char16_t names[kTellPartnerSlots][kNameFieldChars] = {};
    uint32_t lengths[kTellPartnerSlots] = {};
    uint32_t ticks[kTellPartnerSlots] = {};
};

// Guild (kind 0) and character (kind 1) names learnt from the server.
inline constexpr uint32_t kGuildName = 0;
inline constexpr uint32_t kCharacterName = 1;

struct MVL_NameRecord {
    uint32_t id = 0;
    uint32_t kind = 0;
    uint32_t length = 0;                     // at most kNameFieldChars
    char16_t name[kNameFieldChars] = {};
};

// What every entity record begins with; a game object has only this part.
inline constexpr uint8_t kRecordCharacter = 0;
inline constexpr uint8_t kRecordGameObject = 1;

struct MVL_EntityRecord {
    uint32_t id = 0;
    uint32_t words[2] = {};
    uint32_t lastUpdateTick = 0;
    uint32_t lastRequestTick = 0;
    uint32_t flags = 0;
    uint32_t word = 0;
    float x = 0.0f, y = 0.0f, z = 0.0f;
    float facing = 0.0f;                     // radians
    char16_t displayName[kNameFieldChars] = {};
    uint32_t displayNameLength = 0;
    int32_t labelSlot = -1;
    uint8_t kind = 0;                        // 1 player, 2 non-player, 3 game object, 4 special object
    uint8_t state = 0;
    uint8_t recordType = kRecordCharacter;
    uint8_t byte = 0;
    CZPH_RegistryEntry* engineHandle = nullptr;   // the engine's object-registry entry, owned by the engine
    uint32_t label = 0;                      // the LABEL a talk or use request names; 0 when it has none
    // Entity presence
    uint32_t appearance = 0;                 // the info message's MODEL: packed appearance, NPC or object type
};

struct MVL_CharacterRecord : MVL_EntityRecord {
    uint32_t removing = 0;
    int32_t secondLabelSlot = -1;
    uint16_t healthPercent = 100;
    CMVL_MovementQueue* movementQueue = nullptr;   // taken from the client data's pool of queues
    uint32_t faction = 0;                    // the clan as its name text id (55000 + clan number); 0 for none
    uint32_t guildId = 0;
    // Movement messages
    MVL_MotionState motion;
    // Entity states and presentation
    static constexpr int32_t kEffectSlots = 10;
    static constexpr int32_t kQueuedActionSlots = 5;
    uint32_t stance = 0;
    uint32_t drawnWeapon = 0;                // item id; 0 while sheathed
    uint32_t characterType = 0;              // the player-character type whose item list dresses it
    uint32_t stateSequence = 0;              // the newest state message applied; 0 takes any
    uint32_t queuedActionsRunning = 0;       // an action plays that movement must not replace
    uint32_t jumpRunning = 0;
    uint32_t weaponRefresh = 0;              // the weapon goes back on once the special action ends
    uint32_t fadeStartTick = 0;              // with removing set: when the fade-out began
    CZPH_CharEffect* effectSlots[kEffectSlots] = {};
    uint32_t queuedActions[kQueuedActionSlots] = {};
    int32_t queuedActionCount = 0;
    int32_t nextQueuedAction = 0;
    float queuedActionRate = 1.0f;
    // Entity presence
    uint8_t relation = 0;                    // TARGET_DATA's relation, 1 and 2 swapped; 0 for any other
};

// The party the player is in; the member count includes the player and is 0 outside a party.
inline constexpr uint32_t kPartyMembers = 10;

struct MVL_PartyMember {
    uint32_t id = 0;
    char16_t name[kNameFieldChars] = {};
    uint32_t nameLength = 0;                 // 0 while the name is not cached
    uint8_t hpGauge = 0;
    uint8_t chiGauge = 0;
    uint32_t effectBits[2] = {};
};

struct MVL_PartyRecord {
    MVL_PartyMember members[kPartyMembers];
    uint8_t memberCount = 0;
    uint32_t firstShown = 0;
};

// The own character: its record, then what only the player's own character has.
struct MVL_OwnCharacter {
    MVL_CharacterRecord record;
    MVL_HotbarSlot hotbar[kHotbarSlots];
    uint32_t characterFlags = 0;             // bits 2, 4 and 8 belong to the option setters
    uint8_t movementMode = 2;
    int32_t pendingAction = -1;
    MVL_PartyRecord party;
    uint32_t dialogueLabel = 0;              // the LABEL of the last non-player dialogue; responses carry it
    uint32_t pendingStoryQuest = 0;          // the story quest asked about, 0 for none
    uint32_t clanId = 0;                     // 0: in no clan
    // Own character data and movement messages
    MVL_OwnData data;
};

// The auction rows of the set last asked for, filled page by page by the auction list messages.
inline constexpr uint32_t kAuctionRows = 50;

struct MVL_AuctionRow {
    uint32_t itemId = 0;
    uint32_t key = 0;
    uint32_t price = 0;
    uint32_t setParts[5] = {};
    uint32_t setPartCount = 0;
    char16_t text[kNameFieldChars] = {};
    uint32_t textLength = 0;
    uint16_t values[2] = {};
    uint32_t value = 0;
};

struct MVL_AuctionList {
    MVL_AuctionRow rows[kAuctionRows];
    uint32_t set = 0;
    uint32_t firstShown = 0;
    int32_t selectedRow = -1;
};

// A floating combat text; the text, colour and kind belong to the combat feedback.
struct MVL_FloatingText {
    MVL_EntityRecord* entity = nullptr;      // character, game object or the own record; may be null
    uint32_t words[3] = {};
    uint32_t startTick = 0;
    uint32_t endTick = 0;
    uint32_t tail[5] = {};
    // Combat feedback
    char text[16] = {};                      // "AVOID", "MISS", "-%d!" or "-%d"
    uint8_t hitKind = 0;
    int32_t xOffset = 0;                     // minus half the text's width, so the text centres on the entity
    // Floating texts
    int32_t yOffset = 0;                     // pixels added to the risen height
};

struct MVL_EffectIcon {
    uint32_t effectId = 0;
    uint32_t count = 0;
    uint32_t value = 0;
};

// A way of the display-name cache.
struct MVL_NameCacheWay {
    uint32_t id = 0;
    uint32_t lastUse = 0;
    uint32_t inUse = 0;
    char16_t name[kNameFieldChars] = {};
    uint32_t length = 0;
};

// A row of the list window.
inline constexpr uint32_t kListColumnChars = 256;
inline constexpr uint8_t kListRowAppend = 0x08;
inline constexpr uint8_t kListRowUniqueKey = 0x20;

struct MVL_ListRow {
    uint32_t id = 0;
    uint32_t sortKey = 0;
    char16_t columns[3][kListColumnChars] = {};
    uint32_t columnLengths[3] = {};
    uint32_t columnColours[3] = {};
    uint8_t flags = 0;
};
