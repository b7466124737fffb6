/*
 * Lays image layers and a one-character count box over the slot's own quad. The count box is
 * created with the slot and held by m_countBoxOwner until CreateLayers appends it, after the
 * layers, to the decoration list; m_countBox points at it throughout. Every change of quad reruns
 * LayOut, which gives each layer the slot's quad and pins the box to the bottom-left corner.
 * SetIcon points the layers at a group's cells, and SetUpCountBox must give the box a texture
 * before SetCount will show anything.
 */
#include "gui/GUIIconSlot.h"

#include "gui/GUIIconTable.h"
#include "gui/GUITextBox.h"

namespace {

constexpr float kHidden[8] = {-1, -1, -1, -1, -1, -1, -1, -1};

void Hide(CGUIImage& layer) {
    layer.SetTexCoords(kHidden);
    layer.SetTexture(nullptr, nullptr);
}

// The count box draws its dark ground only under a digit. Showing a window shows every box inside it, and the
// pointer's slots are never hidden, so an empty box that drew would stand as a dark square in the slot's corner.
class CountBox final : public CGUITextBox {
public:
    void Draw(CZPH_UserShader* shader) override {
        if (GetLength() > 0) CGUITextBox::Draw(shader);
    }
};

} // namespace

CGUIIconSlot::CGUIIconSlot() : m_countBoxOwner(std::make_unique<CountBox>()) {
    SetType(kTypeIconSlot);
    // The raw pointer stays valid after CreateLayers releases the owner, so the box is reached the
    // same way before and after it joins the decoration list.
    m_countBox = m_countBoxOwner.get();
}

CGUIIconSlot::~CGUIIconSlot() = default;

void CGUIIconSlot::SetQuad(const GUIQuad* vertices, int32_t absolute) {
    CGUIObject::SetQuad(vertices, absolute);
    LayOut();
}

void CGUIIconSlot::InitFromProject(CZPH_Renderer* renderer, const GUIQuad& vertices) {
    CGUIObject::InitFromProject(renderer, vertices);
    LayOut();
}

void CGUIIconSlot::LayOut() {
    // Only layers that CreateLayers has made are moved; before that call this loop does nothing.
    for (int32_t i = 0; i < m_layerCount; ++i) m_layers[static_cast<size_t>(i)]->SetQuadAbsolute(m_quad);
    BuildOutline();
    const GUIRect r = GetRect();
    const float left = static_cast<float>(r.x);
    // The box takes its left edge from the slot's rect and its bottom from the quad's bottom-left
    // corner.
    const float bottom = m_quad[3].y;
    GUIQuad box = m_quad;
    box[0].x = box[2].x = left;
    // Corners are inclusive pixels, hence the - 1: with a left of 100 the box spans x 100 to 111,
    // which is 12 pixels.
    box[1].x = box[3].x = left + (kCountBoxEdge - 1);
    box[0].y = box[1].y = bottom - (kCountBoxEdge - 1);
    box[2].y = box[3].y = bottom;
    m_countBox->SetQuadAbsolute(box);
}

void CGUIIconSlot::CreateLayers(int32_t n) {
    // A second call would hand the count box to the list twice.
    if (n < 1 || n > kMaxLayers || !m_countBoxOwner) return;
    for (int32_t i = 0; i < n; ++i) {
        auto* layer = new CGUIImage;
        // Each layer starts at the slot's current quad, and LayOut carries it along on later
        // moves.
        layer->InitFromProject(GetRenderer(), m_quad);
        layer->SetUserShader(GetUserShader());
        Hide(*layer);
        m_layers[static_cast<size_t>(i)] = layer;
        GetDecorationList().Append(layer);
    }
    m_layerCount = n;
    // The release empties m_countBoxOwner, which is what the guard above tests to refuse a second
    // call. Appending the box last makes it draw over every layer.
    GetDecorationList().Append(m_countBoxOwner.release());
}

void CGUIIconSlot::SetIcon(const GUIIconGroup* group) {
    // A group with more cells than layers is refused whole and the current icon stays; a group
    // with exactly m_layerCount cells fills every layer.
    if (!group || m_layerCount < group->CellCount()) return;
    m_hasIcon = 1;
    m_icon = group;
    for (int32_t j = 0; j < m_layerCount; ++j) {
        CGUIImage& layer = *m_layers[static_cast<size_t>(j)];
        if (j < group->CellCount()) {
            const GUIIconCell& cell = group->cells[static_cast<size_t>(j)];
            layer.SetTexture(cell.texture, nullptr);
            layer.SetTexCoords(cell.texCoords.data());
        } else {
            Hide(layer);
        }
    }
}

void CGUIIconSlot::ClearIcon() {
    m_hasIcon = 0;
    for (int32_t j = 0; j < m_layerCount; ++j) Hide(*m_layers[static_cast<size_t>(j)]);
}

void CGUIIconSlot::SetUpCountBox(CZPH_Renderer* renderer, CZPH_Texture* space, const float* uv, plat::HDC* dc,
                                 uint32_t* dibBits, plat::HFONT* font, int32_t leftMargin, int32_t topMargin) {
    CGUITextBox& box = *m_countBox;
    box.SetRenderer(renderer);
    box.SetTexture(space, nullptr);
    box.SetTexCoords(uv);
    box.SetColour(0xFF000000u);
    box.SetGdiContext(dc, dibBits);
    box.SetFont(font);
    box.SetCharSize(10);
    box.SetEditable(0);
    box.SetMaxLength(1);
    box.SetMetric(2, leftMargin);
    box.SetMetric(1, topMargin);
    box.SetMetric(0, 0);
}

int32_t CGUIIconSlot::HasCountBox() const { return m_countBox->GetTexture() ? 1 : 0; }

int32_t CGUIIconSlot::SetCount(int32_t n) {
    // Without a texture the box is left untouched and 0 is returned, so callers can tell apart a
    // slot that cannot show a count.
    if (!HasCountBox()) return 0;
    m_countBox->Clear();
    // A negative n clears the box but leaves m_count at its previous value.
    if (n < 0) return 1;
    m_count = n;
    m_countBox->SetColour(0, 0xFFFFFFFFu);
    // Example: 7 shows '7', while 10 and above show '+', because the box holds one character;
    // m_count still keeps the full n.
    const char16_t digit = n < 10 ? static_cast<char16_t>(u'0' + n) : u'+';
    m_countBox->AppendText(&digit, 1);
    return 1;
}

void CGUIIconSlot::ShowCount(int32_t flag) { m_countBox->Show(flag); }

int32_t CGUIIconSlot::IsCountShown() const { return m_countBox->IsShown(); }

void CGUIIconSlot::ClearCount() { m_countBox->Clear(); }
