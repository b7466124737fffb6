#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The sample set's menu project drawn in the interface theme: the title screen with the game's name and its
// three buttons, the login window with labelled boxes, the world list with its rows, the character screen
// with its list, the chosen character's details and the creation panels around the preview, the line-up and
// looks bars, the news screen on the landscape and the boxes. Every caption and title is drawn into the theme's page from the sample text table, one page per
// language; the project is the same for both languages.
namespace datagen {

// The text ids of the theme's captions and titles in the sample text table.
struct ThemeText {
    static constexpr uint32_t kGameName = 9001, kPlay = 9002, kNews = 9003, kQuit = 9004;
    static constexpr uint32_t kLogIn = 9010, kAccount = 9011, kPassword = 9012, kRemember = 9013, kOk = 9014,
                              kCancel = 9015;
    static constexpr uint32_t kChooseWorld = 9020, kWorld = 9021, kStatus = 9022, kConnect = 9023, kBack = 9024;
    static constexpr uint32_t kUp = 9025, kDown = 9026, kLeft = 9027, kRight = 9028;
    static constexpr uint32_t kCharacters = 9031, kNext = 9032, kDelete = 9033, kReset = 9034, kName = 9035,
                              kPoints = 9036, kAttributes = 9037, kNewCharacter = 9038;
    static constexpr uint32_t kChooseFigure = 9040, kTake = 9041, kPick = 9042;
    static constexpr uint32_t kLooks = 9045, kHairColour = 9046, kFace = 9047, kSkin = 9048, kHair = 9049,
                              kDone = 9050, kZoom = 9051;
    static constexpr uint32_t kNotice = 9055, kQuestion = 9056, kYes = 9057, kNo = 9058, kWait = 9059;
    // The character screen's headings of the creation pages and the details window.
    static constexpr uint32_t kTemplate = 9060, kStyle = 9061, kPicks = 9062, kOrigin = 9063, kDetails = 9064;
    // The news screen's lines, kNewsLineCount of them.
    static constexpr uint32_t kNewsLines = 9070, kNewsLineCount = 4;
};

// Objects the theme adds for titles, labels, borders and box backgrounds carry event ids from here up, which
// no handler names.
inline constexpr uint32_t kThemeDecorationIds = 9500;

// The edge of the menu scene's square picture the character screen shows in the screen's middle; the
// theme's landscape stands around it.
inline constexpr float kSampleMenuPicture = 512.0f;

// The colour the theme draws every caption and title in.
inline constexpr uint32_t kThemeInk = 0xFFF6E7B4u;

// An object that shows a caption (a button, a check box, a title bar or a label) and the text id it shows.
struct ThemeCaption {
    uint32_t objectId;
    uint32_t textId;
};

// The menu project for a screen of that width (800 x 600, else 4:3) and the captions it shows.
std::vector<uint8_t> SampleMenuProject(int32_t screenWidth);
std::vector<ThemeCaption> SampleMenuCaptions();

// The theme page of the menu project, an A8R8G8B8 DDS, with its captions in the language (kSampleEnglish or
// kSampleChinese).
std::vector<uint8_t> SampleMenuPage(uint32_t language);

// "uimenu800.prj", "uimenu1024.prj", the pages "uimenu_en.dds" and "uimenu_sc.dds", and the texture lists
// that name them: "uimenutex_EN800.dat", "uimenutex_EN1024.dat", "uimenutex_SC800.dat", "uimenutex_SC1024.dat".
bool WriteSampleMenuTheme(const std::string& folder);

} // namespace datagen
