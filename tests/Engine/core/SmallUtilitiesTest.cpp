/*
 * Tests small engine helpers: formatted debug output read back through the platform capture,
 * naming of exception codes, packing and scaling ARGB colours, and a seeded random source.
 */
#include "Engine/core/ColorArgb.h"
#include "Engine/core/DebugPrint.h"
#include "Engine/core/ExceptionCodeName.h"
#include "Engine/core/RandomSource.h"
#include "platform/core/DebugOutput.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

TEST(DebugPrint, FormatsAndCutsTo1023Characters) {
    {
        plat::DebugOutputCapture capture;
        // The capture collects what DebugPrint sends to the platform's debug output while it is
        // alive.
        DebugPrint("Wrong target ID - not offering to me!!!\n");
        EXPECT_EQ(capture.Text(), "Wrong target ID - not offering to me!!!\n");
    }
    {
        plat::DebugOutputCapture capture;
        DebugPrint("%s(%u) %08X\n", "zone", 7u, 0xC0000005u);
        EXPECT_EQ(capture.Text(), "zone(7) C0000005\n");
    }
    {
        plat::DebugOutputCapture capture;
        const std::string longText(3000, 'x');
        DebugPrint("%s", longText.c_str());
        // Formatted text longer than 1023 characters is cut to 1023.
        EXPECT_EQ(capture.Text(), std::string(1023, 'x'));
    }
}

TEST(ExceptionCodeName, NamesKnownCodesOnly) {
    struct Case { uint32_t code; const char* name; };
    const Case cases[] = {
        {0xC0000005u, "STATUS_ACCESS_VIOLATION"},
        {0x00000000u, "STATUS_WAIT_0"},
        {0x80000003u, "STATUS_BREAKPOINT"},
        {0xC00000FDu, "STATUS_STACK_OVERFLOW"},
        {0xC00002B5u, "STATUS_FLOAT_MULTIPLE_TRAPS"},
        {0xC0000094u, "STATUS_INTEGER_DIVIDE_BY_ZERO"},
        {0xC0000001u, "Unknown Exception"},
        {0xE06D7363u, "Unknown Exception"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Codes not in the table give "Unknown Exception" rather than null.
        EXPECT_STREQ(ExceptionCodeName(c.code), c.name);
    }
}

TEST(ColorArgb, BuildsFromFractions) {
    struct Case { const char* what; float a, r, g, b; uint32_t value; };
    // Each channel is its fraction times 255, truncated and held to 0..255, alpha in the top byte,
    // then red, green, blue: 0.5 gives 127 (0x7F), 0.2 gives 51 (0x33) and 0.8 gives 204 (0xCC).
    const Case cases[] = {
        {"opaque magenta", 1, 1, 0, 1, 0xFFFF00FFu},
        {"transparent black", 0, 0, 0, 0, 0x00000000u},
        {"halves truncate", 0.5f, 0.5f, 0.5f, 0.5f, 0x7F7F7F7Fu},
        {"each channel in its byte", 0.2f, 0.4f, 0.6f, 0.8f, 0x336699CCu},
        {"outside 0..1 held to the range", 2.0f, -1.0f, 1.5f, 0.0f, 0xFF00FF00u},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ColorArgb colour;
        EXPECT_EQ(colour.Set(c.a, c.r, c.g, c.b).value, c.value);
    }
}

TEST(ColorArgb, ScalesEachByteToTheNearestValue) {
    struct Case { const char* what; uint32_t colour; float factor; uint32_t value; };
    // Each byte is scaled on its own, rounded to nearest and held to 0..255: 0xFF x 0.5 = 127.5
    // gives 0x80, and 0x80 x 2 = 256 stops at 0xFF instead of carrying into the next byte.
    const Case cases[] = {
        {"half of white rounds up", 0xFFFFFFFFu, 0.5f, 0x80808080u},
        {"each byte on its own", 0x40200A01u, 0.5f, 0x20100501u},
        {"factor 1 keeps the colour", 0x12345678u, 1.0f, 0x12345678u},
        {"factor 0 gives black", 0x12345678u, 0.0f, 0u},
        {"bytes never spill into their neighbours", 0x80FF01FFu, 2.0f, 0xFFFF02FFu},
        {"a negative factor gives 0", 0x12345678u, -1.0f, 0u},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ScaleColor(ColorArgb{c.colour}, c.factor).value, c.value);
    }
}

TEST(RandomSource, StaysInTheCLibraryRangeAndReplaysFromItsSeed) {
    RandomSource a(42), b(42), c(43);
    bool differs = false;
    int32_t lowest = RandomSource::kMax, highest = 0;
    // Two sources with the same seed must agree on all 100000 draws, a different seed must differ
    // at least once, and the draws must reach both 0 and kMax.
    for (int i = 0; i < 100000; ++i) {
        const int32_t v = a.Next();
        EXPECT_EQ(v, b.Next());
        differs = differs || v != c.Next();
        lowest = std::min(lowest, v);
        highest = std::max(highest, v);
    }
    EXPECT_TRUE(differs);
    EXPECT_EQ(lowest, 0);
    EXPECT_EQ(highest, RandomSource::kMax);
    a.Seed(42);
    RandomSource fresh(42);
    EXPECT_EQ(a.Next(), fresh.Next()) << "seeding again starts the sequence over";
}
