#pragma once
#include "tests/client/CallLine.h"
#include "client/app/MVL_FramePort.h"
#include "renderer/Renderer.h"

#include <string>
#include <vector>

// The per-frame update's ports of the UI controller, the in-world side and the front end's reply handlers,
// every call recorded in order as one line in one list; the questions are answered from plain fields.
class RecordingFramePorts : public CMVL_FrameUIPort, public CMVL_FramePort, public CMVL_MenuReplyPort {
public:
    std::vector<std::string> calls;
    std::vector<std::string> objectTexts;    // what PutObjectText wrote, as 8-bit text

    // Answers.
    uint32_t uiState = 0x2000;
    bool loginRetry = false;
    bool interfaceHidden = false;
    bool smallMapShown = false;
    bool worldMapShown = false;
    bool cameraKeysTurn = false;
    int32_t createdObjects = 0;              // creations that succeed before the rest fail; -1: all succeed

    // Calls of the update that run every frame in the world, left out of `calls` unless asked for.
    bool recordEveryFrame = false;
    // With a renderer, each drawing call is recorded with the layer it draws into.
    const CZPH_Renderer* renderer = nullptr;

    uint32_t GetUIState() const override { return uiState; }
    bool IsLoginRetryOn() const override { return loginRetry; }
    bool IsInterfaceHidden() const override { return interfaceHidden; }
    bool IsSmallMapShown() const override { return smallMapShown; }
    bool IsWorldMapShown() const override { return worldMapShown; }
    void PutObjectText(uint32_t id, const char16_t* text, int32_t length) override {
        objectTexts.push_back(std::string(text, text + length));
        Record("PutObjectText", id);
    }
    void FreeLabel(int32_t slot) override { Record("FreeLabel", slot); }
    void UpdateHighlights() override { Record("UpdateHighlights"); }
    void DrawGUI() override { Draw("DrawGUI"); }
    void DrawLabels(CZPH_Renderer*, const Matrix4&) override { Draw("DrawLabels"); }

    void ReturnToMainMenu(uint32_t flag) override { Record("ReturnToMainMenu", flag); }
    void LoadScene(int32_t flag) override { Record("LoadScene", flag); }
    void RunBugReport(int32_t step) override { Record("RunBugReport", step); }
    void DeleteBugReportFiles() override { Record("DeleteBugReportFiles"); }
    void SelectTarget(CZPH_RegistryEntry* entry, int32_t flag) override { Record("SelectTarget", entry ? 1 : 0, flag); }
    void RemoveMapMarker(uint32_t id) override { Record("RemoveMapMarker", id); }
    void SendPositionUpdate() override { Record("SendPositionUpdate"); }
    void UpdatePingIndicator() override { Record("UpdatePingIndicator"); }
    void UpdateClockText() override { Record("UpdateClockText"); }
    int32_t CreateWorldObject(MVL_EntityRecord& record) override {
        Record("CreateWorldObject", record.id);
        if (createdObjects < 0) return 1;
        if (createdObjects == 0) return 0;
        --createdObjects;
        return 1;
    }
    void ScanEntities() override { Record("ScanEntities"); }
    void UpdateAreaMusic() override { Record("UpdateAreaMusic"); }
    void UpdateAreaName() override { Record("UpdateAreaName"); }
    void UpdateEntities() override { EveryFrame("UpdateEntities"); }
    void UpdateObjectLabels() override { EveryFrame("UpdateObjectLabels"); }
    void UpdateAvatarMovement() override { EveryFrame("UpdateAvatarMovement"); }
    void UpdateHUDGauges(int32_t flag) override { EveryFrame("UpdateHUDGauges " + std::to_string(flag)); }
    void UpdateCompassHeading() override { EveryFrame("UpdateCompassHeading"); }
    void RotateCompass() override { EveryFrame("RotateCompass"); }
    bool CameraKeysTurn() const override { return cameraKeysTurn; }
    void UpdateCameraKeys() override { EveryFrame("UpdateCameraKeys"); }
    void UpdateCooldowns() override { EveryFrame("UpdateCooldowns"); }
    void DebugTeleport(float x, float y, float z) override {
        Record("DebugTeleport", static_cast<int>(x), static_cast<int>(y), static_cast<int>(z));
    }
    void SendEcho() override { Record("SendEcho"); }
    void SendLoadProgress(uint8_t percent) override { Record("SendLoadProgress", percent); }
    void DrawSmallMap() override { Draw("DrawSmallMap"); }
    void DrawWorldMap() override { Draw("DrawWorldMap"); }
    void DrawTargetMarkers() override { Draw("DrawTargetMarkers"); }
    void DrawFloatingTexts() override { Draw("DrawFloatingTexts"); }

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

private:
    void Draw(const std::string& name) {
        calls.push_back(renderer ? name + " @" + std::to_string(renderer->DrawLayer()) : name);
    }
    void EveryFrame(const std::string& line) {
        if (recordEveryFrame) calls.push_back(line);
    }
    template <class... Args>
    void Record(const char* name, Args... args) {
        calls.push_back(CallLine(name, args...));
    }
};
