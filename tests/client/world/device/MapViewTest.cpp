// Map views on a 64 x 48 device: marker sizes and places by zoom and rotation, the window at the map's edge,
// marker flags, fading, expiry, screen-to-world and a drawn minimap.
#include "client/world/MapView.h"
#include "platform/core/Clock.h"
#include "tests/client/app/device/ScreenFixture.h"
#include "tools/datagen/UserShaderWriter.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using Vertex = CMVL_MapView::Vertex;

// Grey is the map's texture colour and white the marker textures' colour, so a marker's pixels
// come out in its vertex colour alone.
constexpr uint32_t kGrey = 0x808080, kWhite = 0xFFFFFF;
// A map 64000 units square centred on the origin. The corners run from (-x,-z) to (-x,+z), (+x,+z)
// and (+x,-z); the same four in the opposite order fail to load.
const MVL_Vec3 kWideMap[4] = {{-32000, 0, -32000}, {-32000, 0, 32000}, {32000, 0, 32000}, {32000, 0, -32000}};

// Builds a 4 x 4, 32-bit TGA in one colour. Each pixel is written blue, green, red, then an opaque
// alpha. The 8 ORed into the descriptor's low bits gives the alpha depth, as the TGA format
// defines it.
std::vector<uint8_t> Solid(uint32_t colour) {
    std::vector<uint8_t> pixels;
    for (uint32_t i = 0; i < 16; ++i)
        pixels.insert(pixels.end(), {static_cast<uint8_t>(colour), static_cast<uint8_t>(colour >> 8), static_cast<uint8_t>(colour >> 16), 0xFF});
    return datagen::TgaBytes(datagen::TgaFile(4, 4, 32, datagen::kTgaTopDown | 8, pixels));
}

// The length of the edge from vertex 0 to vertex 1. This is still the side length when the square
// is turned, as the own marker is under a heading.
float Side(const Vertex* v) { return std::hypot(v[1].x - v[0].x, v[1].y - v[0].y); }
// The midpoint of the diagonal from vertex 0 to vertex 2, so vertices 0 and 2 must be opposite
// corners.
float CentreX(const Vertex* v) { return (v[0].x + v[2].x) * 0.5f; }
float CentreY(const Vertex* v) { return (v[0].y + v[2].y) * 0.5f; }

// Every test shares one 64 x 48 screen, a grey map texture, two white marker textures and a user
// shader with depth testing and depth writing off.
class MapViewTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        m_data.Write("map.tga", Solid(kGrey));
        m_data.Write("node.tga", Solid(kWhite));
        m_data.Write("own.tga", Solid(kWhite));
        m_data.Write("alphaxz.ush", datagen::UserShaderWriter().ZEnable(false).ZWriteEnable(false).Text());
    }

    // A view as the game sets one up: renderer, textures, rotation, the map over the rectangle at the point.
    void SetUpView(CMVL_MapView& view, uint32_t rotation, float zoom, int32_t limit, float x = 0, float z = 0,
                   const MVL_Vec3* corners = kWideMap) {
        // The renderer and the marker texture names are set before Load, and the rectangle,
        // position and zoom after it.
        view.SetRenderer(m_renderer.get());
        view.SetTextureNames("own.tga", "node.tga");
        view.SetRotation(static_cast<int32_t>(rotation));
        ASSERT_EQ(view.Load("map.tga", corners, nullptr), 1);
        view.SetRect(0, 0, 64, 48);
        view.SetPosition(x, 0, z);
        // With limit 1 the zoom stays between 0.03125 and 0.25, as the first four cases of
        // MarkerSizesFollowTheZoom show.
        view.SetZoom(zoom, limit);
    }

    // Queue calls of one Draw.
    uint32_t Drawn(CMVL_MapView& view, int32_t mode) {
        // The frame is cleared to opaque black.
        m_renderer->BeginFrame(0xFF000000, plat::D3DCLEAR_TARGET);
        view.Draw(mode);
        // Read before EndFrame, so the count is what this one Draw queued.
        const uint32_t queued = m_renderer->ScreenItemCount();
        m_renderer->EndFrame(0);
        return queued;
    }
};

} // namespace

TEST_F(MapViewTest, MarkerSizesFollowTheZoom) {
    struct Case {
        const char* what;
        float zoom;
        int32_t limit;
        uint32_t viewFlags;
        float marker, own;
    };
    // With limit 1, a request for 0.5 is held at 0.25 and a request for 0.001 at 0.03125. The
    // sizes follow the zoom that was kept: 2 and 8 pixels at 0.25, 12 and 16 at 0.03125. Limit 0
    // with view flags 3 shows the whole picture at zoom 1, with 1-pixel markers and a 12-pixel own
    // marker.
    const Case cases[] = {
        {"minimap at 0.25", 0.25f, 1, 0, 2.0f, 8.0f},
        {"minimap asked for 0.5 holds at 0.25", 0.5f, 1, 0, 2.0f, 8.0f},
        {"minimap at its closest", 0.03125f, 1, 0, 12.0f, 16.0f},
        {"closer than allowed", 0.001f, 1, 0, 12.0f, 16.0f},
        {"world map: whole picture, large own marker", 1.0f, 0, 3, 1.0f, 12.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CMVL_MapView view;
        view.SetViewFlags(c.viewFlags);
        SetUpView(view, 3, c.zoom, c.limit);
        ASSERT_EQ(view.SetMarker(7, {100, 0, 100}, MapMarker::kNonPlayer), 1);
        EXPECT_NEAR(Side(view.FindMarker(7)->vertices), c.marker, 1e-4f);
        EXPECT_NEAR(Side(view.OwnMarker().vertices), c.own, 1e-3f);
    }
}

TEST_F(MapViewTest, TheWindowStopsAtTheWesternEdge) {
    CMVL_MapView view;
    // Zoom 0.125 of the 64000-unit map makes a window 8000 units wide. Centred on x -31990, it
    // would reach past the western edge.
    SetUpView(view, 0, 0.125f, 1, -32000.0f + 10.0f, 0.0f);
    const Vertex* quad = view.QuadVertices();
    EXPECT_FLOAT_EQ(quad[0].u, 0.0f);
    // The window is held to u 0 to 0.125 rather than centred on the player. In v it stays centred
    // on z 0: 0.5 minus half of 0.125 is 0.4375.
    EXPECT_FLOAT_EQ(quad[2].u, 0.125f);
    EXPECT_NEAR(quad[0].v, 0.4375f, 1e-6f);
    EXPECT_LT(CentreX(view.OwnMarker().vertices), 32.0f) << "left of the quad's centre";
    // Ten units in from the edge, over 8000 units across 64 pixels, gives 0.08 pixels.
    EXPECT_NEAR(CentreX(view.OwnMarker().vertices), 10.0f / 8000.0f * 64.0f, 1e-2f);
    EXPECT_NEAR(CentreY(view.OwnMarker().vertices), 24.0f, 1e-3f);
}

TEST_F(MapViewTest, MarkerFlagsByUpdate) {
    struct Step {
        const char* what;
        uint32_t flags;
        float x;
        uint32_t expectFlags;
        float expectX;
    };
    // A fixed marker stores 0x80 and ignores player updates. A flag set with bit 31 is ORed in:
    // 0x80 | 0x04 | 0x80000000 is 0x80000084. One with bit 30 replaces the flags, after which the
    // marker is no longer fixed and player updates apply again.
    const Step steps[] = {
        {"a relic appears", MapMarker::kFixed, 10, 0x80, 10},
        {"a player update for its id changes nothing", 0x40000001u, 20, 0x80, 10},
        {"an update without the player bit moves it and keeps the flags", 0x04, 30, 0x80, 30},
        {"bit 31 adds", 0x80000004u, 40, 0x80000084u, 40},
        {"bit 30 replaces", 0x40000004u, 50, 0x40000004u, 50},
        {"now not a relic: a player update is taken", 0x40000001u, 60, 0x40000001u, 60},
    };
    CMVL_MapView view;
    SetUpView(view, 3, 0.125f, 1);
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        EXPECT_EQ(view.SetMarker(5, {s.x, 0, 0}, s.flags), 1);
        EXPECT_EQ(view.FindMarker(5)->flags, s.expectFlags);
        EXPECT_FLOAT_EQ(view.FindMarker(5)->x, s.expectX);
    }
    // Id 0 is refused and nothing is added, so only marker 5 remains.
    EXPECT_EQ(view.SetMarker(0, {0, 0, 0}, 1), 0) << "id 0";
    EXPECT_EQ(view.MarkerCount(), 1);
}

TEST_F(MapViewTest, MarkersFadeWithHeightAndColourByFlags) {
    struct Case {
        const char* what;
        float y;
        uint32_t flags;
        uint32_t colour;
    };
    // Colours are ARGB. Alpha falls with the height difference from the own position, 255 at 0 and
    // 0 at 2500 or more either way, and half comes out as 0x7F. The fixed marker at 2500 stays
    // fully opaque, and a NaN height gives alpha 0.
    const Case cases[] = {
        {"same height, non-player: blue", 0, 0x04, 0xFF0000FFu},
        {"half way: half alpha", 1250, 0x04, 0x7F0000FFu},
        {"2500 above: transparent", 2500, 0x04, 0x000000FFu},
        {"3000 below: transparent", -3000, 0x04, 0x000000FFu},
        {"friendly player: green", 0, 0x21, 0xFF00FF00u},
        {"dark player", 0, 0x41, 0xFF020202u},
        {"other player: dark purple", 0, 0x01, 0xFF3F007Fu},
        {"moving object", 0, 0x08, 0xFF0000FFu},
        {"relic at 2500: fixed pink", 2500, 0x80, 0xFFFF7FFFu},
        {"not a number: transparent", std::nanf(""), 0x10, 0x000000FFu},
    };
    CMVL_MapView view;
    SetUpView(view, 3, 0.125f, 1);
    uint32_t id = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(view.SetMarker(id, {0, c.y, 0}, c.flags), 1);
        for (const Vertex& v : view.FindMarker(id)->vertices) EXPECT_EQ(v.colour, c.colour);
        ++id;
    }
}

// A marker set again at the same place with the same flags keeps its square and colour unless the view
// changed under it: either way it must match a marker made afresh under the changed view.
TEST_F(MapViewTest, AMarkerSetAgainMatchesAFreshOneAfterEveryViewChange) {
    // A smaller map off the origin, 16000 units each way, with z from -4000 to 12000.
    const MVL_Vec3 otherMap[4] = {{-8000, 0, -4000}, {-8000, 0, 12000}, {8000, 0, 12000}, {8000, 0, -4000}};
    struct Change {
        const char* what;
        std::function<void(CMVL_MapView&)> apply;
    };
    // Each change is applied to both views: to the kept one after its markers exist, to the fresh
    // one before any do.
    const Change changes[] = {
        {"nothing", [](CMVL_MapView&) {}},
        {"rectangle", [](CMVL_MapView& v) { v.SetRect(5, 7, 40, 30); }},
        {"rotation", [](CMVL_MapView& v) { v.SetRotation(1); }},
        {"large markers", [](CMVL_MapView& v) { v.SetViewFlags(CMVL_MapView::kLargeMarkers); }},
        {"zoom", [](CMVL_MapView& v) { v.SetZoom(0.0625f, 1); }},
        {"own place", [](CMVL_MapView& v) { v.SetPosition(300, 0, 200); }},
        {"own height fades", [](CMVL_MapView& v) { v.SetPosition(0, 1000, 0); }},
        {"another map", [&](CMVL_MapView& v) { ASSERT_EQ(v.Load("map.tga", otherMap, nullptr), 1); }},
    };
    struct Mark {
        uint32_t id;
        MVL_Vec3 place;
        uint32_t flags;
    };
    const Mark marks[] = {{1, {100, 0, 100}, MapMarker::kNonPlayer},
                          {2, {600, 200, -300}, MapMarker::kFixed},
                          {3, {-250, 500, 400}, MapMarker::kPlayer | MapMarker::kFriendPlayer}};
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        CMVL_MapView kept, fresh;
        SetUpView(kept, 3, 0.125f, 1);
        SetUpView(fresh, 3, 0.125f, 1);
        // The kept view's markers are made under the first view and then set again, unchanged,
        // after the change.
        for (const Mark& m : marks) ASSERT_EQ(kept.SetMarker(m.id, m.place, m.flags), 1);
        c.apply(kept);
        c.apply(fresh);
        for (const Mark& m : marks) {
            ASSERT_EQ(kept.SetMarker(m.id, m.place, m.flags), 1);
            ASSERT_EQ(fresh.SetMarker(m.id, m.place, m.flags), 1);
            const MapMarker& a = *kept.FindMarker(m.id);
            const MapMarker& b = *fresh.FindMarker(m.id);
            // The vertices and texture coordinates are compared by their bits, so even a last-bit
            // difference or a sign of zero counts.
            EXPECT_EQ(std::memcmp(a.vertices, b.vertices, sizeof a.vertices), 0) << "marker " << m.id;
            EXPECT_EQ(std::bit_cast<uint32_t>(a.u), std::bit_cast<uint32_t>(b.u)) << "marker " << m.id;
            EXPECT_EQ(std::bit_cast<uint32_t>(a.v), std::bit_cast<uint32_t>(b.v)) << "marker " << m.id;
        }
    }
}

// Ids 1024 apart, one being removed, cleared or expired while the other stays.
TEST_F(MapViewTest, MarkersOfNeighbouringIdsComeAndGoApart) {
    // The driven clock supplies the ticks against which markers age.
    plat::DrivenClock clock(1000);
    CMVL_MapView view;
    SetUpView(view, 3, 0.125f, 1);
    enum Action { kSet, kRemove, kClear, kExpire };
    struct Step {
        const char* what;
        Action action;
        uint32_t id;
        int32_t result;
        bool has1, has1025;
    };
    // The result column is checked only for set and remove. A removal reports 1 once and 0 after
    // that. A clear or an expiry takes both ids, and the id set afterwards comes back on its own.
    const Step steps[] = {
        {"the first", kSet, 1, 1, true, false},
        {"its neighbour", kSet, 1025, 1, true, true},
        {"the first goes", kRemove, 1, 1, false, true},
        {"and is gone", kRemove, 1, 0, false, true},
        {"it comes back", kSet, 1, 1, true, true},
        {"the neighbour goes", kRemove, 1025, 1, true, false},
        {"the neighbour comes back", kSet, 1025, 1, true, true},
        {"world entry", kClear, 0, 0, false, false},
        {"nothing to remove", kRemove, 1025, 0, false, false},
        {"the neighbour after the clear", kSet, 1025, 1, false, true},
        {"not refreshed for 5001 ms", kExpire, 0, 0, false, false},
        {"nothing left to remove", kRemove, 1025, 0, false, false},
        {"made again", kSet, 1025, 1, false, true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        switch (s.action) {
        case kSet: EXPECT_EQ(view.SetMarker(s.id, {50, 0, 50}, MapMarker::kNonPlayer), s.result); break;
        case kRemove: EXPECT_EQ(view.RemoveMarker(s.id), s.result); break;
        case kClear: view.ClearMarkers(); break;
        case kExpire:
            // A marker not refreshed for 5001 ms is dropped by the next Draw.
            clock.Advance(5001);
            Drawn(view, 0);
            break;
        }
        EXPECT_EQ(view.FindMarker(1) != nullptr, s.has1);
        EXPECT_EQ(view.FindMarker(1025) != nullptr, s.has1025);
        EXPECT_EQ(view.MarkerCount(), static_cast<int32_t>(s.has1) + static_cast<int32_t>(s.has1025));
    }
}

TEST_F(MapViewTest, ExpiredMarkersGoFiveADraw) {
    // Starts 4096 ms before the 32-bit tick wraps, so 5000 ms later the tick reads 0x388. The
    // marker age must be taken across the wrap.
    plat::DrivenClock clock(0xFFFFF000u);
    CMVL_MapView view;
    SetUpView(view, 3, 0.125f, 1);
    for (uint32_t id = 1; id <= 7; ++id) ASSERT_EQ(view.SetMarker(id, {0, 0, 0}, MapMarker::kNonPlayer), 1);
    clock.Advance(5000);
    // At exactly 5000 ms every marker is still drawn: the map quad, seven markers and the own
    // marker make 9.
    EXPECT_EQ(Drawn(view, 0), 1u + 7u + 1u) << "5000 ms across the tick wrap: map, seven markers, own marker";
    clock.Advance(1);
    // At 5001 ms no marker is drawn, and only the map and own marker are queued.
    EXPECT_EQ(Drawn(view, 0), 2u) << "5001 ms: none drawn";
    // That Draw removed five of the seven markers. The next one removes the last two.
    EXPECT_EQ(view.MarkerCount(), 2);
    EXPECT_EQ(Drawn(view, 0), 2u);
    EXPECT_EQ(view.MarkerCount(), 0);
}

TEST_F(MapViewTest, DrawModes) {
    plat::DrivenClock clock(1000);
    CMVL_MapView view;
    SetUpView(view, 3, 0.125f, 1);
    ASSERT_EQ(view.SetMarker(1, {0, 0, 0}, MapMarker::kNonPlayer), 1);
    ASSERT_EQ(view.SetMarker(2, {100, 0, 0}, MapMarker::kFixed), 1);
    // The window at zoom 0.125 reaches 4000 units from the player, so this marker never queues.
    ASSERT_EQ(view.SetMarker(3, {20000, 0, 0}, MapMarker::kNonPlayer), 1);   // outside the window
    struct Case {
        const char* what;
        uint32_t tick;
        int32_t mode;
        uint32_t queued;
    };
    // At tick 1000 the relic blinks off, leaving the map, marker 1 and the own marker, which makes
    // 3; at 1250 it is on, which makes 4. Each mode flag takes one item away. Mode 7 combines all
    // three and leaves only the relic.
    const Case cases[] = {
        {"relic blinking off", 1000, 0, 3},
        {"relic blinking on", 1250, 0, 4},
        {"no map quad", 1250, CMVL_MapView::kNoMapQuad, 3},
        {"relics only", 1250, CMVL_MapView::kFixedOnly, 3},
        {"no own marker", 1250, CMVL_MapView::kNoOwnMarker, 3},
        {"all three", 1250, 7, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clock.Set(c.tick);
        EXPECT_EQ(Drawn(view, c.mode), c.queued);
    }
}

TEST_F(MapViewTest, RotationThreePutsLargerXUpAndLargerZLeft) {
    CMVL_MapView view;
    SetUpView(view, 3, 0.125f, 1);
    struct Case {
        const char* what;
        float x, z;
        float screenX, screenY;
    };
    // Under rotation 3 the 8000-unit window spans 48 pixels in x and 64 in z. An x of 4000 lands
    // on y 0, and a z of 4000 lands on x 0.
    const Case cases[] = {
        {"x 4000: top edge, centred", 4000, 0, 32, 0},
        {"fu 0 and fv 0: bottom-left", -4000, 4000, 0, 48},
        {"z 4000: left edge", 0, 4000, 0, 24},
        {"the own point: centre", 0, 0, 32, 24},
    };
    uint32_t id = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(view.SetMarker(id, {c.x, 0, c.z}, MapMarker::kNonPlayer), 1);
        EXPECT_NEAR(CentreX(view.FindMarker(id)->vertices), c.screenX, 1e-3f);
        EXPECT_NEAR(CentreY(view.FindMarker(id)->vertices), c.screenY, 1e-3f);
        ++id;
    }
}

TEST_F(MapViewTest, ScreenToWorldOfTheCentreIsTheWindowCentreForEveryRotation) {
    for (uint32_t rotation = 0; rotation < 4; ++rotation) {
        SCOPED_TRACE(rotation);
        CMVL_MapView view;
        SetUpView(view, rotation, 0.125f, 1, 1000.0f, -2000.0f);
        // The rectangle from (10, 20) spanning 40 by 30 has its centre at (30, 35), which should
        // map back to the player's own position.
        view.SetRect(10, 20, 40, 30);
        const MVL_Vec3 centre = view.ScreenToWorld(30, 35);
        EXPECT_NEAR(centre.x, 1000.0f, 0.5f);
        EXPECT_FLOAT_EQ(centre.y, 0.0f);
        EXPECT_NEAR(centre.z, -2000.0f, 0.5f);
        // A marker placed at a converted point lands on that point.
        const MVL_Vec3 corner = view.ScreenToWorld(14, 26);
        // Placing a marker at a converted point and reading its centre back round-trips the
        // conversion to a hundredth of a pixel.
        ASSERT_EQ(view.SetMarker(9, corner, MapMarker::kNonPlayer), 1);
        EXPECT_NEAR(CentreX(view.FindMarker(9)->vertices), 14.0f, 1e-2f);
        EXPECT_NEAR(CentreY(view.FindMarker(9)->vertices), 26.0f, 1e-2f);
    }
}

TEST_F(MapViewTest, TheOwnMarkerTurnsWithTheHeading) {
    CMVL_MapView view;
    SetUpView(view, 0, 0.25f, 1);
    Matrix4 reference;
    // A yaw of 0.3 radians is given as the view's reference.
    reference.RotationEuler(0.0f, 0.3f, 0.0f);   // a turn about the vertical axis
    view.SetReference(reference);
    const Vertex* v = view.OwnMarker().vertices;
    // The screen's y grows downward: the marker's top edge turns by minus the heading.
    const float angle = std::atan2(v[3].y - v[0].y, v[3].x - v[0].x);
    // The edge from vertex 0 to vertex 3 is the marker's top.
    EXPECT_NEAR(angle, -0.3f, 1e-4f);
    EXPECT_NEAR(Side(v), 8.0f, 1e-3f);
    EXPECT_NEAR(CentreX(v), 32.0f, 1e-3f);
}

TEST_F(MapViewTest, MapsThatCannotLoad) {
    // All corners share x 5, so the map has no width. In the next set, all share z 7, so it has no
    // height.
    const MVL_Vec3 flatX[4] = {{5, 0, -10}, {5, 0, 10}, {5, 0, 10}, {5, 0, -10}};
    const MVL_Vec3 flatZ[4] = {{-10, 0, 7}, {-10, 0, 7}, {10, 0, 7}, {10, 0, 7}};
    // The corners of a valid map given in the opposite order.
    const MVL_Vec3 reversed[4] = {{10, 0, 10}, {10, 0, -10}, {-10, 0, -10}, {-10, 0, 10}};
    struct Case {
        const char* what;
        const char* texture;
        const MVL_Vec3* corners;
    };
    const Case cases[] = {
        {"missing picture", "missing.tga", kWideMap},
        {"no width", "map.tga", flatX},
        {"no height", "map.tga", flatZ},
        {"corners the wrong way round", "map.tga", reversed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CMVL_MapView view;
        view.SetRenderer(m_renderer.get());
        view.SetTextureNames("own.tga", "node.tga");
        EXPECT_EQ(view.Load(c.texture, c.corners, nullptr), 0);
        EXPECT_FALSE(view.IsLoaded());
        view.SetRect(0, 0, 64, 48);
        view.SetPosition(0, 0, 0);
        EXPECT_EQ(Drawn(view, 0), 0u);
        // A failed Load leaves no user shader behind on the renderer.
        EXPECT_EQ(m_renderer->UserShaders().Count(), 0);
    }
    CMVL_MapView view;
    view.SetRenderer(m_renderer.get());
    // The map loads, but the marker texture is missing, so every SetMarker returns 0 and stores
    // nothing.
    view.SetTextureNames("own.tga", "missing.tga");
    ASSERT_EQ(view.Load("map.tga", kWideMap, nullptr), 1);
    EXPECT_EQ(view.SetMarker(3, {0, 0, 0}, MapMarker::kNonPlayer), 0) << "a marker without its texture";
    EXPECT_EQ(view.MarkerCount(), 0);
    EXPECT_EQ(view.RemoveMarker(3), 0);
}

TEST_F(MapViewTest, RemovingAndClearingGiveTheTexturesBack) {
    CMVL_MapView view;
    SetUpView(view, 3, 0.125f, 1);
    // 600 markers, each holding the node texture.
    for (uint32_t id = 1; id <= 600; ++id) ASSERT_EQ(view.SetMarker(id, {0, 0, 0}, MapMarker::kNonPlayer), 1);
    EXPECT_EQ(view.MarkerCount(), 600);
    EXPECT_EQ(view.RemoveMarker(600), 1);
    EXPECT_EQ(view.RemoveMarker(600), 0);
    view.ClearMarkers();
    EXPECT_EQ(view.MarkerCount(), 0);
    // After all markers are gone, the node texture is released while the own marker's texture
    // stays loaded.
    EXPECT_EQ(m_renderer->UserShaders().Count(), 1) << "the map's and the own marker's shader";
    EXPECT_NE(Manager().Find("own.tga"), nullptr);
    EXPECT_EQ(Manager().Find("node.tga"), nullptr);
}

// A minimap on the screen: grey map, a blue non-player marker, the own marker in red, a relic blinking.
TEST_F(MapViewTest, AMinimapWithMarkersInPixels) {
    // All eight stage shaders multiply the texture by the vertex colour, using point filtering and
    // clamped addressing. A white texel therefore shows the marker colour exactly and the map
    // stays grey.
    std::vector<std::string> shaders(8, "modulate.shs");
    m_data.Write("modulate.shs", datagen::StageShaderWriter().Name("modulate").Stage({{"colorop", "MODULATE"},
                     {"colorarg1", "TEXTURE"}, {"colorarg2", "DIFFUSE"}, {"magfilter", "POINT"}, {"minfilter", "POINT"},
                     {"mipfilter", "NONE"}, {"addressu", "CLAMP"}, {"addressv", "CLAMP"}}).Text());
    m_data.Write("shader.shd", datagen::StageShaderListText(shaders));
    ASSERT_EQ(m_renderer->LoadStageShaders(m_data.Unix("shader.shd").c_str(), 0, nullptr), 0);
    // Pass block 0 is set to no culling, no lighting and no depth testing, so the flat quads draw
    // whichever way they wind.
    PassStateBlock& block = m_renderer->PassTable().Block(0);
    block.cullMode = PassStateBlock::kSet;
    block.cull = plat::D3DCULL_NONE;
    block.lightingMode = PassStateBlock::kOff;
    block.zMode = PassStateBlock::kOff;

    plat::DrivenClock clock(1000);
    CMVL_MapView view;
    // The closest zoom makes the window 2000 units across: 12-pixel markers and a 16-pixel own
    // marker.
    SetUpView(view, 3, 0.03125f, 1);
    ASSERT_EQ(view.SetMarker(1, {0, 0, 600}, MapMarker::kNonPlayer), 1);   // larger z: left of centre
    ASSERT_EQ(view.SetMarker(2, {600, 0, 0}, MapMarker::kFixed), 1);       // larger x: above
    auto frame = [&](uint32_t tick) {
        clock.Set(tick);
        m_renderer->BeginFrame(0xFF000000, plat::D3DCLEAR_TARGET);
        view.Draw(0);
        m_renderer->EndFrame(0);
        // The pixels sampled are open map (60, 40), the own marker at the centre (32, 24), marker
        // 1 (8, 24) and the relic (32, 5). Marker 1 at z 600 has fv (1000 - 600) / 2000 = 0.2, so
        // its centre is at x 0.2 * 64 = 12.8. The relic at x 600 has fu 0.8, so its centre is at y
        // (1 - 0.8) * 48 = 9.6.
        return std::vector<uint32_t>{BackBufferPixel(60, 40) & 0xFFFFFF, BackBufferPixel(32, 24) & 0xFFFFFF,
                                     BackBufferPixel(8, 24) & 0xFFFFFF, BackBufferPixel(32, 5) & 0xFFFFFF};
    };
    // Marker 1 sits at fv 0.2, x 12.8, 12 pixels wide; the relic at fu 0.8, y 9.6, 16 pixels wide.
    EXPECT_EQ(frame(1000), (std::vector<uint32_t>{kGrey, 0xFF0000, 0x0000FF, kGrey})) << "relic blinking off";
    // At tick 1300 the relic is on and its pink covers (32, 5). At 1000 that pixel shows the grey
    // map.
    EXPECT_EQ(frame(1300), (std::vector<uint32_t>{kGrey, 0xFF0000, 0x0000FF, 0xFF7FFF})) << "relic blinking on";
}
