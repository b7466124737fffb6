#pragma once
#include "client/app/MVL_Game.h"
#include "client/app/ProgramEntry.h"
#include "Engine/core/EngineEvent.h"
#include "gui/GUIProject.h"
#include "PeerSession.h"
#include "platform/window/MessageQueue.h"
#include "platform/window/SdlWindow.h"
#include "RunMarkers.h"
#include "tests/platform/window/WindowTestSupport.h"
#include "tests/support/TempFolder.h"
#include "tools/datagen/ProjectWriter.h"
#include "tools/datagen/UIProjectWriters.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// The application object in a zone of tools/peer, as the program wires it: its main window with the real
// window procedure, its own UI controller on the datagen game project after a world entry, the game as its own in-world
// side. Pointer input comes as the video driver's events, keys and characters as posted window messages;
// each frame pumps the window's messages as the main loop does and steps the servers, polling the network
// client, or, with `gameFrames`, leaving the network to the game's own frame update, which follows.
class GameWindowRig : public testing::Test {
protected:
    explicit GameWindowRig(int subnet) : session(subnet, true, &game->m_comms) {}

    void SetUp() override {
        folder.Write("FontList.dat", datagen::FontListText({{0, "DejaVu Sans"}}));
        folder.Write("game.prj", datagen::GameUIProject(800));
        InstallServers();
        ASSERT_TRUE(session.LogInToZone());
        g_application = game.get();
        window = game->CreateMainWindow(MainWndProc);
        ASSERT_NE(window, nullptr);
        windowId = SDL_GetWindowID(plat::SdlWindowOf(window));
        game->m_engineObject.InputListener().SetWindow(window);
        CMVL_Game::ScreenView view;
        view.backBufferWidth = view.screenWidth = screenWidth;
        view.backBufferHeight = view.screenHeight = screenHeight;
        game->SetScreenView(view);
        Ui().SetOwner(game.get());
        ASSERT_EQ(project.Load(ProjectFile(), nullptr, nullptr, 2), 1);
        Ui().AttachProject(&project);
        Ui().ResetGameUI();
        game->m_running = true;
        game->m_inWorld = true;
        Frames(10);   // the window's start-up messages
    }
    void TearDown() override {
        g_application = nullptr;
        plat::DestroyWindow(window);
        plat::UnregisterClassA(kMainWindowClass);
        Ui().AttachProject(nullptr);
    }

    // What the servers play, given before the log-in.
    virtual void InstallServers() { session.InstallWorld(); }
    // The game project the controller runs on, in the folder once the servers are installed.
    virtual const char* ProjectFile() const { return "game.prj"; }

    CMVL_UIEvent& Ui() { return game->m_uiEvent; }

    // Pumps the window's messages as the main loop does, then steps the servers.
    void Frames(int count) {
        for (int i = 0; i < count; ++i) {
            plat::MSG message;
            for (int n = 0; n < 256 && plat::PeekMessageA(&message, nullptr, 0, 0, plat::PM_REMOVE); ++n) {
                plat::TranslateMessage(&message);
                plat::DispatchMessageA(&message);
            }
            session.Step();
            if (gameFrames) game->Update(1);
        }
    }
    // The middle of an object, which must be what the pointer finds there. Its window comes to the front, as
    // its title bar's press brings it.
    void Middle(uint32_t id, int& x, int& y) {
        CGUIObject* object = Ui().FindObject(id);
        ASSERT_NE(object, nullptr) << id;
        if (CGUIObject* window = Window(*object)) Ui().SetWindowOrder(window->GetEventId(), 1);
        const GUIQuad& quad = object->GetVertices();
        x = static_cast<int>((quad[0].x + quad[3].x) / 2);
        y = static_cast<int>((quad[0].y + quad[3].y) / 2);
        const CGUIObject* hit = Ui().GetRoot()->HitTest(x, y);
        ASSERT_EQ(hit, object) << id << " at " << x << "," << y << " is covered by "
                               << (hit ? int64_t(hit->GetEventId()) : -1);
    }
    CGUIObject* Window(CGUIObject& object) {
        CGUIObject* window = &object;
        while (window->GetParent() && window->GetParent() != Ui().GetRoot()) window = window->GetParent();
        return window == &object ? nullptr : window;
    }
    void ClickAt(int x, int y) {
        Push({Motion(windowId, x, y), Button(windowId, true, SDL_BUTTON_LEFT, x, y),
              Button(windowId, false, SDL_BUTTON_LEFT, x, y)});
        Frames(1);
    }
    // The datagen windows are 160 by 120 pixels and list their tabs and boxes one to a row, some down past
    // their lower edge where no pointer reaches them: such an object is clicked at the window's top right
    // corner, then put back.
    void Click(uint32_t id) {
        CGUIObject* object = Ui().FindObject(id);
        ASSERT_NE(object, nullptr) << id;
        CGUIObject* window = Window(*object);
        const GUIRect o = object->GetRect();
        const GUIRect w = window ? window->GetRect() : o;
        const bool outside = o.y + o.height > w.y + w.height;
        if (outside) object->MoveTo(w.x + w.width - o.width - 2, w.y + 2);
        int x = 0, y = 0;
        Middle(id, x, y);
        ClickAt(x, y);
        if (outside) object->MoveTo(o.x, o.y);
    }
    // A place on the screen where no shown object lies.
    void EmptyPlace(int& x, int& y) {
        for (y = screenHeight - 1; y > 0; y -= 7)
            for (x = screenWidth - 1; x > 0; x -= 7)
                if (!Ui().GetRoot()->HitTest(x, y)) return;
        FAIL() << "no empty place on the screen";
    }
    int32_t Checked(uint32_t id) { return Ui().GetCheckBox(id); }
    bool Shown(uint32_t id) {
        const CGUIObject* object = Ui().FindObject(id);
        return object && object->IsShown();
    }
    // The zone messages the client sent since `from`, once every guaranteed packet up to the run's markers is in.
    std::vector<peer::MessageRecord> SentSince(size_t from) {
        EXPECT_TRUE(SendMarkersAndWait(session, from, trail)) << "the markers or a packet before them did not arrive";
        std::vector<peer::MessageRecord> out;
        const auto all = session.servers->Received().Messages();
        for (size_t i = from; i < all.size(); ++i)
            if (all[i].id != kRunMarker) out.push_back(all[i]);
        return out;
    }
    size_t MessageCount() { return session.servers->Received().MessageCount(); }
    void Command(uint32_t type, uint32_t value) {
        CZPH_EngineEvent event;
        event.type = type;
        event.arg1 = CZPH_EventArg::FromU32(value);
        event.sender = CZPH_EventSender::Console;    // typed on the console, as the player does
        game->OnConsoleCommand(&event, kEventModeSet, nullptr);
    }

    WorkFolder folder;
    std::unique_ptr<CMVL_Game> game = std::make_unique<CMVL_Game>();
    PeerSession session;
    MarkerTrail trail;
    CGUIProject project;
    plat::HWND window = nullptr;
    int32_t screenWidth = 800, screenHeight = 600;   // the screen the game lays its windows out for
    bool gameFrames = false;
    uint32_t windowId = 0;
};
