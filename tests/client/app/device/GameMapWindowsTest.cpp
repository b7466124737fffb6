// The map windows as a player reads them, in the running game on the sample set: the sample rooms entered,
// the pointer moved and clicked through the window, the frame the engine drew read back from the device.
#include "FrameScript.h"
#include "MapTestSupport.h"

#include "client/app/MVL_Game.h"
#include "Engine/engine/Engine.h"
#include "gui/GUITextBox.h"
#include "platform/core/ByteIO.h"
#include "platform/core/Profile.h"
#include "tests/platform/window/WindowTestSupport.h"
#include "tools/peer/PeerEntities.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kMapWindow = 891, kMapArea = 892, kMapTitle = 901, kPointerBox = 895;
constexpr uint32_t kWorldButton = 41;               // the mini map's
constexpr uint32_t kMiniMapLabel = 36;              // its tooltip names what lies under the pointer on the mini map

bool Inside(const GUIRect& inner, const GUIRect& outer) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width &&
           inner.y + inner.height <= outer.y + outer.height;
}

GUIRect RectOf(CMVL_Game& game, uint32_t id) {
    const CGUIObject* o = game.m_uiEvent.FindObject(id);
    return o ? o->GetRect() : GUIRect{};
}

// The pointer moved to the point, and there a left click, as the video driver gives them to the game's window.
void PointAt(CMVL_Game& game, int32_t x, int32_t y, bool click) {
    const uint32_t window = SDL_GetWindowID(plat::SdlWindowOf(game.MainWindow()));
    std::vector<SDL_Event> events = {Motion(window, x, y)};
    if (click) events.insert(events.end(), {Button(window, true, SDL_BUTTON_LEFT, x, y), Button(window, false, SDL_BUTTON_LEFT, x, y)});
    Push(events);
}

void Receive(CMVL_Game& game, uint16_t id, const std::vector<uint8_t>& payload) {
    game.SetReceived(id, payload.data(), static_cast<uint16_t>(payload.size()));
    game.ProcessGameMessage();
}

using GameMapWindows = SampleGameRun;

// A player near the own character, met through his movement and named by his info: the pointer on his marker
// on the mini map, anywhere in the map's area, shows his name in the tooltip of the label over the map.
TEST_F(GameMapWindows, ThePointerOnAPlayersMarkerOnTheMiniMapShowsHisName) {
    const MVL_WorldEntryPoint entry = SampleEntry();
    peer::MessageValues walker;
    walker.values = {{"MODEL", 0}};
    walker.texts = {{"NAME", u"Walker"}};
    const peer::GameMessage info = peer::EntityInfo("PC_INFO", kMapWalker, walker, 92);
    GUIRect map{};
    int32_t markerX = 0, markerY = 0;
    std::u16string tooltip;
    bool hovered = false;
    const std::vector<FrameScript::Step> steps = InTheSampleRooms(entry, {
        [&](CMVL_Game& game) {
            Receive(game, kMovementMessage, MovementPayload(kMapWalker, entry.x + 120.0f, entry.y, entry.z + 60.0f));
            Receive(game, info.id, info.payload);
            return true;
        },
        [&](CMVL_Game& game) {
            const MapMarker* marker = game.m_miniMap.FindMarker(kMapWalker);
            if (!marker) return false;
            markerX = static_cast<int32_t>((marker->vertices[0].x + marker->vertices[2].x) * 0.5f);
            markerY = static_cast<int32_t>((marker->vertices[0].y + marker->vertices[2].y) * 0.5f);
            map = RectOf(game, CMVL_Game::kMiniMapObject);
            PointAt(game, markerX, markerY, false);
            return true;
        },
        [&](CMVL_Game& game) {
            const CGUIObject* label = game.m_uiEvent.FindObject(kMiniMapLabel);
            if (!label) return true;
            tooltip = label->GetTooltipText();
            hovered = label->IsHovered() != 0;
            return !tooltip.empty() && hovered;
        },
    });
    EXPECT_EQ(Run(steps), steps.size());
    EXPECT_TRUE(Inside({markerX, markerY, 1, 1}, map)) << "the marker on the map";
    EXPECT_EQ(tooltip, u"Walker");
    EXPECT_TRUE(hovered) << "the label with the name under the pointer";
}

class WorldMapWindow : public SampleGameRun, public ::testing::WithParamInterface<int32_t> {
protected:
    void SetUp() override {
        SampleGameRun::SetUp();
        plat::WritePrivateProfileStringA("Init", "width", std::to_string(GetParam()).c_str(), "setting.ini");
        plat::WritePrivateProfileStringA("Init", "height", std::to_string(GetParam() * 3 / 4).c_str(), "setting.ini");
    }
};

// The map area is a square (the map picture is square) of at least 320 pixels on the large screen and 200 on the
// small one, where it is as large as the room beside the screens' column leaves, inside its window under the
// window's title bar; the picture the client draws fills it to its edges and stops there; the area takes the
// pointer, which the map answers with the point under it.
TEST_P(WorldMapWindow, TheMapPictureFillsItsAreaUnderTheTitleAndAnswersThePointer) {
    const MVL_WorldEntryPoint entry = SampleEntry();
    Shot shot;
    GUIRect area{}, window{}, title{};
    std::u16string pointed;
    const std::vector<FrameScript::Step> steps = InTheSampleRooms(entry, {
        [&](CMVL_Game& game) {
            const GUIRect button = RectOf(game, kWorldButton);
            PointAt(game, button.x + button.width / 2, button.y + button.height / 2, true);
            return true;
        },
        [&](CMVL_Game& game) { return game.m_uiEvent.IsMapWindowOpen(); },
        [&](CMVL_Game& game) {
            shot = Capture(game);
            const auto path = std::filesystem::read_symlink("/proc/self/exe").parent_path() /
                              ("world_map_" + std::to_string(GetParam()) + ".bmp");
            game.Engine()->Renderer()->SaveScreenshot(path.string().c_str());
            area = RectOf(game, kMapArea);
            window = RectOf(game, kMapWindow);
            title = RectOf(game, kMapTitle);
            PointAt(game, area.x + area.width / 4, area.y + area.height / 4, false);
            return true;
        },
        [&](CMVL_Game& game) {
            auto* box = dynamic_cast<CGUITextBox*>(game.m_uiEvent.FindObject(kPointerBox));
            if (box) pointed = box->GetText();
            return !pointed.empty();
        },
    });
    ASSERT_EQ(Run(steps), steps.size());
    ASSERT_EQ(shot.width, static_cast<uint32_t>(GetParam()));

    const int32_t least = GetParam() >= 1024 ? 320 : 200;
    EXPECT_GE(area.width, least);
    EXPECT_GE(area.height, least);
    EXPECT_EQ(area.width, area.height) << "the map picture is square";
    EXPECT_TRUE(Inside(area, window)) << "the area inside its window";
    EXPECT_TRUE(Inside(window, {0, 0, static_cast<int32_t>(shot.width), static_cast<int32_t>(shot.height)}));
    EXPECT_GE(title.width, area.width) << "the window's own title bar";
    EXPECT_GE(area.y, title.y + title.height) << "the area under the title bar";

    // The own marker and its blink cover a few pixels; the picture the rest, out to each edge's pixels.
    int32_t map = 0;
    for (int32_t y = area.y; y < area.y + area.height; ++y)
        for (int32_t x = area.x; x < area.x + area.width; ++x) map += ColoursNear(shot.At(x, y), kRoomsMapColour, 3);
    EXPECT_GE(map, area.width * area.height * 97 / 100);
    const int32_t right = area.x + area.width - 1, bottom = area.y + area.height - 1;
    const struct {
        const char* what;
        int32_t x, y;
        bool picture;
    } points[] = {
        {"top left", area.x, area.y, true},          {"top right", right, area.y, true},
        {"bottom left", area.x, bottom, true},       {"bottom right", right, bottom, true},
        {"left of the area", area.x - 2, area.y + area.height / 2, false},
        {"right of the area", right + 2, area.y + area.height / 2, false},
        {"above the area", area.x + area.width / 2, area.y - 2, false},
        {"below the area", area.x + area.width / 2, bottom + 2, false},
    };
    for (const auto& p : points)
        EXPECT_EQ(ColoursNear(shot.At(p.x, p.y), kRoomsMapColour, 3), p.picture) << p.what << " " << std::hex << shot.At(p.x, p.y);

    EXPECT_FALSE(pointed.empty()) << "the point under the pointer";
}

INSTANTIATE_TEST_SUITE_P(Widths, WorldMapWindow, ::testing::Values(1024, 800),
                         [](const auto& info) { return std::to_string(info.param); });

} // namespace
