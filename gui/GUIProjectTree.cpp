#include "gui/GUIProjectTree.h"

#include "Engine/core/LogWriter.h"
#include "gui/GUIButton.h"

namespace {

// Style slots of the radio button looks.
constexpr size_t kStyleRadioSelected = 18;
constexpr size_t kStyleRadioUnselected = 19;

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
    auto b = Make<T>(rec, renderer, textures);
    b->SetNormalCoords(normal);
    b->SetPressedCoords(pressed);
    return b;
}

std::unique_ptr<CGUIObject> BuildObject(const GUIProjectFile& file, const GUIProjectRecord& rec,
                                        CZPH_Renderer* renderer, const GUITextureTables& textures) {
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
        return MakeButton<CGUIRadioButton>(rec, renderer, textures, file.styles[kStyleRadioUnselected].texCoords.data(),
                                           file.styles[kStyleRadioSelected].texCoords.data());
    default:
        return nullptr;
    }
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
    for (const GUIProjectRecord& rec : file.records) {
        if (rec.type == kGUIRecPush) {
            stack.push_back(last);
            parent = last;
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
        } else if (auto object = BuildObject(file, rec, renderer, textures)) {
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
