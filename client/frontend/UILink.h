#pragma once
#include "client/app/MVL_FramePort.h"
#include "client/app/MVL_InputPorts.h"
#include "client/frontend/UIEvent.h"

// The UI controller as the per-frame update, the render hook and the input handlers reach it: what they read
// of its state and ask of it. The windows the keys name become the controller's own show calls with the save
// flag the controller uses for them, the GUI handlers its runtime's.
class CMVL_UILink final : public CMVL_FrameUIPort, public CMVL_InputUIPort {
public:
    explicit CMVL_UILink(CMVL_UIEvent& ui) : m_ui(ui) {}

    uint32_t GetUIState() const override { return m_ui.State().uiState; }
    bool IsInterfaceHidden() const override { return m_ui.State().interfaceHidden != 0; }

    // ---- the per-frame update and the render hook ---------------------------------------------------
    bool IsLoginRetryOn() const override;
    bool IsSmallMapShown() const override;
    bool IsWorldMapShown() const override;
    // Into a plain text box, emptied first, in the box's own colour.
    void PutObjectText(uint32_t id, const char16_t* text, int32_t length) override;
    void FreeLabel(int32_t slot) override { m_ui.FreeLabel(slot); }
    void UpdateHighlights() override { m_ui.UpdateHighlights(); }
    void DrawGUI() override { m_ui.Render(0); }
    void DrawLabels(CZPH_Renderer* renderer, const Matrix4& view) override { m_ui.DrawLabels(renderer, view); }
    void SetObjectActive(uint32_t id, int32_t active) override { m_ui.SetObjectShown(id, active); }
    void RotateGUIObject(uint32_t id, float radians, int32_t negate) override { m_ui.RotateGUIObject(id, radians, negate); }

    // ---- the input handlers --------------------------------------------------------------------------
    int32_t IsTextEntryFocused() override;
    int32_t IsWindowOpen(Window window) override;
    void ShowWindow(Window window, int32_t show) override;
    void ShowHotbarPage(int32_t page) override { m_ui.ShowHotbar(1, page, 1); }
    void ToggleScreen(Screen screen) override;
    void TogglePartyScreen(int32_t screen) override { m_ui.TogglePartyScreen(screen); }
    void CloseScreen() override { m_ui.CloseScreen(); }
    void HighlightObject(uint32_t id, int32_t on, uint32_t milliseconds, uint32_t colour) override {
        m_ui.HighlightObject(id, on, milliseconds, colour);
    }
    void TypeCharacter(uint32_t id, char16_t character, int32_t clear) override {
        m_ui.TypeCharacter(id, 0, character, clear);
    }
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
    CMVL_UIEvent& m_ui;
};
