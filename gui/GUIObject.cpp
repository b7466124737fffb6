/*
 * Implements the GUI object tree: quad placement, input dispatch, settings passed down to owned
 * objects, hit testing and drawing. Input that reaches an enabled object runs its two hooks, goes
 * to the handler under the object's event id, then goes on to the active or tracked part.
 * m_lastPartAction records the last button action, so RoutePointerMove knows where to send pointer
 * moves. SetQuad saves the old quad and then recurses, so each child shifts by its parent's
 * displacement. Draw queues the quad, parts, decorations, outline and children, and fills a shared
 * tooltip box whose owner slot several objects compare against.
 */
#include "gui/GUIObject.h"

#include "gui/GUIEventHandler.h"
#include "gui/GUITextBox.h"
#include "platform/core/Clock.h"
#include "renderer/Renderer.h"

#include <cmath>
#include <cstdint>

namespace {

// Corners come from files: a coordinate past the integer range or not a number must not be undefined.
int32_t TruncToInt(float f) {
    // NaN compares false with everything, so it is caught first and becomes 0.
    if (std::isnan(f)) return 0;
    // 2147483647.0f rounds to 2^31 as a float, so anything at or above it saturates instead of
    // reaching an undefined cast.
    if (f >= 2147483647.0f) return INT32_MAX;
    if (f <= -2147483648.0f) return INT32_MIN;
    return static_cast<int32_t>(f);
}

// Saturates 64-bit sums; for example, 2147483640 + 34 becomes INT32_MAX.
int32_t ClampToInt(int64_t v) {
    return static_cast<int32_t>(v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : v);
}

} // namespace

CGUIObject::CGUIObject(int32_t type) : m_type(type) { BuildOutline(); }

CGUIObject::CGUIObject(int32_t type, CZPH_Renderer* renderer, const GUIQuad& vertices) : m_type(type) {
    InitFromProject(renderer, vertices);
}

CGUIObject::~CGUIObject() {
    // A root that goes before its handler takes the handler's pointers into its tree with it.
    if (m_rootOf) m_rootOf->ResetInput();
    // Only the current owner resets the shared slot, so another object's tooltip stays shown.
    if (OwnsTooltip()) *m_tooltipOwner = nullptr;
    // Closed first: whatever a dying child appends here is destroyed instead of kept.
    m_children.Close();
    m_parts.Close();
    m_decorations.Close();
    m_children.Clear();
    m_parts.Clear();
    m_decorations.Clear();
}

void CGUIObject::BuildOutline() {
    const GUIVertex& tl = m_quad[0];
    const GUIVertex& tr = m_quad[1];
    const GUIVertex& bl = m_quad[2];
    const GUIVertex& br = m_quad[3];
    // Endpoint pairs for a line list (top, right, bottom and left edges), so 8 vertices give 4
    // lines; colours come from SetOutlineColour.
    const GUIVertex* ends[8] = {&tl, &tr, &tr, &br, &br, &bl, &bl, &tl};
    for (size_t i = 0; i < 8; ++i) {
        m_outline[i].x = ends[i]->x;
        m_outline[i].y = ends[i]->y;
        m_outline[i].z = ends[i]->z;
    }
}

// Current and initial quads take x and y, and z is zeroed; u, v, colour and rhw keep their values,
// so texture coordinates come later.
void CGUIObject::InitFromProject(CZPH_Renderer* renderer, const GUIQuad& vertices) {
    for (size_t i = 0; i < 4; ++i) {
        m_quad[i].x = m_initialQuad[i].x = vertices[i].x;
        m_quad[i].y = m_initialQuad[i].y = vertices[i].y;
        m_quad[i].z = m_initialQuad[i].z = 0;
    }
    BuildOutline();
    m_renderer = renderer;
}

void CGUIObject::SetQuad(const GUIQuad* vertices, int32_t absolute) {
    // Saved before any change, so the children, recursing with a null quad, can read this object's
    // displacement.
    m_previousQuad = m_quad;
    // A container's own quad never moves, so its previous and current quads are equal and its
    // children get zero deltas.
    if (!m_container) {
        if (m_layoutFlags != 0) {
            ApplyLayout();
        } else if (absolute == 1) {
            // An absolute call with null vertices leaves the quad as it is.
            if (vertices) SetVertexPositions(*vertices);
        } else if (m_parent) {
            const GUIQuad& before = m_parent->m_previousQuad;
            const GUIQuad& after = m_parent->m_quad;
            for (size_t i = 0; i < 4; ++i) {
                // Each corner follows its own parent corner. If the parent's top-left went from
                // (10, 20) to (15, 20), this top-left moves 5 right; per-corner deltas also carry
                // a parent's resize.
                m_quad[i].x = m_quad[i].x - before[i].x + after[i].x;
                m_quad[i].y = m_quad[i].y - before[i].y + after[i].y;
                m_quad[i].z = m_quad[i].z - before[i].z + after[i].z;
            }
        }
    }
    m_children.ForEach([](CGUIObject* child) { child->SetQuad(nullptr, 0); });
}

void CGUIObject::ApplyLayout() {
    // The back buffer size is used, or 0 without a renderer. The steps run in the order centre,
    // left, right, top, bottom, then scaling, and each step keeps the w and h measured before any
    // change.
    const int32_t W = m_renderer ? static_cast<int32_t>(m_renderer->BackBufferDesc().Width) : 0;
    const int32_t H = m_renderer ? static_cast<int32_t>(m_renderer->BackBufferDesc().Height) : 0;
    const GUIRect r = GetRect();
    const int32_t w = r.width;
    const int32_t h = r.height;
    const uint32_t f = m_layoutFlags;
    const bool scaleX = f & kGUILayoutScaleX;
    const bool scaleY = f & kGUILayoutScaleY;
    auto setLeft = [&](int64_t left) { m_quad[0].x = m_quad[2].x = static_cast<float>(left); };
    auto setTop = [&](int64_t top) { m_quad[0].y = m_quad[1].y = static_cast<float>(top); };

    if (f & kGUILayoutCentre) {
        // With W = 800 and w = 200, left = (800 - 200) / 2 - 1 = 299.
        if (!scaleX) setLeft((int64_t{W} - w) / 2 - 1);
        if (!scaleY) setTop((int64_t{H} - h) / 2 - 1);
        SetSize(w, h);
    }
    if (f & kGUILayoutLeft) {
        if (!scaleX) setLeft(0);
        // SetSize re-derives the right and bottom edges from the new top-left.
        SetSize(w, h);
    }
    if (f & kGUILayoutRight) {
        if (!scaleX) setLeft(int64_t{W} - w);
        SetSize(w, h);
    }
    if (f & kGUILayoutTop) {
        if (!scaleY) setTop(0);
        SetSize(w, h);
    }
    if (f & kGUILayoutBottom) {
        if (!scaleY) setTop(int64_t{H} - h);
        SetSize(w, h);
    }
    // Positions are laid out for 800 columns. Left scales by W / 800, and the right edge keeps its
    // scaled gap to column 799: at W = 1600, a span of 100..199 becomes 200..1600 - 2 * 600 = 400.
    if (scaleX) {
        const float sx = static_cast<float>(W) / 800.0f;
        const float left = std::trunc(m_quad[0].x) * sx;
        const float right = static_cast<float>(W) - sx * (799.0f - std::trunc(m_quad[1].x));
        m_quad[0].x = m_quad[2].x = left;
        m_quad[1].x = m_quad[3].x = right;
    }
    if (scaleY) {
        const float sy = static_cast<float>(H) / 600.0f;
        const float top = std::trunc(m_quad[0].y) * sy;
        const float bottom = static_cast<float>(H) - sy * (599.0f - std::trunc(m_quad[3].y));
        m_quad[0].y = m_quad[1].y = top;
        m_quad[2].y = m_quad[3].y = bottom;
    }
    // Clearing the flags makes the layout apply once; later calls take the vertices or follow the
    // parent.
    m_layoutFlags = 0;
}

void CGUIObject::MoveTo(int32_t x, int32_t y) {
    const GUIRect r = GetRect();
    GUIQuad q = m_quad;
    const float left = static_cast<float>(x);
    const float top = static_cast<float>(y);
    // Edges are inclusive, so a 100-wide object moved to x = 10 spans 10..109; the 64-bit sum
    // keeps x + width from wrapping.
    const float right = static_cast<float>(int64_t{x} + r.width - 1);
    const float bottom = static_cast<float>(int64_t{y} + r.height - 1);
    q[0].x = left;  q[0].y = top;
    q[1].x = right; q[1].y = top;
    q[2].x = left;  q[2].y = bottom;
    q[3].x = right; q[3].y = bottom;
    // Going through SetQuad moves the children too, although pending layout flags still take
    // precedence.
    SetQuad(&q, 1);
}

void CGUIObject::SetSize(int32_t width, int32_t height) {
    const float left = m_quad[0].x;
    const float top = m_quad[0].y;
    m_quad[1].x = m_quad[3].x = left + (static_cast<float>(width) - 1.0f);
    // Sizes are inclusive, so a width of 1 gives right == left.
    m_quad[2].y = m_quad[3].y = top + (static_cast<float>(height) - 1.0f);
    // GetRect and Contains read the top from corner 1, so it is kept level with corner 0.
    m_quad[1].y = top;
}

GUIRect CGUIObject::GetRect() const {
    const int32_t left = TruncToInt(m_quad[0].x);
    const int32_t right = TruncToInt(m_quad[1].x);
    const int32_t top = TruncToInt(m_quad[1].y);
    const int32_t bottom = TruncToInt(m_quad[3].y);
    // A left edge of 10 and a right edge of 19 give a width of 10; the 64-bit difference and clamp
    // cover extreme or inverted corners.
    return {left, top, ClampToInt(int64_t{right} - left + 1), ClampToInt(int64_t{bottom} - top + 1)};
}

void CGUIObject::GetPosition(int32_t& x, int32_t& y) const {
    x = TruncToInt(m_quad[0].x);
    y = TruncToInt(m_quad[0].y);
}

void CGUIObject::SetVertexPositions(const GUIQuad& vertices) {
    for (size_t i = 0; i < 4; ++i) {
        m_quad[i].x = vertices[i].x;
        m_quad[i].y = vertices[i].y;
        m_quad[i].z = vertices[i].z;
    }
}

bool CGUIObject::Contains(int32_t x, int32_t y) const {
    const float fx = static_cast<float>(x);
    const float fy = static_cast<float>(y);
    // Inclusive on all four edges, from the same corners as GetRect but without truncation.
    return fx >= m_quad[0].x && fx <= m_quad[1].x && fy >= m_quad[1].y && fy <= m_quad[3].y;
}

void CGUIObject::Report(int32_t kind, void* data) {
    // Without a handler the event is dropped.
    if (m_handler) m_handler->OnEvent(m_eventId, kind, data, this);
}

CGUIObject* CGUIObject::PartAt(int32_t x, int32_t y) const {
    // Draw paints parts from tail to head, so the first match in list order is the one drawn on
    // top.
    for (CGUIObjectNode* n = m_parts.Head(); n; n = n->next)
        if (n->object->Contains(x, y)) return n->object;
    return nullptr;
}

int32_t CGUIObject::OnKey(int32_t key) {
    if (!m_enabled) return 0;
    OnPreKey(key);
    OnKeyHook(key);
    // The handler sees only the low 16 bits, while the active part gets the full key.
    int32_t word = key & 0xFFFF;
    Report(kGUIEventKey, &word);
    if (m_activePart) m_activePart->OnKey(key);
    return 1;
}

int32_t CGUIObject::OnChar(int32_t ch) {
    if (!m_enabled) return 0;
    OnPreChar(ch);
    OnCharHook(ch);
    int32_t word = ch & 0xFFFF;
    Report(kGUIEventChar, &word);
    if (m_activePart) m_activePart->OnChar(ch);
    return 1;
}

int32_t CGUIObject::OnMouseMove(int32_t x, int32_t y) {
    if (!m_enabled) return 0;
    // Kept for tooltip placement in ShowTooltip.
    m_lastX = x;
    m_lastY = y;
    OnPreMouseMove(x, y);
    OnMouseMoveHook(x, y);
    int32_t xy[2] = {x, y};
    Report(kGUIEventMouseMove, xy);
    // Moves are routed by the last button action, not by the buttons' current state.
    RoutePointerMove(m_lastPartAction, PartAt(x, y), m_trackedPart, x, y);
    return 1;
}

void CGUIObject::RoutePointerMove(int32_t buttonState, CGUIObject* hit, CGUIObject*& tracked, int32_t x, int32_t y) {
    switch (buttonState) {
    case 0:
        if (tracked) tracked->OnMouseMove(x, y);
        break;
    case 1:
    case 2:
        if (hit && hit == tracked) {
            hit->OnMouseMove(x, y);
        } else if (hit) {
            hit->OnEnter();
            hit->OnMouseMove(x, y);
            if (tracked) tracked->OnLeave();
            tracked = hit;
        } else {
            if (tracked) tracked->OnLeave();
            tracked = nullptr;
        }
        break;
    default:
        break;
    }
}

int32_t CGUIObject::OnLeftDown(int32_t x, int32_t y) {
    if (!m_enabled) return 0;
    // Any press ends hover, which stops Draw from showing this object's tooltip.
    m_hovered = 0;
    OnPreLeftDown(x, y);
    OnLeftDownHook(x, y);
    int32_t xy[2] = {x, y};
    Report(kGUIEventLeftDown, xy);
    CGUIObject* hit = PartAt(x, y);
    // Recorded even without a hit, so later moves go only to the tracked part until a button comes
    // up.
    m_lastPartAction = 0;
    if (hit) {
        // Focus changes only when a different part is hit: the new part gains it before the old
        // one loses it, and a press on no part keeps the active part.
        if (hit != m_activePart) {
            hit->OnFocusGained();
            if (m_activePart) m_activePart->OnFocusLost();
        }
        hit->OnLeftDown(x, y);
        m_activePart = hit;
        m_trackedPart = hit;
    }
    return 1;
}

int32_t CGUIObject::OnRightDown(int32_t x, int32_t y) {
    if (!m_enabled) return 0;
    m_hovered = 0;
    OnPreRightDown(x, y);
    OnRightDownHook(x, y);
    int32_t xy[2] = {x, y};
    Report(kGUIEventRightDown, xy);
    CGUIObject* hit = PartAt(x, y);
    // State 3 makes RoutePointerMove ignore moves. Unlike a left press, no focus events are sent,
    // though the hit part still becomes active.
    m_lastPartAction = 3;
    if (hit) {
        hit->OnRightDown(x, y);
        m_activePart = hit;
    }
    m_trackedPart = nullptr;
    return 1;
}

int32_t CGUIObject::OnLeftUp(int32_t x, int32_t y) {
    if (!m_enabled) return 0;
    OnPreLeftUp(x, y);
    OnLeftUpHook(x, y);
    int32_t xy[2] = {x, y};
    Report(kGUIEventLeftUp, xy);
    // State 1 brings back hover routing; the release goes to the active part even if the pointer
    // has left it.
    m_lastPartAction = 1;
    if (m_activePart) m_activePart->OnLeftUp(x, y);
    m_trackedPart = nullptr;
    return 1;
}

int32_t CGUIObject::OnRightUp(int32_t x, int32_t y) {
    if (!m_enabled) return 0;
    OnPreRightUp(x, y);
    OnRightUpHook(x, y);
    int32_t xy[2] = {x, y};
    Report(kGUIEventRightUp, xy);
    m_lastPartAction = 2;
    if (m_activePart) m_activePart->OnRightUp(x, y);
    m_trackedPart = nullptr;
    return 1;
}

int32_t CGUIObject::OnEnter() {
    if (!m_enabled) return 0;
    m_hovered = 1;
    // Seconds on the millisecond clock, compared with the tooltip delay in ShowTooltip.
    m_hoverStart = static_cast<float>(plat::timeGetTime()) / 1000.0f;
    OnPreEnter();
    OnEnterHook();
    Report(kGUIEventEnter, nullptr);
    return 1;
}

int32_t CGUIObject::OnLeave() {
    if (!m_enabled) return 0;
    m_hovered = 0;
    OnPreLeave();
    OnLeaveHook();
    Report(kGUIEventLeave, nullptr);
    return 1;
}

int32_t CGUIObject::OnFocusLost() {
    // Focus events run even on disabled objects, so focus can still move away from them.
    OnPreFocusLost();
    OnFocusLostHook();
    Report(kGUIEventFocusLost, nullptr);
    return 1;
}

int32_t CGUIObject::OnFocusGained() {
    OnPreFocusGained();
    OnFocusGainedHook();
    Report(kGUIEventFocusGained, nullptr);
    return 1;
}

void CGUIObject::Show(int32_t flag) {
    m_shown = flag;
    // Cleared by ClearRedrawMarks after a text redraw.
    m_stillShown = flag == 1 ? 1 : 0;
    // Hiding the owner clears hover, so its tooltip does not return when shown again until the
    // pointer enters anew.
    if (flag == 0 && OwnsTooltip()) m_hovered = 0;
    ForEachOwned([flag](CGUIObject* o) { o->Show(flag); });
}

void CGUIObject::SetEnabled(int32_t flag) {
    m_enabled = flag;
    m_enabledChanged = 1;
    if (flag == 0 && OwnsTooltip()) m_hovered = 0;
    ForEachOwned([flag](CGUIObject* o) { o->SetEnabled(flag); });
}

void CGUIObject::SetColour(uint32_t colour) {
    m_colour = colour;
    // Only icon slots pass the colour on, and then only to decorations that are not text boxes.
    if (m_type != kTypeIconSlot) return;
    m_decorations.ForEach([colour](CGUIObject* o) {
        if (o->m_type != kTypeTextBox) o->SetColour(colour);
    });
}

void CGUIObject::SetFlashColour(uint32_t colour) {
    m_flashColour = colour;
    ForEachOwned([colour](CGUIObject* o) { o->SetFlashColour(colour); });
}

void CGUIObject::StartFlash() {
    m_flashing = 1;
    ForEachOwned([](CGUIObject* o) { o->StartFlash(); });
}

void CGUIObject::StopFlash() {
    m_flashing = 0;
    ForEachOwned([](CGUIObject* o) { o->StopFlash(); });
}

void CGUIObject::SetOutlineColour(uint32_t colour) {
    for (GUIVertex& v : m_outline) v.colour = colour;
}

void CGUIObject::SetTooltipText(const char16_t* text, int32_t n) {
    // A zero or negative n gives empty text.
    m_tooltip.assign(text, n > 0 ? static_cast<size_t>(n) : 0);
    if (m_tooltipOwner) *m_tooltipOwner = nullptr;
}

void CGUIObject::ClearTooltip() {
    m_tooltip.clear();
    if (OwnsTooltip()) *m_tooltipOwner = nullptr;
}

void CGUIObject::SetTooltipDelay(float seconds) {
    m_tooltipDelay = seconds;
    // Passed to children only, unlike the settings that ForEachOwned spreads.
    m_children.ForEach([seconds](CGUIObject* o) { o->SetTooltipDelay(seconds); });
}

void CGUIObject::SetHandler(CGUIEventHandler* handler) {
    m_handler = handler;
    m_children.ForEach([handler](CGUIObject* o) { o->SetHandler(handler); });
}

void CGUIObject::ForgetHandler(const CGUIEventHandler* handler, CGUIObject* const* ownerSlot) {
    if (m_handler == handler) m_handler = nullptr;
    if (m_tooltipOwner == ownerSlot) {
        m_tooltipOwner = nullptr;
        m_tooltipBox = nullptr;
    }
    ForEachOwned([handler, ownerSlot](CGUIObject* o) { o->ForgetHandler(handler, ownerSlot); });
}

void CGUIObject::AttachTooltip(CGUITextBox* box, CGUIObject** ownerSlot) {
    m_tooltipBox = box;
    m_tooltipOwner = ownerSlot;
    m_children.ForEach([box, ownerSlot](CGUIObject* o) { o->AttachTooltip(box, ownerSlot); });
}

void CGUIObject::SetUserShader(CZPH_UserShader* shader) {
    m_userShader = shader;
    ForEachOwned([shader](CGUIObject* o) { o->SetUserShader(shader); });
}

void CGUIObject::SetInputMethod(CMVL_InputMethod* composer) {
    m_inputMethod = composer;
    ForEachOwned([composer](CGUIObject* o) { o->SetInputMethod(composer); });
}

void CGUIObject::SetIconTable(CGUIIconTable* table) {
    m_iconTable = table;
    ForEachOwned([table](CGUIObject* o) { o->SetIconTable(table); });
}

void CGUIObject::SetLogger(CZPH_LogWriter* logger) {
    m_logger = logger;
    ForEachOwned([logger](CGUIObject* o) { o->SetLogger(logger); });
}

CGUIObject* CGUIObject::FindById(uint32_t id) {
    // Starting with a null node, the object searched from never matches itself; only objects held
    // in a child list can be found.
    CGUIObjectNode* node = FindNodeById(id, nullptr);
    return node ? node->object : nullptr;
}

CGUIObjectNode* CGUIObject::FindNodeById(uint32_t id, CGUIObjectNode* node) {
    if (!m_container && m_eventId == id && node) return node;
    for (CGUIObjectNode* n = m_children.Head(); n; n = n->next) {
        if (CGUIObjectNode* found = n->object->FindNodeById(id, n)) return found;
    }
    return nullptr;
}

CGUIObject* CGUIObject::HitTest(int32_t x, int32_t y) {
    // A see-through object hides its whole subtree, and a disabled object hides its children too.
    if (m_seeThrough) return nullptr;
    if (!m_container && !(m_enabled && Contains(x, y))) return nullptr;
    CGUIObject* top = nullptr;
    m_children.ForEach([&](CGUIObject* child) {
        // The last child that hits wins, matching Draw, which paints children in list order.
        if (CGUIObject* hit = child->HitTest(x, y)) top = hit;
    });
    if (top) return top;
    return m_container ? nullptr : this;
}

void CGUIObject::ApplyTexCoords(const float* uv) {
    // The file lists the corners round the quad; the strip takes the bottom two the other way.
    static constexpr size_t kCorner[4] = {0, 1, 3, 2};
    for (size_t i = 0; i < 4; ++i) {
        m_quad[kCorner[i]].u = uv[2 * i];
        m_quad[kCorner[i]].v = uv[2 * i + 1];
    }
}

void CGUIImage::SetTexCoords(const float* uv) { ApplyTexCoords(uv); }

void CGUIObject::Draw(CZPH_UserShader* shader) {
    if (!m_shown) return;
    if (!m_container) {
        // While flashing, the flash colour shows for ticks 0..500 of each second and the normal
        // colour for the rest.
        const bool flash = m_flashing && plat::GetTickCount() % 1000 <= 500;
        // Disabled objects draw grey, except text boxes, which stay white.
        uint32_t colour = kDisabledColour;
        if (m_type == kTypeTextBox)
            colour = flash ? m_flashColour : 0xFFFFFFFFu;   // the text's texels carry the box's look
        else if (m_enabled)
            colour = flash ? m_flashColour : m_colour;
        // Colour and z are rewritten every frame, overriding any earlier values.
        for (GUIVertex& v : m_quad) {
            v.colour = colour;
            v.z = 0;
        }
        if (m_drawRecord) {
            // The caller's shader is stored into the record and stays there for later frames.
            if (shader) m_drawRecord->userShader = shader;
            if (m_renderer) m_renderer->QueueScreenItem(m_drawRecord);
        } else if (m_quad[0].u != -1.0f) {
            // A strip of 4 vertices gives 2 triangles.
            QueueItem(plat::D3DPT_TRIANGLESTRIP, m_quad.data(), 4, 2, shader,
                      m_overrideTexture ? m_overrideTexture : m_texture);
        }
        for (CGUIObjectNode* n = m_parts.Tail(); n; n = n->prev) n->object->Draw(shader);
        m_decorations.ForEach([shader](CGUIObject* o) { o->Draw(shader); });
        if (m_hovered && m_tooltipOwner && m_tooltipBox) ShowTooltip();
    }
    // Outline and children are queued for containers too; 8 vertices give 4 lines.
    if (m_outlineShown) QueueItem(plat::D3DPT_LINELIST, m_outline.data(), 8, 4, shader, nullptr);
    m_children.ForEach([shader](CGUIObject* o) { o->Draw(shader); });
}

void CGUIObject::QueueItem(plat::D3DPRIMITIVETYPE type, GUIVertex* vertices, uint32_t count, uint32_t primitives,
                           CZPH_UserShader* shader, CZPH_Texture* texture) {
    if (!m_renderer) return;
    DrawDesc desc;
    desc.primitiveType = type;
    desc.stageShader = kGUIStageShader;
    desc.vertices = vertices;
    desc.vertexCount = count;
    desc.primitiveCount = primitives;
    desc.fvf = plat::D3DFVF_XYZRHW | plat::D3DFVF_DIFFUSE | plat::D3DFVF_TEX1;
    desc.stride = sizeof(GUIVertex);
    // A shader passed in by the caller takes precedence over the object's own.
    desc.userShader = shader ? shader : m_userShader;
    if (texture) {
        desc.textures.textures[0] = texture;
        desc.textures.count = 1;
    }
    m_renderer->QueueScreenItem(&desc);
}

void CGUIObject::ShowTooltip() {
    const float now = static_cast<float>(plat::timeGetTime()) / 1000.0f;
    // 32 below and right of the pointer, plus 2.
    const int32_t x = ClampToInt(int64_t{m_lastX} + 34);
    const int32_t y = ClampToInt(int64_t{m_lastY} + 34);
    if (!OwnsTooltip()) {
        // A non-owner takes the box only when it has text and the hover has lasted the delay: with
        // a delay of 1.0 and a hover start of 5.2, it shows from now = 6.2.
        if (m_tooltip.empty() || now - m_hoverStart < m_tooltipDelay) return;
        m_tooltipBox->SetColour(0, m_tooltipColour);
        // The box is reset to its initial quad before moving, so a previous tooltip's size does
        // not carry over.
        m_tooltipBox->SetQuad(&m_tooltipBox->GetInitialQuad(), 1);
        m_tooltipBox->MoveTo(x, y);
        m_tooltipBox->Clear();
        m_tooltipBox->AppendText(m_tooltip.data(), static_cast<int32_t>(m_tooltip.size()));
        m_tooltipBox->FitToText();
        *m_tooltipOwner = this;
    } else if (!m_tooltip.empty()) {
        // The owner only follows the pointer.
        m_tooltipBox->MoveTo(x, y);
    }
}
