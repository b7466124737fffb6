#pragma once
#include "client/app/MVL_DataTypes.h"
#include "Engine/core/MathLib.h"

#include <cstdint>

class CZPH_Renderer;
class CZPH_RegistryEntry;

// The in-world routines that the per-frame update, the render hook and the console commands call, and the
// world-side answers they need. The in-world processing implements it.
class CMVL_FramePort {
public:
    virtual ~CMVL_FramePort() = default;

    // Client events.
    virtual void ReturnToMainMenu(uint32_t flag) = 0;
    virtual void LoadScene(int32_t flag) = 0;
    virtual void RunBugReport(int32_t step) = 0;
    virtual void DeleteBugReportFiles() = 0;

    // Removals and targets: null selects none.
    virtual void SelectTarget(CZPH_RegistryEntry* entry, int32_t flag) = 0;
    virtual void RemoveMapMarker(uint32_t entityId) = 0;

    // The 500 ms, 6000 ms and every-frame work in the world.
    virtual void SendPositionUpdate() = 0;
    virtual void UpdatePingIndicator() = 0;
    virtual void UpdateClockText() = 0;
    // 1 when the world object's engine model was made.
    virtual int32_t CreateWorldObject(MVL_EntityRecord& record) = 0;
    virtual void ScanEntities() = 0;
    virtual void UpdateAreaMusic() = 0;
    virtual void UpdateAreaName() = 0;
    virtual void UpdateEntities() = 0;
    virtual void UpdateObjectLabels() = 0;
    virtual void UpdateAvatarMovement() = 0;
    virtual void UpdateHUDGauges(int32_t flag) = 0;
    virtual void UpdateCompassHeading() = 0;
    virtual void RotateCompass() = 0;
    // True while the follow camera is on, no server camera command holds it and no mouse button is held
    // or dragging: the camera keys turn it then.
    virtual bool CameraKeysTurn() const = 0;
    virtual void UpdateCameraKeys() = 0;
    virtual void UpdateCooldowns() = 0;

    // Console commands and the load progress.
    virtual void DebugTeleport(float x, float y, float z) = 0;
    virtual void SendEcho() = 0;
    virtual void SendLoadProgress(uint8_t percent) = 0;

    // Overlays of the render hook.
    virtual void DrawSmallMap() = 0;
    virtual void DrawWorldMap() = 0;
    virtual void DrawTargetMarkers() = 0;
    virtual void DrawFloatingTexts() = 0;
};

// The front end's reply handlers of the menu screens; each reads the receive record.
class CMVL_MenuReplyPort {
public:
    virtual ~CMVL_MenuReplyPort() = default;

    virtual void OnNewCharacterData() = 0;
    virtual void OnTemplateData() = 0;
    virtual void OnCharacterList() = 0;
    virtual void OnCharGenOK() = 0;
    virtual void OnCharGenFail() = 0;
    virtual void OnGeneralFailure() = 0;
    virtual void OnLoggedIn() = 0;
    virtual void OnWorldAccepted() = 0;
    virtual void OnOkToPlay() = 0;
    virtual void OnWorldList() = 0;
    virtual void OnCommsZoneFail() = 0;
    virtual void OnDisconnected() = 0;
    virtual void OnCommsError() = 0;
    virtual void OnCharDisabled() = 0;
    virtual void OnCommsInUse() = 0;
    virtual void OnCommsDisabled() = 0;
    virtual void OnZoneRefused() = 0;
    virtual void OnNoCredit() = 0;
    virtual void OnBillingIssue() = 0;
    // The response countdown ran out without a reply.
    virtual void OnResponseTimeout() = 0;
};

// What the per-frame update and the render hook ask of the UI controller.
class CMVL_FrameUIPort {
public:
    virtual ~CMVL_FrameUIPort() = default;

    virtual uint32_t GetUIState() const = 0;
    // The automatic login retry: on while the wait box shows.
    virtual bool IsLoginRetryOn() const = 0;
    // Also the block flag of both maps.
    virtual bool IsInterfaceHidden() const = 0;
    virtual bool IsSmallMapShown() const = 0;
    virtual bool IsWorldMapShown() const = 0;
    // The text into a plain text box, replacing what it held.
    virtual void PutObjectText(uint32_t id, const char16_t* text, int32_t length) = 0;
    // A floating label slot given back; -1 does nothing.
    virtual void FreeLabel(int32_t slot) = 0;
    virtual void UpdateHighlights() = 0;
    // The loaded UI project's frame.
    virtual void DrawGUI() = 0;
    virtual void DrawLabels(CZPH_Renderer* renderer, const Matrix4& view) = 0;
};
