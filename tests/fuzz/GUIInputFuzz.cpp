// Pointer, button, key and character input to a handler over a small tree, including its double-byte
// assembler on a double-byte code page: any sequence keeps the handler's objects inside its tree.
#include "gui/GUIEventHandler.h"
#include "gui/GUIObject.h"
#include "platform/core/ByteIO.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "FuzzSeeds.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

CGUIObject* Add(CGUIObject& parent, uint32_t id, float left, float top, float size) {
    GUIQuad q;
    q[0].x = q[2].x = left;
    q[1].x = q[3].x = left + size - 1;
    q[0].y = q[1].y = top;
    q[2].y = q[3].y = top + size - 1;
    auto* o = new CGUIObject(CGUIObject::kTypeBase, nullptr, q);
    o->SetEventId(id);
    o->SetParent(&parent);
    parent.GetChildList().Append(o);
    return o;
}

bool InTree(CGUIObject& root, CGUIObject* o) { return !o || root.FindById(o->GetEventId()) == o; }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    setenv("LC_ALL", size % 2 ? "zh_CN.GBK" : "zh_TW.BIG5", 1);
    CGUIEventHandler handler;   // outlives the tree, whose objects point at its tooltip owner
    CGUIObject root;
    root.SetContainer(1);
    CGUIObject* a = Add(root, 1, 0, 0, 100);
    Add(*a, 2, 10, 10, 20);
    CGUIObject* b = Add(root, 3, 50, 50, 100);
    b->GetPartList().Append(new CGUIObject(CGUIObject::kTypeBase, nullptr, b->GetVertices()));
    handler.AttachRoot(&root);
    plat::ByteReader in(data, size);
    while (in.Remaining() >= 3) {
        const uint8_t op = in.U8();
        const int32_t x = in.U8();
        const int32_t y = in.U8();
        switch (op % 11) {
        case 0: handler.OnPointerMove(x, y); break;
        case 1: handler.OnLeftDown(x, y); break;
        case 2: handler.OnLeftUp(x, y); break;
        case 3: handler.OnRightDown(x, y); break;
        case 4: handler.OnRightUp(x, y); break;
        case 5: handler.OnCharacter(static_cast<uint32_t>(x << 8 | y), op & 0x10); break;
        case 6: handler.OnCharacter(static_cast<uint32_t>(y), 0); break;
        case 7: handler.OnControlKey(static_cast<uint32_t>(x), op & 0x10); break;
        case 8: handler.SetFocus(static_cast<uint32_t>(x % 4)); break;
        case 9: handler.BringToFront(static_cast<uint32_t>(x % 4)); break;
        default: root.FindById(static_cast<uint32_t>(1 + x % 3))->SetEnabled(y & 1); break;
        }
        Check(InTree(root, handler.GetFocus()));
        Check(InTree(root, handler.GetTracked()));
    }
    return 0;
}

// Triples of (operation, x, y): moves and clicks over both windows and the part, focus and raising, keys, a
// double-byte character whole and as lead and trail bytes, and an object switched off and on.
std::vector<std::vector<uint8_t>> FuzzSeeds() {
    return {
        {0, 5, 5, 1, 15, 15, 2, 15, 15, 0, 60, 60, 3, 60, 60, 4, 60, 60, 8, 1, 0, 9, 3, 0},
        {8, 2, 0, 5, 0xB0, 0xA1, 6, 0, 0xB0, 6, 0, 0xA1, 7, 13, 0, 0x17, 8, 0, 10, 1, 0, 1, 5, 5, 10, 1, 1},
        {5, 0xA4, 0x40, 6, 0, 0xA4, 6, 0, 0x40, 7, 8, 0, 1, 70, 70, 0, 200, 200, 2, 70, 70},
    };
}
