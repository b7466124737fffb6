#include "gui/GUIProjectTree.h"

#include "Engine/core/LogWriter.h"
#include "gui/GUIScrollTextBox.h"

namespace {

GUIQuad Corners(const GUIObjectHeader& h) {
    GUIQuad q;
    for (size_t i = 0; i < 4; ++i) {
        q[i].x = h.corners[3 * i];
        q[i].y = h.corners[3 * i + 1];
        q[i].z = h.corners[3 * i + 2];
    }
    return q;
}

void ApplyHeader(CGUIObject& o, const GUIObjectHeader& h, CZPH_Renderer* renderer, const GUITextureTables& textures) {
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
    if (t.maxLength != -1)
        box.SetMaxLength(t.maxLength);
    else
        box.SetMaxLines(t.maxLines);
    box.SetHoverMode(t.hoverMode);
    box.SetCentred(static_cast<int32_t>(t.centring));
    // Last: a loaded box counts its visible lines with the gap.
    box.SetMetric(0, gap);
}

std::unique_ptr<CGUIObject> BuildObject(const GUIProjectRecord& rec, CZPH_Renderer* renderer,
                                        const GUITextureTables& textures, const GUITextDrawing& drawing) {
    const int32_t enabled = static_cast<int32_t>(rec.header.enabled);
    switch (rec.type) {
    case kGUIRecImage: {
        auto image = std::make_unique<CGUIImage>();
        ApplyHeader(*image, rec.header, renderer, textures);
        image->SetEnabled(enabled);
        image->SetTexCoords(rec.coords.data());
        return image;
    }
    case kGUIRecTextBox: {
        auto box = std::make_unique<CGUITextBox>();
        ApplyHeader(*box, rec.header, renderer, textures);
        box->SetEnabled(enabled);
        ApplyTextBoxData(*box, rec.textBox, drawing);
        return box;
    }
    case kGUIRecScrollTextBox: {
        auto box = std::make_unique<CGUIScrollTextBox>();
        ApplyHeader(*box, rec.header, renderer, textures);
        box->SetEnabled(enabled);
        CGUITextBox& inner = box->GetTextBox();
        ApplyHeader(inner, rec.innerHeader, renderer, textures);
        inner.SetEnabled(static_cast<int32_t>(rec.innerHeader.enabled));
        inner.SetParent(nullptr);
        GUITextBoxRecord data = rec.textBox;
        data.flags = 0;   // the inner box's data has no flags word
        ApplyTextBoxData(inner, data, drawing);
        return box;
    }
    default:
        return nullptr;
    }
}

// Levels below the top of its tree; bounded by the walk, as the builder never nests deeper.
uint32_t Depth(const CGUIObject* o) {
    uint32_t depth = 0;
    for (const CGUIObject* p = o->GetParent(); p && depth <= kGUIMaxDepth; p = p->GetParent()) ++depth;
    return depth;
}

} // namespace

void GUITextureTables::Resolve(int32_t kind, uint32_t index, CZPH_Texture*& texture, CGUIMask*& mask) const {
    texture = nullptr;
    mask = nullptr;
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
    CGUIObject* last = tree.root.get();
    bool depthLogged = false;
    for (const GUIProjectRecord& rec : file.records) {
        if (rec.type == kGUIRecPush) {
            CGUIObject* next = last;
            if (last && Depth(last) >= kGUIMaxDepth) {
                next = parent;
                if (log && !depthLogged) log->WriteLine("GUIRunTime: objects nested deeper than %u levels join level %u", kGUIMaxDepth, kGUIMaxDepth);
                depthLogged = true;
            }
            stack.push_back(next);
            parent = next;
        } else if (rec.type == kGUIRecPop) {
            if (stack.empty()) {
                parent = nullptr;
                continue;
            }
            CGUIObject* popped = stack.back();
            stack.pop_back();
            parent = stack.empty() ? popped : stack.back();
        } else if (!rec.IsObject()) {
            if (log) log->WriteLine("GUIRunTime: unknown record type %u", rec.type);
        } else if (auto object = BuildObject(rec, renderer, textures, drawing)) {
            last = object.get();
            object->SetParent(parent);
            if (parent)
                parent->GetChildList().Append(object.release());
            else
                tree.orphans.push_back(std::move(object));
        } else {
            if (log) log->WriteLine("GUIRunTime: record type %u skipped", rec.type);
            last = nullptr;
        }
    }

    tree.root->SetUserShader(userShader);
    tree.root->SetLogger(log);
    for (auto& o : tree.orphans) {
        o->SetUserShader(userShader);
        o->SetLogger(log);
    }
    return tree;
}
