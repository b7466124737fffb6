#include "UIEventFixture.h"

#include <gtest/gtest.h>

namespace {

// Without a renderer the windows open without their pages: the bars beside them still show.
TEST_F(UIEventTest, WebWindowOpenWhileTheHelpOrTheForumIs) {
    m_ui.SetWebScrollBar0(1035);   // as the game binds them after loading the project
    m_ui.SetWebScrollBar1(1034);
    m_ui.SetWebScrollBar2(1033);
    EXPECT_EQ(m_ui.IsWebWindowOpen(), 0);
    m_ui.ShowHelpWindow(1, 0, nullptr);
    EXPECT_EQ(m_ui.IsWebWindowOpen(), 1);
    EXPECT_EQ(Object<CGUIObject>(1035).IsShown(), 1);
    EXPECT_EQ(m_ui.GetWebPanel(0), nullptr);
    m_ui.ShowForumWindow(1, "user", "forum.example", 7, "world", 0, nullptr);
    m_ui.ShowHelpWindow(0, 0, nullptr);
    EXPECT_EQ(m_ui.IsWebWindowOpen(), 1);
    EXPECT_EQ(Object<CGUIObject>(1035).IsShown(), 0);
    EXPECT_EQ(Object<CGUIObject>(1033).IsShown(), 1);
    m_ui.ShowForumWindow(0, nullptr, nullptr, 0, nullptr, 0, nullptr);
    EXPECT_EQ(m_ui.IsWebWindowOpen(), 0);
    EXPECT_EQ(Object<CGUIObject>(1033).IsShown(), 0);
}

} // namespace
