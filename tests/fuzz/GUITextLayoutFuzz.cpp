// Text from chat, names and input-method commits is laid out as it came: any units, escapes and lengths, in
// boxes of any shape the project file can give. The glyph block is never overrun and drawing stays inside.
#include "gui/GUITextLayout.h"
#include "tests/gui/GUITestObjects.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "FuzzSeeds.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

int32_t Small(uint8_t b, int32_t bias) { return static_cast<int32_t>(static_cast<int8_t>(b)) + bias; }

}  // namespace

// Bytes 0 to 7 give the shape, then each round a command byte, a length byte and that many units.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 8) return 0;
    static GdiCanvas drawing;
    GUITextBoxShape shape;
    shape.areaWidth = data[0] * 2;
    shape.areaHeight = data[1] * 2;
    shape.charSize = Small(data[2], 0);
    shape.leftMargin = Small(data[3], 0) / 8;
    shape.topMargin = Small(data[4], 0) / 8;
    shape.charGap = Small(data[5], 0) / 8;
    shape.maxLength = data[6] & 0x80 ? -1 : data[6];
    shape.maxLines = data[7] & 0x3F;
    shape.editable = data[7] & 0x40;
    shape.password = data[7] & 0x80;
    GUITextLayout layout;
    layout.SetShape(shape);
    layout.SetDrawing(drawing.dc, drawing.font);
    std::vector<char16_t> text;
    for (size_t i = 8; i + 2 <= size;) {
        const uint8_t command = data[i];
        size_t n = data[i + 1];
        i += 2;
        text.clear();
        for (; n > 0 && i + 2 <= size; --n, i += 2) text.push_back(static_cast<char16_t>(data[i] | data[i + 1] << 8));
        const int32_t count = static_cast<int32_t>(text.size());
        switch (command % 4) {
            case 0: layout.AppendText(text.data(), count, false); break;
            case 1: layout.AppendLine(text.data(), count, command); break;
            case 2: layout.NewLine(); break;
            default: layout.AppendIcon(command); break;
        }
        Check(static_cast<size_t>(layout.Count()) <= layout.Capacity());
        Check(layout.LineCount() <= std::max(layout.Count(), 1));
        Check(layout.Widest() <= GUITextLayout::kMaxWidest && layout.TotalHeight() <= GUITextLayout::kMaxHeight);
    }
    GUITextLook look;
    look.caret = data[7] & 1;
    look.centring = data[7] & 2;
    layout.DrawIntoDib(data[0] % 3, look);
    return 0;
}

// A chat box and a one-line name box with escapes, breaks and long words.
std::vector<std::vector<uint8_t>> FuzzSeeds() {
    auto Units = [](uint8_t command, const char16_t* text) {
        std::vector<uint8_t> bytes{command, 0};
        for (; *text; ++text, ++bytes[1]) {
            bytes.push_back(static_cast<uint8_t>(*text));
            bytes.push_back(static_cast<uint8_t>(*text >> 8));
        }
        return bytes;
    };
    std::vector<uint8_t> chat{200, 100, 12, 16, 16, 8, 0x80, 5};
    for (const char16_t* line : {u"hello there", u"a\\nb\\n\\nc", u"averyveryverylongwordindeed", u"\u4F60\u597D"})
        chat = SeedAfter(chat, Units(1, line));
    std::vector<uint8_t> name{30, 8, 12, 0, 0, 8, 16, 1};
    name = SeedAfter(name, Units(0, u"Somebody Longname"));
    return {chat, name};
}
