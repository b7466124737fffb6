/*
 * Tests the renderer's start-up, its log, device creation and its fallbacks, reset, resize and the
 * view matrix, plus free helpers for OS version lines, adapter enumeration, format names and
 * matrix conversion. Most tests run a real windowed device on a 64 x 48 StandaloneWindow. Tests
 * that need set display modes, depth formats, creation failures or caps install FakeDirect3D
 * through SetDirect3DFactory, then check the depth formats and behaviour flags it recorded. Log
 * text is written to kLog, read back and searched for substrings.
 */
#include "renderer/Renderer.h"
#include "platform/gfx/StandaloneWindow.h"
#include "tests/renderer/device/FakeDirect3D.h"
#include <gtest/gtest.h>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <regex>
#include <sstream>

using namespace plat;

namespace {

// A global, because the factory is a plain function pointer. MakeFake adds a reference on each
// call, so whatever the renderer releases never frees the fixture's own reference.
FakeDirect3D* g_fake = nullptr;
IDirect3D9* MakeFake(UINT) { g_fake->AddRef(); return g_fake; }
int g_waits = 0;
// Stands in for the renderer's retry wait; it only counts calls.
void CountWait(DWORD) { ++g_waits; }

// Reads the whole file into a string; a file that cannot be opened yields an empty string.
std::string ReadLog(const char* path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Builds a display mode with a refresh rate of 60.
D3DDISPLAYMODE Mode(UINT w, UINT h, D3DFORMAT f) { return {w, h, 60, f}; }

} // namespace

class RendererTest : public ::testing::Test {
protected:
    static constexpr const char* kLog = "renderer_test_log.txt";

    // Settings match the window: windowed, 64 x 48 and one back buffer. g_waits is cleared, so
    // each test counts only its own waits.
    void SetUp() override {
        m_window = std::make_unique<gfx::StandaloneWindow>(64, 48, false);
        ASSERT_TRUE(m_window->Ok());
        m_settings.windowed = 1;
        m_settings.width = 64;
        m_settings.height = 48;
        m_settings.backBufferCount = 1;
        m_settings.viewportNear = 0.1f;
        m_settings.viewportFar = 1.0f;
        m_settings.window = m_window->Handle();
        g_waits = 0;
    }

    // The renderer goes first, so its references to the fake are dropped before the fixture
    // releases its own; the log is then deleted.
    void TearDown() override {
        m_renderer.reset();
        if (g_fake) { g_fake->Release(); g_fake = nullptr; }
        std::remove(kLog);
    }

    // Drops any earlier fake and installs a new one; tests call it before Init.
    FakeDirect3D* UseFake() {
        if (g_fake) g_fake->Release();
        g_fake = new FakeDirect3D;
        m_renderer->SetDirect3DFactory(MakeFake);
        return g_fake;
    }

    std::unique_ptr<gfx::StandaloneWindow> m_window;
    std::unique_ptr<CZPH_Renderer> m_renderer = std::make_unique<CZPH_Renderer>();
    CZPH_EngineSettings m_settings;
};

// Log lines are checked only for presence, not order. DxtSupport 0x1F is expected here, and the
// test below shows all five DXT formats being probed.
TEST_F(RendererTest, WindowedInitCreatesTheDeviceAndWritesTheLog) {
    ASSERT_EQ(m_renderer->Init(m_settings, kLog), 0);
    EXPECT_EQ(m_renderer->BackBufferDesc().Width, 64u);
    EXPECT_EQ(m_renderer->Viewport().Height, 48u);
    EXPECT_FLOAT_EQ(m_renderer->Viewport().MinZ, 0.1f);
    EXPECT_EQ(m_renderer->DxtSupport(), 0x1Fu);
    EXPECT_FLOAT_EQ(m_renderer->VertexShaderVersion(), 2.0f);
    EXPECT_EQ(m_renderer->PresentParameters().AutoDepthStencilFormat, D3DFMT_D24X8);
    EXPECT_EQ(m_renderer->Present(nullptr, nullptr, nullptr), D3D_OK);
    const std::string log = ReadLog(kLog);
    for (const char* line : {"Zepine, Started: ", "Initializing Renderer...\n\n", "...Windowed = 1\n\n", "...Size (64x48)\n\n",
                             "...TNL = 1\n\n", "Description : OpenGL 3.3 device\n\n", "\tDevice 0 : HAL\n\n",
                             "\t\t640x480 (D3DFMT_X8R8G8B8)\n\n", "\nGetting Device Caps...\n\n", "Device CAPS:",
                             "\tDevice Type: \nHAL\n\n", "\t\tD3DDEVCAPS_HWTRANSFORMANDLIGHT\n\n",
                             "\tMax Simultaneous Texture = 8\n\n", "\tVertex Shader Version = 2.0\n\n",
                             "Getting Compress Texture Support...\n\n", "\tDXT1 supported\n\n", "\tDXT5 supported\n\n"}) {
        EXPECT_NE(log.find(line), std::string::npos) << line;
    }
}

// Finds the memory block by regex, then requires the SIMD line before it and the exact Windows
// version text right after it.
TEST_F(RendererTest, InitLogsMemoryAndSystemVersionBeforeTheRenderer) {
    ASSERT_EQ(m_renderer->Init(m_settings, kLog), 0);
    const std::string log = ReadLog(kLog);
    OSVERSIONINFOA version;
    version.dwOSVersionInfoSize = kOsVersionInfoSize;
    ASSERT_TRUE(GetVersionExA(&version));
    char numbers[128];
    std::snprintf(numbers, sizeof numbers, "Windows Version...\n\n...Major=%u, Minor=%u, Build=%u, Platform=2\n\n",
                  version.dwMajorVersion, version.dwMinorVersion, version.dwBuildNumber);
    // OsVersionLine gives nullptr for releases it does not name; the line is then left out of the
    // expected text.
    const char* os = OsVersionLine(version);
    // Every line goes through the writer, which ends it with one more line break.
    const std::string expected = std::string(numbers) + (os ? std::string(os) + "\n" : "") + "\n\n\nInitializing Renderer...\n\n";
    const std::regex memory("\\.\\.\\.Physical Memory = [0-9]+/[0-9]+\n\n"
                            "\\.\\.\\.Virtual Memory = [0-9]+/4294967295\n\n"
                            "\\.\\.\\.Memory Load = [0-9]+\n\n\n");
    std::smatch match;
    ASSERT_TRUE(std::regex_search(log, match, memory)) << log;
    EXPECT_LT(log.find("...Streaming SIMD Extensions = "), static_cast<size_t>(match.position()));
    EXPECT_EQ(log.substr(static_cast<size_t>(match.position() + match.length()), expected.size()), expected);
}

struct OsLineCase { const char* what; DWORD platform, major, minor, build; const char* line; };

// Platform 1 is the 9x family and 2 is NT; platform 0 and unlisted releases give nullptr. Builds
// 2222 and 1998 (the latter with its high word set) give Win98SE, while 2223 gives Win98, so only
// the low word is compared. Minor 89 is still Win98, and 90 is ME.
TEST(OsVersionLine, NamesTheReleasesByTheirNumbers) {
    const OsLineCase cases[] = {
        {"Windows 95", 1, 4, 0, 950, "...OS is Win95"},
        {"Windows 98 second edition", 1, 4, 10, 2222, "...OS is Win98SE"},
        {"Windows 98 build in the low word", 1, 4, 10, 0x040A0000 | 1998, "...OS is Win98SE"},
        {"Windows 98", 1, 4, 10, 2223, "...OS is Win98"},
        {"Windows 98 upper minor", 1, 4, 89, 3000, "...OS is Win98"},
        {"Windows ME", 1, 4, 90, 3000, "...OS is WinME"},
        {"unknown minor of the 9x family", 1, 4, 95, 0, nullptr},
        {"Windows NT 4", 2, 4, 0, 1381, "...OS is WinNT"},
        {"Windows 2000", 2, 5, 0, 2195, "...OS is Win2K"},
        {"Windows XP", 2, 5, 1, 2600, "...OS is WinXP"},
        {"later NT release", 2, 6, 1, 0, nullptr},
        {"Win32s", 0, 4, 0, 0, nullptr},
    };
    for (const OsLineCase& c : cases) {
        SCOPED_TRACE(c.what);
        OSVERSIONINFOA v;
        v.dwPlatformId = c.platform;
        v.dwMajorVersion = c.major;
        v.dwMinorVersion = c.minor;
        v.dwBuildNumber = c.build;
        const char* line = OsVersionLine(v);
        if (c.line) EXPECT_STREQ(line, c.line);
        else EXPECT_EQ(line, nullptr);
    }
}

// A log path that cannot be opened does not fail Init; the log just stops writing to a file.
TEST_F(RendererTest, ALogThatCannotBeOpenedStopsNothing) {
    EXPECT_EQ(m_renderer->Init(m_settings, "no/such/folder/ZPHLog.txt"), 0);
    EXPECT_FALSE(g_RendererLog.WritesToFile());
}

// With no 24-bit depth available, only D16 is created, there is no stencil, and mixed processing
// is used. The log shows the 24-bit attempt but not the 16-bit one, because the fallback is chosen
// before creation.
TEST_F(RendererTest, FullScreenFallsBackToSixteenBitDepth) {
    FakeDirect3D* fake = UseFake();
    fake->modes = {Mode(640, 480, D3DFMT_X8R8G8B8)};
    fake->depth24Available = false;
    m_settings.windowed = 0;
    m_settings.stencil = 1;
    m_settings.width = 640;
    m_settings.height = 480;
    m_settings.backBufferFormat = D3DFMT_X8R8G8B8;
    ASSERT_EQ(m_renderer->Init(m_settings, kLog), 0);
    EXPECT_EQ(m_renderer->StencilAvailable(), 0u);
    EXPECT_EQ(fake->createdDepths, std::vector<D3DFORMAT>{D3DFMT_D16});
    EXPECT_EQ(fake->behaviours, std::vector<DWORD>{D3DCREATE_MIXED_VERTEXPROCESSING});
    const std::string log = ReadLog(kLog);
    EXPECT_NE(log.find("Trying 24bit Depth Buffer...\n"), std::string::npos);
    EXPECT_EQ(log.find("Trying 16bit Depth Buffer...\n"), std::string::npos);
    EXPECT_NE(log.find("Using Mixed Vertex Processing...\n"), std::string::npos);
}

// One creation failure is retried with D16 and still succeeds. A fresh renderer and fake with two
// failures then make Init return E_FAIL and log the error's name.
TEST_F(RendererTest, FullScreenRetriesWithSixteenBitsAndReportsTheLastError) {
    FakeDirect3D* fake = UseFake();
    fake->createFailures = 1;
    m_settings.windowed = 0;
    m_settings.stencil = 1;
    m_settings.softwareVertexProcessing = 1;
    m_settings.immediatePresentation = 1;
    ASSERT_EQ(m_renderer->Init(m_settings, kLog), 0);
    EXPECT_EQ(fake->createdDepths, (std::vector<D3DFORMAT>{D3DFMT_D24S8, D3DFMT_D16}));
    EXPECT_EQ(fake->behaviours[0], D3DCREATE_SOFTWARE_VERTEXPROCESSING);
    EXPECT_EQ(m_renderer->StencilAvailable(), 0u);
    EXPECT_EQ(m_renderer->PresentParameters().PresentationInterval, D3DPRESENT_INTERVAL_IMMEDIATE);
    std::string log = ReadLog(kLog);
    EXPECT_NE(log.find("Using Immediate Presentation Interval...\n"), std::string::npos);
    EXPECT_NE(log.find("Trying 16bit Depth Buffer...\n"), std::string::npos);

    m_renderer = std::make_unique<CZPH_Renderer>();
    fake = UseFake();
    fake->createFailures = 2;
    EXPECT_EQ(m_renderer->Init(m_settings, kLog), E_FAIL);
    EXPECT_NE(ReadLog(kLog).find("Failed to init D3D FullScreen! (D3DERR_NOTAVAILABLE)\n"), std::string::npos);
}

TEST_F(RendererTest, ResetGivesUpWithAFailureAndRecoversOnceTheDeviceIsBack) {
    ASSERT_EQ(m_renderer->Init(m_settings, kLog), 0);
    // Swaps the retry wait for a counter, so the test doesn't sleep; 499 waits are expected before
    // Reset gives up.
    m_renderer->SetRetryWait(CountWait);
    gfx::LoseDevice(m_renderer->Device());
    EXPECT_EQ(m_renderer->Reset(), E_FAIL);
    EXPECT_EQ(g_waits, 499);
    std::string log = ReadLog(kLog);
    EXPECT_NE(log.find("\tFailed to Reset device: D3DERR_DEVICELOST\n"), std::string::npos);
    EXPECT_NE(log.find("\tFailed to Reset device: GIVING UP!\n"), std::string::npos);

    // Once the device is back, Reset succeeds and the FVF word 0x252 is on the device again.
    gfx::RestoreDevice(m_renderer->Device());
    ASSERT_EQ(m_renderer->Reset(), 0);
    EXPECT_EQ(m_renderer->Device()->TestCooperativeLevel(), D3D_OK);
    EXPECT_NE(ReadLog(kLog).find("Device Reset OK!\n"), std::string::npos);
    DWORD fvf = 0;
    m_renderer->Device()->GetFVF(&fvf);
    EXPECT_EQ(fvf, 0x252u);

    // A windowed resize to 32 x 16 is expected to change both the back buffer and the stored
    // settings.
    ASSERT_EQ(m_renderer->Resize(32, 16), 0);
    EXPECT_EQ(m_renderer->BackBufferDesc().Width, 32u);
    EXPECT_EQ(m_renderer->Settings().height, 16);
}

// Full-screen resize returns E_FAIL and leaves the settings' width at 64.
TEST_F(RendererTest, ResizeOfAFullScreenDeviceIsRefused) {
    UseFake();
    m_settings.windowed = 0;
    ASSERT_EQ(m_renderer->Init(m_settings, kLog), 0);
    EXPECT_EQ(m_renderer->Resize(32, 16), E_FAIL);
    EXPECT_EQ(m_renderer->Settings().width, 64);
}

// A view that is a pure translation of (5, 0, -2) is expected to have an inverse translating by
// (-5, 0, 2). The device gets the view itself.
TEST_F(RendererTest, SetViewMatrixKeepsTheInverseAndSetsTheDevice) {
    ASSERT_EQ(m_renderer->Init(m_settings, kLog), 0);
    Matrix4 view(true);
    view.m[3][0] = 5;
    view.m[3][2] = -2;
    ASSERT_EQ(m_renderer->SetViewMatrix(view), D3D_OK);
    EXPECT_FLOAT_EQ(m_renderer->ViewInverse().m[3][0], -5);
    EXPECT_FLOAT_EQ(m_renderer->ViewInverse().m[3][2], 2);
    D3DMATRIX set;
    m_renderer->Device()->GetTransform(D3DTS_VIEW, &set);
    EXPECT_FLOAT_EQ(set.m[3][0], 5);
    // Release is expected to drop the device pointer to nullptr.
    m_renderer->Release();
    EXPECT_EQ(m_renderer->Device(), nullptr);
}

struct SelectionCase { const char* what; std::vector<D3DDISPLAYMODE> modes; size_t kept; uint32_t selected; };

// Modes below 640 x 480 are dropped and duplicates kept once, up to 100 modes. The sort is by
// format in descending order, then by width in ascending order. The R5G6B5 640 x 480 mode is
// preferred; with only 32-bit 640 x 480 modes, the last one found is chosen; with no 640 x 480
// mode, index 0.
TEST(AdapterList, KeepsSortsAndSelectsModes) {
    std::vector<D3DDISPLAYMODE> many;
    for (UINT i = 0; i < 120; ++i) many.push_back(Mode(640 + i, 480, D3DFMT_X8R8G8B8));
    const SelectionCase cases[] = {
        {"small modes dropped, duplicates once", {Mode(320, 240, D3DFMT_X8R8G8B8), Mode(800, 600, D3DFMT_X8R8G8B8),
                                                 Mode(800, 600, D3DFMT_X8R8G8B8)}, 1, 0},
        {"no 640 x 480: the first sorted mode", {Mode(1024, 768, D3DFMT_R5G6B5), Mode(800, 600, D3DFMT_X8R8G8B8)}, 2, 0},
        {"R5G6B5 640 x 480 preferred", {Mode(640, 480, D3DFMT_X8R8G8B8), Mode(640, 480, D3DFMT_A8R8G8B8),
                                        Mode(640, 480, D3DFMT_R5G6B5), Mode(800, 600, D3DFMT_R5G6B5)}, 4, 0},
        {"only 32-bit 640 x 480: the last found", {Mode(640, 480, D3DFMT_X8R8G8B8), Mode(640, 480, D3DFMT_A8R8G8B8)}, 2, 1},
        {"at most 100 modes", many, 100, 0},
    };
    for (const SelectionCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto* fake = new FakeDirect3D;
        fake->modes = c.modes;
        CZPH_AdapterList list;
        ASSERT_EQ(list.Enumerate(fake), 0);
        const DeviceEntry* entry = list.SelectedDevice(0);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->modes.size(), c.kept);
        EXPECT_EQ(entry->selectedMode, c.selected);
        EXPECT_EQ(list.Adapters()[0].devices.size(), 1u);   // the reference device has no modes here
        for (size_t i = 1; i < entry->modes.size(); ++i)
            EXPECT_TRUE(entry->modes[i - 1].format > entry->modes[i].format ||
                        (entry->modes[i - 1].format == entry->modes[i].format && entry->modes[i - 1].width <= entry->modes[i].width));
        // The first kept mode maps to hardware processing; a size not in the list falls back to
        // software.
        EXPECT_EQ(FindModeVertexProcessing(*entry, entry->modes[0].width, entry->modes[0].height, entry->modes[0].format),
                  D3DCREATE_HARDWARE_VERTEXPROCESSING);
        EXPECT_EQ(FindModeVertexProcessing(*entry, 1, 1, D3DFMT_X8R8G8B8), D3DCREATE_SOFTWARE_VERTEXPROCESSING);
        fake->Release();
    }
    // Enumerating nullptr fails and leaves no device to select.
    CZPH_AdapterList none;
    EXPECT_EQ(none.Enumerate(nullptr), E_FAIL);
    EXPECT_EQ(none.SelectedDevice(0), nullptr);
}

TEST(FormatNames, NameTheTableAndNothingElse) {
    EXPECT_STREQ(GetFormatName(D3DFMT_R5G6B5), "D3DFMT_R5G6B5");
    EXPECT_STREQ(GetFormatName(D3DFMT_DXT3), "D3DFMT_DXT3");
    EXPECT_STREQ(GetFormatName(D3DFMT_FORCE_DWORD), "D3DFMT_FORCE_DWORD");
    EXPECT_STREQ(GetFormatName(D3DFMT_D24S8), "D3DFMT_UNKNOWN");   // not among the 36
    EXPECT_STREQ(GetFormatName(12345), "D3DFMT_UNKNOWN");
}

// Each element value r * 4 + c is distinct, so any transposition or misplacement shows up in the
// checks.
TEST(DeviceMatrices, CopiesKeepRowsAndColumnsAndTransposedSwapsThem) {
    Matrix4 engine;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) engine.m[r][c] = static_cast<float>(r * 4 + c);
    const D3DMATRIX device = ToD3D(engine);
    const Matrix4 back = FromD3D(device);
    const D3DMATRIX swapped = Transposed(device);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            EXPECT_EQ(device.m[r][c], engine.m[r][c]) << r << c;
            EXPECT_EQ(back.m[r][c], engine.m[r][c]) << r << c;
            EXPECT_EQ(swapped.m[r][c], engine.m[c][r]) << r << c;
        }
}

struct WindowedCase {
    const char* what;
    std::vector<D3DDISPLAYMODE> modes;
    int32_t software;
    int createFailures;
    HRESULT result;
    std::vector<D3DFORMAT> depths;
    DWORD behaviour;
    int32_t softwareAfter;
};

// Windowed creation tries D24X8 and then D16, takes the processing mode from the default mode, and
// writes no depth or processing lines to the log. With no modes, the stored setting is switched to
// software.
TEST_F(RendererTest, WindowedCreationTakesTheDefaultModesVertexProcessing) {
    const std::vector<D3DDISPLAYMODE> hardware = {Mode(640, 480, D3DFMT_X8R8G8B8)};
    const WindowedCase cases[] = {
        {"hardware mode: mixed", hardware, 0, 0, 0, {D3DFMT_D24X8}, D3DCREATE_MIXED_VERTEXPROCESSING, 0},
        {"no modes: software, and the setting says so", {}, 0, 0, 0, {D3DFMT_D24X8}, D3DCREATE_SOFTWARE_VERTEXPROCESSING, 1},
        {"software asked for", hardware, 1, 0, 0, {D3DFMT_D24X8}, D3DCREATE_SOFTWARE_VERTEXPROCESSING, 1},
        {"second try with 16 bits", hardware, 0, 1, 0, {D3DFMT_D24X8, D3DFMT_D16}, D3DCREATE_MIXED_VERTEXPROCESSING, 0},
        {"both tries fail", hardware, 0, 2, E_FAIL, {D3DFMT_D24X8, D3DFMT_D16}, D3DCREATE_MIXED_VERTEXPROCESSING, 0},
    };
    for (const WindowedCase& c : cases) {
        SCOPED_TRACE(c.what);
        m_renderer = std::make_unique<CZPH_Renderer>();
        FakeDirect3D* fake = UseFake();
        fake->modes = c.modes;
        fake->createFailures = c.createFailures;
        CZPH_EngineSettings settings = m_settings;
        settings.softwareVertexProcessing = c.software;
        EXPECT_EQ(m_renderer->Init(settings, kLog), c.result);
        EXPECT_EQ(fake->createdDepths, c.depths);
        ASSERT_FALSE(fake->behaviours.empty());
        EXPECT_EQ(fake->behaviours[0], c.behaviour);
        const std::string log = ReadLog(kLog);
        EXPECT_EQ(log.find("Trying 24bit Depth Buffer..."), std::string::npos);
        EXPECT_EQ(log.find("Trying 16bit Depth Buffer..."), std::string::npos);
        EXPECT_EQ(log.find("Vertex Processing..."), std::string::npos);
        if (c.result == 0) {
            EXPECT_EQ(m_renderer->Settings().softwareVertexProcessing, c.softwareAfter);
            EXPECT_EQ(m_renderer->PresentParameters().Windowed, TRUE);
        } else {
            EXPECT_NE(log.find("Failed to init D3D window! (D3DERR_NOTAVAILABLE) \n\n"), std::string::npos);
        }
        // Releases the renderer before the fake each round, so the next UseFake starts clean.
        m_renderer.reset();
        g_fake->Release();
        g_fake = nullptr;
    }
}

// With DXT refused, the mask is 0 and all five formats are logged as not supported, in order.
TEST_F(RendererTest, CompressedFormatsTheDeviceRefusesAreLoggedAndLeftOut) {
    UseFake()->dxtAvailable = false;
    ASSERT_EQ(m_renderer->Init(m_settings, kLog), 0);
    EXPECT_EQ(m_renderer->DxtSupport(), 0u);
    EXPECT_NE(ReadLog(kLog).find("Getting Compress Texture Support...\n\n\tDXT1 not supported\n\n\tDXT2 not supported\n\n"
                                 "\tDXT3 not supported\n\n\tDXT4 not supported\n\n\tDXT5 not supported\n\n"),
              std::string::npos);
}

// Caps come from the fake that created the device, so its texture count of 2 is both reported and
// logged.
TEST_F(RendererTest, TheCapsAreThoseOfTheDirect3DObjectThatMadeTheDevice) {
    UseFake()->simultaneousTextures = 2;
    ASSERT_EQ(m_renderer->Init(m_settings, kLog), 0);
    EXPECT_EQ(m_renderer->Caps().MaxSimultaneousTextures, 2u);
    EXPECT_NE(ReadLog(kLog).find("\tMax Simultaneous Texture = 2\n\n"), std::string::npos);
}
