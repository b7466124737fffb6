/*
 * Checks that setting a gamma fills all three colour ramps with the same shifted and clamped table
 * and reports the change on the console, and that screenshot names take the lowest unused number
 * in a fresh working folder.
 */
#include "Engine/core/Console.h"
#include "Engine/engine/GammaRamps.h"
#include "Engine/engine/Screenshot.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

TEST(GammaRamps, ShiftsEveryEntryByTheGammaAndClampsToTheTable) {
    struct Case { const char* what; float gamma; std::function<uint32_t(int)> entry; };
    // The rows fit an offset of (gamma - 0.5) x 20000 added to the identity i x 257: 0.55 gives
    // 1000, 0.50004 gives 0.8, rounded to 1, and 4.0 or -3.0 push past 65535 or below 0 and are
    // clamped.
    const Case cases[] = {
        {"0.5 is the identity", 0.5f, [](int i) { return i * 257u; }},
        {"4.0 saturates every entry", 4.0f, [](int) { return 65535u; }},
        {"-3.0 darkens every entry to 0", -3.0f, [](int) { return 0u; }},
        {"0.55 brightens by 1000 up to the top", 0.55f, [](int i) { return std::min(65535u, i * 257u + 1000u); }},
        {"0.45 darkens by 1000 down to 0", 0.45f, [](int i) { return i * 257u > 1000u ? i * 257u - 1000u : 0u; }},
        {"a fraction rounds to the nearest", 0.50004f, [](int i) { return std::min(65535u, i * 257u + 1u); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CZPH_Console console;
        CZPH_GammaRamps gamma;
        gamma.Set(c.gamma, nullptr, console);
        EXPECT_EQ(gamma.Value(), c.gamma);
        for (int i = 0; i < 256; ++i) {
            ASSERT_EQ(gamma.Applied().red[i], c.entry(i)) << i;
            ASSERT_EQ(gamma.Applied().green[i], c.entry(i)) << i;
            ASSERT_EQ(gamma.Applied().blue[i], c.entry(i)) << i;
        }
        char line[64];
        // The console must hold exactly this one line, with the gamma printed by %f.
        std::snprintf(line, sizeof line, "->Current gamma change to = %f", c.gamma);
        ASSERT_EQ(console.OutputCount(), 1u);
        EXPECT_STREQ(console.OutputLine(0), line);
    }
}

TEST(GammaRamps, ResetMakesTheIdentityAndHalf) {
    CZPH_GammaRamps gamma;
    // Before Reset the value is 0; Reset gives 0.5 and the identity, where i x 257 maps 0..255
    // onto 0..65535.
    EXPECT_EQ(gamma.Value(), 0.0f);
    gamma.Reset();
    EXPECT_EQ(gamma.Value(), 0.5f);
    for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(gamma.Identity().red[i], i * 257);
        EXPECT_EQ(gamma.Identity().blue[i], i * 257);
    }
}

TEST(ScreenshotName, TakesTheFirstFreeNumberWithAtLeastThreeDigits) {
    struct Case { const char* what; std::vector<int> taken; const char* next; };
    // Numbers are searched from 0 upward, so a gap at 1 is taken before 3, and the name widens to
    // four digits at 1000.
    const Case cases[] = {
        {"no folder yet", {}, ".\\Screenshots\\scr000.jpg"},
        {"after scr000 to scr004", {0, 1, 2, 3, 4}, ".\\Screenshots\\scr005.jpg"},
        {"a gap is filled", {0, 2}, ".\\Screenshots\\scr001.jpg"},
        {"after scr999", [] { std::vector<int> all; for (int n = 0; n < 1000; ++n) all.push_back(n); return all; }(),
         ".\\Screenshots\\scr1000.jpg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own working folder, so the files of one row never reach the next.
        WorkFolder folder;
        for (const int n : c.taken) {
            char name[32];
            std::snprintf(name, sizeof name, "Screenshots/scr%03d.jpg", n);
            folder.Write(name, "x");
        }
        EXPECT_EQ(NextScreenshotName(), c.next);
        // The folder exists afterwards even in the row that wrote no file, so the call creates it
        // when missing.
        EXPECT_TRUE(std::filesystem::is_directory(folder.Unix("Screenshots")));
    }
}
