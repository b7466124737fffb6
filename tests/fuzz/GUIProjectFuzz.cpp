// UI project files, read and built into objects: the raw bytes, then the bytes as the records after a well-formed header of the version
// the first byte picks, so most inputs reach the record reader.
#include "gui/GUIEventHandler.h"
#include "gui/GUIProjectFile.h"
#include "gui/GUIProjectTree.h"
#include "gui/GUIScrollTextBox.h"
#include "tests/gui/GUITestObjects.h"
#include "tools/datagen/ProjectWriter.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "FuzzSeeds.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

// Text through every loaded text box: lines, a wrap, a click, backspaces and a clear.
void UseTextBoxes(CGUIObject& o) {
    CGUITextBox* box = dynamic_cast<CGUITextBox*>(&o);
    if (auto* scroll = dynamic_cast<CGUIScrollTextBox*>(&o)) box = &scroll->GetTextBox();
    if (box) {
        static const char16_t kText[] = u"ab\\ncd efghijklmnopqrstuvwxyz \\n\\nq";
        box->AppendLine(kText, static_cast<int32_t>(sizeof kText / 2 - 1), 3);
        box->InputChar(u'z');
        box->OnMouseMove(5, 5);
        box->TagAtPointer();
        box->Backspace();
        Check(box->GetLength() <= static_cast<int32_t>(box->Layout().Capacity()));
        box->CopyText();
        box->Clear();
    }
    o.GetChildList().ForEach([](CGUIObject* child) { UseTextBoxes(*child); });
}

void ReadAndCheck(const uint8_t* data, size_t size) {
    static GdiCanvas drawing;   // the project's: loaded boxes measure with it whatever their shape
    GUIProjectFile file;
    const GUIProjectReadResult result = file.Read(data, size, nullptr);
    Check(file.textures.size() <= GUIProjectFile::kMaxTextures);
    Check(file.secondary.size() <= GUIProjectFile::kMaxSecondary);
    if (result != GUIProjectReadResult::Read) {
        Check(file.records.empty());
        return;
    }
    GUITextDrawing context;
    context.dc = &drawing.dc;
    context.dibBits = drawing.bits;
    context.mainFont = &drawing.font;
    context.smallFont = &drawing.font;
    context.miniFont = &drawing.font;
    // The handler outlives the tree, whose objects point at its tooltip owner, as the application holds them.
    CGUIEventHandler handler;
    GUIProjectTree tree = BuildGUIProjectTree(file, nullptr, GUITextureTables{}, nullptr, nullptr, context);
    Check(tree.root != nullptr);
    UseTextBoxes(*tree.root);
    for (auto& orphan : tree.orphans) UseTextBoxes(*orphan);
    tree.root->HitTest(5, 5);
    tree.root->MoveTo(1, 1);
    // Press, drag and release across whatever was built: widgets with wild corners page, drag and step.
    handler.AttachRoot(tree.root.get());
    const int32_t points[][2] = {{25, 25}, {30, 85}, {25, 25}, {5000, -5000}, {-5000, 5000}, {150, 85}};
    for (const auto& p : points) {
        handler.OnLeftDown(p[0], p[1]);
        handler.OnPointerMove(p[1], p[0]);
        handler.OnLeftUp(p[0], p[1]);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ReadAndCheck(data, size);
    if (size == 0) return 0;
    datagen::PrjHeader header;
    header.version = 1 + data[0] % 5;
    header.textures = {"a.dds"};
    datagen::PrjWriter writer(header);
    std::vector<uint8_t> file = writer.Bytes();
    file.insert(file.end(), data + 1, data + size);
    ReadAndCheck(file.data(), file.size());
    return 0;
}

// Whole projects of each version holding images, a button, text boxes, a scrolling text box with its scroll bar, range
// widgets, an icon slot and nesting; the target reads them raw
// and, after its own header, from their second byte on.
std::vector<std::vector<uint8_t>> FuzzSeeds() {
    std::vector<std::vector<uint8_t>> seeds;
    for (uint32_t version = 1; version <= 5; ++version) {
        datagen::PrjHeader header;
        header.version = version;
        header.textures = {"frame.dds", "buttons.dds"};
        header.secondary = {"glow.dds"};
        datagen::PrjWriter writer(header);
        const datagen::PrjQuad uv = {0, 0, 1, 0, 1, 1, 0, 1};
        datagen::PrjObject window = datagen::PrjRect(10, 10, 210, 160, 1);
        window.container = 1;
        writer.Image(window, uv);
        writer.Push();
        writer.Button(datagen::PrjRect(20, 20, 80, 40, 2), uv, uv);
        writer.TextBox(datagen::PrjRect(20, 50, 200, 70, 3), datagen::PrjTextBox{});
        writer.ScrollTextBox(datagen::PrjRect(20, 50, 200, 120, 6), datagen::PrjRect(20, 50, 200, 120, 7),
                             datagen::PrjTextBox{}, 2);
        writer.IconSlot(datagen::PrjRect(210, 20, 241, 51, 9), uv, 0xFFFFFFFFu, 4, 2, uv);
        writer.Gauge(datagen::PrjRect(20, 80, 200, 90, 4), uv, 50);
        writer.StyledOnly(4, datagen::PrjRect(20, 100, 35, 200, 6));
        writer.StyledOnly(12, datagen::PrjRect(40, 100, 200, 115, 7));
        writer.StyledOnly(3, datagen::PrjRect(40, 120, 50, 130, 8));
        writer.Pop();
        writer.Image(datagen::PrjRect(300, 10, 340, 50, 5), uv);
        seeds.push_back(writer.Bytes());
    }
    return seeds;
}
