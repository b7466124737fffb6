// Any bytes as one of the client's INI-style data files (scene list, map data, character-window views,
// progress bar, UI definition, character creation, clan logos, bug-report settings): the first byte picks
// the file, the rest is its text. Every reader stays inside the text and its records, and the lookups
// afterwards inside what was read.
#include "client/app/MVL_Data.h"
#include "ClientDataFuzzFolder.h"
#include "FuzzSeeds.h"
#include "tools/datagen/ClientDataIniWriter.h"

#include "platform/core/DebugOutput.h"

#include <cstdlib>
#include <iterator>
#include <memory>

namespace {

const char* const kFiles[] = {"MVLUIDef.dat", "MVLSceneMap.ini", "MVLMapData.dat", "MVLCharWnd.dat", "MVLProgBar.dat",
                              "logo.dat",     "MVLPCGen.dat",    "bugrpt.ini",     "bugrptop.ini"};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    EnterFuzzFolder();
    const plat::DebugOutputCapture quiet;
    const size_t which = data[0] % std::size(kFiles);
    for (const char* name : kFiles) std::remove(name);
    WriteWholeFile(kFiles[which], std::vector<uint8_t>(data + 1, data + size));
    auto client = std::make_unique<CMVL_Data>();
    char name[32];
    switch (which) {
    case 0: client->LoadUIDefinition(); break;
    case 1:
        client->LoadSceneMap();
        for (uint32_t id = 0; id < 20; ++id) {
            client->GetSceneFileName(id, name, sizeof name);
            client->GetSceneMusic(id);
        }
        break;
    case 2:
        client->LoadMapData();
        for (uint32_t scene = 0; scene < 4; ++scene) {
            client->ClearLandmarks();
            client->LoadLandmarks(scene);
            client->GetMapInfo(scene);
        }
        break;
    case 3: client->LoadCharWindowViews(); break;
    case 4: client->LoadProgressBar(); break;
    case 5:
        client->LoadClanLogos();
        for (uint32_t clan = 0; clan < 20; ++clan) client->GetClanLogo(clan);
        break;
    case 6: client->LoadPCGenView(); break;
    default:
        client->LoadBugReportSettings();
        client->SaveBugReportOptions();
        break;
    }
    return 0;
}

// Each file as the client's own data set has it, written by the data writers.
std::vector<std::vector<uint8_t>> FuzzSeeds() {
    using namespace datagen;
    IniFileWriter ui;
    ui.Section("Main").Key("WindowWidthOffset", 6).Key("UIGame_800", "g800.prj");
    ui.Section("SimpCh").Key("GameTex_1024", "uigametex_SC1024.dat");
    MapDataScene town;
    town.index = 1;
    town.mapName = "town.dds";
    town.landmarks = {{100, 5, 6, 7}, {101, -5, 60, 9}};
    IniFileWriter views;
    views.Section("CharType16").Key("DefaultHairModel", 7).Key("CameraPosZoom1024Y", 99).Key("TargetPos800X", -1);
    ProgBar bar;
    bar.imageCount = 2;
    bar.mask = "mask.tga";
    bar.images = {{1, "load1.dds", 0, 800, 0, 600}, {2, "load2.dds", 10, 20, 30, 40}};
    IniFileWriter gen;
    gen.Section("Main").Key("CameraPosX", 10).Key("CameraPosY", 0).Key("CameraPosZ", 0);
    gen.Section("Model1").Key("ListID", 4).Key("ActualModelID", 40);
    IniFileWriter options;
    options.Section("Options").Key("E-mail", "player@example.org").Key("EnglishOnly", 1);
    const IniFileWriter files[] = {
        ui,
        SceneMapIni(1, {{{"5,first.zps", 11}}, {{"null", 0}, {"9,x.zps", 12}}}),
        MapDataIni("avatar.dds", "node.dds", {town}),
        views,
        ProgBarIni(bar),
        ClanLogoIni({{3, 1}, {9, 4}}),
        gen,
        BugReportIni("bugs@example.org", {"127.0.0.1", "127.0.0.2"}),
        options,
    };
    // The largest zone count over a file of one line.
    IniFileWriter zones;
    zones.Section("Map").Key("MapCount", 1).Section("Header").Key("ZoneCount", 65536);
    std::vector<std::vector<uint8_t>> seeds;
    for (uint8_t which = 0; which < std::size(files); ++which)
        seeds.push_back(SeedAfter({which}, std::vector<uint8_t>(files[which].Text().begin(), files[which].Text().end())));
    seeds.push_back(SeedAfter({1}, std::vector<uint8_t>(zones.Text().begin(), zones.Text().end())));
    return seeds;
}
