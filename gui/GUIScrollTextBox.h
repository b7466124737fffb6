#pragma once
#include "gui/GUIEventHandler.h"
#include "gui/GUIScrollBar.h"
#include "gui/GUITextBox.h"

#include <cstdint>

// A scrolling text box (type 10), used for chat and other lists: an inner text box as its part, whose events
// reach the box's own parts handler, and a vertical scroll bar on its left or right that follows the inner
// box's first visible line and scrolls it. Text operations go to the inner box.
class CGUIScrollTextBox : public CGUIObject {
public:
    static constexpr uint32_t kInnerEventId = 2;
    static constexpr uint32_t kScrollBarEventId = 1;
    static constexpr uint32_t kScrollBarNone = 0, kScrollBarLeft = 1, kScrollBarRight = 2;
    static constexpr int32_t kScrollBarWidth = 13;

    CGUIScrollTextBox();

    // Focus is the inner box's look.
    void OnPreFocusGained() override { m_inner->OnPreFocusGained(); }
    void OnPreFocusLost() override { m_inner->OnPreFocusLost(); }
    void SetQuad(const GUIQuad* vertices, int32_t absolute) override;
    // Also gives the inner box the renderer and the quad.
    void InitFromProject(CZPH_Renderer* renderer, const GUIQuad& vertices) override;
    void MoveTo(int32_t x, int32_t y) override;

    CGUITextBox& GetTextBox() { return *m_inner; }
    // Kind 1 or 2: a scroll bar of 13 pixels on the left or the right, with the box's renderer, quad and
    // user shader; other kinds make none. Once only.
    void CreateScrollBar(uint32_t kind);
    CGUIScrollBar* GetScrollBar() const { return m_scrollBar; }
    int32_t GetScrollPos() const { return m_scrollBar ? m_scrollBar->GetPos() : 0; }
    void SetScrollPos(int32_t n) {
        if (m_scrollBar) m_scrollBar->SetPos(n, 1);
    }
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
    CGUIScrollBar* m_scrollBar = nullptr;   // held by the parts list
    uint32_t m_scrollBarKind = kScrollBarNone;
    PartsHandler m_partsHandler{*this};
};
