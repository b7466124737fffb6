/*
 * Tests CZPH_EngineConfig reading and writing setting.ini in a WorkFolder. The reads cover every
 * [Init] key with its default and clamp, the device settings filled from them, the search folders
 * handed to CZPH_FileLocator, the working folder's file index and the path-length limit for
 * searchdir.ini. A rewrite must keep the player's own lines. Reader repeats the engine's start-up
 * read: ReadSettings on a Windows-form path, with default device settings, a locator and a log
 * that feeds a console. The datagen writers build the input files.
 */
#include "Engine/core/Console.h"
#include "Engine/core/FileLocator.h"
#include "Engine/engine/EngineConfig.h"
#include "Engine/engine/EngineLog.h"
#include "tests/support/TempFolder.h"
#include "tools/datagen/FileIndexWriter.h"
#include "tools/datagen/SettingIniWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <vector>

using datagen::EngineSettingIni;
using datagen::IniFileWriter;

namespace {

// Reads the settings file of the working folder as the engine does, with a console behind the log.
struct Reader {
    // Declaration order matters: log takes the console's address, and config reads in the
    // constructor body once every member exists.
    CZPH_Console console;
    CZPH_EngineLog log{&console};
    CZPH_FileLocator locator;
    // Starts from the engine defaults, so each expected device value shows what ReadSettings
    // changed.
    CZPH_EngineSettings device = CZPH_EngineConfig::DefaultDeviceSettings();
    CZPH_EngineConfig config;

    explicit Reader(const std::string& settingsPath) { config.ReadSettings(settingsPath.c_str(), device, locator, log); }
};

// Builds setting.ini text from a default EngineSettingIni with one change applied, so each case
// names only the keys it tests.
std::string Ini(const std::function<void(EngineSettingIni&)>& change) {
    EngineSettingIni s;
    change(s);
    return datagen::SettingIni(s).Text();
}

} // namespace

TEST(EngineConfig, ReadsEveryKeyWithItsDefaultAndClamp) {
    struct Case {
        const char* what;
        std::string ini;
        std::function<void(const CZPH_EngineConfig&, const CZPH_EngineSettings&)> check;
    };
    // The values any file without usable [Init] keys must produce: the window size lands in the
    // device settings and the rest in Read().
    const auto defaults = [](const CZPH_EngineConfig& c, const CZPH_EngineSettings& d) {
        const auto& v = c.Read();
        EXPECT_EQ(d.windowed, 1);
        EXPECT_EQ(d.width, 640);
        EXPECT_EQ(d.height, 480);
        // Windowed mode leaves the back-buffer format unknown; the full-screen cases pick one from
        // pixeldepth.
        EXPECT_EQ(d.backBufferFormat, plat::D3DFMT_UNKNOWN);
        EXPECT_EQ(d.softwareVertexProcessing, 0);
        EXPECT_EQ(v.pixelDepth, 16);
        EXPECT_EQ(v.sound3D, 1);
        EXPECT_EQ(v.eax, 1);
        EXPECT_EQ(v.charDownsample, 1);
        EXPECT_EQ(v.disablePrecache, 0);
        // With default keys only the vertex-shader flag is set.
        EXPECT_EQ(c.RenderFlags(), kRenderNoVertexShader);
        EXPECT_FLOAT_EQ(c.TimeSpeed(), 2000.0f);
        EXPECT_FLOAT_EQ(c.StartTime(), 0.0f);
        EXPECT_STREQ(c.FileSetting(), "NONE");
        EXPECT_STREQ(c.WindowTitle(), "");
    };
    // Each case writes its own file into a fresh folder and checks only what its keys change.
    const std::vector<Case> cases = {
        {"no [Init] section", "[Other]\r\nwidth=1024\r\npixeldepth=32\r\n", defaults},
        {"every key at its default", Ini([](EngineSettingIni&) {}), defaults},
        {"pixeldepth 24 becomes 16", Ini([](EngineSettingIni& s) { s.pixelDepth = 24; }),
         [](const CZPH_EngineConfig& c, const CZPH_EngineSettings&) { EXPECT_EQ(c.Read().pixelDepth, 16); }},
        {"pixeldepth 0 becomes 16", Ini([](EngineSettingIni& s) { s.pixelDepth = 0; }),
         [](const CZPH_EngineConfig& c, const CZPH_EngineSettings&) { EXPECT_EQ(c.Read().pixelDepth, 16); }},
        {"width and height 0 become 640 by 480", Ini([](EngineSettingIni& s) { s.width = 0; s.height = 0; }),
         [](const CZPH_EngineConfig& c, const CZPH_EngineSettings& d) {
             // Zero sizes fall back to 640 by 480 in both the read values and the device settings.
             EXPECT_EQ(c.Read().width, 640);
             EXPECT_EQ(c.Read().height, 480);
             EXPECT_EQ(d.width, 640);
             EXPECT_EQ(d.height, 480);
         }},
        {"chardownsample 7 becomes 2", Ini([](EngineSettingIni& s) { s.charDownsample = 7; }),
         [](const CZPH_EngineConfig& c, const CZPH_EngineSettings&) { EXPECT_EQ(c.Read().charDownsample, 2); }},
        {"chardownsample -1 counts as unsigned and becomes 2", Ini([](EngineSettingIni& s) { s.charDownsample = -1; }),
         [](const CZPH_EngineConfig& c, const CZPH_EngineSettings&) { EXPECT_EQ(c.Read().charDownsample, 2); }},
        {"full screen at 32 bits", Ini([](EngineSettingIni& s) { s.window = 0; s.pixelDepth = 32; s.width = 1024; s.height = 768; }),
         [](const CZPH_EngineConfig&, const CZPH_EngineSettings& d) {
             EXPECT_EQ(d.windowed, 0);
             // pixeldepth 32 picks X8R8G8B8 in full screen, and the default 16 picks R5G6B5.
             EXPECT_EQ(d.backBufferFormat, plat::D3DFMT_X8R8G8B8);
             EXPECT_EQ(d.width, 1024);
             EXPECT_EQ(d.height, 768);
         }},
        {"full screen at 16 bits", Ini([](EngineSettingIni& s) { s.window = 0; }),
         [](const CZPH_EngineConfig&, const CZPH_EngineSettings& d) { EXPECT_EQ(d.backBufferFormat, plat::D3DFMT_R5G6B5); }},
        {"device keys", Ini([](EngineSettingIni& s) { s.adapter = 1; s.tnl = 0; s.multisample = 4; s.gdiCompatibility = 1; s.disableVsync = 1; }),
         [](const CZPH_EngineConfig& c, const CZPH_EngineSettings& d) {
             EXPECT_EQ(d.adapter, 1);
             // TNL=0 turns on software vertex processing.
             EXPECT_EQ(d.softwareVertexProcessing, 1);
             EXPECT_EQ(d.multisampleType, 4);
             // gdiCompatibility asks for a lockable back buffer.
             EXPECT_EQ(d.lockableBackBuffer, 1);
             EXPECT_EQ(d.immediatePresentation, 0);            // the start-up copies it
             // disableVsync is only recorded in the read values.
             EXPECT_EQ(c.Read().disableVsync, 1);
             // No key in this case sets these two; they hold 10000 and 15.
             EXPECT_EQ(d.dynamicVertexCount, 10000);
             EXPECT_EQ(d.passCount, 15);
         }},
        {"shader options", Ini([](EngineSettingIni& s) { s.disableVS = 0; s.disablePS = 5; }),
         [](const CZPH_EngineConfig& c, const CZPH_EngineSettings&) { EXPECT_EQ(c.RenderFlags(), kRenderNoPixelShader); }},
        {"kept values", Ini([](EngineSettingIni& s) {
             s.downsample = 1; s.disableDownsample = 1; s.disableSound = 1; s.disableMusic = 1; s.disablePrecache = 1;
             s.useVbWorkaround = 1; s.continueOnError = 1; s.sound3D = 0; s.eax = 0;
         }),
         [](const CZPH_EngineConfig& c, const CZPH_EngineSettings&) {
             const auto& v = c.Read();
             // The sum checks that each of the seven flags was read as 1, with no separate
             // expectation per key.
             EXPECT_EQ(v.downsample + v.disableDownsample + v.disableSound + v.disableMusic + v.disablePrecache +
                       v.useVbWorkaround + v.continueOnError, 7);
             EXPECT_EQ(v.sound3D + v.eax, 0);
         }},
        {"texts and clock", Ini([](EngineSettingIni& s) { s.name = "Morvalen Test"; s.file = "any.dat"; s.timeSpeed = "60.5"; s.startTime = "6"; }),
         [](const CZPH_EngineConfig& c, const CZPH_EngineSettings&) {
             // The window title and the file setting are kept as written; time speed and start
             // time are parsed as floats.
             EXPECT_STREQ(c.WindowTitle(), "Morvalen Test");
             EXPECT_STREQ(c.FileSetting(), "any.dat");
             EXPECT_FLOAT_EQ(c.TimeSpeed(), 60.5f);
             EXPECT_FLOAT_EQ(c.StartTime(), 6.0f);
         }},
        {"time speed 0 keeps the default", Ini([](EngineSettingIni& s) { s.timeSpeed = "0"; }),
         [](const CZPH_EngineConfig& c, const CZPH_EngineSettings&) { EXPECT_FLOAT_EQ(c.TimeSpeed(), 2000.0f); }},
        {"time speed that is no number keeps the default", Ini([](EngineSettingIni& s) { s.timeSpeed = "fast"; }),
         [](const CZPH_EngineConfig& c, const CZPH_EngineSettings&) { EXPECT_FLOAT_EQ(c.TimeSpeed(), 2000.0f); }},
        {"time speed too large for a float keeps the default", Ini([](EngineSettingIni& s) { s.timeSpeed = "1e40"; }),
         [](const CZPH_EngineConfig& c, const CZPH_EngineSettings&) { EXPECT_FLOAT_EQ(c.TimeSpeed(), 2000.0f); }},
    };
    // A new WorkFolder per case keeps files from earlier cases from being read.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WorkFolder folder;
        folder.Write("setting.ini", c.ini);
        Reader r(folder.Win("setting.ini"));
        c.check(r.config, r.device);
    }
    // Last, a folder with no setting.ini at all still yields every default.
    WorkFolder folder;
    SCOPED_TRACE("no file");
    Reader r(folder.Win("setting.ini"));
    defaults(r.config, r.device);
}

TEST(EngineConfig, FillsTheSearchFoldersInOrder) {
    struct Case { const char* what; std::vector<std::pair<int, std::string>> keys; std::vector<std::string> stored; };
    // ./Shaders/ comes first and the searchdir.ini entries last. Between them come searchdir0,
    // searchdir1 and on, up to the first missing number or the exact text NONE. Each gets a
    // trailing backslash unless it already ends in a slash.
    const std::vector<Case> cases = {
        {"no key for 0", {{1, "one"}}, {"./Shaders/", "ini\\"}},
        {"keys 0 and 2 without 1", {{0, "zero"}, {2, "two"}}, {"./Shaders/", "zero\\", "ini\\"}},
        {"keys 0 and 1", {{0, "zero"}, {1, "one/"}}, {"./Shaders/", "zero\\", "one/", "ini\\"}},
        {"NONE ends the keys", {{0, "NONE"}, {1, "one"}}, {"./Shaders/", "ini\\"}},
        {"none is not NONE", {{0, "none"}}, {"./Shaders/", "none\\", "ini\\"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WorkFolder folder;
        IniFileWriter ini;
        ini.Section("Init");
        // Each pair's number becomes the key name, so a case can leave gaps such as searchdir0 and
        // searchdir2.
        for (const auto& [n, value] : c.keys) ini.Key("searchdir" + std::to_string(n), value);
        folder.Write("setting.ini", ini.Text());
        // The working folder's searchdir.ini lists one folder, ini.
        folder.Write("searchdir.ini", datagen::SearchDirIniText({"ini"}, {}));
        Reader r(folder.Win("setting.ini"));
        EXPECT_EQ(r.locator.SearchDirs(), c.stored);
        // Reading the search folders writes nothing to the console.
        EXPECT_EQ(r.console.OutputCount(), 0u);
    }
}

TEST(EngineConfig, ReadsTheFileIndexOfTheWorkingFolderLast) {
    WorkFolder folder;
    folder.Write("idx/stone.tga", "index copy");
    folder.Write("plain/stone.tga", "search copy");
    // The index lists idx/stone.tga, while the search folder plain holds another file of the same
    // name.
    folder.Write("FileLoc.dir", datagen::FileIndexBytes({datagen::FileIndexRecordFor("idx/stone.tga")}));
    folder.Write("setting.ini", Ini([](EngineSettingIni& s) { s.searchDirs = {"plain"}; }));
    Reader r(folder.Win("setting.ini"));
    std::string path;
    uint32_t size = 0;
    // FindFile returns 0 and the indexed path, not the copy under plain.
    ASSERT_EQ(r.locator.FindFile("stone.tga", path, size), 0);
    EXPECT_EQ(path, "idx/stone.tga");
}

TEST(EngineConfig, SkipsTheSearchFolderFileOfAWorkingFolderTooLongForItsPath) {
    // One length exactly at the limit and one a character past it.
    for (const size_t length : {CZPH_EngineConfig::kMaxWorkFolder, CZPH_EngineConfig::kMaxWorkFolder + 1}) {
        SCOPED_TRACE(length);
        TempFolder root;
        std::string deep = root.Path();
        // Appends a slash and up to 60 'd' characters; the '- 1' leaves room for the slash. For
        // example, 5 short takes a slash and 4 'd', ending at exactly length.
        while (deep.size() < length) {
            const size_t part = std::min<size_t>(60, length - deep.size() - 1);
            deep.push_back('/');
            deep.append(part, 'd');
        }
        ASSERT_EQ(deep.size(), length);
        std::filesystem::create_directories(deep);
        const std::filesystem::path previous = std::filesystem::current_path();
        // The length that counts is the current working folder's, so the test moves into it and
        // back afterwards.
        std::filesystem::current_path(deep);
        std::ofstream(deep + "/searchdir.ini", std::ios::binary) << datagen::SearchDirIniText({"ini"}, {});
        {
            Reader r(deep + "\\setting.ini");
            const bool fits = length <= CZPH_EngineConfig::kMaxWorkFolder;
            const std::vector<std::string> expected =
                fits ? std::vector<std::string>{"./Shaders/", "ini\\"} : std::vector<std::string>{"./Shaders/"};
            EXPECT_EQ(r.locator.SearchDirs(), expected);
            ASSERT_EQ(r.console.OutputCount(), fits ? 0u : 1u);
            if (!fits) {
                EXPECT_STREQ(r.console.OutputLine(0), "->WARNING:: Working folder path is too long, searchdir.ini not read! ");
            }
        }
        // Restored only after the Reader's scope has closed.
        std::filesystem::current_path(previous);
    }
}

TEST(EngineConfig, WritesTheNineKeysAsReadAndKeepsEveryOtherLine) {
    WorkFolder folder;
    // Mixes a comment, a foreign key, a search folder key and a second section that also has
    // width.
    folder.Write("setting.ini",
                 "; the player's own notes\r\n[Init]\r\nwidth=1024\r\npixeldepth=24\r\nTNL=0\r\nforeign=7\r\n"
                 "searchdir0=data\r\n[Other]\r\nwidth=5\r\n");
    Reader r(folder.Win("setting.ini"));
    // WriteSettings returns 0 on success.
    ASSERT_EQ(r.config.WriteSettings(folder.Win("setting.ini").c_str()), 0);
    // Keys already in [Init] are rewritten in place, pixeldepth with its clamped 16. The six
    // missing of the nine go at the end of [Init], before [Other]. Every other line stays as it
    // was.
    EXPECT_EQ(folder.Read("setting.ini"),
              "; the player's own notes\r\n[Init]\r\nwidth=1024\r\npixeldepth=16\r\nTNL=0\r\nforeign=7\r\n"
              "searchdir0=data\r\nadapter=0\r\nwindow=1\r\nheight=480\r\nmultisample=0\r\n3DSound=1\r\nEAX=1\r\n"
              "[Other]\r\nwidth=5\r\n");

    // Written values read back to the same settings.
    Reader again(folder.Win("setting.ini"));
    EXPECT_EQ(again.config.Read().width, 1024);
    EXPECT_EQ(again.config.Read().tnl, 0);
}

TEST(EngineConfig, WriteFailsOnAReadOnlyFileAndChangesNothing) {
    WorkFolder folder;
    const std::string before = "[Init]\r\nwidth=800\r\n";
    folder.Write("setting.ini", before);
    Reader r(folder.Win("setting.ini"));
    // Making the file read-only forces the write to fail.
    chmod(folder.Unix("setting.ini").c_str(), 0444);
    EXPECT_EQ(r.config.WriteSettings(folder.Win("setting.ini").c_str()), plat::E_FAIL);
    // The failed write leaves the file's content untouched.
    EXPECT_EQ(folder.Read("setting.ini"), before);
    // A path inside a folder that does not exist fails the same way.
    EXPECT_EQ(r.config.WriteSettings(folder.Win("missing\\setting.ini").c_str()), plat::E_FAIL);
}
