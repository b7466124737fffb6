// The template line-up's selection through the line-up screen's buttons, and the front-end camera placed
// from the camera table of a written "MVLCharWnd.dat" by screen width, character type and view.
#include "FrontEndFixture.h"

#include "renderer/RenderMatrices.h"
#include "tools/datagen/IniFileWriter.h"
#include "tools/peer/PeerLobby.h"

#include <string>
#include <vector>

namespace {

using U = CMVL_UIEvent;

class LineUpAndCamera : public FrontEndTest {
protected:
    void OpenLineUp() {
        Ui().OpenCharacterListScreen();
        Reply(0x2033, std::vector<uint8_t>(peer::EncodeCreationOptions({}).size()));
        ASSERT_EQ(Ui().State().uiState, U::kStateLineup);
    }
    std::pair<int32_t, int32_t> Selection() {
        return {game->m_creation->selectedFigure, game->m_creation->firstShownFigure};
    }
    void Screen(int32_t width) {
        CMVL_Game::ScreenView screen;
        screen.screenWidth = screen.backBufferWidth = width;
        screen.screenHeight = screen.backBufferHeight = 600;
        game->SetScreenView(screen);
    }
    static Matrix4 LookAt(Vector3 eye, Vector3 target) {
        Matrix4 m(true);
        BuildLookAtMatrix(m, eye, target, Vector3{0.0f, 1.0f, 0.0f});
        return m;
    }
    static bool Same(const Matrix4& a, const Matrix4& b) {
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                if (a.m[r][c] != b.m[r][c]) return false;
        return true;
    }
};

// Back with none selected selects figure 15 and shows 10 to 15; forward from 15 gives 0 and shows 0 to 5;
// forward from 5 with 0 first gives 6 and makes 1 the first shown.
TEST_F(LineUpAndCamera, RotatingKeepsTheSelectedFigureShown) {
    OpenLineUp();
    EXPECT_EQ(Selection(), (std::pair<int32_t, int32_t>{-1, 0}));
    const std::pair<uint32_t, std::pair<int32_t, int32_t>> steps[] = {
        {141, {15, 10}}, {142, {0, 0}}, {142, {1, 0}}, {142, {2, 0}}, {142, {3, 0}},
        {142, {4, 0}},   {142, {5, 0}}, {142, {6, 1}}, {141, {5, 1}}, {141, {4, 1}},
        {141, {3, 1}},   {141, {2, 1}}, {141, {1, 1}}, {141, {0, 0}}, {141, {15, 10}},
    };
    for (const auto& [button, expected] : steps) {
        Click(button);
        EXPECT_EQ(Selection(), expected) << button;
    }
}

// Row 2 x type of the camera table, plus 1 on a 1,024-pixel-wide screen; view 1 the zoomed pair, and the
// looks screen's camera toggle between them. The type is the created character's on the looks screen.
TEST_F(LineUpAndCamera, TheCameraRowFollowsTheWidthTypeAndView) {
    datagen::IniFileWriter table;
    for (int type = 1; type <= 2; ++type) {
        const std::string s = "CharType" + std::to_string(type);
        table.Section(s);
        const int base = type * 1000;
        for (const char* key : {"CameraPos800", "CameraPos1024", "TargetPos800", "TargetPos1024", "CameraPosZoom800",
                                "CameraPosZoom1024", "TargetPosZoom800", "TargetPosZoom1024"}) {
            const int v = base + static_cast<int>(std::string(key).size()) * 10 + (std::string(key).find("1024") != std::string::npos);
            table.Key(std::string(key) + "X", v).Key(std::string(key) + "Y", v + 1).Key(std::string(key) + "Z", v + 2);
        }
    }
    folder.Write("MVLCharWnd.dat", table.Text());
    game->m_data.LoadCharWindowViews();
    const MVL_CharWindowViews& views = game->m_data.m_charWindowViews;
    auto expected = [&](uint32_t type, int wide, int view) {
        const MVL_CharWindowCamera& c = views.cameras[type][wide];
        const MVL_Vec3& eye = view ? c.zoomCameraPos : c.cameraPos;
        const MVL_Vec3& target = view ? c.zoomCameraTarget : c.cameraTarget;
        return LookAt(Vector3{eye.x, eye.y, eye.z}, Vector3{target.x, target.y, target.z});
    };
    ASSERT_NE(views.cameras[0][0].cameraPos.x, views.cameras[0][1].cameraPos.x);

    for (int32_t width : {800, 1024}) {
        SCOPED_TRACE(width);
        Screen(width);
        Ui().OpenCharacterListScreen();   // places the far camera of type 0
        EXPECT_TRUE(Same(game->m_menuScene.ViewMatrix(), expected(0, width == 1024, 0)));
    }
    Screen(1024);
    OpenLineUp();
    game->m_data.m_pcGenView.models[0].actualModelId = 1;
    Click(142);
    Click(139);   // take figure 0, of type 1
    ASSERT_EQ(Ui().State().uiState, U::kStateLooks);
    game->PlaceMenuCamera(0, 0);
    EXPECT_TRUE(Same(game->m_menuScene.ViewMatrix(), expected(1, 1, 0)));
    Click(193);   // the camera toggle
    EXPECT_TRUE(Same(game->m_menuScene.ViewMatrix(), expected(1, 1, 1)));
    Click(193);
    EXPECT_TRUE(Same(game->m_menuScene.ViewMatrix(), expected(1, 1, 0)));
}

} // namespace
