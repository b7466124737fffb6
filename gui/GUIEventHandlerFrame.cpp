// The event handler's window-message hook, its per-frame draw and the objects that follow the pointer.
#include "gui/GUIEventHandler.h"

#include "gui/GUICharSpaceAreas.h"
#include "gui/GUIIconSlot.h"
#include "gui/GUIProject.h"
#include "gui/GUITextBox.h"
#include "gui/InputMethod.h"
#include "platform/core/Clock.h"
#include "platform/window/TextInput.h"
#include "platform/window/WinMessages.h"

namespace {

// The composition result is read into 256 bytes: at most 128 units.
constexpr uint32_t kImeResultBytes = 256;

GUIQuad Box(float left, float top, float right, float bottom) {
    GUIQuad q;
    q[0].x = q[2].x = left;
    q[1].x = q[3].x = right;
    q[0].y = q[1].y = top;
    q[2].y = q[3].y = bottom;
    return q;
}

} // namespace

int32_t CGUIEventHandler::OnWindowMessage(plat::HWND window, uint32_t message, plat::WPARAM wParam,
                                          plat::LPARAM lParam) {
    if (OnWebMessage(message, wParam, lParam)) return 1;
    switch (message) {
    case plat::WM_COMMAND:
        return OnWebCommand(wParam);
    case plat::WM_INPUTLANGCHANGE:
        ReadInputCodePage();
        ClearPendingBytes();
        return 0;
    case plat::WM_IME_COMPOSITION: {
        ClearPendingBytes();
        if (!(static_cast<uint32_t>(lParam) & plat::GCS_RESULTSTR)) return 0;
        const plat::HIMC context = plat::ImmGetContext(window);
        char16_t text[kImeResultBytes / 2];
        const plat::LONG bytes = plat::ImmGetCompositionStringW(context, plat::GCS_RESULTSTR, text, kImeResultBytes);
        plat::ImmReleaseContext(window, context);
        if (bytes > 0) CommitImeText(text, static_cast<int32_t>(bytes / 2));
        return 0;
    }
    case plat::WM_IME_CHAR:
        return 1;   // the character arrives with the composition's result
    default:
        return 0;
    }
}

void CGUIEventHandler::Render(int32_t) {
    if (!m_root) return;
    const uint32_t now = plat::GetTickCount();
    if (now - m_lastTick > m_tickInterval) {
        m_lastTick = now;
        CGUITextBox::SetRedrawTick(true);
    }
    m_root->Draw(nullptr);
    for (auto& box : m_labelBoxes)
        if (box) box->Draw(nullptr);
    if (m_tooltipOwner) RenderTooltip();
    RenderWebPanels();
    if (m_cursor) m_cursor->Draw(nullptr);
    if (m_dragged) m_dragged->Draw(m_browseShader);
    CGUITextBox::SetRedrawTick(false);
}

void CGUIEventHandler::RenderTooltip() {
    // The stored pointer carries the cursor offset while there is a cursor object.
    const int32_t x = m_cursor ? m_pointerX - m_cursorOffsetX : m_pointerX;
    const int32_t y = m_cursor ? m_pointerY - m_cursorOffsetY : m_pointerY;
    CGUIObject* owner = m_tooltipOwner;
    if (!(m_tooltipBox && owner->IsHovered() && owner->IsShown() && owner->IsEnabled() &&
          owner->GetTooltipLength() > 0 && m_root->HitTest(x, y) == owner)) {
        m_tooltipOwner = nullptr;
        OnPointerMove(x, y);
        return;
    }
    m_tooltipBox->FitToText();
    int32_t left = 0, top = 0;
    m_tooltipBox->GetPosition(left, top);
    const float l = static_cast<float>(left), t = static_cast<float>(top);
    const float w = static_cast<float>(m_tooltipBox->GetWidestLine());
    const float h = static_cast<float>(m_tooltipBox->GetTextHeight());
    const GUIQuad places[kFrameParts] = {
        Box(l - 2, t - 2, l + w + 4, t),           // top
        Box(l + w + 2, t - 2, l + w + 4, t + h + 2),   // right
        Box(l - 2, t + h, l + w + 4, t + h + 2),   // bottom
        Box(l - 2, t - 2, l, t + h + 2),           // left
        Box(l + w, t, l + w + 2, t + h),           // the background piece
    };
    for (int32_t i = 0; i < kFrameParts; ++i) {
        if (i < kFrameParts - 1 && !m_frameShown) continue;
        CGUIImage& part = *m_frame[static_cast<size_t>(i)];
        part.SetQuadAbsolute(places[i]);
        part.Draw(nullptr);
    }
    m_tooltipBox->Draw(nullptr);
}

void CGUIEventHandler::BindWebScrollBar(size_t panel, uint32_t eventId) {
    m_webScrollBars[panel] = eventId;
    if (CGUIObject* bar = FindObject(eventId)) {
        bar->Show(0);
        bar->SetEnabled(0);
    }
}

void CGUIEventHandler::CreateCursorObjects(CGUIProject* project) {
    const float edge = static_cast<float>(m_cursorSize - 1);
    // The pointer as the last move gave it (stored with the offset while a cursor object stood).
    const bool placed = m_pointerX >= 0;
    const int32_t pointerX = m_cursor ? m_pointerX - m_cursorOffsetX : m_pointerX;
    const int32_t pointerY = m_cursor ? m_pointerY - m_cursorOffsetY : m_pointerY;
    for (auto* slot : {&m_cursor, &m_dragged}) {
        const bool fresh = !*slot;
        if (fresh) {
            *slot = std::make_unique<CGUIIconSlot>();
            (*slot)->InitFromProject(project ? project->GetRenderer() : nullptr, Box(0, 0, edge, edge));
            (*slot)->CreateLayers(CGUIIconSlot::kMaxLayers);
        } else {
            (*slot)->SetQuadAbsolute(Box(0, 0, edge, edge));
        }
        if (project) (*slot)->SetUserShader(project->GetUserShader());
        // The count box draws through the project's drawing context, which a reload replaces: it is set up
        // again at every attach, else a second load leaves it drawing into freed bits.
        if (slot != &m_cursor || !project) continue;
        // The count box's edge of texels across from column 0 and down from the top row.
        constexpr float top = kGUIPointerCountTop, last = CGUIIconSlot::kCountBoxEdge - 1;
        static constexpr float kCountCell[8] = {0, top / 511, last / 511, top / 511,
                                               last / 511, (top + last) / 511, 0, (top + last) / 511};
        m_cursor->SetUpCountBox(project->GetRenderer(), project->GetCharSpaceTexture(kGUIPointerCountSpace), kCountCell,
                                project->GetDeviceContext(), project->GetDibBits(), project->GetMiniFont(), 3, 0);
    }
    // A new project's first frame draws the cursor where the pointer stands, not at the corner until it moves.
    if (placed) PlaceAtPointer(pointerX, pointerY);
}

void CGUIEventHandler::SetInputMethod(CMVL_InputMethod* composer) {
    m_inputMethod = composer;
    if (m_root) m_root->SetInputMethod(composer);
    if (composer) composer->SetGuiLink(this);
}

int32_t CGUIEventHandler::IsComposing() const { return m_inputMethod ? m_inputMethod->IsComposing() : 0; }

void CGUIEventHandler::CancelComposition() {
    if (m_inputMethod) m_inputMethod->Cancel();
}
