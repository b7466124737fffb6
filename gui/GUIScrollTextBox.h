#pragma once
#include "gui/GUIEventHandler.h"
#include "gui/GUITextBox.h"

#include <cstdint>

// A scrolling text box (type 10), used for chat and other lists: an inner text box as its part, whose events
// reach the box's own parts handler. Text operations go to the inner box.
class CGUIScrollTextBox : public CGUIObject {
public:
    static constexpr uint32_t kInnerEventId = 2;

    CGUIScrollTextBox();

    // Focus is the inner box's look.
    void OnPreFocusGained() override { m_inner->OnPreFocusGained(); }
    void OnPreFocusLost() override { m_inner->OnPreFocusLost(); }
    void SetQuad(const GUIQuad* vertices, int32_t absolute) override;
    // Also gives the inner box the renderer and the quad.
    void InitFromProject(CZPH_Renderer* renderer, const GUIQuad& vertices) override;
    void MoveTo(int32_t x, int32_t y) override;

    CGUITextBox& GetTextBox() { return *m_inner; }
    // One line with a tag of 0 to 65535 (the low 16 bits), then no tag.
    void AppendLine(const char16_t* text, int32_t n, int32_t tag);
    // The inner box's text, while this box is shown.
    void Render(int32_t force);

private:
    // Turns the inner box's clicked lines into the scrolling box's own.
    class PartsHandler : public CGUIEventHandler {
    public:
        explicit PartsHandler(CGUIScrollTextBox& box) : m_box(box) {}
        void OnEvent(uint32_t eventId, int32_t kind, void* data, CGUIObject* object) override;

    private:
        CGUIScrollTextBox& m_box;
    };

    void LayOutParts();

    CGUITextBox* m_inner;   // held by the parts list
    PartsHandler m_partsHandler{*this};
};
