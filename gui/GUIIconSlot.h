#pragma once
#include "gui/GUIObject.h"
#include "platform/text/Gdi.h"

#include <array>
#include <cstdint>
#include <memory>

class CGUITextBox;
struct GUIIconGroup;

// An icon slot (type 13): one icon group of the icon table in one to four image layers over the slot's own
// quad, with a one-character count box in its bottom-left corner. The layers and then the count box are its
// decorations, so they draw after the slot, the count box last; a count box without a digit draws nothing.
class CGUIIconSlot : public CGUIImage {
public:
    static constexpr int32_t kMaxLayers = 4;
    static constexpr int32_t kCountBoxEdge = 12;

    CGUIIconSlot();
    ~CGUIIconSlot() override;

    void SetQuad(const GUIQuad* vertices, int32_t absolute) override;
    void InitFromProject(CZPH_Renderer* renderer, const GUIQuad& vertices) override;

    // n image layers (1 to 4) with the slot's quad, renderer and user shader, then the count box; once only.
    void CreateLayers(int32_t n);
    // Shows the group when it has no more cells than the slot has layers; otherwise the slot keeps its icon.
    // Layers past the group's cells are not drawn.
    void SetIcon(const GUIIconGroup* group);
    void ClearIcon();
    int32_t HasIcon() const { return m_hasIcon; }
    const GUIIconGroup* GetIcon() const { return m_hasIcon ? m_icon : nullptr; }
    int32_t GetLayerCount() const { return m_layerCount; }
    CGUIImage* GetLayer(int32_t i) const { return i >= 0 && i < m_layerCount ? m_layers[static_cast<size_t>(i)] : nullptr; }

    CGUITextBox& GetCountBox() { return *m_countBox; }
    // The count box draws one character of the font at size 10 over black into the cell `uv` (file corner
    // order) of a character-space texture, with the drawing context's handle fields.
    void SetUpCountBox(CZPH_Renderer* renderer, CZPH_Texture* space, const float* uv, plat::HDC* dc, uint32_t* dibBits,
                       plat::HFONT* font, int32_t leftMargin, int32_t topMargin);
    // 0 without a texture for the count box. A negative n only clears it; below 10 it shows the digit, else "+".
    int32_t SetCount(int32_t n);
    int32_t GetCount() const { return m_count; }
    void ShowCount(int32_t flag);
    int32_t IsCountShown() const;
    void ClearCount();
    int32_t HasCountBox() const;

private:
    void LayOut();

    std::array<CGUIImage*, kMaxLayers> m_layers{};
    int32_t m_hasIcon = 0;
    const GUIIconGroup* m_icon = nullptr;
    int32_t m_layerCount = 0;
    CGUITextBox* m_countBox;
    std::unique_ptr<CGUITextBox> m_countBoxOwner;   // until the layers exist and the box joins them
    int32_t m_count = 0;
};
