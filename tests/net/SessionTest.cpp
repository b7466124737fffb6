/*
 * Checks the whole way into the zone: the playing state, two auth requests, and one zone hello
 * carrying the account name.
 */
#include "LoopbackServers.h"

#include <gtest/gtest.h>

using namespace loop;

TEST(Session, LogsInListsWorldsAndEntersTheZone)
{
    Harness h;
    ASSERT_TRUE(h.EnterZone());
    EXPECT_EQ(h.comms.GetState(), STAT_PLAYING);
    ASSERT_EQ(h.auth->rawRequests.size(), 2u);
    ASSERT_EQ(h.zone->hellos.size(), 1u);
    EXPECT_EQ(h.zone->hellos[0].payload, Text("tester", 13)) << "the hello carries the account name";
}
