#pragma once
#include "tests/client/frontend/FrontEndFixture.h"

#include "Engine/engine/Engine.h"
#include "platform/gfx/StandaloneWindow.h"
#include "renderer/RenderMatrices.h"
#include "renderer/Renderer.h"
#include "tools/datagen/CharacterDataSet.h"
#include "tools/datagen/DefinitionListWriters.h"
#include "tools/datagen/IniFileWriter.h"
#include "tools/datagen/ModelWriters.h"
#include "tools/datagen/SampleClientData.h"
#include "tools/datagen/UserShaderWriter.h"
#include "tools/peer/PeerLobby.h"

#include <memory>
#include <string>
#include <vector>

// The front end of FrontEndTest with the game's engine started on a hidden window over the sample set and
// the generated character data. Player type 0 has four hairs (two, three and one material sets, then a file
// that does not exist), two heads (two and three sets) and two bodies (two sets); its item 1 is the sword.
// The line-up stands in front of a camera at (0, 1.5, 15) looking along -z, places 0 to 5 from x = -5 to 5,
// every figure at z = 0 facing the camera; the camera table puts the character list's preview, at the
// origin, in front of the same camera.
class CharacterScreensTest : public FrontEndTest {
protected:
    static constexpr uint32_t kHairs = 4, kHeads = 2;
    static constexpr uint32_t kHairSets[kHairs] = {2, 3, 1, 0};
    static constexpr uint32_t kHeadSets[kHeads] = {2, 3};

    void SetUp() override {
        ASSERT_TRUE(datagen::WriteSampleSet(folder.Path()));
        ASSERT_TRUE(datagen::WriteCharacterDataSet(folder.Path()));
        WriteCharacterFiles();
        FrontEndTest::SetUp();
        ASSERT_EQ(game->m_engineObject.ReadSettings(), 0);
        ASSERT_TRUE(window && window->Ok());
        ASSERT_EQ(game->m_engineObject.Init(window->Handle()), 0);
        renderer = game->m_engineObject.Renderer();
        const plat::D3DSURFACE_DESC& back = renderer->BackBufferDesc();
        width = static_cast<int32_t>(back.Width);
        height = static_cast<int32_t>(back.Height);
        CMVL_Game::ScreenView screen;
        screen.screenWidth = screen.backBufferWidth = width;
        screen.screenHeight = screen.backBufferHeight = height;
        game->SetScreenView(screen);
        game->m_data.LoadCharWindowViews();
        game->m_data.LoadPCGenView();
        game->m_menuScene.SetRenderer(renderer);
        game->m_menuScene.SetGame(game.get());
    }
    // The window outlives every test's game, whose engine holds device objects until the game goes after the
    // test's GUI project.
    static void SetUpTestSuite() { window = std::make_unique<plat::gfx::StandaloneWindow>(160, 120, false); }
    static void TearDownTestSuite() { window.reset(); }

    // A copy of the generated limb with n material sets, each the first one.
    static std::vector<uint8_t> LimbWithSets(uint16_t n) {
        datagen::ModelFileDesc model = datagen::MakeLimbModel();
        model.setCount = n;
        for (auto& perSet : model.materials) perSet.resize(n, perSet.front());
        return datagen::WriteModelFile(model);
    }

    void WriteCharacterFiles() {
        for (uint32_t h = 0; h + 1 < kHairs; ++h)
            folder.Write("hair" + std::to_string(h) + ".zpm", LimbWithSets(static_cast<uint16_t>(kHairSets[h])));
        for (uint32_t h = 0; h < kHeads; ++h)
            folder.Write("head" + std::to_string(h) + ".zpm", LimbWithSets(static_cast<uint16_t>(kHeadSets[h])));
        datagen::PCEntry male;
        male.slot = "MALE";
        male.hair = {"hair0.zpm", "hair1.zpm", "hair2.zpm", "nohair.zpm"};
        male.head = {"head0.zpm", "head1.zpm"};
        male.body = {"body0.zpm", "body1.zpm"};
        male.setup = {"setup0.vad", "setup1.vad"};
        male.animation = "char.zpa";
        male.animList = "charoff.txt";
        male.actionList = "char.txt";
        male.itemList = "items0.txt";
        folder.Write("PCList.txt", datagen::PCListText({male}));

        // Every point of both files is one of these two.
        auto point = [](datagen::IniFileWriter& ini, const std::string& key, const char* z) -> datagen::IniFileWriter& {
            return ini.Key(key + "X", "0").Key(key + "Y", "1.5").Key(key + "Z", z);
        };
        datagen::IniFileWriter pcGen;
        pcGen.Section("Main");
        point(pcGen, "CameraPos", "15");
        point(pcGen, "CameraTarget", "0");
        point(pcGen, "CharFace", "15");
        pcGen.Key("CharMinX", -5).Key("CharMaxX", 5);
        for (int d = 1; d <= 16; ++d)
            pcGen.Section("Model" + std::to_string(d)).Key("ListID", 0).Key("ActualModelID", 0).Key("CharDistance", 15);
        folder.Write("MVLPCGen.dat", pcGen.Text());

        datagen::IniFileWriter charWnd;
        charWnd.Section("CharType1");
        for (const std::string size : {"800", "1024"}) {
            point(charWnd, "CameraPos" + size, "15");
            point(charWnd, "CameraPosZoom" + size, "15");
            point(charWnd, "TargetPos" + size, "0");
            point(charWnd, "TargetPosZoom" + size, "0");
        }
        folder.Write("MVLCharWnd.dat", charWnd.Text());
    }

    // The line-up screen after NEW_CHARACTER_DATA, its sixteen figures built.
    void OpenLineUp() {
        Ui().OpenCharacterListScreen();
        Reply(0x2033, std::vector<uint8_t>(peer::EncodeCreationOptions({}).size()));
        ASSERT_EQ(Ui().State().uiState, CMVL_UIEvent::kStateLineup);
    }

    // The world point on the screen, through the renderer's view and projection.
    void ToScreen(const Vector3& p, int32_t& x, int32_t& y) const {
        const Matrix4& v = renderer->ViewMatrix();
        CZPH_RenderStateCache& states = renderer->StateCache();
        const Matrix4 proj = FromD3D(states.Projection(states.ProjectionLevel()));
        float view[4], clip[4];
        for (int c = 0; c < 4; ++c) view[c] = p.x * v.m[0][c] + p.y * v.m[1][c] + p.z * v.m[2][c] + v.m[3][c];
        for (int c = 0; c < 4; ++c)
            clip[c] = view[0] * proj.m[0][c] + view[1] * proj.m[1][c] + view[2] * proj.m[2][c] + view[3] * proj.m[3][c];
        x = static_cast<int32_t>((clip[0] / clip[3] + 1.0f) * 0.5f * static_cast<float>(width));
        y = static_cast<int32_t>((1.0f - clip[1] / clip[3]) * 0.5f * static_cast<float>(height));
    }

    // One front-end frame drawn by the menu scene, and the screen it left as 0xRRGGBB per pixel.
    std::vector<uint32_t> DrawMenuFrame() {
        game->m_menuScene.ForceRedraw();
        game->m_menuScene.Render();
        uint32_t w = 0, h = 0;
        const std::vector<uint8_t> bgra = renderer->CaptureScreen(&w, &h);
        std::vector<uint32_t> pixels;
        for (size_t i = 0; i + 3 < bgra.size(); i += 4)
            pixels.push_back(static_cast<uint32_t>(bgra[i + 2]) << 16 | static_cast<uint32_t>(bgra[i + 1]) << 8 | bgra[i]);
        return pixels;
    }
    uint32_t At(const std::vector<uint32_t>& pixels, int32_t x, int32_t y) const {
        return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
    }

    static inline std::unique_ptr<plat::gfx::StandaloneWindow> window;
    CZPH_Renderer* renderer = nullptr;
    int32_t width = 0, height = 0;
};
