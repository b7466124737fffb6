/*
 * Routes pointer, key and input-method text from the window into a project's object tree, and owns
 * the label boxes, tooltip box and tooltip frame it draws besides the tree. AttachProject builds
 * those boxes and the cursor objects for the project before AttachRoot hands them the icon table
 * and ties the tree to this handler. Pointer handlers hit-test the root, keep the focus, pressed
 * and tracked objects and record a button state, while key handlers assemble double-byte
 * characters of the keyboard's code page before delivering them to the focus. ResetInput drops
 * these pointers whenever the root changes.
 */
#include "gui/GUIEventHandler.h"

#include "gui/GUICharSpaceAreas.h"
#include "gui/GUIIconSlot.h"
#include "gui/GUIIconTable.h"
#include "gui/GUIObject.h"
#include "gui/GUIProject.h"
#include "gui/GUIScrollTextBox.h"
#include "gui/GUITextBox.h"
#include "gui/GUIWebPanel.h"
#include "gui/GUIWebWindow.h"
#include "platform/text/CodePage.h"
#include "renderer/Renderer.h"
#include "platform/window/TextInput.h"

#include <cstdlib>

CGUIEventHandler::CGUIEventHandler() {
    ReadInputCodePage();
    for (int32_t i = 0; i < kFrameParts; ++i) {
        m_frame[static_cast<size_t>(i)] = std::make_unique<CGUIImage>();
        // Untextured, but drawn: a quad at u -1 is not.
        const float none[8] = {};
        m_frame[static_cast<size_t>(i)]->SetTexCoords(none);
        // The last frame part is the tooltip background and all others take the edge colour, the
        // same split the two colour setters keep.
        m_frame[static_cast<size_t>(i)]->SetColour(i == kFrameParts - 1 ? m_tooltipBackground : m_tooltipEdge);
    }
}

// A tree that outlives its handler keeps no pointer into it: neither the handler nor the tooltip box and
// owner slot it holds, in any child, part or decoration.
CGUIEventHandler::~CGUIEventHandler() {
    if (m_root) {
        m_root->SetRootOf(nullptr);
        m_root->ForgetHandler(this, &m_tooltipOwner);
    }
    ReleaseBrowseShader();
    DestroyWebWindows();
}

void CGUIEventHandler::ReadInputCodePage() {
    char codePage[8] = {};
    const plat::HKL layout = plat::GetKeyboardLayout(0);
    // The low 16 bits of the keyboard layout serve as the locale id; when the lookup fails
    // m_inputCodePage keeps its earlier value.
    if (plat::GetLocaleInfoA(static_cast<plat::LCID>(layout & 0xFFFF), plat::LOCALE_IDEFAULTANSICODEPAGE, codePage,
                             sizeof codePage) > 0)
        m_inputCodePage = static_cast<uint32_t>(std::strtoul(codePage, nullptr, 10));
}

void CGUIEventHandler::ReleaseBrowseShader() {
    // Releases only when both a shader and its owner are held; clearing both afterwards makes a
    // second call do nothing.
    if (m_browseShader && m_shaderOwner) m_shaderOwner->Release(m_browseShader);
    m_browseShader = nullptr;
    m_shaderOwner = nullptr;
}

uint32_t CGUIEventHandler::GetProjectKind() const { return m_project ? m_project->GetProjectKind() : 0; }

CGUITextBox* CGUIEventHandler::GetLabelBox(int32_t i) const {
    return i >= 0 && i < kLabelBoxes ? m_labelBoxes[static_cast<size_t>(i)].get() : nullptr;
}

CGUIImage* CGUIEventHandler::GetTooltipFrame(int32_t i) const {
    return i >= 0 && i < kFrameParts ? m_frame[static_cast<size_t>(i)].get() : nullptr;
}

void CGUIEventHandler::SetTooltipTextColour(uint32_t colour) {
    m_tooltipTextColour = colour;
    if (m_tooltipBox) m_tooltipBox->SetColour(0, colour);
}

void CGUIEventHandler::SetTooltipBackground(uint32_t colour) {
    m_tooltipBackground = colour;
    m_frame[kFrameParts - 1]->SetColour(colour);
}

void CGUIEventHandler::SetTooltipEdgeColour(uint32_t colour) {
    m_tooltipEdge = colour;
    for (int32_t i = 0; i < kFrameParts - 1; ++i) m_frame[static_cast<size_t>(i)]->SetColour(colour);
}

namespace {

// A text box drawing into a character-space texture of the project, its area where its quad lies.
std::unique_ptr<CGUITextBox> ProjectTextBox(CGUIProject& project, uint32_t space, float left, float top, float right,
                                            float bottom, const float* uv) {
    // The quad corners go top-left, top-right, bottom-left, bottom-right, and the box draws
    // read-only text with the project's renderer, shader, font and device context.
    auto box = std::make_unique<CGUITextBox>();
    GUIQuad q;
    q[0].x = left;  q[0].y = top;
    q[1].x = right; q[1].y = top;
    q[2].x = left;  q[2].y = bottom;
    q[3].x = right; q[3].y = bottom;
    box->InitFromProject(project.GetRenderer(), q);
    box->SetTexture(project.GetCharSpaceTexture(space), nullptr);
    box->SetTexCoords(uv);
    box->SetCharSize(project.GetCharSize());
    box->SetUserShader(project.GetUserShader());
    box->SetGdiContext(project.GetDeviceContext(), project.GetDibBits());
    box->SetFont(project.GetMainFont());
    box->SetEditable(0);
    return box;
}

} // namespace

void CGUIEventHandler::CreateLabelBoxes() {
    // Rows of label cells over their character space from its top, in the order the labels are handed out.
    for (int32_t i = 0; i < kLabelBoxes; ++i) {
        // For box 3, x is 3 % 2 * 255 = 255 and y is 3 / 2 * 20 = 20, so right is 509 and bottom
        // 39; the texture coordinates divide these by 511, the last texel of a 512-texel space.
        const float x = static_cast<float>(i % kGUILabelsPerRow * kGUILabelWidth);
        const float y = static_cast<float>(i / kGUILabelsPerRow * kGUILabelHeight);
        const float right = x + (kGUILabelWidth - 1), bottom = y + (kGUILabelHeight - 1);
        const float uv[8] = {x / 511, y / 511, right / 511, y / 511, right / 511, bottom / 511, x / 511, bottom / 511};
        auto box = ProjectTextBox(*m_project, kGUILabelSpace, x, y, right, bottom, uv);
        // Labels start hidden, with background colour 0 and white text, centred on a single line,
        // all under event id 5.
        box->Show(0);
        box->SetEnabled(1);
        box->SetEventId(5);
        box->SetColour(0u);
        box->SetColour(0, 0xFFFFFFFFu);
        box->SetMetric(2, 0);
        box->SetMetric(1, 0);
        box->SetMetric(0, 0);
        box->SetCentred(1);
        box->SetTwoPass(1);
        box->SetMaxLines(1);
        m_labelBoxes[static_cast<size_t>(i)] = std::move(box);
    }
}

void CGUIEventHandler::CreateTooltipBox() {
    // The box covers the first kGUITooltipColumns columns and every row; right is that width as a
    // fraction of the space's edge.
    constexpr float edge = CGUIProject::kCharSpaceEdge, right = kGUITooltipColumns / edge;
    const float uv[8] = {0, 0, right, 0, right, 1, 0, 1};
    m_tooltipBox = ProjectTextBox(*m_project, kGUITooltipSpace, 0, 0, kGUITooltipColumns - 1, edge - 1, uv);
    m_tooltipBox->SetEventId(0xFFFFFFFFu);
    // Background and text take the colours kept by the setters, so colours set before a project is
    // attached still apply.
    m_tooltipBox->SetColour(m_tooltipBackground);
    m_tooltipBox->Show(1);
    m_tooltipBox->SetEnabled(1);
    m_tooltipBox->SetColour(0, m_tooltipTextColour);
    m_tooltipBox->SetMetric(2, 4);
    m_tooltipBox->SetMetric(1, 0);
    m_tooltipBox->SetMetric(0, 0);
    m_tooltipBox->SetMaxLines(20);
    m_tooltipBox->AppendText(u"hello", 5);
}

void CGUIEventHandler::AttachProject(CGUIProject* project) {
    m_project = project;
    // Boxes built for the previous project are dropped first, so none outlive the switch.
    m_tooltipBox.reset();
    for (auto& box : m_labelBoxes) box.reset();
    if (!project) {
        AttachRoot(nullptr);   // the tree may go at once: nothing is left pointing into it
        return;
    }
    // Boxes and cursor objects are made first because AttachRoot passes them the icon table and
    // attaches the tooltip box to the new root.
    CreateLabelBoxes();
    CreateTooltipBox();
    CreateCursorObjects(project);
    AttachRoot(project->GetRoot());
    for (auto& part : m_frame) part->SetRenderer(project->GetRenderer());
    // The browse shader goes back to the old renderer's owner before the new one is fetched; with
    // no renderer none is held.
    ReleaseBrowseShader();
    if (CZPH_Renderer* renderer = project->GetRenderer()) {
        m_shaderOwner = &renderer->UserShaders();
        m_browseShader = m_shaderOwner->Get("Browse.ush");
    }
}

int32_t CGUIEventHandler::CommitImeText(const char16_t* text, int32_t n) {
    if (!m_focus) return 0;
    // Text goes to a focused text box, or to the box inside a focused scroll text box; any other
    // focus takes none and gives 0.
    if (auto* box = dynamic_cast<CGUITextBox*>(m_focus)) return box->AppendText(text, n);
    if (auto* scroll = dynamic_cast<CGUIScrollTextBox*>(m_focus)) return scroll->GetTextBox().AppendText(text, n);
    return 0;
}

CGUIObject* CGUIEventHandler::FindObject(uint32_t eventId) { return m_root ? m_root->FindById(eventId) : nullptr; }

void CGUIEventHandler::OnEvent(uint32_t, int32_t, void*, CGUIObject*) {}

void CGUIEventHandler::AttachRoot(CGUIObject* root) {
    // ResetInput detaches the old root and drops the focus, tracked and pressed objects, so none
    // point into a tree no longer handled.
    ResetInput();
    m_root = root;
    if (!root) return;
    root->SetRootOf(this);
    root->SetHandler(this);
    // The input method and icon table are passed on only when set; cursor and dragged objects,
    // where present, take the table's first group.
    if (m_inputMethod) root->SetInputMethod(m_inputMethod);
    if (m_iconTable) {
        root->SetIconTable(m_iconTable);
        for (auto& box : m_labelBoxes)
            if (box) box->SetIconTable(m_iconTable);
        if (m_tooltipBox) m_tooltipBox->SetIconTable(m_iconTable);
        const GUIIconGroup* first = m_iconTable->GetGroup(0);
        if (m_cursor) m_cursor->SetIcon(first);
        if (m_dragged) m_dragged->SetIcon(first);
    }
    // The tooltip owner slot handed to the tree here is taken back by the destructor's
    // ForgetHandler.
    root->AttachTooltip(m_tooltipBox.get(), &m_tooltipOwner);
}

void CGUIEventHandler::ResetInput() {
    if (m_root) m_root->SetRootOf(nullptr);
    m_root = nullptr;
    m_focus = nullptr;
    m_tracked = nullptr;
    m_pressed = nullptr;
    // State 1 is what a left release leaves; a left press sets 0, a right press 3 and a right
    // release 2.
    m_buttonState = 1;
}

void CGUIEventHandler::PlaceAtPointer(int32_t x, int32_t y) {
    m_pointerX = x;
    m_pointerY = y;
    if (m_dragged) m_dragged->MoveTo(x, y);
    if (m_cursor) {
        // With a cursor object the stored pointer is shifted by the offset one way while the
        // cursor moves the other; without one it keeps the raw position.
        m_pointerX = x + m_cursorOffsetX;
        m_pointerY = y + m_cursorOffsetY;
        m_cursor->MoveTo(x - m_cursorOffsetX, y - m_cursorOffsetY);
    }
}

int32_t CGUIEventHandler::OnPointerMove(int32_t x, int32_t y) {
    PlaceAtPointer(x, y);
    CGUIObject* hit = m_root ? m_root->HitTest(x, y) : nullptr;
    CGUIObject::RoutePointerMove(m_buttonState, hit, m_tracked, x, y);
    // Gives 1 only while the pointer is over an object of the tree.
    return hit ? 1 : 0;
}

int32_t CGUIEventHandler::OnLeftDown(int32_t x, int32_t y) {
    CGUIObject* hit = m_root ? m_root->HitTest(x, y) : nullptr;
    // m_pressed is set even to null, so a later release reaches only the object this press hit,
    // and only while it still holds focus.
    m_buttonState = 0;
    m_pressed = hit;
    if (!hit) return 0;
    if (hit != m_focus) {
        // The new object gains focus before the old one loses it, and gets the press only after
        // both calls.
        hit->OnFocusGained();
        if (m_focus) m_focus->OnFocusLost();
    }
    hit->OnLeftDown(x, y);
    m_focus = hit;
    m_tracked = hit;
    return 1;
}

int32_t CGUIEventHandler::OnLeftUp(int32_t x, int32_t y) {
    m_buttonState = 1;
    // The return tells whether the pointer ends over any object, not whether the release was
    // delivered.
    if (m_focus && m_focus == m_pressed) m_focus->OnLeftUp(x, y);
    m_pressed = nullptr;
    m_tracked = nullptr;
    return m_root && m_root->HitTest(x, y) ? 1 : 0;
}

int32_t CGUIEventHandler::OnRightDown(int32_t x, int32_t y) {
    CGUIObject* hit = m_root ? m_root->HitTest(x, y) : nullptr;
    m_buttonState = 3;
    // Unlike the left press, a right press moves focus without gain or loss calls and clears
    // tracking.
    m_tracked = nullptr;
    m_pressed = hit;
    if (!hit) return 0;
    hit->OnRightDown(x, y);
    m_focus = hit;
    return 1;
}

int32_t CGUIEventHandler::OnRightUp(int32_t x, int32_t y) {
    m_buttonState = 2;
    if (m_focus && m_focus == m_pressed) m_focus->OnRightUp(x, y);
    m_pressed = nullptr;
    m_tracked = nullptr;
    return m_root && m_root->HitTest(x, y) ? 1 : 0;
}

void CGUIEventHandler::SetFocus(uint32_t eventId) {
    CGUIObject* found = FindObject(eventId);
    // An unknown id or the current focus changes nothing.
    if (!found || found == m_focus) return;
    found->OnFocusGained();
    if (m_focus) m_focus->OnFocusLost();
    m_focus = found;
}

void CGUIEventHandler::KillFocus(int32_t notify) {
    if (notify && m_focus) m_focus->OnFocusLost();
    m_focus = nullptr;
}

bool CGUIEventHandler::ConvertPair(uint8_t lead, uint8_t trail, uint32_t& out) const {
    const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
    char16_t unit[2] = {};
    // A pair that is no character of the page gives nothing rather than a stand-in.
    const int n = plat::MultiByteToWideChar(m_inputCodePage, plat::MB_PRECOMPOSED | plat::MB_ERR_INVALID_CHARS, pair, 2,
                                            unit, 2);
    // Exactly one code unit is required; a conversion giving none or two counts as failure.
    if (n != 1) return false;
    out = unit[0];
    return true;
}

bool CGUIEventHandler::Assemble(uint32_t code, int32_t asIs, uint32_t& out) {
    if (asIs) {
        out = code;
        return true;
    }
    // A code over 0xFF carries both bytes: 0x8140 splits into lead 0x81 and trail 0x40.
    if (code > 0xFF && code <= 0xFFFF)
        return ConvertPair(static_cast<uint8_t>(code >> 8), static_cast<uint8_t>(code), out);
    const uint8_t byte = static_cast<uint8_t>(code);
    if (m_pendingBytes == 0) {
        // A lead byte is held and nothing is delivered; the next code's low byte completes the
        // pair.
        if (plat::IsDBCSLeadByteEx(m_inputCodePage, byte)) {
            m_leadByte = byte;
            m_pendingBytes = 1;
            return false;
        }
        out = code;
        return true;
    }
    m_pendingBytes = 0;
    return ConvertPair(m_leadByte, byte, out);
}

int32_t CGUIEventHandler::OnControlKey(uint32_t code, int32_t asIs) {
    uint32_t unit = 0;
    // With no focus Assemble is skipped, so a lead byte typed then is not kept; 0 also means a
    // lead byte is still waiting for its trail.
    if (!m_focus || !Assemble(code, asIs, unit)) return 0;
    m_focus->OnKey(static_cast<int32_t>(unit));
    return 1;
}

int32_t CGUIEventHandler::OnCharacter(uint32_t code, int32_t asIs) {
    uint32_t unit = 0;
    if (!m_focus || !Assemble(code, asIs, unit)) return 0;
    m_focus->OnChar(static_cast<int32_t>(unit));
    return 1;
}

CGUIObjectNode* CGUIEventHandler::BringToFront(uint32_t eventId) {
    if (!m_root) return nullptr;
    CGUIObjectList& children = m_root->GetChildList();
    // Only the root's direct children are searched; the first with the id moves to the list's tail
    // and its node is returned.
    for (CGUIObjectNode* n = children.Head(); n; n = n->next) {
        if (n->object->GetEventId() == eventId) {
            children.MoveToTail(n);
            return n;
        }
    }
    return nullptr;
}
