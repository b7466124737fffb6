// The map views in the running game: started as the program starts, the sample rooms entered, a player
// placed by the server's messages, and the frames the engine draws read back from the device.
#include "FrameScript.h"
#include "MapTestSupport.h"

#include "client/app/MVL_Game.h"
#include "client/app/ProgramEntry.h"
#include "Engine/engine/Engine.h"
#include "platform/core/ByteIO.h"
#include "tools/datagen/SampleClientData.h"
#include "tools/peer/PeerEntities.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kBlip = 0x40F040;           // the marker texture's texel

// A marker's vertex colour times the marker texel, as the GUI stage shader modulates them, blended by the
// colour's alpha over the map's picture.
uint32_t Modulated(uint32_t argb) {
    const uint32_t alpha = argb >> 24;
    uint32_t out = 0;
    for (int shift : {0, 8, 16}) {
        const uint32_t marker = (argb >> shift & 0xFFu) * (kBlip >> shift & 0xFFu) / 255u;
        out |= (marker * alpha + (kRoomsMapColour >> shift & 0xFFu) * (255u - alpha)) / 255u << shift;
    }
    return out;
}

// Where a marker's square is centred on the screen.
struct Point {
    float x, y;
};
Point Centre(const MapMarker& marker) {
    return {(marker.vertices[0].x + marker.vertices[2].x) * 0.5f, (marker.vertices[0].y + marker.vertices[2].y) * 0.5f};
}

using GameMapDraw = SampleGameRun;

} // namespace

TEST_F(GameMapDraw, BothMapsShowTheOwnMarkerAndTheMinimapAPlayerInRange) {
    const MVL_WorldEntryPoint entry = SampleEntry();
    Shot shot;
    Point mapCorner{}, ownOnMini{}, walkerOnMini{}, ownOnWorld{};
    uint32_t walkerColour = 0;
    const auto receive = [](CMVL_Game& game, uint16_t id, const std::vector<uint8_t>& payload) {
        game.SetReceived(id, payload.data(), static_cast<uint16_t>(payload.size()));
        game.ProcessGameMessage();
    };
    peer::MessageValues walker;
    walker.values = {{"MODEL", 0}};
    walker.texts = {{"NAME", u"Walker"}};
    const peer::GameMessage info = peer::EntityInfo("PC_INFO", kMapWalker, walker, 92);

    const std::vector<FrameScript::Step> steps = InTheSampleRooms(entry, {
        [&](CMVL_Game& game) {
            receive(game, kMovementMessage, MovementPayload(kMapWalker, entry.x + 120.0f, entry.y, entry.z + 60.0f));
            receive(game, info.id, info.payload);
            return true;
        },
        [&](CMVL_Game& game) { return game.m_miniMap.FindMarker(kMapWalker) != nullptr; },
        [&](CMVL_Game& game) {
            game.m_uiEvent.ShowMapWindow(1);
            return true;
        },
        [&](CMVL_Game& game) {
            shot = Capture(game);
            const int32_t* r = game.m_miniMap.Rect();
            mapCorner = {static_cast<float>(r[0] + 1), static_cast<float>(r[3] - 2)};
            ownOnMini = Centre(game.m_miniMap.OwnMarker());
            walkerOnMini = Centre(*game.m_miniMap.FindMarker(kMapWalker));
            walkerColour = game.m_miniMap.FindMarker(kMapWalker)->vertices[0].colour;
            ownOnWorld = Centre(game.m_worldMap.OwnMarker());
            return true;
        },
    });
    ASSERT_EQ(Run(steps), steps.size());
    ASSERT_GT(shot.width, 0u);

    EXPECT_EQ(shot.At(mapCorner.x, mapCorner.y), kRoomsMapColour) << "the minimap's picture through its window";
    struct Case {
        const char* what;
        Point at;
        std::vector<uint32_t> colours;   // one of them, as a blinking marker may show either
    };
    const Case cases[] = {
        {"own marker on the minimap", ownOnMini, {Modulated(0xFFFF0000)}},
        {"the walker on the minimap", walkerOnMini, {Modulated(walkerColour)}},
        {"own marker on the world map", ownOnWorld, {Modulated(0xFFFF0000), Modulated(0xFF0000FF)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const uint32_t seen = shot.At(c.at.x, c.at.y);
        bool matched = false;
        for (uint32_t colour : c.colours) matched = matched || ColoursNear(seen, colour, 3);
        EXPECT_TRUE(matched) << std::hex << seen << " at " << c.at.x << ", " << c.at.y;
    }
    EXPECT_GT(std::hypot(walkerOnMini.x - ownOnMini.x, walkerOnMini.y - ownOnMini.y), 20.0f)
        << "the walker stands apart from the own marker";
}
