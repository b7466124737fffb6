#pragma once
#include "Engine/core/MathLib.h"

#include <cstdint>

class CZPH_Renderer;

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
    // In-world passes: an indicator light shown or hidden, the compass needle turned by radians.
    virtual void SetObjectActive(uint32_t id, int32_t active) = 0;
    virtual void RotateGUIObject(uint32_t id, float radians, int32_t negate) = 0;
};
