/*
 * Checks the engine events that SetGameTime hands to an attached event handler: the recording
 * handler turns each event into a string, and each case compares the list in order, so a missing,
 * extra or reordered event fails.
 */
#include "client/app/MVL_Game.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// The events the engine is handed, as "type:first argument/mode/object".
class RecordingEngine : public CZPH_EventHandler {
public:
    void OnEvent(CZPH_EngineEvent* event, float mode, void* object) override {
        // The first argument prints through std::to_string with six decimals, and " extra" is
        // added only when arg2 or arg3 is nonzero, so every expected string without it also proves
        // those two arguments are zero.
        seen.push_back(std::to_string(event->type) + ":" + std::to_string(event->arg1.Float()) + "/" +
                       std::to_string(mode) + "/" + (object ? "object" : "none") +
                       (event->arg2.U32() || event->arg3.U32() ? " extra" : ""));
    }
    std::vector<std::string> seen;
};

TEST(GameClock, TheSpeedGoesFirstAndOnlyWhenAboveZero) {
    struct Case {
        const char* what;
        float hours, speed;
        std::vector<std::string> events;
    };
    // Type 59 carries the speed and type 58 the hours; at speed 6 the 59 comes before the 58,
    // while speed 0 or -1 sends the 58 alone.
    const Case cases[] = {
        {"start-up: 12:00 at speed 6", 12.0f, 6.0f, {"59:6.000000/0.000000/none", "58:12.000000/0.000000/none"}},
        {"speed 0: the time only", 18.5f, 0.0f, {"58:18.500000/0.000000/none"}},
        {"negative speed: the time only", 3.0f, -1.0f, {"58:3.000000/0.000000/none"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingEngine engine;
        auto game = std::make_unique<CMVL_Game>();
        game->AttachEngineEvents(&engine);
        game->SetGameTime(c.hours, c.speed);
        EXPECT_EQ(engine.seen, c.events);
    }
}

} // namespace
