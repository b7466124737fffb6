#include "gui/GUIProjectTree.h"

#include "Engine/core/LogWriter.h"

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

std::unique_ptr<CGUIObject> BuildObject(const GUIProjectRecord& rec, CZPH_Renderer* renderer,
                                        const GUITextureTables& textures) {
    if (rec.type != kGUIRecImage) return nullptr;
    auto image = std::make_unique<CGUIImage>();
    ApplyHeader(*image, rec.header, renderer, textures);
    image->SetEnabled(static_cast<int32_t>(rec.header.enabled));
    image->SetTexCoords(rec.coords.data());
    return image;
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
                                   CZPH_UserShader* userShader, CZPH_LogWriter* log) {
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
        } else if (auto object = BuildObject(rec, renderer, textures)) {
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
