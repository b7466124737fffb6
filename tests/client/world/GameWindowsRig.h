#pragma once
#include "client/app/MVL_Game.h"
#include "gui/GUIProject.h"
#include "gui/GUIScrollTextBox.h"
#include "gui/GUITextBox.h"
#include "tests/client/app/ScriptedMessages.h"
#include "tests/support/TempFolder.h"
#include "tools/datagen/ProjectWriter.h"
#include "tools/datagen/UIProjectWriters.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

// The application object with its own UI controller on the datagen game project, loaded without a renderer
// from a working folder of its own, as the running client attaches it; what it sends goes to a scripted link.
struct GameWindowsRig {
    using U = CMVL_UIEvent;

    GameWindowsRig() {
        folder.Write("FontList.dat", datagen::FontListText({{0, "DejaVu Sans"}}));
        folder.Write("game.prj", datagen::GameUIProject(800));
        game->AttachNetLink(&net);
        Ui().SetOwner(game.get());
        EXPECT_EQ(project.Load("game.prj", nullptr, nullptr, 2), 1);
        Ui().AttachProject(&project);
        Ui().ResetGameUI();
    }
    ~GameWindowsRig() { Ui().AttachProject(nullptr); }

    U& Ui() { return game->m_uiEvent; }
    void Event(uint32_t id, int32_t kind, int32_t word = 0) {
        int32_t data[2] = {word, 0};
        Ui().OnEvent(id, kind, data, nullptr);
    }
    void Click(uint32_t id) { Event(id, U::kEvClick); }
    bool Shown(uint32_t id) {
        const CGUIObject* object = Ui().FindObject(id);
        return object && object->IsShown();
    }
    std::u16string BoxText(uint32_t id) {
        CGUIObject* object = Ui().FindObject(id);
        if (auto* list = dynamic_cast<CGUIScrollTextBox*>(object)) return list->GetTextBox().GetText();
        auto* box = dynamic_cast<CGUITextBox*>(object);
        return box ? box->GetText() : u"<no text box>";
    }

    WorkFolder folder;
    ScriptedMessages net;
    std::unique_ptr<CMVL_Game> game = std::make_unique<CMVL_Game>();
    CGUIProject project;                     // its objects point at the controller's tooltip box
};
