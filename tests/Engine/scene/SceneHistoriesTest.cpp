/*
 * Checks that scene usage histories are saved only after a stay of at least 120000 clock units
 * with precaching enabled. The sound, vfx and npc kinds each go to their own file. A later load of
 * the same scene, named differently, reads back per-kind scores that count each MarkUsed call.
 */
#include "Engine/scene/SceneHistories.h"

#include "Engine/core/FileLocator.h"
#include "platform/core/Clock.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

TEST(SceneHistories, AVisitOfTwoMinutesWritesEachKindToItsOwnFile) {
    struct Case { const char* what; uint32_t stay; int32_t disablePrecache; bool written; };
    // 119999 sits one unit under the 120000 boundary, so it shows a stay of exactly 120000 is
    // enough to write.
    const Case cases[] = {
        {"119 s", 119999, 0, false},
        {"120 s", 120000, 0, true},
        {"precaching disabled", 120000, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WorkFolder folder;
        // The clock starts at 5000, not zero, so writing depends on how long passes between Load
        // and Save rather than on the absolute time.
        plat::DrivenClock clock(5000);
        CZPH_FileLocator locator;
        {
            CZPH_SceneHistories histories;
            histories.Load(locator, "maps\\Town.zps", c.disablePrecache);
            histories.Sound().MarkUsed(3);
            histories.Vfx().MarkUsed(4);
            // Marking vfx id 4 twice is what gives it a score of 2 on the next load.
            histories.Vfx().MarkUsed(4);
            histories.Npc().MarkUsed(5);
            clock.Advance(c.stay);
            histories.Save(locator, c.disablePrecache);
        }
        for (const char* file : {"sound.bhv", "vfx.bhv", "npc.bhv"}) EXPECT_EQ(folder.Exists(file), c.written) << file;
        if (!c.written) continue;

        // The next visit of the scene, named in another case, reads each kind's own scores.
        CZPH_SceneHistories next;
        // Named without the maps folder and in upper case, yet it still finds the files written
        // for maps\Town.zps.
        next.Load(locator, "TOWN.ZPS", 0);
        EXPECT_EQ(next.Sound().Score(3).score, 1);
        // Id 4 was marked only as vfx, so a zero here shows the kinds' scores do not leak into
        // each other.
        EXPECT_EQ(next.Sound().Score(4).score, 0);
        EXPECT_EQ(next.Vfx().Score(4).score, 2);
        EXPECT_EQ(next.Npc().Score(5).score, 1);
        EXPECT_EQ(next.Npc().Score(3).score, 0);
    }
}
