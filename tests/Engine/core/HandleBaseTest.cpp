/*
 * Checks that a CHandleBase-derived object starts with null m_prev and m_next links, and that
 * deleting it through a base pointer runs the derived destructor.
 */
#include "Engine/core/HandleBase.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

struct Counted : CHandleBase {
    explicit Counted(int& destroyed) : m_destroyed(destroyed) {}
    ~Counted() override { ++m_destroyed; }
    int& m_destroyed;
};

} // namespace

TEST(HandleBase, StartsUnlinkedAndDeletesThroughTheBase) {
    int destroyed = 0;
    std::unique_ptr<CHandleBase> item = std::make_unique<Counted>(destroyed);
    EXPECT_EQ(item->m_prev, nullptr);
    EXPECT_EQ(item->m_next, nullptr);
    item.reset();
    EXPECT_EQ(destroyed, 1);
}
