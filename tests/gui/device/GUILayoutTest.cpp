/*
 * Checks CGUIObject's layout flags on a 1024 by 768 hidden renderer. Each flag set moves or scales
 * the object's rect once, on the next SetQuad or parent move, and the flags are then cleared. An
 * anchored child ignores the offset of its parent's first move.
 */
#include "gui/GUIObject.h"

#include "tests/gui/GUITestObjects.h"
#include "tests/gui/device/HiddenRenderer.h"

#include <gtest/gtest.h>

namespace {

// A renderer whose back buffer is 1024 by 768: the scale factors are 1.28 both ways.
class GUILayout : public HiddenRendererTest {
protected:
    void SetUp() override {
        StartRenderer(1024, 768);
        ASSERT_EQ(m_renderer->BackBufferDesc().Width, 1024u);
        ASSERT_EQ(m_renderer->BackBufferDesc().Height, 768u);
    }
};

} // namespace

// Flags as the cases use them: 0x01 left, 0x02 right, 0x04 top, 0x08 bottom, 0x10 centre, 0x20 and
// 0x40 scale horizontally and vertically. Centring truncates, so (1023 - 200) / 2 = 411. Scaling
// multiplies the left and the width by 1.28: 100 becomes 128, and 128 + 200 × 1.28 = 384.
TEST_F(GUILayout, AnchorsAndScalesOnce) {
    // The object spans (100, 50) to (299, 149): 200 by 100 pixels. Corners worked out by hand.
    const struct {
        const char* what;
        uint32_t flags;
        float left, top, right, bottom;
    } cases[] = {
        {"centre", 0x10, 411, 333, 610, 432},
        {"left", 0x01, 0, 50, 199, 149},
        {"right", 0x02, 824, 50, 1023, 149},
        {"top", 0x04, 100, 0, 299, 99},
        {"bottom", 0x08, 100, 668, 299, 767},
        {"right and bottom", 0x0A, 824, 668, 1023, 767},
        {"centre, scaled horizontally: centred vertically only", 0x30, 128, 333, 384, 432},
        {"scaled vertically", 0x40, 100, 64, 299, 192},
        {"scaled both ways", 0x60, 128, 64, 384, 192},
        {"right while scaled horizontally: no move, scale only", 0x22, 128, 50, 384, 149},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CGUIObject o(CGUIObject::kTypeBase, m_renderer.get(), Rect(100, 50, 299, 149));
        o.SetLayoutFlags(c.flags);
        // The quad's own corners are not used: the vertices come from the laid-out rect.
        const GUIQuad ignored = Rect(1, 1, 2, 2);
        o.SetQuad(&ignored, 1);
        const GUIQuad& q = o.GetVertices();
        EXPECT_FLOAT_EQ(q[0].x, c.left);
        EXPECT_FLOAT_EQ(q[2].x, c.left);
        EXPECT_FLOAT_EQ(q[1].x, c.right);
        EXPECT_FLOAT_EQ(q[3].x, c.right);
        EXPECT_FLOAT_EQ(q[0].y, c.top);
        EXPECT_FLOAT_EQ(q[1].y, c.top);
        EXPECT_FLOAT_EQ(q[2].y, c.bottom);
        EXPECT_FLOAT_EQ(q[3].y, c.bottom);
        EXPECT_EQ(o.GetLayoutFlags(), 0u);
        o.MoveTo(5, 6);   // applied once: the next move is plain
        EXPECT_EQ(o.GetRect().x, 5);
        EXPECT_EQ(o.GetRect().y, 6);
    }
}

// Right and bottom anchoring puts the 10-pixel child at 1023 - 9 = 1014 and 767 - 9 = 758. The
// follower just adds the parent's offset of (50, 60). On the second move the anchored child also
// shifts, by (-50, -60).
TEST_F(GUILayout, AnchoredChildIgnoresItsParentsMove) {
    CGUIObject parent(CGUIObject::kTypeBase, m_renderer.get(), Rect(0, 0, 99, 99));
    auto* anchored = new CGUIObject(CGUIObject::kTypeBase, m_renderer.get(), Rect(10, 10, 19, 19));
    auto* follower = new CGUIObject(CGUIObject::kTypeBase, m_renderer.get(), Rect(10, 10, 19, 19));
    for (CGUIObject* c : {anchored, follower}) {
        c->SetParent(&parent);
        parent.GetChildList().Append(c);
    }
    anchored->SetLayoutFlags(0x02 | 0x08);
    parent.MoveTo(50, 60);
    EXPECT_EQ(anchored->GetRect().x, 1014);
    EXPECT_EQ(anchored->GetRect().y, 758);
    EXPECT_EQ(follower->GetRect().x, 60);
    EXPECT_EQ(follower->GetRect().y, 70);
    parent.MoveTo(0, 0);   // the anchor was used up: now it follows
    EXPECT_EQ(anchored->GetRect().x, 964);
    EXPECT_EQ(anchored->GetRect().y, 698);
}
