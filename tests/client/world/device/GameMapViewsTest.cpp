// The game's two map views on a device, set up as start-up and world entry set them up, on the GUI objects
// of the generated game project: markers from the received messages, the pointer events of both map
// windows and the zoom buttons.
#include "client/app/MVL_Game.h"
#include "gui/GUIObject.h"
#include "tests/client/world/CommandRig.h"
#include "tests/client/app/device/ScreenFixture.h"
#include "tools/datagen/ClientDataIniWriter.h"
#include "tools/datagen/ProjectWriter.h"
#include "tools/datagen/UIProjectWriters.h"
#include "tools/datagen/UserShaderWriter.h"
#include "tools/peer/RequestDecoder.h"
#include "tests/client/OwnFlags.h"

#include <memory>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;
using U = CMVL_UIEvent;

// The scene index that the map data, the landmarks, the game's scene id and the world entry point
// all share, so that every lookup resolves to the one generated map.
constexpr uint32_t kScene = 3;
// Where world entry places the own character; the Old Mill landmark written in SetUp lies 100
// units from this point along z (-1900 against -2000).
constexpr float kEntryX = 1000.0f, kEntryZ = -2000.0f;
// In decimal kWalker is 536870917, the TARGET value that the minimap click case expects in the
// targeting request.
constexpr uint32_t kWalker = 0x20000005, kTree = 0x40000007;

// A 4 x 4 image of 32-bit pixels with every byte 0xFF (16 pixels times 4 bytes), written for the
// map, node and own-marker textures.
std::vector<uint8_t> Solid() {
    std::vector<uint8_t> pixels(16 * 4, 0xFF);
    return datagen::TgaBytes(datagen::TgaFile(4, 4, 32, datagen::kTgaTopDown | 8, pixels));
}

// A 16-byte payload: the entity id, then its x, y and z as floats, matching the length of 16
// passed to SetReceived.
std::vector<uint8_t> Relic(uint32_t id, float x, float y, float z) {
    plat::ByteWriter w;
    w.U32(id);
    w.F32(x);
    w.F32(y);
    w.F32(z);
    return w.Data();
}

class GameMapViews : public ScreenTest {
protected:
    // The order matters: the textures and the map data file go on disk before the views load them,
    // and the UI project is loaded before SetUpMapViews, because each view takes its rectangle
    // from its GUI object.
    void SetUp() override {
        ScreenTest::SetUp();
        for (const char* name : {"map.tga", "node.tga", "own.tga"}) m_data.Write(name, Solid());
        m_data.Write("alphaxz.ush", datagen::UserShaderWriter().ZEnable(false).ZWriteEnable(false).Text());
        CMVL_Game& game = *m_rig.game;
        // Text 601 names the landmark, so it becomes the minimap tooltip over the mill, and text
        // 1039 is the line a game-master event shows over ground it cannot use.
        m_rig.AddTexts({{798, u"(At %d / %d) VAL,VAL"}, {4703, u"Harbour"}, {601, u"Old Mill"}, {1039, u"No ground"}});
        m_rig.folder.Write("FontList.dat", datagen::FontListText({{0, "DejaVu Sans"}}));
        m_rig.folder.Write("game.prj", datagen::GameUIProject(800));
        game.m_uiEvent.SetOwner(&game);
        ASSERT_EQ(game.LoadUIProject("game.prj", U::kStateWorld), 1);
        game.m_uiEvent.ResetGameUI();
        game.m_uiEvent.SetTooltipsEnabled(1);

        datagen::MapDataScene map;
        map.index = kScene;
        map.mapName = "map.tga";
        // Text 601 at x 1000, z -1900, for the scene the view is entered with.
        map.landmarks = {{601, 1000, -1900, 50}};
        ASSERT_TRUE(datagen::MapDataIni("own.tga", "node.tga", {map}).Save("MVLMapData.dat"));
        game.m_data.LoadMapData();
        game.m_data.LoadLandmarks(kScene);
        game.SetUpMapViews(m_renderer.get());
        // The scene id is set before EnterMapViews, which receives the entry point for the same
        // scene.
        game.m_sceneId = kScene;
        MVL_WorldEntryPoint entry;
        entry.scene = kScene;
        entry.x = kEntryX;
        entry.z = kEntryZ;
        game.EnterMapViews(entry);
        m_rig.Take();
    }
    // The views hold the renderer's textures: the game goes first.
    void TearDown() override {
        m_rig.game.reset();
        ScreenTest::TearDown();
    }

    // Looks a GUI object up by id and dereferences the result, so it is only called with ids the
    // loaded project defines.
    CGUIObject& Object(uint32_t id) { return *m_rig.game->m_uiEvent.FindObject(id); }
    // Each UTF-16 unit is narrowed to one char, which keeps the ASCII names used here comparable
    // with plain strings.
    std::string Tooltip() {
        const std::u16string& t = Object(CMVL_Game::kMiniMapNameObject).GetTooltipText();
        return std::string(t.begin(), t.end());
    }
    // Decodes and then clears the sent requests, so each call returns only those sent since the
    // previous call.
    std::vector<std::string> Sent() {
        std::vector<std::string> out;
        for (const ScriptedMessages::Sent& s : m_rig.net.sent) out.push_back(CommandRig::Decode(s));
        m_rig.net.sent.clear();
        return out;
    }

    CommandRig m_rig;
    // The walker's and the tree's records point their engineHandle at these entries; as fixture
    // members they live as long as the records that use them.
    CZPH_RegistryEntry m_handle;
    CZPH_RegistryEntry m_tree;
};

} // namespace

// The views take the edges of their GUI objects' rectangles on world entry; the minimap starts at
// the saved zoom of 0.125, and only the world map's quad uses the z-bias stage shader.
TEST_F(GameMapViews, WorldEntryLoadsBothViewsOnTheirObjects) {
    CMVL_Game& game = *m_rig.game;
    ASSERT_TRUE(game.m_miniMap.IsLoaded());
    ASSERT_TRUE(game.m_worldMap.IsLoaded());
    MVL_UIRect mini{}, world{};
    game.m_uiEvent.GetObjectRect(CMVL_Game::kMiniMapObject, mini);
    game.m_uiEvent.GetObjectRect(CMVL_Game::kWorldMapObject, world);
    EXPECT_EQ(game.m_miniMap.Rect()[0], mini.left);
    EXPECT_EQ(game.m_miniMap.Rect()[3], mini.bottom);
    EXPECT_EQ(game.m_worldMap.Rect()[2], world.right);
    EXPECT_FLOAT_EQ(game.m_miniMap.Zoom(), 0.125f) << "the saved zoom";
    EXPECT_FLOAT_EQ(game.m_worldMap.Zoom(), 1.0f);
    EXPECT_EQ(game.m_worldMap.QuadVertices()[0].colour, 0xFFFFFFFFu);
    EXPECT_EQ(game.m_miniMap.QuadDescription()->stageShader, 0) << "the minimap's quad draws with the GUI";
    EXPECT_EQ(game.m_worldMap.QuadDescription()->stageShader, CMVL_MapView::kZBiasLevel);
}

TEST_F(GameMapViews, ZoomButtonsHalveAndDoubleWithinTheLimit) {
    CMVL_Game& game = *m_rig.game;
    // Each pair is the button (1 halves, 0 doubles) and the zoom expected afterwards: 0.125 goes
    // to 0.0625 and then 0.03125, stays there, and doubling stops at 0.25.
    const float steps[][2] = {{1, 0.0625f}, {1, 0.03125f}, {1, 0.03125f}, {0, 0.0625f}, {0, 0.125f}, {0, 0.25f}, {0, 0.25f}};
    for (const auto& s : steps) {
        game.ZoomMap(static_cast<int32_t>(s[0]));
        EXPECT_FLOAT_EQ(game.m_miniMap.Zoom(), s[1]);
        // The saved zoom follows each change of the minimap's zoom.
        EXPECT_FLOAT_EQ(game.SavedMapZoom(), s[1]);
    }
}

TEST_F(GameMapViews, RelicsAreMarkedOnBothMapsAndRemovalsLeaveTheMinimap) {
    CMVL_Game& game = *m_rig.game;
    // A relic for another entity, then one for FrameRig::kOwnId; only the first is expected to
    // leave a fixed marker on either view.
    game.SetReceived(0x4022, Relic(0x20000009, 1, 2, 3).data(), 16);
    game.ProcessGameMessage();
    game.SetReceived(0x4022, Relic(FrameRig::kOwnId, 1, 2, 3).data(), 16);
    game.ProcessGameMessage();
    for (CMVL_MapView* view : {&game.m_miniMap, &game.m_worldMap}) {
        ASSERT_NE(view->FindMarker(0x20000009), nullptr);
        EXPECT_EQ(view->FindMarker(0x20000009)->flags, MapMarker::kFixed);
        EXPECT_EQ(view->MarkerCount(), 1) << "no relic marker for the own character";
    }
    game.RemoveMapMarker(0x20000009);
    EXPECT_EQ(game.m_miniMap.MarkerCount(), 0);
    // Removal reaches only the minimap, so the world map still counts its marker.
    EXPECT_EQ(game.m_worldMap.MarkerCount(), 1) << "the world map's marker expires by itself";
}

// The walker stands near the point under the map's centre, the tree and the mill's circle under two other
// pixels; what the pointer finds there.
TEST_F(GameMapViews, MinimapPointerEvents) {
    plat::DrivenClock clock(1000);
    CMVL_Game& game = *m_rig.game;
    MVL_UIRect r{};
    ASSERT_EQ(game.m_uiEvent.GetObjectRect(CMVL_Game::kMiniMapObject, r), 1);
    // The centre pixel of the minimap's window, and the world points under it and one pixel inside
    // two opposite corners.
    const int32_t cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    const MVL_Vec3 centre = game.m_miniMap.ScreenToWorld(cx, cy);
    const MVL_Vec3 treeAt = game.m_miniMap.ScreenToWorld(r.left + 1, r.top + 1);
    const MVL_Vec3 millAt = game.m_miniMap.ScreenToWorld(r.right - 1, r.bottom - 1);

    MVL_CharacterRecord* walker = game.m_data.CreateCharacter(kWalker);
    // The walker is placed 150 units in x and 100 in z from the point under the centre, and the
    // pointer there still finds it.
    walker->x = centre.x + 150.0f;
    walker->y = 7.0f;
    walker->z = centre.z + 100.0f;
    walker->engineHandle = &m_handle;
    const std::u16string name = u"Walker";
    std::copy(name.begin(), name.end(), walker->displayName);
    walker->displayNameLength = static_cast<uint32_t>(name.size());
    m_handle.id = kWalker;
    MVL_EntityRecord* tree = game.m_data.CreateGameObject(kTree);
    tree->x = treeAt.x;
    // The tree stands 190 units along z from the point under the top-left pixel.
    tree->z = treeAt.z - 190.0f;
    tree->engineHandle = &m_tree;
    const std::u16string treeName = u"Oak";
    std::copy(treeName.begin(), treeName.end(), tree->displayName);
    tree->displayNameLength = static_cast<uint32_t>(treeName.size());
    datagen::MapDataScene map;
    map.index = kScene;
    map.mapName = "map.tga";
    // The mill's landmark is moved under the bottom-right pixel and the landmarks reloaded, so
    // that pixel finds only the mill.
    map.landmarks = {{601, static_cast<int32_t>(millAt.x), static_cast<int32_t>(millAt.z), 50}};
    ASSERT_TRUE(datagen::MapDataIni("own.tga", "node.tga", {map}).Save("MVLMapData.dat"));
    game.m_data.LoadLandmarks(kScene);

    struct Case {
        const char* what;
        int32_t kind, x, y;
        uint32_t privileges;
        std::string tooltip;
        Lines calls;
    };
    // Kinds as the case labels use them: 0 a move, 1 a click, 2 a game-master event, 3 leaving.
    // Privilege 0x8000 is what the game-master cases grant. The cases run in order, each starting
    // from the tooltip the previous one left.
    const Case cases[] = {
        {"over the walker", 0, cx, cy, 0, "Walker", {}},
        {"the same position again does nothing", 0, cx, cy, 0, "Walker", {}},
        {"the click targets the walker", 1, 0, 0, 0, "Walker",
         {"SelectTarget 536870917,1", "FaceTarget", "TARGETING OWN=268435489 RESERVED=0 TARGET=536870917"}},
        {"without the privilege a game-master event does nothing", 2, 0, 0, 0, "Walker", {}},
        {"a game-master event teleports to the walker", 2, 0, 0, 0x8000, "Walker", {"ADMIN_TELEPORT"}},
        {"over the tree", 0, r.left + 1, r.top + 1, 0, "Oak", {}},
        {"over the old mill only", 0, r.right - 1, r.bottom - 1, 0, "Old Mill", {}},
        {"a game-master event over open ground without a scene: text 1039", 2, 0, 0, 0x8000, "Old Mill",
         {"line: No ground"}},
        {"on the map's edge: cleared", 0, r.left, cy, 0, "", {}},
        {"back over the walker", 0, cx, cy, 0, "Walker", {}},
        {"left", 3, 0, 0, 0, "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The privileges are received afresh for every case, so each game-master event sees only
        // its own case's flags.
        ReceiveOwnFlags(game, c.privileges);
        game.OnMinimapPointer(c.kind, c.x, c.y);
        EXPECT_EQ(Tooltip(), c.tooltip);
        // The case's calls are gathered from frame calls, message lines prefixed "line: ", and
        // sent requests, each source cleared so it carries nothing into the next case.
        Lines calls = m_rig.frame.calls;
        m_rig.frame.calls.clear();
        for (const std::string& line : m_rig.ports.messageLines) calls.push_back("line: " + line);
        m_rig.ports.messageLines.clear();
        // A game-master event's request is cut at its first space, leaving e.g. "ADMIN_TELEPORT";
        // other requests are cut at the first newline, keeping their whole first line of fields.
        for (const std::string& sent : Sent()) calls.push_back(sent.substr(0, sent.find(c.kind == 2 ? ' ' : '\n')));
        EXPECT_EQ(calls, c.calls);
    }
}

// The world map's window: a game master's event over open sky shows text 1039 and sends nothing; a moved
// window takes the map along.
TEST_F(GameMapViews, WorldMapPointerEvents) {
    CMVL_Game& game = *m_rig.game;
    MVL_UIRect r{};
    ASSERT_EQ(game.m_uiEvent.GetObjectRect(CMVL_Game::kWorldMapObject, r), 1);
    const int32_t cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    struct Case {
        const char* what;
        int32_t kind, x, y;
        uint32_t privileges;
        Lines lines;
    };
    const Case cases[] = {
        {"a move inside", 0, cx, cy, 0x8000, {}},
        {"an event without the privilege", 2, 0, 0, 0, {}},
        {"a game master's event over the sky", 2, 0, 0, 0x8000, {"No ground"}},
        {"outside the map nothing happens", 0, r.right, cy, 0x8000, {}},
        {"an event outside", 2, 0, 0, 0x8000, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReceiveOwnFlags(game, c.privileges);
        game.OnWorldMapPointer(c.kind, c.x, c.y);
        EXPECT_EQ(m_rig.ports.messageLines, c.lines);
        // No world-map pointer event sends anything, the game-master one included.
        EXPECT_TRUE(m_rig.net.sent.empty());
        m_rig.ports.messageLines.clear();
    }
    // Shrinking the view to 1 x 1 shows that the resize event restores the rectangle from the
    // window's GUI object.
    game.m_worldMap.SetRect(0, 0, 1, 1);
    game.OnWorldMapPointer(CMVL_Game::kMapResized, 0, 0);
    EXPECT_EQ(game.m_worldMap.Rect()[0], r.left);
    EXPECT_EQ(game.m_worldMap.Rect()[3], r.bottom);
}

// The entity update marks each character within 3000 units on the minimap with its kind's flags and takes
// the marker of one that went farther away.
TEST_F(GameMapViews, CharactersAreMarkedWithinThreeThousandUnits) {
    CMVL_Game& game = *m_rig.game;
    const struct {
        const char* what;
        uint8_t kind;
        uint32_t recordFlags;
        float distance;
        bool marked;
        uint32_t markerFlags;
    } cases[] = {
        {"a player at 3000 units", 1, 0, 3000, true, MapMarker::kPlayer},
        {"a player with record flag 0x1000", 1, 0x1000, 100, true, MapMarker::kPlayer | MapMarker::kFriendPlayer},
        {"a player with record flag 0x2000", 1, 0x2000, 100, true, MapMarker::kPlayer | MapMarker::kDarkPlayer},
        {"0x1000 before 0x2000", 1, 0x3000, 100, true, MapMarker::kPlayer | MapMarker::kFriendPlayer},
        {"a non-player", 2, 0x1000, 100, true, MapMarker::kNonPlayer},
        {"a player at 3001 units", 1, 0, 3001, false, 0},
    };
    // Pre-incremented, so the first case's character is 0x10000301 and each case gets a new id.
    uint32_t id = 0x10000300;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MVL_CharacterRecord* r = game.m_data.CreateCharacter(++id);
        r->kind = c.kind;
        r->flags = c.recordFlags;
        r->x = 100;                                   // marked first where every kind is
        // The first update at 100 units gives every kind a marker, so the second update tests
        // keeping or taking it away.
        game.UpdateCharacterMarkers(*r, Vector3(0, 0, 0));
        ASSERT_NE(game.m_miniMap.FindMarker(id), nullptr);
        r->x = c.distance;
        // At exactly 3000 units the marker stays and its x follows the record; at 3001 it is
        // removed. Record flag 0x1000 wins over 0x2000, and non-players ignore both.
        game.UpdateCharacterMarkers(*r, Vector3(0, 0, 0));
        const MapMarker* marker = game.m_miniMap.FindMarker(id);
        ASSERT_EQ(marker != nullptr, c.marked);
        if (marker) {
            EXPECT_EQ(marker->flags, c.markerFlags);
            EXPECT_FLOAT_EQ(marker->x, c.distance);
        }
    }
}
