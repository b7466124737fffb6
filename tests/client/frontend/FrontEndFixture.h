#pragma once
#include "client/app/MVL_Game.h"
#include "gui/GUIProject.h"
#include "gui/GUIScrollTextBox.h"
#include "gui/GUITextBox.h"
#include "platform/core/Clock.h"
#include "tests/client/app/ScriptedMessages.h"
#include "tests/client/protocol/TextFixture.h"
#include "tests/support/TempFolder.h"
#include "tools/datagen/ProjectWriter.h"
#include "tools/datagen/UIProjectWriters.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

// The application object with its own UI controller on the datagen menu project, its replies polled from a
// scripted network link by its per-frame update on the driven clock, and each text id's text "t<id>". A
// logout's waits move the clock on.
class FrontEndTest : public testing::Test {
protected:
    static constexpr uint32_t kListTexts = 500;
    static constexpr uint32_t kMessageText = 152, kMessageOk = 153, kWaitText = 162, kInfoBox = 81;

    void SetUp() override {
        folder.Write("FontList.dat", datagen::FontListText({{0, "DejaVu Sans"}}));
        folder.Write("menu.prj", datagen::MenuUIProject(800));
        std::vector<std::pair<uint32_t, std::u16string>> texts;
        for (uint32_t id : TextIds()) {
            const std::string name = "t" + std::to_string(id);
            texts.push_back({id, std::u16string(name.begin(), name.end())});
        }
        LoadTexts(*game, folder, texts);
        game->m_data.m_settings.MenuTimeOutValue = 20000;
        game->m_logoutPause = [this](uint32_t ms) {
            ++logoutPauses;
            clock.Advance(ms);
        };
        game->AttachNetLink(&net);
        CMVL_Game::ScreenView screen;
        screen.screenWidth = screen.backBufferWidth = 800;
        screen.screenHeight = screen.backBufferHeight = 600;
        game->SetScreenView(screen);
        Ui().SetOwner(game.get());
        ASSERT_EQ(project.Load("menu.prj", nullptr, nullptr, 1), 1);
        Ui().AttachProject(&project);
        Ui().ResetMenuUI();
    }
    void TearDown() override { Ui().AttachProject(nullptr); }

    // Every text id the front end shows.
    static std::vector<uint32_t> TextIds() {
        std::vector<uint32_t> ids = {3,   4,   56,  57,  60,  61,  68,   71,   72,   87,   88,   89,   90,   91,
                                     92,  93,  94,  95,  96,  97,  98,   99,   141,  153,  154,  298,  790,  871,
                                     872, 953, 954, 957, 958, 959, 1346, 1348, 1356, 1366, 2285, 2286, 2287, 2288,
                                     2289, 2290, 2300};
        for (uint32_t id = kListTexts; id < kListTexts + 300; ++id) ids.push_back(id);   // creation list entries
        return ids;
    }

    CMVL_UIEvent& Ui() { return game->m_uiEvent; }
    // One frame of the game's update with the message queued before it.
    void Reply(uint16_t id, std::vector<uint8_t> payload = {}) {
        net.Add(id, std::move(payload));
        game->Update(1);
    }
    // A GUI event as the project's objects raise it, through the controller's dispatch.
    void Event(uint32_t id, int32_t kind, int32_t a = 0) {
        int32_t data[2] = {a, 0};
        Ui().OnEvent(id, kind, data, nullptr);
    }
    void Click(uint32_t id) { Event(id, CMVL_UIEvent::kEvClick); }
    std::u16string BoxText(uint32_t id) {
        CGUIObject* object = Ui().FindObject(id);
        if (auto* box = dynamic_cast<CGUITextBox*>(object)) return box->GetText();
        if (auto* scroll = dynamic_cast<CGUIScrollTextBox*>(object)) return scroll->GetTextBox().GetText();
        return u"(no text box)";
    }
    std::string Narrow(const std::u16string& text) {
        std::string out;
        for (char16_t unit : text) out.push_back(unit < 0x80 ? static_cast<char>(unit) : '?');
        return out;
    }
    // The lines of a scrolling box's text, each line's characters in order.
    std::vector<std::string> BoxLines(uint32_t id) {
        std::vector<std::string> lines;
        auto* scroll = dynamic_cast<CGUIScrollTextBox*>(Ui().FindObject(id));
        if (!scroll) return {"(no scrolling box)"};
        const GUITextLayout& layout = scroll->GetTextBox().Layout();
        for (int32_t line = 0; line < layout.LineCount(); ++line) {
            const int32_t end = line + 1 < layout.LineCount() ? layout.LineStart(line + 1) : layout.Count();
            std::string text;
            for (int32_t i = layout.LineStart(line); i < end; ++i) text.push_back(static_cast<char>(layout.At(i).source));
            if (!text.empty()) lines.push_back(text);
        }
        return lines;
    }
    // The colour the box's text was written in (its first character's); 0 for an empty box.
    uint32_t TextColour(uint32_t id) {
        const auto* box = dynamic_cast<CGUITextBox*>(Ui().FindObject(id));
        return box && box->Layout().Count() > 0 ? box->Layout().At(0).colour : 0;
    }
    bool Shown(uint32_t id) {
        const CGUIObject* object = Ui().FindObject(id);
        return object && object->IsShown();
    }
    // The message box's text and whether its OK button shows, or "none".
    std::string MessageBox() {
        if (!Ui().State().windows[kWinMenuMessageBox]) return "none";
        return Narrow(BoxText(kMessageText)) + (Shown(kMessageOk) ? " [OK]" : "");
    }
    std::string WaitBox() {
        if (!Ui().State().windows[kWinMenuWaitBox]) return "none";
        return Narrow(BoxText(kWaitText));
    }

    plat::DrivenClock clock{1000};
    WorkFolder folder;
    std::unique_ptr<CMVL_Game> game = std::make_unique<CMVL_Game>();
    ScriptedMessages net;
    CGUIProject project;
    int logoutPauses = 0;
};
