// The one test of a program run as two shares (tests/cmake/CMakeLists.txt): GoogleTest gives it to the first.
#include <gtest/gtest.h>

TEST(Shares, TheFirstShareRunsTheOnlyTest) {}
