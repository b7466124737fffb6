#include "Engine/engine/EventSources.h"

#include <gtest/gtest.h>

// The game's range is the game's to judge: it goes to the game with its sender.
TEST(EventSources, OnlyTheConsoleSendsFileCharacterAndQuitEvents) {
    struct Case { uint32_t type; bool consoleOnly; };
    const Case cases[] = {
        {1, false},   {2, false},   {3, true},    {4, false},   {5, true},     {13, false},
        {58, false},  {99, false},  {100, true},  {101, true},  {102, false},  {110, false},
        {126, false}, {127, true},  {128, false}, {256, false}, {384, false},  {385, false},
        {639, false}, {640, false}, {1535, false}, {1536, false}, {0xFFFFFFFFu, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(IsConsoleOnlyEvent(c.type), c.consoleOnly);
    }
}
