/*
 * Checks how the renderer validates loaded stage shaders against the device and how a shader
 * applies its stage and sampler states. The fixture can swap in a fake Direct3D object that
 * reports a chosen adapter identifier. It writes shader files and a list naming them, then loads
 * the list. Results are read from the loaded shader list, the log, and the device's or cache's
 * states.
 */
#include "tests/renderer/device/TextureFixture.h"
#include "tools/datagen/StageShaderWriter.h"
#include <cstdio>

using namespace plat;
using datagen::StageShaderWriter;

// Adds a fake adapter, list loading, and readers of the device's stage and sampler states to the
// texture fixture.
class StageShaderDeviceTest : public TextureTest {
protected:
    // Starts the renderer on a Direct3D object that reports this adapter identifier (the layer's own when null).
    void StartWith(const D3DADAPTER_IDENTIFIER9* identifier, int32_t passCount = 0) {
        // The fake is kept in static s_fake because the factory lambda captures nothing. The
        // factory adds a reference each time it hands the fake out, and the fixture's own
        // reference is released in TearDown.
        if (identifier) {
            m_fake = new FakeDirect3D;
            m_fake->ownIdentifier = true;
            m_fake->identifier = *identifier;
            s_fake = m_fake;
            m_renderer->SetDirect3DFactory([](UINT) -> IDirect3D9* { s_fake->AddRef(); return s_fake; });
        }
        Start(true, passCount);
    }
    HRESULT Load(const std::vector<std::string>& files) {
        m_data.Write("shader.shd", datagen::StageShaderListText(files));
        return m_renderer->LoadStageShaders(m_data.Unix("shader.shd").c_str(), 0, nullptr);
    }
    // Shader 1 names an argument the device does not have.
    void WriteShadersWithOneInvalid() {
        // good is shader 0, bad is shader 1 (with an argument the device refuses), and other is
        // shader 2 with no stages.
        m_data.Write("good.shs", StageShaderWriter().Name("good").Stage({{"colorop", "MODULATE"}, {"colorarg1", "TEXTURE"}}).Text());
        m_data.Write("bad.shs", StageShaderWriter().Name("bad").Stage({{"colorarg1", "SELECTMASK"}}).Text());
        m_data.Write("other.shs", StageShaderWriter().Name("other").Text());
    }
    DWORD DeviceStage(DWORD stage, D3DTEXTURESTAGESTATETYPE type) {
        // Gives 0 if the query fails.
        DWORD v = 0;
        m_renderer->Device()->GetTextureStageState(stage, type, &v);
        return v;
    }
    DWORD DeviceSampler(DWORD stage, D3DSAMPLERSTATETYPE type) {
        DWORD v = 0;
        m_renderer->Device()->GetSamplerState(stage, type, &v);
        return v;
    }
};

// A refused shader at index 1 is replaced by a copy of shader 0, while later shaders keep their
// own. The log names the index and the error code in hex.
TEST_F(StageShaderDeviceTest, AShaderTheDeviceRefusesIsReplacedByTheFirst) {
    StartWith(nullptr);
    WriteShadersWithOneInvalid();
    ASSERT_EQ(Load({"good.shs", "bad.shs", "other.shs"}), 0);
    const std::vector<CZPH_StageShader>& shaders = m_renderer->StageShaders();
    ASSERT_EQ(shaders.size(), 3u);
    EXPECT_STREQ(shaders[1].Name(), "good");
    EXPECT_EQ(shaders[1].Stages()[0].stageValues[1], 2u);
    EXPECT_STREQ(shaders[2].Name(), "other");
    char line[80];
    // %8X pads the code to eight hex digits, the form the log is expected to use.
    std::snprintf(line, sizeof line, "Shader 1 failed to be validated (%8X)!\n", static_cast<unsigned>(D3DERR_UNSUPPORTEDCOLORARG));
    EXPECT_TRUE(Logged("\n Validating Shaders...")) << Log();
    EXPECT_TRUE(Logged(line)) << Log();
    EXPECT_FALSE(Logged("Shader 2 failed"));
    EXPECT_TRUE(Logged("Done Validating Shaders!\n"));
    // Loading ends with every state back at its default.
    EXPECT_EQ(DeviceStage(0, D3DTSS_COLORARG1), static_cast<DWORD>(D3DTA_TEXTURE));
    EXPECT_EQ(m_renderer->StateCache().GetTextureStageState(0, D3DTSS_COLORARG1), static_cast<DWORD>(D3DTA_TEXTURE));
}

// With no earlier shader to copy, a refused shader 0 stays as loaded and is only logged.
TEST_F(StageShaderDeviceTest, TheFirstShaderFailingIsKept) {
    StartWith(nullptr);
    WriteShadersWithOneInvalid();
    ASSERT_EQ(Load({"bad.shs", "good.shs"}), 0);
    EXPECT_STREQ(m_renderer->StageShaders()[0].Name(), "bad");
    EXPECT_STREQ(m_renderer->StageShaders()[1].Name(), "good");
    EXPECT_TRUE(Logged("Shader 0 failed to be validated"));
}

// For vendor 0x10DE, product 5 and build 2999, validation is skipped, so bad stays at index 1.
// Raising either number, or changing the vendor, brings validation back.
TEST_F(StageShaderDeviceTest, OldDriversOfOneVendorSkipValidation) {
    struct Case {
        const char* what;
        DWORD vendor;
        uint32_t product, build;
        bool validated;
    };
    const Case cases[] = {
        {"vendor 0x10DE, product 5, build 2999", 0x10DE, 5, 2999, false},
        {"product 6", 0x10DE, 6, 2999, true},
        {"build 3000", 0x10DE, 5, 3000, true},
        {"another vendor", 0x1002, 5, 2999, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_renderer = std::make_unique<CZPH_Renderer>();   // a fresh renderer on a fresh Direct3D object
        // Released only after the old renderer is gone; StartWith makes a new fake for this case.
        if (m_fake) m_fake->Release();
        D3DADAPTER_IDENTIFIER9 id;
        std::snprintf(id.Description, sizeof id.Description, "test adapter");
        id.VendorId = c.vendor;
        // Product 5 packs to 0x0005000A here, and build 2999 packs to 0x00070BB7 in the low part.
        id.DriverVersionHighPart = c.product << 16 | 10;
        id.DriverVersionLowPart = 7u << 16 | c.build;
        StartWith(&id);
        WriteShadersWithOneInvalid();
        ASSERT_EQ(Load({"good.shs", "bad.shs"}), 0);
        EXPECT_EQ(Logged("Validating Shaders"), c.validated);
        EXPECT_STREQ(m_renderer->StageShaders()[1].Name(), c.validated ? "good" : "bad");
    }
}

// Applying sends only the states a shader names and disables color at the stage after its last; a
// seven-stage shader leaves stage 7 as the cache held it.
TEST_F(StageShaderDeviceTest, ApplyingSendsMarkedStatesAndEndsTheCascade) {
    StartWith(nullptr);
    StageShaderWriter six, seven;
    for (int i = 0; i < 6; ++i) six.Stage({{"colorop", "ADD"}, {"magfilter", "POINT"}});
    for (int i = 0; i < 7; ++i) seven.Stage({{"colorop", "SUBTRACT"}});
    m_data.Write("two.shs", StageShaderWriter().Stage({{"colorop", "SELECTARG1"}, {"addressu", "MIRROR"}}).Stage({{"alphaop", "ADD"}}).Text());
    m_data.Write("six.shs", six.Text());
    m_data.Write("seven.shs", seven.Text());
    ASSERT_EQ(Load({"two.shs", "six.shs", "seven.shs"}), 0);
    std::vector<CZPH_StageShader>& shaders = m_renderer->StageShaders();
    CZPH_RenderStateCache& cache = m_renderer->StateCache();

    shaders[0].ApplyStageStates();
    EXPECT_EQ(DeviceStage(0, D3DTSS_COLOROP), static_cast<DWORD>(D3DTOP_SELECTARG1));
    EXPECT_EQ(DeviceSampler(0, D3DSAMP_ADDRESSU), static_cast<DWORD>(D3DTADDRESS_MIRROR));
    EXPECT_EQ(DeviceStage(1, D3DTSS_ALPHAOP), static_cast<DWORD>(D3DTOP_ADD));
    EXPECT_EQ(DeviceStage(2, D3DTSS_COLOROP), static_cast<DWORD>(D3DTOP_DISABLE));
    EXPECT_EQ(cache.GetSamplerState(0, D3DSAMP_ADDRESSU), static_cast<DWORD>(D3DTADDRESS_MIRROR));

    // Stages 6 and 7 are set through the cache first, so the test sees which of them each apply
    // changes.
    cache.SetTextureStageState(6, D3DTSS_COLOROP, D3DTOP_MODULATE);
    cache.SetTextureStageState(7, D3DTSS_COLOROP, D3DTOP_MODULATE);
    shaders[1].ApplyStageStates();
    EXPECT_EQ(DeviceStage(5, D3DTSS_COLOROP), static_cast<DWORD>(D3DTOP_ADD));
    EXPECT_EQ(DeviceSampler(5, D3DSAMP_MAGFILTER), static_cast<DWORD>(D3DTEXF_POINT));
    EXPECT_EQ(DeviceStage(6, D3DTSS_COLOROP), static_cast<DWORD>(D3DTOP_DISABLE));

    shaders[2].ApplyStageStates();
    EXPECT_EQ(DeviceStage(6, D3DTSS_COLOROP), static_cast<DWORD>(D3DTOP_SUBTRACT));
    EXPECT_EQ(DeviceStage(7, D3DTSS_COLOROP), static_cast<DWORD>(D3DTOP_MODULATE));   // seven stages: nothing disabled
}

TEST_F(StageShaderDeviceTest, EveryShaderGetsTheRenderPasses) {
    // Three passes in the settings; every loaded shader must report that count.
    StartWith(nullptr, 3);
    ASSERT_TRUE(datagen::WriteSampleStageShaders(m_data.Path()));
    // The sample shaders sit in a Shaders subfolder, which the locator must search for the files
    // the list names.
    m_locator.AddSearchDir(m_data.Unix("Shaders").c_str());
    ASSERT_EQ(m_renderer->LoadStageShaders(m_data.Unix("Shaders/shader.shd").c_str(), 0, nullptr), 0);
    ASSERT_EQ(m_renderer->StageShaders().size(), 18u);
    for (const CZPH_StageShader& shader : m_renderer->StageShaders()) EXPECT_EQ(shader.PassCount(), 3u);
    EXPECT_FALSE(Logged("failed to be validated")) << Log();
}
