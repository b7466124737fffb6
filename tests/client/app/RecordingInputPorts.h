/*
 * A test double for the input handlers. It implements the UI input port and, through
 * RecordingWorldPort, the in-world one. Queries answer from public fields. ShowWindow keeps
 * openWindows in step, so a window the handler opened reads as open on its next query. Commands
 * are logged through Record. Every GUI event handler logs its call and returns guiTakes, so one
 * field decides whether the GUI consumes events.
 */
#pragma once
#include "tests/client/RecordingWorldPort.h"
#include "client/app/MVL_InputPorts.h"

#include <set>
#include <string>
#include <vector>

// The input handlers' ports of the UI controller and the in-world side: every call recorded as one line
// ("Name a,b"), the questions answered from plain fields a test sets.
class RecordingInputPorts : public CMVL_InputUIPort, public RecordingWorldPort {
public:
    // UI answers.
    uint32_t uiState = 0x2000;
    bool interfaceHidden = false;
    int32_t textEntryFocused = 0;
    // Returned by all six GUI handlers alike. A test that needs a different answer per event has
    // to change it between calls.
    int32_t guiTakes = 0;                    // what every GUI handler answers
    std::set<int32_t> openWindows;
    bool wheelTarget = false;
    uint32_t wheelBox = 0;

    uint32_t GetUIState() const override { return uiState; }
    bool IsInterfaceHidden() const override { return interfaceHidden; }
    int32_t IsTextEntryFocused() override { return textEntryFocused; }
    // Answers 1 only for windows in the set, whether a test put them there or ShowWindow did.
    int32_t IsWindowOpen(Window window) override { return openWindows.count(window) ? 1 : 0; }
    void ShowWindow(Window window, int32_t show) override {
        if (show)
            openWindows.insert(window);
        else
            openWindows.erase(window);
        Record("ShowWindow", window, show);
    }
    void ShowHotbarPage(int32_t page) override { Record("ShowHotbarPage", page); }
    void ToggleScreen(Screen screen) override { Record("ToggleScreen", screen); }
    void TogglePartyScreen(int32_t screen) override { Record("TogglePartyScreen", screen); }
    void CloseScreen() override { Record("CloseScreen"); }
    void HighlightObject(uint32_t id, int32_t on, uint32_t ms, uint32_t colour) override {
        Record("HighlightObject", id, on, ms, colour);
    }
    void TypeCharacter(uint32_t id, char16_t character, int32_t clear) override {
        Record("TypeCharacter", id, character, clear);
    }
    void SetFocus(uint32_t id) override { Record("SetFocus", id); }
    // Hands out wheelBox as the target box whether or not wheelTarget is true, and returns
    // wheelTarget.
    bool GetWheelTarget(uint32_t& box) override {
        box = wheelBox;
        return wheelTarget;
    }
    void ScrollTextBox(uint32_t id, int32_t lines) override { Record("ScrollTextBox", id, lines); }
    void SetCursorIcon(int32_t icon) override { Record("SetCursorIcon", icon); }
    int32_t OnControlKey(uint32_t key, int32_t asIs) override { return Gui("OnControlKey", key, asIs); }
    int32_t OnCharacter(uint32_t character, int32_t asIs) override { return Gui("OnCharacter", character, asIs); }
    // Pointer moves are neither logged nor answered, which keeps logs from frequent moves short.
    void OnPointerMove(int32_t, int32_t) override {}
    int32_t OnLeftDown(int32_t x, int32_t y) override { return Gui("OnLeftDown", x, y); }
    int32_t OnLeftUp(int32_t x, int32_t y) override { return Gui("OnLeftUp", x, y); }
    int32_t OnRightDown(int32_t x, int32_t y) override { return Gui("OnRightDown", x, y); }
    int32_t OnRightUp(int32_t x, int32_t y) override { return Gui("OnRightUp", x, y); }
    void CancelComposition() override { Record("CancelComposition"); }

private:
    template <class... Args>
    int32_t Gui(const char* name, Args... args) {
        Record(name, args...);
        return guiTakes;
    }
};
