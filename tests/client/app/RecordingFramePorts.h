/*
 * A test double for the per-frame update. It implements the UI port, the in-world port inherited
 * from RecordingWorldPort and the menu-reply port. Queries return the public fields below, so a
 * test sets them before the update runs. Commands and reply handlers are logged through Record,
 * and drawing calls through Draw. Text and rotations are also kept in their own lists so a test
 * can check values the log lines leave out.
 */
#pragma once
#include "tests/client/RecordingWorldPort.h"
#include "client/app/MVL_FramePort.h"

#include <string>
#include <vector>

// The per-frame update's ports of the UI controller, the in-world side and the front end's reply handlers,
// every call recorded in order as one line in one list; the questions are answered from plain fields.
class RecordingFramePorts : public CMVL_FrameUIPort, public RecordingWorldPort, public CMVL_MenuReplyPort {
public:
    // Each 16-bit unit becomes one char, so tests compare ASCII text.
    std::vector<std::string> objectTexts;    // what PutObjectText wrote, as 8-bit text

    // Answers.
    uint32_t uiState = 0x2000;
    bool loginRetry = false;
    bool interfaceHidden = false;
    bool smallMapShown = false;
    bool worldMapShown = false;

    uint32_t GetUIState() const override { return uiState; }
    bool IsLoginRetryOn() const override { return loginRetry; }
    bool IsInterfaceHidden() const override { return interfaceHidden; }
    bool IsSmallMapShown() const override { return smallMapShown; }
    bool IsWorldMapShown() const override { return worldMapShown; }
    // Copies exactly length units from text, with no terminator needed, before recording the id.
    void PutObjectText(uint32_t id, const char16_t* text, int32_t length) override {
        objectTexts.push_back(std::string(text, text + length));
        Record("PutObjectText", id);
    }
    void FreeLabel(int32_t slot) override { Record("FreeLabel", slot); }
    void UpdateHighlights() override { Record("UpdateHighlights"); }
    void DrawGUI() override { Draw("DrawGUI"); }
    // The renderer and matrix are ignored, and only the call is logged.
    void DrawLabels(CZPH_Renderer*, const Matrix4&) override { Draw("DrawLabels"); }
    void SetObjectActive(uint32_t id, int32_t active) override { Record("SetObjectActive", id, active); }
    // The third argument is ignored. The angle goes to rotations, and the log line shows only the
    // id.
    void RotateGUIObject(uint32_t id, float radians, int32_t) override {
        rotations.push_back(radians);
        Record("RotateGUIObject", id);
    }
    std::vector<float> rotations;            // what RotateGUIObject turned by, in order

    // Each reply handler logs its name with no arguments, so a test checks which handlers fired
    // and in what order.
    void OnNewCharacterData() override { Record("OnNewCharacterData"); }
    void OnTemplateData() override { Record("OnTemplateData"); }
    void OnCharacterList() override { Record("OnCharacterList"); }
    void OnCharGenOK() override { Record("OnCharGenOK"); }
    void OnCharGenFail() override { Record("OnCharGenFail"); }
    void OnGeneralFailure() override { Record("OnGeneralFailure"); }
    void OnLoggedIn() override { Record("OnLoggedIn"); }
    void OnWorldAccepted() override { Record("OnWorldAccepted"); }
    void OnOkToPlay() override { Record("OnOkToPlay"); }
    void OnWorldList() override { Record("OnWorldList"); }
    void OnCommsZoneFail() override { Record("OnCommsZoneFail"); }
    void OnDisconnected() override { Record("OnDisconnected"); }
    void OnCommsError() override { Record("OnCommsError"); }
    void OnCharDisabled() override { Record("OnCharDisabled"); }
    void OnCommsInUse() override { Record("OnCommsInUse"); }
    void OnCommsDisabled() override { Record("OnCommsDisabled"); }
    void OnZoneRefused() override { Record("OnZoneRefused"); }
    void OnNoCredit() override { Record("OnNoCredit"); }
    void OnBillingIssue() override { Record("OnBillingIssue"); }
    void OnResponseTimeout() override { Record("OnResponseTimeout"); }
};
