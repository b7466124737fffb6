/*
 * Holds the fallback material and the depth sort for blended screen items, which writes each
 * item's view-space depth and then orders the items by it, largest first.
 */
#include "renderer/DrawItems.h"
#include <algorithm>

const plat::D3DMATERIAL9 DefaultMaterial = {
    {0.5f, 0.5f, 0.5f, 1.0f}, {1.0f, 1.0f, 1.0f, 0.0f}, {0.1f, 0.1f, 0.1f, 1.0f}, {0.05f, 0.05f, 0.05f, 1.0f}, 0.0f,
};

namespace {

constexpr size_t kSortedItems = 10000;

} // namespace

void SortBlendedItems(std::vector<ScreenItem*>& items, const Matrix4& view) {
    const auto end = items.begin() + static_cast<std::ptrdiff_t>(std::min(items.size(), kSortedItems));
    for (auto it = items.begin(); it != end; ++it) {
        ScreenItem& item = **it;
        Matrix4 toView;
        if (item.world)
            MatrixMultiply(toView, *item.world, view);
        else
            toView = view;
        const Vector3& c = item.desc.centre;
        // Only the third column counts here: it yields the centre's view-space z, with m[3][2]
        // adding the translation.
        item.sortDepth = c.x * toView.m[0][2] + c.y * toView.m[1][2] + c.z * toView.m[2][2] + toView.m[3][2];
    }
    // Items at equal depth may come in any order; a stable sort keeps frames alike.
    std::stable_sort(items.begin(), end, [](const ScreenItem* a, const ScreenItem* b) { return a->sortDepth > b->sortDepth; });
}
