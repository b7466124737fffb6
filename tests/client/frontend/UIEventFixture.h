#pragma once
#include "client/app/MVL_Game.h"
#include "client/frontend/UIEvent.h"
#include "gui/GUIProject.h"
#include "tests/support/TempFolder.h"
#include "tools/datagen/ProjectWriter.h"
#include "tools/datagen/UIProjectWriters.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

// The controller of a game with the datagen game project (or, set before SetUp, the menu project) attached,
// loaded without a renderer from a working folder that holds the projects and their "FontList.dat".
class UIEventTest : public testing::Test {
protected:
    void SetUp() override {
        m_folder.Write("FontList.dat", datagen::FontListText({{0, "DejaVu Sans"}}));
        m_folder.Write("game.prj", datagen::GameUIProject(800));
        m_folder.Write("menu.prj", datagen::MenuUIProject(800));
        m_ui.SetOwner(&m_game);
        Attach();
    }
    void TearDown() override { m_ui.AttachProject(nullptr); }

    // Loads the project afresh and attaches it; the previous tree is deleted by the load.
    void Attach() {
        ASSERT_EQ(m_project.Load(m_menu ? "menu.prj" : "game.prj", nullptr, nullptr, m_menu ? 1 : 2), 1);
        m_ui.AttachProject(&m_project);
    }
    template <class T>
    T& Object(uint32_t id) {
        auto* o = dynamic_cast<T*>(m_project.GetRoot()->FindById(id));
        EXPECT_NE(o, nullptr) << id;
        return *o;
    }

    bool m_menu = false;
    WorkFolder m_folder;
    CMVL_Game m_game;
    CMVL_UIEvent m_ui;        // outlives the tree, whose objects point at its tooltip box
    CGUIProject m_project;
};
