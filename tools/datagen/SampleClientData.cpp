#include "tools/datagen/SampleClientData.h"

#include "platform/core/Files.h"
#include "tools/datagen/ClientDataIniWriter.h"
#include "tools/datagen/DefinitionListWriters.h"
#include "tools/datagen/EnvironmentWriters.h"
#include "tools/datagen/FileIndexWriter.h"
#include "tools/datagen/IconListWriters.h"
#include "tools/datagen/ImageWriters.h"
#include "tools/datagen/IniFileWriter.h"
#include "tools/datagen/LocalizedTableWriter.h"
#include "tools/datagen/ModelWriters.h"
#include "tools/datagen/ProjectWriter.h"
#include "tools/datagen/SampleData.h"
#include "tools/datagen/SampleFigures.h"
#include "tools/datagen/SampleGameTheme.h"
#include "tools/datagen/SampleHelp.h"
#include "tools/datagen/SampleIcons.h"
#include "tools/datagen/SampleLoadingPictures.h"
#include "tools/datagen/SampleMenuTheme.h"
#include "tools/datagen/SampleSession.h"
#include "tools/datagen/SampleTexts.h"
#include "tools/datagen/SampleWorld.h"
#include "tools/datagen/SettingIniWriter.h"
#include "tools/datagen/UserShaderWriter.h"
#include "tools/datagen/WaveWriter.h"

#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace datagen {

static_assert(std::char_traits<char>::length(kSampleLauncherToken) == 36);
static_assert(std::char_traits<char>::length(kSampleMultiClientToken) == 33);

namespace {

// Entry types of the item table.
constexpr uint32_t kItemEntry = 0, kPowerEntry = 2, kSkillEntry = 3;

class Files {
public:
    explicit Files(const std::string& folder) : m_folder(folder) {}
    bool Bytes(const std::string& name, const std::vector<uint8_t>& bytes) const {
        return plat::WriteFileReplacing((m_folder + "/" + name).c_str(), bytes);
    }
    bool Text(const std::string& name, const std::string& text) const {
        return plat::WriteFileReplacing((m_folder + "/" + name).c_str(), text.data(), text.size());
    }
    bool Ini(const std::string& name, const IniFileWriter& ini) const { return ini.Save(m_folder + "/" + name); }
    const std::string& Folder() const { return m_folder; }

private:
    std::string m_folder;
};

// A size x size A8R8G8B8 DDS of one colour, its alpha fading to the edge when round.
std::vector<uint8_t> SolidDds(uint32_t size, uint32_t argb, bool round) {
    std::vector<uint8_t> pixels;
    const int half = static_cast<int>(size / 2);
    for (uint32_t y = 0; y < size; ++y)
        for (uint32_t x = 0; x < size; ++x) {
            const int dx = static_cast<int>(x) - half, dy = static_cast<int>(y) - half;
            const bool inside = !round || dx * dx + dy * dy < half * half;
            pixels.insert(pixels.end(), {static_cast<uint8_t>(argb), static_cast<uint8_t>(argb >> 8),
                                         static_cast<uint8_t>(argb >> 16), static_cast<uint8_t>(inside ? argb >> 24 : 0)});
        }
    return DdsBytes(DdsFile(DdsPixelFormatOf(plat::D3DFMT_A8R8G8B8), size, size, 1, pixels));
}

bool WriteSettings(const Files& files) {
    EngineSettingIni engine;
    engine.width = kSampleScreenWidth;
    engine.height = kSampleScreenHeight;
    engine.pixelDepth = 32;
    engine.name = "Morvalen sample";
    IniFileWriter config;
    config.Section("System")
        .Key("Language", 0)
        .Key("NetPriority", 3)
        .Key("NetTimeOutValue", 20000)
        .Key("MouseSpeed", 10)
        .Key("SoundVolume", 0)
        .Key("MusicVolume", -1000)
        .Key("EnableToolTip", 1)
        .Key("ToolTipSpeed", 500)
        .Section("Interface")
        .Key("FontSize", kSampleFontSize)
        .Key("SelectionRecticleTexture", "arrow.dds")
        .Key("HealthBarIndicatorTexture", "indicator.dds");
    IniFileWriter launcher;
    launcher.Section("Launcher").Key("LauncherToken", kSampleLauncherToken).Key("MultiClientToken", kSampleMultiClientToken);
    return files.Ini("setting.ini", SettingIni(engine)) && files.Ini("MVConfig.ini", config) &&
           files.Ini("launcher.ini", launcher) && files.Text("forumdatas.txt", std::string(kSampleServer) + "\r\n") &&
           files.Text("ForumList.txt", std::string(kSampleServer) + "\r\n") && files.Text("version.txt", "1.0 sample");
}

bool WriteClientDataFiles(const Files& files) {
    IniFileWriter uiDef;
    uiDef.Section("Main")
        .Key("UIMenu_800", "uimenu800.prj")
        .Key("UIMenu_1024", "uimenu1024.prj")
        .Key("UIGame_800", "uigame800.prj")
        .Key("UIGame_1024", "uigame1024.prj")
        .Section("Eng")
        .Key("MenuTex_800", "uimenutex_EN800.dat")
        .Key("MenuTex_1024", "uimenutex_EN1024.dat")
        .Key("GameTex_800", "uigametex_EN800.dat")
        .Key("GameTex_1024", "uigametex_EN1024.dat")
        // Simplified Chinese: the menu theme's pages with Chinese captions.
        .Section("SimpCh")
        .Key("MenuTex_800", "uimenutex_SC800.dat")
        .Key("MenuTex_1024", "uimenutex_SC1024.dat")
        .Key("GameTex_800", "uigametex_SC800.dat")
        .Key("GameTex_1024", "uigametex_SC1024.dat");
    MapDataScene map;
    map.index = kSampleSceneId;
    map.mapName = "map_rooms.dds";
    map.sceneNameId = 4700 + kSampleSceneId;
    map.minX = map.minY = -2000;
    map.maxX = map.maxY = 2000;
    ProgBar bar;
    // The pictures in turn over the mask, the bar below them; all in percent of the screen.
    bar.mask = "loadmask.dds";
    bar.bar = "loadbar.dds";
    bar.barShadow = "loadshadow.dds";
    bar.left = kSampleLoadingBarPlace.left;
    bar.right = kSampleLoadingBarPlace.right;
    bar.top = kSampleLoadingBarPlace.top;
    bar.bottom = kSampleLoadingBarPlace.bottom;
    bar.imageCount = kSampleLoadingPictureCount;
    for (uint32_t i = 0; i < kSampleLoadingPictureCount; ++i)
        bar.images.push_back({1, SampleLoadingPictureName(i), kSampleLoadingPicturePlace.left, kSampleLoadingPicturePlace.right,
                              kSampleLoadingPicturePlace.top, kSampleLoadingPicturePlace.bottom});
    IniFileWriter charWnd;
    charWnd.Section("CharType1").Key("DefaultHeadModel", 0).Key("DefaultBodyModel", 0).Key("DefaultHairModel", 1);
    // The character list's preview stands whole inside the menu scene's picture in the screen's middle: the
    // camera level with the figure's middle (it is 90 units tall), looking at it from the front.
    for (const auto& [size, distance] : {std::pair<const char*, int64_t>{"800", 150}, {"1024", 160}}) {
        const std::string camera = std::string("CameraPos") + size, target = std::string("TargetPos") + size;
        charWnd.Key(camera + "X", 0).Key(camera + "Y", 45).Key(camera + "Z", distance);
        charWnd.Key(target + "X", 0).Key(target + "Y", 45).Key(target + "Z", 0);
    }
    // The line-up: six places, the two sample persons (non-players 0 and 2) in turn, each a little further back.
    // The client stands them in front of its default camera, at the same angles at either screen size, on a
    // backdrop of 512 pixels in the screen's middle: far enough back that all six stand on it at 1024 x 768,
    // where it takes the least of the screen, and far enough apart that none hides another.
    IniFileWriter pcGen;
    pcGen.Section("Main").Key("CharMinX", -110).Key("CharMaxX", 110);
    for (int d = 1; d <= 6; ++d)
        pcGen.Section("Model" + std::to_string(d)).Key("ListID", d % 2 ? 0 : 2).Key("ActualModelID", 0).Key("CharDistance", 360 + 10 * d);
    IniFileWriter bugOptions;
    bugOptions.Section("Options").Key("EnglishOnly", 0).Key("ImageQuality", 1);
    const std::string sceneValue = std::to_string(kSampleSceneId) + "," + kSampleSceneFile;
    // The sample world beside the rooms.
    const std::string worldValue = std::to_string(kSampleWorldSceneId) + "," + kSampleWorldSceneFile;
    MapDataScene worldMap = map;
    worldMap.index = kSampleWorldSceneId;
    worldMap.mapName = "map_world.dds";
    worldMap.sceneNameId = 4700 + kSampleWorldSceneId;
    worldMap.minX = worldMap.minY = -24000;
    worldMap.maxX = worldMap.maxY = 24000;
    return files.Ini("MVLUIDef.dat", uiDef) &&
           files.Ini("MVLSceneMap.ini", SceneMapIni(1, {{{sceneValue, 1}, {worldValue, 1}}})) &&
           files.Ini("MVLMapData.dat", MapDataIni("radarblp.dds", "radarblp.dds", {map, worldMap})) &&
           files.Ini("MVLCharWnd.dat", charWnd) && files.Ini("MVLProgBar.dat", ProgBarIni(bar)) &&
           files.Ini("logo.dat", ClanLogoIni({{1, 1}})) && files.Ini("MVLPCGen.dat", pcGen) &&
           files.Ini("bugrpt.ini", BugReportIni(kDefaultBugReportAddress, {kDefaultBugReportServer})) &&
           files.Ini("bugrptop.ini", bugOptions) && files.Ini("bugrpt_defaults.ini", BugReportDefaultsIni());
}

bool WriteTables(const Files& files) {
    ItemTableFile items;
    items.languages = {0};
    // Items carry their icon in the second value; a power's first value is its targeting: far reach (2) in
    // the upper half, a target needed in the lower.
    items.entries.push_back({kSampleSwordItem, kItemEntry, 0, kSampleSwordIcon, 0, {{u"Sample sword", u"A plain sword."}}, {}});
    items.entries.push_back({kSamplePotionItem, kItemEntry, 0, kSamplePotionIcon, 0, {{u"Healing potion", u"Restores some health."}}, {}});
    items.entries.push_back({kSampleFireBoltPower, kPowerEntry, 2u << 16 | 1, kSamplePowerIcon, 0,
                             {{u"Fire bolt", u"A bolt of flame at a foe in sight."}}, {}});
    items.entries.push_back({kSampleSprintSkill, kSkillEntry, 0, kSampleSkillIcon, 0, {{u"Sprint", u"Run faster for a while."}}, {}});
    TextTableFile tips;
    tips.format = kTipTableFormat;
    tips.languages = {0};
    // Entries 0-9 greet a new player; the tips of the day follow them.
    const char16_t* const tipTexts[] = {
        u"Welcome to the world!",
        u"The Help button opens the help pages.",
        u"Hold the right mouse button to turn the camera.",
        u"Click the ground to walk there.",
        u"Press Enter to talk; a line starting with / is a command.",
        u"Your bag opens with the inventory button.",
        u"Drag a power onto the action bar to use it with a key.",
        u"The map shows where you and your friends are.",
        u"Options change the picture, the sound and the interface.",
        u"Have a good journey!",
        u"Tip: /help opens the help pages.",
        u"Tip: sitting down restores your strength faster.",
        u"Tip: a party shares the spoils of a hunt.",
        u"Tip: the mouse wheel zooms the camera.",
    };
    for (uint32_t i = 0; i < std::size(tipTexts); ++i) tips.entries.push_back({i, {tipTexts[i]}});
    SetItemTableFile setItems;
    setItems.entries.push_back({1, 0, 0, 0, 0, 0, {{1, 0, 0, 0}}});
    return files.Bytes("string.bin", TextTableFileBytes(SampleStringTable())) && files.Bytes("map.bin", ItemTableFileBytes(items)) &&
           files.Bytes("tip.bin", TextTableFileBytes(tips)) && files.Bytes("setitem.bin", SetItemTableFileBytes(setItems));
}

// Characters drawn at an opacity (the line-up's figures not selected): the texture factor's alpha blended
// over what lies behind. Only the faces towards the eye: seen through, the far side would show as well.
std::string FadedCharacterShader() {
    return UserShaderWriter()
        .Cull("CW")
        .Blend("SRCALPHA", "INVSRCALPHA")
        .ZWriteEnable(false)
        .Stage("alphaop", 0, "SELECTARG1")
        .Stage("alphaarg1", 0, "TFACTOR")
        .Text();
}

bool WriteLoadingPictures(const Files& files) {
    for (uint32_t i = 0; i < kSampleLoadingPictureCount; ++i)
        if (!files.Bytes(SampleLoadingPictureName(i), SampleLoadingPictureDds(i))) return false;
    return true;
}

bool WriteInterface(const Files& files) {
    // Both projects draw the theme's pages.
    return files.Text("iconlist.dat", IconListText({kSampleIconTexture})) &&
           files.Text("viconlist.dat", VIconListText(SampleIconGroups())) &&
           files.Bytes(kSampleIconTexture, SampleIconTextureDds()) &&
           WriteSampleMenuTheme(files.Folder()) &&
           WriteSampleGameTheme(files.Folder()) &&
           files.Text("FontList.dat", FontListText({{0, "DejaVu Sans"}, {134, "WenQuanYi Micro Hei"}})) &&
           files.Text("Alpha.USH", UserShaderWriter().Blend("SRCALPHA", "INVSRCALPHA").ZEnable(false).Text()) &&
           files.Bytes("indicator.dds", SolidDds(16, 0xFFD02020u, false)) &&
           files.Bytes("arrow.dds", SolidDds(32, 0xFFF0D040u, true)) &&
           files.Bytes("radarblp.dds", SolidDds(8, 0xFF40F040u, true)) &&
           files.Bytes("map_rooms.dds", SolidDds(64, 0xFF406080u, false)) &&
           files.Bytes("map_world.dds", SolidDds(64, 0xFF507848u, false)) &&
           files.Bytes("loadmask.dds", SolidDds(16, 0xFF202020u, false)) &&
           files.Bytes("loadbar.dds", SolidDds(16, 0xFF30A0F0u, false)) &&
           files.Bytes("loadshadow.dds", SolidDds(16, 0xFF101820u, false)) &&
           WriteLoadingPictures(files) &&
           files.Bytes("Eexui07.dds", SolidDds(16, 0xFF283848u, false)) &&
           files.Bytes("Eexui02.dds", SolidDds(16, 0xFF382838u, false)) &&
           // Screen quads of either winding: the map markers' triangles run counter-clockwise on the screen.
           files.Text("AlphaXZ.USH",
                      UserShaderWriter().Blend("SRCALPHA", "INVSRCALPHA").ZEnable(false).ZWriteEnable(false).Cull("none").Text()) &&
           files.Text("alphanoz.ush", UserShaderWriter().Blend("SRCALPHA", "INVSRCALPHA").ZEnable(false).Text()) &&
           files.Text("FTFactor.ush", FadedCharacterShader());
}

// The lists the engine reads as it starts: sounds with one tone, the sample limb as a player type, a game
// object and a non-player character, three decal types and the client's console commands; and the folders
// it searches.
bool WriteEngineLists(const Files& files) {
    WaveFormat format;
    const std::vector<uint8_t> tone = WaveBytes(format, LittleEndianBytes(SineWave(format.sampleRate, format.channels, 440.0, 0.3,
                                                                                   format.sampleRate / 4)));
    // The sample figures: the person as the player type and as non-player 0, 2 and the fallback, the beast as
    // non-player 1.
    PCEntry pc;
    pc.slot = "MALE";
    pc.hair = {"Models\\person_hair0.zpm", "Models\\person_hair1.zpm"};
    pc.head = {"Models\\person_head0.zpm", "Models\\person_head1.zpm"};
    pc.body = {"Models\\person_body0.zpm", "Models\\person_body1.zpm"};
    pc.setup = {"Models\\person.vad", "Models\\person.vad"};
    pc.animation = "Models\\person.zpa";
    pc.animList = "Models\\personoff.txt";
    pc.actionList = "Models\\person.txt";
    const auto figure = [](const std::string& model, const std::string& kind) {
        return NPCEntry{"Models\\" + model, "Models\\" + kind + ".zpa", "Models\\" + kind + ".vad",
                        "Models\\" + kind + ".txt", "Models\\" + kind + "off.txt", 0, 0};
    };
    std::vector<NPCEntry> npcs(kSampleFallbackNpc + 1);
    npcs[kSamplePersonNpc] = figure("person.zpm", "person");
    npcs[kSampleBeastNpc] = figure("beast.zpm", "beast");
    npcs[kSamplePersonAltNpc] = figure("person_alt.zpm", "person");
    npcs[kSampleFallbackNpc] = figure("person.zpm", "person");
    const std::vector<ConsoleCommandEntry> commands = {
        {"recvlog", 1024, 1, {"INT"}}, {"sendlog", 1025, 1, {"INT"}}, {"where", 1026, 0, {}},
        {"teleport", 1027, 3, {"FLT", "FLT", "FLT"}}, {"version", 1028, 0, {}}, {"idfilter", 1029, 1, {"INT"}},
        {"hideui", 1030, 1, {"INT"}}, {"echo", 1031, 0, {}}, {"server", 1033, 1, {"STR"}}, {"udpports", 1034, 1, {"INT"}},
    };
    // Birdsong for the sample world: three short rising calls.
    std::vector<int16_t> chirp;
    for (double hz : {2600.0, 3100.0, 3500.0}) {
        const std::vector<int16_t> call = SineWave(format.sampleRate, format.channels, hz, 0.2, format.sampleRate / 12);
        chirp.insert(chirp.end(), call.begin(), call.end());
        chirp.insert(chirp.end(), format.sampleRate / 20 * format.channels, int16_t{0});
    }
    return files.Bytes("tone.wav", tone) && files.Bytes("chirp.wav", WaveBytes(format, LittleEndianBytes(chirp))) &&
           files.Text("SndList.txt", IdNameListText({{1, "tone.wav"}, {2, "chirp.wav"}})) &&
           files.Text("PCList.txt", PCListText({pc})) && files.Text("NPCList.txt", NPCListText(npcs)) &&
           files.Text("NPCItemL.txt", ItemListText({})) &&
           files.Text("GameObjL.txt", GameObjListText({{"halo.zms", "", 0}})) &&
           files.Text("Decal.txt", DecalListText({{"spark.tga", 40.0f, 5.0f}, {"scorch.dds", 120.0f, 20.0f},
                                                    {"splat.dds", 60.0f, 1.0f}})) &&
           files.Text("cmdlist.txt", CommandListText(commands)) &&
           files.Text("searchdir.ini", SearchDirIniText({"Textures", "Models", "Scenes", "Shaders"}, {}));
}

} // namespace

bool WriteSampleClientData(const std::string& folder) {
    const Files files(folder);
    return WriteSettings(files) && WriteClientDataFiles(files) && WriteTables(files) && WriteInterface(files) &&
           WriteEngineLists(files);
}

bool WriteSampleSet(const std::string& folder, std::string* error) {
    return WriteSampleData(folder, error) && WriteSampleModels(folder) && WriteSampleClientData(folder) &&
           WriteSampleEnvironment(folder) && WriteSampleFigures(folder) && WriteSampleWorld(folder) &&
           WriteSampleHelp(folder);
}

bool WriteSampleSet(const std::string& folder) { return WriteSampleSet(folder, nullptr); }

} // namespace datagen
