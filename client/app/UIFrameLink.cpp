/*
 * Implements the frame port by reading flags from the UI controller's state and passing label,
 * highlight and drawing calls to it unchanged. A window counts as shown when its slot in the
 * state's window table is non-zero, and the interface counts as hidden when its flag is non-zero.
 */
#include "client/app/UIFrameLink.h"

#include "client/frontend/UIEvent.h"

namespace {

// The all-ones colour value leaves the text box's colour as it is.
constexpr uint32_t kKeepColour = 0xFFFFFFFFu;

}  // namespace

uint32_t CMVL_UIFrameLink::GetUIState() const { return m_ui.State().uiState; }

// The automatic login retry runs while the wait box shows.
bool CMVL_UIFrameLink::IsLoginRetryOn() const { return m_ui.State().windows[kWinMenuWaitBox] != 0; }

bool CMVL_UIFrameLink::IsInterfaceHidden() const { return m_ui.State().interfaceHidden != 0; }

bool CMVL_UIFrameLink::IsSmallMapShown() const { return m_ui.State().windows[kWinMiniMap34] != 0; }

bool CMVL_UIFrameLink::IsWorldMapShown() const { return m_ui.State().windows[kWinLargeMap891] != 0; }

void CMVL_UIFrameLink::PutObjectText(uint32_t id, const char16_t* text, int32_t length)
{
    m_ui.SetObjectText(id, 0, text, length, kKeepColour, 1, 0, 0);
}

void CMVL_UIFrameLink::FreeLabel(int32_t slot) { m_ui.FreeLabel(slot); }

void CMVL_UIFrameLink::UpdateHighlights() { m_ui.UpdateHighlights(); }

void CMVL_UIFrameLink::DrawGUI() { m_ui.Render(0); }

void CMVL_UIFrameLink::DrawLabels(CZPH_Renderer* renderer, const Matrix4& view) { m_ui.DrawLabels(renderer, view); }
