#pragma once
#include "client/app/MVL_FramePort.h"

class CMVL_UIEvent;

// The frame port over the UI controller the game holds: what the per-frame update and the render hook read
// of its state and ask of it.
class CMVL_UIFrameLink final : public CMVL_FrameUIPort {
public:
    explicit CMVL_UIFrameLink(CMVL_UIEvent& ui) : m_ui(ui) {}

    uint32_t GetUIState() const override;
    bool IsLoginRetryOn() const override;
    bool IsInterfaceHidden() const override;
    bool IsSmallMapShown() const override;
    bool IsWorldMapShown() const override;
    // Into a plain text box, emptied first, in the box's own colour.
    void PutObjectText(uint32_t id, const char16_t* text, int32_t length) override;
    void FreeLabel(int32_t slot) override;
    void UpdateHighlights() override;
    void DrawGUI() override;
    void DrawLabels(CZPH_Renderer* renderer, const Matrix4& view) override;

private:
    CMVL_UIEvent& m_ui;
};
