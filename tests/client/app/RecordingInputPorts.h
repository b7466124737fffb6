#pragma once
#include "client/app/MVL_InputPorts.h"

#include <cstdio>
#include <set>
#include <string>
#include <vector>

// The input handlers' ports of the UI controller and the in-world side: every call recorded as one line
// ("Name a,b"), the questions answered from plain fields a test sets.
class RecordingInputPorts : public CMVL_InputUIPort, public CMVL_InputWorldPort {
public:
    std::vector<std::string> calls;

    // UI answers.
    uint32_t uiState = 0x2000;
    int32_t interfaceHidden = 0;
    int32_t textEntryFocused = 0;
    int32_t guiTakes = 0;                    // what every GUI handler answers
    std::set<int32_t> openWindows;
    bool wheelTarget = false;
    uint32_t wheelBox = 0;
    // World answers.
    bool followStarts = true;
    bool following = false;
    bool canAttack = true;
    bool powerRangeCheck = false;
    float powerRange = 0.0f;
    bool activeState = true;
    bool chatInputActive = false;
    bool tellTyped = false;
    bool broadcast = false;
    bool takeAllAllowed = false;
    uint32_t* selectedTarget = nullptr;      // where SelectTarget keeps the target, as the in-world side does

    // The calls since the last Take.
    std::vector<std::string> Take() {
        std::vector<std::string> taken;
        taken.swap(calls);
        return taken;
    }
    template <class... Args>
    static std::string Line(const char* name, Args... args) {
        std::string line = name;
        std::string values;
        ((values += (values.empty() ? "" : ",") + Text(args)), ...);
        if (!values.empty()) line += " " + values;
        return line;
    }

    uint32_t UIState() const override { return uiState; }
    int32_t IsInterfaceHidden() const override { return interfaceHidden; }
    int32_t IsTextEntryFocused() override { return textEntryFocused; }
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
    void TypeCharacter(uint32_t id, char16_t character) override { Record("TypeCharacter", id, character); }
    void SetFocus(uint32_t id) override { Record("SetFocus", id); }
    bool GetWheelTarget(uint32_t& box) override {
        box = wheelBox;
        return wheelTarget;
    }
    void ScrollTextBox(uint32_t id, int32_t lines) override { Record("ScrollTextBox", id, lines); }
    void SetCursorIcon(int32_t icon) override { Record("SetCursorIcon", icon); }
    int32_t OnControlKey(uint32_t key, int32_t asIs) override { return Gui("OnControlKey", key, asIs); }
    int32_t OnCharacter(uint32_t character, int32_t asIs) override { return Gui("OnCharacter", character, asIs); }
    void OnPointerMove(int32_t, int32_t) override {}
    int32_t OnLeftDown(int32_t x, int32_t y) override { return Gui("OnLeftDown", x, y); }
    int32_t OnLeftUp(int32_t x, int32_t y) override { return Gui("OnLeftUp", x, y); }
    int32_t OnRightDown(int32_t x, int32_t y) override { return Gui("OnRightDown", x, y); }
    int32_t OnRightUp(int32_t x, int32_t y) override { return Gui("OnRightUp", x, y); }
    void CancelComposition() override { Record("CancelComposition"); }

    void ShowSystemString(uint32_t textId, uint32_t colour) override { Record("ShowSystemString", textId, colour); }
    bool FollowTarget(int32_t mode) override {
        Record("FollowTarget", mode);
        return followStarts;
    }
    void AttackTarget(int32_t flag) override { Record("AttackTarget", flag); }
    bool IsFollowing() const override { return following; }
    void StopFollowing(uint32_t textId) override { Record("StopFollowing", textId); }
    void FaceTarget() override { Record("FaceTarget"); }
    void SelectTarget(uint32_t id) override {
        if (selectedTarget) *selectedTarget = id;
        Record("SelectTarget", id);
    }
    void ReselectLastTarget() override { Record("ReselectLastTarget"); }
    void CycleTarget(int32_t kind) override { Record("CycleTarget", kind); }
    bool CanAttack(const MVL_EntityRecord&) const override { return canAttack; }
    bool GetPowerRange(uint32_t, float& range) const override {
        range = powerRange;
        return powerRangeCheck;
    }
    void OpenContextMenuFor(uint32_t kind, uint32_t flags) override { Record("OpenContextMenuFor", kind, flags); }
    void ResetCursorMode() override { Record("ResetCursorMode"); }
    bool IsActiveState() const override { return activeState; }
    void ToggleRunWalk() override { Record("ToggleRunWalk"); }
    void ToggleAutoRun() override { Record("ToggleAutoRun"); }
    void StopAutoRun() override { Record("StopAutoRun"); }
    void TurnAvatar(float radians) override { Record("TurnAvatar", radians); }
    void FaceAvatarTowards(const Vector3& p, int32_t flag) override { Record("FaceAvatarTowards", p.x, p.y, p.z, flag); }
    void TurnCameraBehindAvatar(int32_t flag) override { Record("TurnCameraBehindAvatar", flag); }
    void AdjustCameraPitch(float delta) override { Record("AdjustCameraPitch", delta); }
    void ToggleCameraMode() override { Record("ToggleCameraMode"); }
    void UseActionSlot(int32_t slot) override { Record("UseActionSlot", slot); }
    void RefreshActionBar() override { Record("RefreshActionBar"); }
    void ShowChatTab() override { Record("ShowChatTab"); }
    bool IsChatInputActive() const override { return chatInputActive; }
    void ActivateChatInput(int32_t on) override { Record("ActivateChatInput", on); }
    bool StartTellToSelectedName() override {
        Record("StartTellToSelectedName");
        return tellTyped;
    }
    bool IsBroadcastMode() const override { return broadcast; }
    bool CanTakeAllFromContainer() const override { return takeAllAllowed; }
    void TakeAllFromContainer() override { Record("TakeAllFromContainer"); }
    void CloseLootWindow() override { Record("CloseLootWindow"); }
    void CancelFilterSettings() override { Record("CancelFilterSettings"); }

private:
    static std::string Text(float v) {
        char text[32];
        std::snprintf(text, sizeof text, "%.4f", v);
        return text;
    }
    template <class T>
    static std::string Text(T v) {
        return std::to_string(v);
    }
    template <class... Args>
    void Record(const char* name, Args... args) {
        calls.push_back(Line(name, args...));
    }
    template <class... Args>
    int32_t Gui(const char* name, Args... args) {
        Record(name, args...);
        return guiTakes;
    }
};
