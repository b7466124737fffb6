#pragma once
#include "tools/datagen/SampleMenuTheme.h"
#include "tools/datagen/UIProjectWriters.h"

#include <cstdint>
#include <string>
#include <vector>

// The sample set's game project drawn in the interface theme: the HUD's status panel with the health, mana
// and experience gauges, the effect strip, the mini map, the message and chat windows with their tabs, the
// action bar and the HUD's buttons, laid out so that none overlaps another at the start; the target frame,
// and every other game window (inventory, trade, character, options pages, ...) with its title, buttons and
// tabs captioned from the sample text table, hidden until its show operation opens it.
namespace datagen {

// The text ids of the game theme's captions and titles in the sample text table.
struct GameThemeText {
    static constexpr uint32_t kClose = 9100, kMenu = 9102, kHide = 9103, kHelp = 9104,
                              kWindows = 9105, kSelf = 9106, kSocial = 9107, kSystem = 9108, kActions = 9109;
    static constexpr uint32_t kMap = 9110, kZoomIn = 9111, kZoomOut = 9112, kWorldMap = 9113, kLayout = 9114;
    static constexpr uint32_t kChat = 9115, kMessages = 9116, kTarget = 9117, kRestore = 9119;
    // The chat's six channel tabs.
    static constexpr uint32_t kChannels = 9120;
    static constexpr uint32_t kInventory = 9130, kTrade = 9131, kCharacter = 9132, kGraphics = 9133, kSound = 9134,
                              kInterface = 9135, kChatOptions = 9136, kDefaults = 9137, kOn = 9138, kOff = 9139;
    static constexpr uint32_t kSkills = 9140, kStances = 9141, kPowers = 9142, kParty = 9143, kQuests = 9144,
                              kMerchant = 9145, kStash = 9146, kLoot = 9147, kAmount = 9148, kFriends = 9149;
    static constexpr uint32_t kClan = 9150, kBrothers = 9151, kWho = 9152, kIgnore = 9153, kAuction = 9154,
                              kFilter = 9155, kBugReport = 9156, kGuild = 9157, kNotice = 9158, kTips = 9159;
    static constexpr uint32_t kInformation = 9160, kPocket = 9161, kQuantity = 9162, kChain = 9163,
                              kGuardRange = 9164, kTutorial = 9165, kUpgrade = 9166, kMenuTitle = 9167;
    // The shops', the auction's, the trade's and the containers' buttons.
    static constexpr uint32_t kBuy = 9168, kSell = 9169, kIdentify = 9170, kAppraise = 9171, kUp = 9172,
                              kDown = 9173, kBid = 9174, kCollect = 9175, kGoods = 9176, kAgree = 9177,
                              kTheyAgree = 9178, kTakeAll = 9179, kGold = 9180;
    // "1" to "4": the hot bar's page tabs.
    static constexpr uint32_t kPages = 9190;
    // The other windows' buttons and check boxes, each named for what it does.
    static constexpr uint32_t kRaise = 9200, kMore = 9201, kLeave = 9202, kSwitch = 9203, kJournal = 9204,
                              kStory = 9205, kDiary = 9206, kAbandon = 9207, kOk = 9208, kGive = 9209,
                              kCancel = 9210, kLow = 9211, kMedium = 9212, kHigh = 9213, kBest = 9214;
    static constexpr uint32_t kNone = 9215, kSome = 9216, kAll = 9217, kApply = 9218, kToggle = 9219,
                              kSend = 9220, kScreenshot = 9221, kNextTip = 9222, kNoTips = 9223, kStay = 9224,
                              kYes = 9225, kNo = 9226, kItem = 9227, kRise = 9228;
};

// The labels beside the values of the game windows, and the titles of the tell target's tab and the question box.
struct GameLabelText {
    static constexpr uint32_t kName = 9300, kHealth = 9301, kChi = 9302, kLevel = 9303, kExperience = 9304,
                              kStrength = 9305, kAgility = 9306, kConstitution = 9307, kPerception = 9308,
                              kMind = 9309;
    static constexpr uint32_t kPoints = 9310, kAttack = 9311, kDefence = 9312, kDamage = 9313, kResistance = 9314,
                              kPhysical = 9315, kFire = 9316, kCold = 9317, kLightning = 9318, kPoison = 9319;
    static constexpr uint32_t kOther = 9320, kPosition = 9321, kPointer = 9322, kArea = 9323, kYourGold = 9324,
                              kSet = 9325, kTellTo = 9326, kWeight = 9327, kPrice = 9328;
    static constexpr uint32_t kTell = 9330, kQuestion = 9331;
};

// The characters a value box of a game window takes: a number, a level or a name, which a label beside it names.
inline constexpr int32_t kGameValueChars = 24;

// The floating labels the sample scene shows at once at most, with its floating texts: the game project's text
// boxes keep out of their cells.
inline constexpr int32_t kGameLabelsShown = 16;

// Whether the game project builds for a screen of that width over these windows: false when a window has no
// title of its own, a control no caption, a value box no label, or a cell or text area found no room.
bool SampleGameProjectFits(const std::vector<GameUIWindow>& windows, int32_t screenWidth);

// The game project for a screen of that width (800 x 600, else 4:3) and the captions it shows.
std::vector<uint8_t> SampleGameProject(int32_t screenWidth);
std::vector<ThemeCaption> SampleGameCaptions(int32_t screenWidth);

// The theme page of the game project, an A8R8G8B8 DDS, with its captions in the language.
std::vector<uint8_t> SampleGamePage(uint32_t language);

// "uigame800.prj", "uigame1024.prj", the pages "uigame_en.dds" and "uigame_sc.dds", and the texture lists
// that name them: "uigametex_EN800.dat", "uigametex_EN1024.dat", "uigametex_SC800.dat", "uigametex_SC1024.dat".
bool WriteSampleGameTheme(const std::string& folder);

} // namespace datagen
