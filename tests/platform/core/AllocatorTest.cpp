#include "platform/core/Allocator.h"
#include <gtest/gtest.h>
#include <cstdlib>
#include <cstring>
#include <malloc.h>

#if defined(__SANITIZE_ADDRESS__)
#define MVL_OWN_ALLOCATOR 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MVL_OWN_ALLOCATOR 0
#endif
#endif
#ifndef MVL_OWN_ALLOCATOR
#define MVL_OWN_ALLOCATOR 1
#endif

namespace {
void* volatile g_sink = nullptr;   // keeps the compiler from dropping the block
}

TEST(Allocator, LargeFreedBlocksStayWithTheProcess) {
    if (!MVL_OWN_ALLOCATOR) GTEST_SKIP() << "the address sanitizer's allocator replaces the C library's and takes no settings";
    ASSERT_TRUE(plat::KeepFreedMemory());
    // Above the C library's default mapping threshold, so by default it is mapped and unmapped at once.
    constexpr size_t kBlock = size_t{24} << 20;
    const size_t freeBefore = mallinfo2().fordblks, mappedBefore = mallinfo2().hblkhd;
    g_sink = std::malloc(kBlock);
    ASSERT_NE(g_sink, nullptr);
    std::memset(g_sink, 1, kBlock);
    EXPECT_EQ(mallinfo2().hblkhd, mappedBefore) << "the block was mapped on its own";
    std::free(g_sink);
    EXPECT_GE(mallinfo2().fordblks, freeBefore + kBlock) << "the freed block went back to the system";
}
