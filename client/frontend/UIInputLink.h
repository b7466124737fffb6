/*
 * Passes the input handlers' calls straight to the UI controller it holds by reference, keeping no
 * state of its own. The controller must outlive the link. The read-only questions are answered
 * from the controller's state record, and the rest are one-line forwards. Typed characters never
 * clear the target box first.
 */
#pragma once
#include "client/app/MVL_InputPorts.h"
#include "client/frontend/UIEvent.h"

// The input handlers' port over the UI controller: the windows the keys name become the controller's own
// show calls with the save flag the controller uses for them, the GUI handlers its runtime's.
class CMVL_UIInputLink final : public CMVL_InputUIPort {
public:
    // Only the reference is kept. The controller is not owned and must stay alive for as long as
    // the input handlers may call through this link.
    explicit CMVL_UIInputLink(CMVL_UIEvent& ui) : m_ui(ui) {}

    uint32_t UIState() const override { return m_ui.State().uiState; }
    int32_t IsInterfaceHidden() const override { return m_ui.State().interfaceHidden; }
    int32_t IsTextEntryFocused() override;
    int32_t IsWindowOpen(Window window) override;
    void ShowWindow(Window window, int32_t show) override;
    // The first argument shows the hotbar and the last is the save flag. The requested page
    // replaces whatever page the controller had stored.
    void ShowHotbarPage(int32_t page) override { m_ui.ShowHotbar(1, page, 1); }
    void ToggleScreen(Screen screen) override;
    void TogglePartyScreen(int32_t screen) override { m_ui.TogglePartyScreen(screen); }
    void CloseScreen() override { m_ui.CloseScreen(); }
    void HighlightObject(uint32_t id, int32_t on, uint32_t milliseconds, uint32_t colour) override {
        m_ui.HighlightObject(id, on, milliseconds, colour);
    }
    // The second and last arguments are both 0, so each character is added to the box's current
    // text and never replaces it.
    void TypeCharacter(uint32_t id, char16_t character) override { m_ui.TypeCharacter(id, 0, character, 0); }
    void SetFocus(uint32_t id) override { m_ui.SetFocus(id); }
    bool GetWheelTarget(uint32_t& box) override;
    void ScrollTextBox(uint32_t id, int32_t lines) override { m_ui.ScrollTextBox(id, lines); }
    void SetCursorIcon(int32_t icon) override { m_ui.SetCursorIcon(icon); }

    int32_t OnControlKey(uint32_t key, int32_t asIs) override { return m_ui.OnControlKey(key, asIs); }
    int32_t OnCharacter(uint32_t character, int32_t asIs) override { return m_ui.OnCharacter(character, asIs); }
    void OnPointerMove(int32_t x, int32_t y) override { m_ui.OnPointerMove(x, y); }
    int32_t OnLeftDown(int32_t x, int32_t y) override { return m_ui.OnLeftDown(x, y); }
    int32_t OnLeftUp(int32_t x, int32_t y) override { return m_ui.OnLeftUp(x, y); }
    int32_t OnRightDown(int32_t x, int32_t y) override { return m_ui.OnRightDown(x, y); }
    int32_t OnRightUp(int32_t x, int32_t y) override { return m_ui.OnRightUp(x, y); }
    void CancelComposition() override { m_ui.CancelComposition(); }

private:
    // A reference, so the link can never be re-pointed at another controller after construction.
    CMVL_UIEvent& m_ui;
};
