/*
 * Keeps a fixed pool of floating text labels and a fixed pool of timed flash highlights on GUI
 * objects. Each label is a screen quad textured from a GUI text box. PrepareLabels fills the
 * constant parts of each quad, and CreateLabelShaders attaches shaders. AllocLabel hands out a
 * slot, SetLabelText textures it, PlaceLabel positions it above a box in view space, and
 * DrawLabels queues the visible ones. HighlightObject starts or stops flashes and UpdateHighlights
 * ends those whose time has run out, while m_freeLabels and m_highlightCount count free label
 * slots and live highlights so scans can be skipped.
 */
#include "client/frontend/UIEvent.h"

#include "Engine/core/Geometry.h"
#include "Engine/core/MathLib.h"
#include "gui/GUIProject.h"
#include "gui/GUITextBox.h"
#include "platform/core/Clock.h"
#include "renderer/Renderer.h"

#include <algorithm>

namespace {

// Two triangles, (0,2,3) and (0,1,2), over the quad whose vertices PlaceLabel sets as 0 top-left,
// 1 top-right, 2 bottom-right and 3 bottom-left.
constexpr uint16_t kLabelIndices[6] = {0, 2, 3, 0, 1, 2};

// GetBoxCorners (same corners, order and sums) where the compiler sees it: labels are placed for up to 50
// characters every frame, and eight calls to the out-of-line transform each cost more than its arithmetic.
void BoxCorners(const Matrix4& m, const Vector3& h, Vector3 out[8]) {
    // Bit 0 of i picks +x, bit 1 picks +y and bit 2 picks -z, so corner 5 is (+h.x, -h.y, -h.z);
    // each corner is transformed as a row vector, with row 3 of m as the translation.
    for (int i = 0; i < 8; ++i) {
        const float x = (i & 1) ? h.x : -h.x, y = (i & 2) ? h.y : -h.y, z = (i & 4) ? -h.z : h.z;
        out[i] = Vector3(x * m.m[0][0] + y * m.m[1][0] + z * m.m[2][0] + m.m[3][0],
                         x * m.m[0][1] + y * m.m[1][1] + z * m.m[2][1] + m.m[3][1],
                         x * m.m[0][2] + y * m.m[1][2] + z * m.m[2][2] + m.m[3][2]);
    }
}

} // namespace

// ---- floating labels ---------------------------------------------------------------------------------------

void CMVL_UIEvent::PrepareLabels() {
    // Only the parts no later call changes are set here. The desc points into the label's own
    // vertex and index arrays, so it stays valid only while the label stays where it is, and this
    // must run before a label is drawn.
    for (Label& label : m_labels) {
        for (PlainVertex& v : label.vertices) v.diffuse = kLabelColour;
        std::copy(std::begin(kLabelIndices), std::end(kLabelIndices), label.indices.begin());
        DrawDesc& d = label.desc;
        d.primitiveType = plat::D3DPT_TRIANGLELIST;
        d.vertices = label.vertices.data();
        d.indices = label.indices.data();
        d.vertexCount = 4;
        d.indexCount = 6;
        d.primitiveCount = 2;
    }
}

CMVL_UIEvent::Label* CMVL_UIEvent::LabelAt(int32_t slot) {
    // -1, which AllocLabel returns when the pool is full, and any index past the pool give null.
    return slot >= 0 && slot < kLabelSlots ? &m_labels[static_cast<size_t>(slot)] : nullptr;
}

const PlainVertex* CMVL_UIEvent::GetLabelVertices(int32_t slot) const {
    return slot >= 0 && slot < kLabelSlots ? m_labels[static_cast<size_t>(slot)].vertices.data() : nullptr;
}

const DrawDesc* CMVL_UIEvent::GetLabelDesc(int32_t slot) const {
    return slot >= 0 && slot < kLabelSlots ? &m_labels[static_cast<size_t>(slot)].desc : nullptr;
}

void CMVL_UIEvent::CreateLabelShaders(CZPH_Renderer* renderer) {
    if (!renderer) return;
    // Each label takes its own reference to the shader, and ReleaseLabelShaders gives them back
    // one per label.
    for (Label& label : m_labels) label.desc.userShader = renderer->UserShaders().Get("Alpha.USH");
}

void CMVL_UIEvent::ReleaseLabelShaders(CZPH_Renderer* renderer) {
    if (!renderer) return;
    for (Label& label : m_labels)
        if (label.desc.userShader) {
            renderer->UserShaders().Release(const_cast<CZPH_UserShader*>(label.desc.userShader));
            // Cleared so a second release call skips this label instead of releasing it again.
            label.desc.userShader = nullptr;
        }
}

int32_t CMVL_UIEvent::AllocLabel() {
    // The counter lets a full pool return -1 without a scan; otherwise the lowest free slot is
    // taken.
    if (m_freeLabels == 0) return -1;
    for (int32_t i = 0; i < kLabelSlots; ++i) {
        Label& label = m_labels[static_cast<size_t>(i)];
        if (!label.inUse) {
            label.inUse = 1;
            --m_freeLabels;
            return i;
        }
    }
    return -1;
}

void CMVL_UIEvent::FreeLabel(int32_t slot) {
    Label* label = LabelAt(slot);
    // Invalid or already free slots are ignored, so a double free cannot count the slot twice in
    // m_freeLabels.
    if (!label || !label->inUse) return;
    label->visible = 0;
    label->inUse = 0;
    ++m_freeLabels;
}

void CMVL_UIEvent::SetLabelText(int32_t slot, const char16_t* text, int32_t length, uint32_t colour, int32_t icon) {
    Label* label = LabelAt(slot);
    CGUITextBox* box = GetLabelBox(slot);   // none until a project is attached
    if (!label || !box) return;
    box->Clear();
    // icon is one-based: 0 or less adds no icon, and 1 adds icon 0.
    if (icon > 0) box->AppendIcon(icon - 1);
    if (text && length > 0) {
        // A colour of 0 keeps the box's own text colour; a set colour is reset afterwards so it
        // covers only this text.
        if (colour) box->SetTextColour(colour);
        box->AppendText(text, length);
        if (colour) box->ResetTextColour();
    }
    box->Render(1);
    std::array<float, 8> coords;
    // The box is rendered first so its texture is current; coords holds four (u,v) pairs, copied
    // to vertices 0-3 in order.
    label->desc.textures.textures[0] = box->GetTextureRect(coords);
    label->desc.textures.count = 1;
    for (size_t i = 0; i < 4; ++i) {
        label->vertices[i].uv0[0] = coords[i * 2];
        label->vertices[i].uv0[1] = coords[i * 2 + 1];
    }
}

void CMVL_UIEvent::PlaceLabel(int32_t slot, int32_t visible, const Vector3& half, const Matrix4& world, float raise) {
    Label* label = LabelAt(slot);
    if (!label) return;
    label->visible = visible;
    // A hidden label keeps its old positions.
    if (!visible) return;
    CGUIProject* project = GetProject();
    CZPH_Renderer* renderer = project ? project->GetRenderer() : nullptr;
    Matrix4 toView = world;
    // Without a renderer the world matrix is used as is, so the corners stay in world space.
    if (renderer) MatrixMultiply(toView, world, renderer->ViewMatrix());
    Vector3 corners[8];
    BoxCorners(toView, half, corners);
    float minX = corners[0].x, maxX = corners[0].x, maxY = corners[0].y, minZ = corners[0].z, maxZ = corners[0].z;
    for (const Vector3& c : corners) {
        minX = std::min(minX, c.x);
        maxX = std::max(maxX, c.x);
        maxY = std::max(maxY, c.y);
        minZ = std::min(minZ, c.z);
        maxZ = std::max(maxZ, c.z);
    }
    // The quad is centred on the box in x and depth and sits above its top. With minX -2 and maxX
    // 4 it spans 1 ± kLabelWidth/2, and its bottom edge is maxY + kLabelLift - raise, so a larger
    // raise lowers it.
    const float z = (minZ + maxZ) / 2;
    const float left = (minX + maxX - kLabelWidth) / 2;
    const float right = (minX + maxX + kLabelWidth) / 2;
    const float bottom = maxY + kLabelLift - raise;
    const float xs[4] = {left, right, right, left};
    const float ys[4] = {bottom + kLabelHeight, bottom + kLabelHeight, bottom, bottom};
    for (size_t i = 0; i < 4; ++i) {
        label->vertices[i].position[0] = xs[i];
        label->vertices[i].position[1] = ys[i];
        label->vertices[i].position[2] = z;
    }
}

void CMVL_UIEvent::DrawLabels(CZPH_Renderer* renderer, const Matrix4& view) {
    if (!renderer) return;
    MatrixStack& stack = renderer->WorldStack();
    Matrix4 inverse;
    // Label vertices are in view space, and the inverse view times the view is the identity, so
    // they come out where PlaceLabel put them.
    view.Inverse(inverse);
    stack.Push(inverse);   // a full stack takes nothing more
    for (const Label& label : m_labels)
        if (label.visible) renderer->QueueScreenItem(&label.desc);
    stack.Push(Matrix4(true));
}

// ---- timed highlights --------------------------------------------------------------------------------------

void CMVL_UIEvent::HighlightObject(uint32_t id, int32_t on, uint32_t duration, uint32_t colour) {
    // 0 picks the default highlight colour.
    if (colour == 0) colour = kHighlightColour;
    Highlight* free = nullptr;
    // One pass both looks for an existing entry for id and remembers the first free slot in case
    // none exists.
    for (Highlight& h : m_highlights) {
        if (!h.inUse) {
            if (!free) free = &h;
            continue;
        }
        if (h.object->GetEventId() != id) continue;
        // Turning on an object that is already tracked restarts its timer with the new duration
        // and colour instead of taking a second slot.
        if (on) {
            h.object->StartFlash();
            h.duration = duration;
            h.start = plat::GetTickCount();
            h.object->SetFlashColour(colour);
        } else {
            h.object->StopFlash();
            h = {};
            --m_highlightCount;
        }
        return;
    }
    // Turning off an untracked object stops its flash directly and changes no entry.
    if (!on) {
        if (CGUIObject* o = FindObject(id)) o->StopFlash();
        return;
    }
    // With no free slot, or no object for id, the request is dropped.
    if (!free) return;
    CGUIObject* o = FindObject(id);
    if (!o) return;
    o->StartFlash();
    o->SetFlashColour(colour);
    *free = {1, o, plat::GetTickCount(), duration};
    ++m_highlightCount;
}

void CMVL_UIEvent::ClearHighlights(int32_t stopObjects) {
    if (stopObjects)
        for (Highlight& h : m_highlights)
            if (h.inUse) h.object->StopFlash();
    // With stopObjects 0 the entries are dropped but their objects keep flashing.
    m_highlights = {};
    m_highlightCount = 0;
}

void CMVL_UIEvent::UpdateHighlights() {
    if (m_highlightCount == 0) return;
    const uint32_t now = plat::GetTickCount();
    for (Highlight& h : m_highlights) {
        // Elapsed time, so the 32-bit wrap of the tick count does not end a highlight early or never.
        if (!h.inUse || h.duration == 0 || now - h.start < h.duration) continue;
        h.object->StopFlash();
        h = {};
        --m_highlightCount;
    }
}
