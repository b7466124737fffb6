/*
 * Checks that the mouse speed starts at 10, accepts only values from 1 to 20, and keeps the last
 * accepted value after a refused one.
 */
#include "platform/core/LastError.h"
#include "platform/core/SystemParameters.h"

#include <gtest/gtest.h>

#include <cstdint>

using namespace plat;

namespace {

int MouseSpeed() {
    int speed = -1;
    EXPECT_TRUE(SystemParametersInfoA(SPI_GETMOUSESPEED, 0, &speed, 0));
    return speed;
}

BOOL SetMouseSpeed(intptr_t speed) {
    // The set action takes the speed in the pointer argument itself, while the get action above
    // writes through a pointer to an int.
    return SystemParametersInfoA(SPI_SETMOUSESPEED, 0, reinterpret_cast<void*>(speed), 0);
}

} // namespace

TEST(SystemParameters, MouseSpeedStaysWithinOneToTwenty) {
    EXPECT_EQ(MouseSpeed(), 10);
    struct Case { const char* what; intptr_t speed; bool accepted; int after; };
    const Case cases[] = {
        {"lowest", 1, true, 1},
        {"highest", 20, true, 20},
        {"zero refused", 0, false, 20},
        {"above twenty refused", 21, false, 20},
        {"negative refused", -3, false, 20},
        {"ordinary", 14, true, 14},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(SetMouseSpeed(c.speed), c.accepted ? TRUE : FALSE);
        if (!c.accepted) {
            EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
        }
        EXPECT_EQ(MouseSpeed(), c.after);
    }
    // Get with no place to write fails, and so does an action code the call does not know.
    EXPECT_FALSE(SystemParametersInfoA(SPI_GETMOUSESPEED, 0, nullptr, 0));
    EXPECT_FALSE(SystemParametersInfoA(0x1234, 0, nullptr, 0));
    // Puts back the starting speed of 10, which the first check expects.
    EXPECT_TRUE(SetMouseSpeed(10));
}
