/*
 * Turns the parsed records into a tree of GUI objects. BuildGUIProjectTree walks the records in
 * order. A push makes the most recently built object the parent of what follows, and a pop goes
 * back to the parent before it. Every other record goes through BuildObject, which creates the
 * widget, applies the shared header and adds the type's own looks, often from the file's style
 * table. Texture references are a kind and an index that Resolve maps into pointer tables supplied
 * by the caller. Objects without a parent are kept as the tree's orphans, and the root gets
 * children only through a push that comes before any object.
 */
#include "gui/GUIProjectTree.h"

#include "Engine/core/LogWriter.h"
#include "gui/GUIButton.h"
#include "gui/GUIGauge.h"
#include "gui/GUIIconSlot.h"
#include "gui/GUIScrollBar.h"
#include "gui/GUIScrollTextBox.h"
#include "gui/GUISlider.h"

namespace {

// Style slots: six per scroll bar (arrows normal and pressed, thumb, track), two per slider (thumb, track),
// and the radio button looks.
constexpr size_t kStyleScrollBar = 0;
// Horizontal scroll bars use slots 6 to 11, sliders 12 and 13, horizontal sliders 14 and 15, and
// radio buttons 18 and 19.
constexpr size_t kStyleHScrollBar = 6;
constexpr size_t kStyleSlider = 12;
constexpr size_t kStyleHSlider = 14;
constexpr size_t kStyleRadioSelected = 18;
constexpr size_t kStyleRadioUnselected = 19;

CZPH_Texture* StyleTexture(const GUITextureTables& textures, const GUIStyleRecord& style) {
    CZPH_Texture* texture = nullptr;
    CGUIMask* mask = nullptr;
    // Style textures always resolve as kind 0, a project texture, and the mask that comes with it
    // is dropped.
    textures.Resolve(0, style.textureIndex, texture, mask);
    return texture;
}

template <class T>
void ResetRange(T& bar, int32_t max) {
    // The maximum is set before the minimum and the position, giving a range from 0 to max with
    // the position at 0.
    bar.SetMax(max, 0);
    bar.SetMin(0, 0);
    bar.SetPos(0, 0);
}

GUIQuad Corners(const GUIObjectHeader& h) {
    GUIQuad q;
    for (size_t i = 0; i < 4; ++i) {
        // Corner i takes floats 3i to 3i+2 in the header's order. For example, q[2] takes floats
        // 6, 7 and 8, the bottom-left corner.
        q[i].x = h.corners[3 * i];
        q[i].y = h.corners[3 * i + 1];
        q[i].z = h.corners[3 * i + 2];
    }
    return q;
}

void ApplyHeader(CGUIObject& o, const GUIObjectHeader& h, CZPH_Renderer* renderer, const GUITextureTables& textures) {
    // The enabled word is not applied here; Make applies it, and the scrolling box applies it
    // separately to its inner box.
    o.InitFromProject(renderer, Corners(h));
    o.SetLayoutFlags(h.layoutFlags);
    o.SetEventId(h.eventId);
    o.SetColour(h.colour);
    o.SetContainer(h.container);
    CZPH_Texture* texture = nullptr;
    CGUIMask* mask = nullptr;
    textures.Resolve(h.textureKind, h.textureIndex, texture, mask);
    o.SetTexture(texture, mask);
    o.Show(static_cast<int32_t>(h.shown));
}

template <class T>
std::unique_ptr<T> Make(const GUIProjectRecord& rec, CZPH_Renderer* renderer, const GUITextureTables& textures) {
    auto o = std::make_unique<T>();
    ApplyHeader(*o, rec.header, renderer, textures);
    o->SetEnabled(static_cast<int32_t>(rec.header.enabled));
    return o;
}

template <class T>
std::unique_ptr<CGUIObject> MakeButton(const GUIProjectRecord& rec, CZPH_Renderer* renderer,
                                       const GUITextureTables& textures, const float* normal, const float* pressed) {
    // Buttons and check boxes pass the record's own coordinates here, and radio buttons pass
    // coordinates from the style table.
    auto b = Make<T>(rec, renderer, textures);
    b->SetNormalCoords(normal);
    b->SetPressedCoords(pressed);
    return b;
}

// The six styles from `first`: arrows normal and pressed, thumb and track; the first names the texture.
void ApplyScrollBarStyles(CGUIScrollBar& bar, const GUIProjectFile& file, const GUITextureTables& textures,
                          size_t first) {
    const GUIStyleRecord* s = &file.styles[first];
    bar.SetPartCoords(CGUIScrollBar::kCoordsDecrementNormal, s[0].texCoords.data());
    bar.SetPartCoords(CGUIScrollBar::kCoordsDecrementPressed, s[1].texCoords.data());
    bar.SetPartCoords(CGUIScrollBar::kCoordsIncrementNormal, s[2].texCoords.data());
    bar.SetPartCoords(CGUIScrollBar::kCoordsIncrementPressed, s[3].texCoords.data());
    bar.SetPartCoords(CGUIScrollBar::kPartThumb, s[4].texCoords.data());
    bar.SetPartCoords(CGUIScrollBar::kPartTrack, s[5].texCoords.data());
    // Arrow colours come only from the normal styles s[0] and s[2]; the pressed styles give
    // coordinates only.
    bar.SetPartColour(CGUIScrollBar::kPartDecrement, s[0].colour);
    bar.SetPartColour(CGUIScrollBar::kPartIncrement, s[2].colour);
    bar.SetPartColour(CGUIScrollBar::kPartThumb, s[4].colour);
    bar.SetPartColour(CGUIScrollBar::kPartTrack, s[5].colour);
    bar.SetPartTexture(StyleTexture(textures, s[0]));
}

template <class T>
std::unique_ptr<CGUIObject> MakeScrollBar(const GUIProjectFile& file, const GUIProjectRecord& rec,
                                          CZPH_Renderer* renderer, const GUITextureTables& textures, size_t first) {
    auto bar = Make<T>(rec, renderer, textures);
    ApplyScrollBarStyles(*bar, file, textures, first);
    // A fresh scroll bar runs from 0 to 5 with its position at 0, and sliders below start the same
    // way.
    ResetRange(*bar, 5);
    return bar;
}

template <class T>
std::unique_ptr<CGUIObject> MakeSlider(const GUIProjectFile& file, const GUIProjectRecord& rec,
                                       CZPH_Renderer* renderer, const GUITextureTables& textures, size_t first) {
    auto slider = Make<T>(rec, renderer, textures);
    const GUIStyleRecord* s = &file.styles[first];
    slider->SetPartCoords(T::kPartThumb, s[0].texCoords.data());
    slider->SetPartCoords(T::kPartTrack, s[1].texCoords.data());
    slider->SetPartColour(T::kPartThumb, s[0].colour);
    slider->SetPartColour(T::kPartTrack, s[1].colour);
    // A slider's texture comes from its track style s[1], while a scroll bar's comes from its
    // first style.
    slider->SetPartTexture(StyleTexture(textures, s[1]));
    ResetRange(*slider, 5);
    return slider;
}

template <class T>
std::unique_ptr<T> MakeGauge(const GUIProjectRecord& rec, CZPH_Renderer* renderer, const GUITextureTables& textures) {
    auto gauge = Make<T>(rec, renderer, textures);
    gauge->SetTexCoords(rec.coords.data());
    gauge->SetFillColour(rec.colour);
    return gauge;
}

// The horizontal gauge's own fill look; without a fill texture kind the fill has no coordinates.
void SetFill(CGUIGauge& gauge, const GUIProjectRecord& rec, const GUITextureTables& textures) {
    static constexpr float kZeros[8] = {};
    CZPH_Texture* texture = nullptr;
    CGUIMask* mask = nullptr;
    textures.Resolve(rec.fillTextureKind, rec.fillTextureIndex, texture, mask);
    gauge.GetFill().SetTexture(texture, mask);
    // A kind of -1 matches no branch in Resolve, so the fill gets a null texture as well as zero
    // coordinates.
    gauge.GetFill().SetTexCoords(rec.fillTextureKind == -1 ? kZeros : rec.fillCoords.data());
}

// Text-box flags: the small font with its own spacing.
constexpr uint32_t kTextBoxSmallFont = 0x1;

void ApplyTextBoxData(CGUITextBox& box, const GUITextBoxRecord& t, const GUITextDrawing& drawing) {
    box.SetEditable(static_cast<int32_t>(t.editable));
    box.SetTexCoords(t.texCoords.data());
    box.SetColour(1, t.caretColour);
    box.SetColour(3, t.highlightColour);
    box.SetColour(0, t.textColour);
    box.SetGdiContext(drawing.dc, drawing.dibBits);
    int32_t left = t.leftMargin, top = t.topMargin, gap = t.charGap;
    // With the small-font flag, size 12, margins of 1 and a gap of 0 replace the record's margins
    // and gap.
    if (t.flags & kTextBoxSmallFont) {
        box.SetFont(drawing.smallFont);
        box.SetCharSize(12);
        left = 1;
        top = 1;
        gap = 0;
    } else {
        box.SetFont(drawing.mainFont);
        box.SetCharSize(drawing.charSize);
    }
    box.SetMetric(2, left);
    box.SetMetric(1, top);
    box.SetPassword(static_cast<int32_t>(t.password));
    // A maximum length other than -1 takes precedence, and the line limit applies only when the
    // length is unlimited. For example, maxLength 20 means maxLines is never set.
    if (t.maxLength != -1)
        box.SetMaxLength(t.maxLength);
    else
        box.SetMaxLines(t.maxLines);
    box.SetHoverMode(t.hoverMode);
    box.SetCentred(static_cast<int32_t>(t.centring));
    // Last: a loaded box counts its visible lines with the gap.
    box.SetMetric(0, gap);
}

std::unique_ptr<CGUIObject> BuildObject(const GUIProjectFile& file, const GUIProjectRecord& rec,
                                        CZPH_Renderer* renderer, const GUITextureTables& textures,
                                        const GUITextDrawing& drawing) {
    switch (rec.type) {
    case kGUIRecImage: {
        auto image = Make<CGUIImage>(rec, renderer, textures);
        image->SetTexCoords(rec.coords.data());
        return image;
    }
    case kGUIRecButton:
        return MakeButton<CGUIButton>(rec, renderer, textures, rec.coords.data(), rec.coords2.data());
    case kGUIRecCheckBox:
        return MakeButton<CGUICheckBox>(rec, renderer, textures, rec.coords.data(), rec.coords2.data());
    case kGUIRecRadioButton:
        // A radio button ignores its record's coordinates: style 19 gives its normal look and
        // style 18 its pressed look.
        return MakeButton<CGUIRadioButton>(rec, renderer, textures, file.styles[kStyleRadioUnselected].texCoords.data(),
                                           file.styles[kStyleRadioSelected].texCoords.data());
    case kGUIRecScrollBar:
        return MakeScrollBar<CGUIScrollBar>(file, rec, renderer, textures, kStyleScrollBar);
    case kGUIRecHScrollBar:
        return MakeScrollBar<CGUIHScrollBar>(file, rec, renderer, textures, kStyleHScrollBar);
    case kGUIRecSlider:
        return MakeSlider<CGUISlider>(file, rec, renderer, textures, kStyleSlider);
    case kGUIRecHSlider:
        return MakeSlider<CGUIHSlider>(file, rec, renderer, textures, kStyleHSlider);
    case kGUIRecGauge: {
        auto gauge = MakeGauge<CGUIGauge>(rec, renderer, textures);
        // A vertical gauge starts at range 0 to 10 with value 5; the horizontal one below starts
        // at 0 to 5 with value 4.
        gauge->SetMax(10);
        gauge->SetMin(0);
        gauge->SetValue(5);
        return gauge;
    }
    case kGUIRecHGauge: {
        auto gauge = MakeGauge<CGUIHGauge>(rec, renderer, textures);
        // Older files have no fill data, so the fill is left as the gauge makes it.
        if (file.version >= 4) SetFill(*gauge, rec, textures);
        gauge->SetMax(5);
        gauge->SetMin(0);
        gauge->SetValue(4);
        return gauge;
    }
    case kGUIRecIconSlot: {
        auto slot = Make<CGUIIconSlot>(rec, renderer, textures);
        slot->SetTexCoords(rec.coords.data());
        slot->SetOutlineColour(rec.colour);
        // A count above kMaxLayers creates no layers at all instead of being clamped.
        if (rec.layerCount <= CGUIIconSlot::kMaxLayers) slot->CreateLayers(static_cast<int32_t>(rec.layerCount));
        CZPH_Texture* space = nullptr;
        CGUIMask* none = nullptr;
        // A countBoxSpace of -1 becomes 4294967295 as uint32_t, outside the seven spaces, so
        // Resolve yields a null texture.
        textures.Resolve(3, static_cast<uint32_t>(rec.countBoxSpace), space, none);
        slot->SetUpCountBox(renderer, space, rec.countBoxCoords.data(), drawing.dc, drawing.dibBits, drawing.miniFont, 4, 1);
        return slot;
    }
    case kGUIRecTextBox: {
        auto box = Make<CGUITextBox>(rec, renderer, textures);
        ApplyTextBoxData(*box, rec.textBox, drawing);
        return box;
    }
    case kGUIRecScrollTextBox: {
        auto box = Make<CGUIScrollTextBox>(rec, renderer, textures);
        CGUITextBox& inner = box->GetTextBox();
        // The inner box gets its own header and enabled state and is then detached from any
        // parent.
        ApplyHeader(inner, rec.innerHeader, renderer, textures);
        inner.SetEnabled(static_cast<int32_t>(rec.innerHeader.enabled));
        inner.SetParent(nullptr);
        GUITextBoxRecord data = rec.textBox;
        data.flags = 0;   // the inner box's data has no flags word
        ApplyTextBoxData(inner, data, drawing);
        // Scroll-bar kind 0 creates none, hence the null check. A bar that is created always takes
        // the vertical scroll-bar styles from slot 0.
        box->CreateScrollBar(rec.scrollBarKind);
        if (CGUIScrollBar* bar = box->GetScrollBar()) ApplyScrollBarStyles(*bar, file, textures, kStyleScrollBar);
        return box;
    }
    default:
        // Push and pop records are handled by the caller and never get here; any other type yields
        // null and is logged there.
        return nullptr;
    }
}

// Levels below the top of its tree; bounded by the walk, as the builder never nests deeper.
uint32_t Depth(const CGUIObject* o) {
    uint32_t depth = 0;
    // The walk stops once depth passes kGUIMaxDepth, so the result is at most kGUIMaxDepth + 1
    // whatever the parent chain holds.
    for (const CGUIObject* p = o->GetParent(); p && depth <= kGUIMaxDepth; p = p->GetParent()) ++depth;
    return depth;
}

} // namespace

void GUITextureTables::Resolve(int32_t kind, uint32_t index, CZPH_Texture*& texture, CGUIMask*& mask) const {
    // Both outputs start as null, so an unknown kind or an out-of-range index yields no texture
    // and no mask.
    texture = nullptr;
    mask = nullptr;
    // Only kind 0 yields a mask; kinds 2 and 3 give a texture alone.
    if (kind == 0 && index < textures.size()) {
        texture = textures[index];
        mask = masks[index];
    } else if (kind == 2 && index < secondary.size()) {
        texture = secondary[index];
    } else if (kind == 3 && index < charSpaces.size()) {
        texture = charSpaces[index];
    }
}

GUIProjectTree BuildGUIProjectTree(const GUIProjectFile& file, CZPH_Renderer* renderer, const GUITextureTables& textures,
                                   CZPH_UserShader* userShader, CZPH_LogWriter* log, const GUITextDrawing& drawing) {
    GUIProjectTree tree;
    tree.root = std::make_unique<CGUIObject>(CGUIObject::kTypeBase);
    tree.root->SetContainer(1);
    tree.root->SetRenderer(renderer);

    std::vector<CGUIObject*> stack;
    CGUIObject* parent = nullptr;
    // last starts at the root, so a push before any object nests what follows under the root.
    CGUIObject* last = tree.root.get();
    bool depthLogged = false;
    for (const GUIProjectRecord& rec : file.records) {
        if (rec.type == kGUIRecPush) {
            CGUIObject* next = last;
            // When the last object is already kGUIMaxDepth levels deep, the push reuses the
            // current parent, so deeper objects become siblings at that level. This is logged once
            // per build.
            if (last && Depth(last) >= kGUIMaxDepth) {
                next = parent;
                if (log && !depthLogged) log->WriteLine("GUIRunTime: objects nested deeper than %u levels join level %u", kGUIMaxDepth, kGUIMaxDepth);
                depthLogged = true;
            }
            stack.push_back(next);
            parent = next;
        } else if (rec.type == kGUIRecPop) {
            // A pop with an empty stack clears the parent, so the objects that follow are orphans
            // until the next push.
            if (stack.empty()) {
                parent = nullptr;
                continue;
            }
            CGUIObject* popped = stack.back();
            stack.pop_back();
            // For example, push, object A, push, pop, pop: the stack goes [root], then [root, A],
            // then back to [root] with root as parent. The last pop empties it, and root, the
            // popped entry, stays the parent.
            parent = stack.empty() ? popped : stack.back();
        } else if (auto object = BuildObject(file, rec, renderer, textures, drawing)) {
            last = object.get();
            // The child list receives the raw pointer, while parentless objects stay owned by the
            // tree's orphan list.
            object->SetParent(parent);
            if (parent)
                parent->GetChildList().Append(object.release());
            else
                tree.orphans.push_back(std::move(object));
        } else {
            if (log) log->WriteLine("GUIRunTime: unknown record type %u", rec.type);
        }
    }

    // Shader and logger are set only on the root and the orphans, not on the children appended
    // during the walk.
    tree.root->SetUserShader(userShader);
    tree.root->SetLogger(log);
    for (auto& o : tree.orphans) {
        o->SetUserShader(userShader);
        o->SetLogger(log);
    }
    return tree;
}
