// Chat lines appended to a full 100-line text box beside the bare measuring of the same units, and the box's
// visible text drawn and converted into texels beside the bare drawing of the same glyphs and a hand-written
// conversion loop. Each row prints its ratio to its baseline.
#include "gui/GUITextLayout.h"

#include "Beside.h"
#include "CountedAllocations.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// FullChatBox appends kLines + 5 lines, five more than the shape's maxLines, so the box starts
// past its line limit.
constexpr int kLines = 100;
// The DIB's width and height, and the row stride for both the DIB and the texels, though only 400
// x 420 of it is drawn.
constexpr int kEdge = GUITextLayout::kCanvasEdge;

struct Canvas {
    plat::HDC dc = plat::CreateCompatibleDC(nullptr);
    plat::HFONT font = plat::CreateFontA(12, 0, 0, 0, plat::FW_NORMAL, 0, 0, 0, plat::ANSI_CHARSET,
                                         plat::OUT_DEFAULT_PRECIS, plat::CLIP_DEFAULT_PRECIS,
                                         plat::ANTIALIASED_QUALITY, plat::VARIABLE_PITCH, "Arial");
    uint32_t* dib = nullptr;
    Canvas() {
        plat::BITMAPINFO info;
        info.bmiHeader.biWidth = kEdge;
        // A negative height makes the bitmap top-down, so row y starts at dib[y * kEdge], as both
        // conversions read it.
        info.bmiHeader.biHeight = -kEdge;
        info.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        // CreateDIBSection stores the pixel pointer in bits; selecting the section into dc makes
        // every draw on dc land in dib.
        plat::SelectObject(dc, plat::CreateDIBSection(dc, &info, plat::DIB_RGB_COLORS, &bits, nullptr, 0));
        plat::SelectObject(dc, font);
        // Black background: with ETO_OPAQUE the glyph cells are filled with 0, the value the
        // conversion turns into 0x8000.
        plat::SetBkColor(dc, 0);
        dib = static_cast<uint32_t*>(bits);
    }
};

std::u16string ChatLine(int i) {
    return u"[Guild] Somebody: meet at the north gate at " + std::u16string(1, static_cast<char16_t>(u'0' + i % 10)) +
           u" o'clock";
}

// A chat box 400 pixels wide with 100 lines kept and 30 shown, already full.
GUITextLayout FullChatBox(Canvas& canvas) {
    GUITextBoxShape shape;
    shape.areaWidth = 400;
    shape.areaHeight = 420;
    shape.charSize = 12;
    shape.topMargin = 2;
    shape.leftMargin = 2;
    shape.maxLines = kLines;
    GUITextLayout layout;
    layout.SetShape(shape);
    layout.SetDrawing(canvas.dc, canvas.font);
    layout.SetColour(0xFFFFFFFF);
    for (int i = 0; i < kLines + 5; ++i) {
        const std::u16string line = ChatLine(i);
        layout.AppendLine(line.data(), static_cast<int32_t>(line.size()), i);
    }
    return layout;
}

void AppendChatLines(benchmark::State& state) {
    Canvas canvas;
    GUITextLayout layout = FullChatBox(canvas);
    std::vector<std::u16string> lines;
    for (int i = 0; i < 10; ++i) lines.push_back(ChatLine(i));
    // Ten untimed appends count heap allocations per line, 20 allocations giving 2.0; the capacity
    // taken here is checked after timing.
    const size_t capacity = layout.Capacity();
    const uint64_t before = g_allocations.load();
    for (const auto& line : lines) layout.AppendLine(line.data(), static_cast<int32_t>(line.size()), 1);
    state.counters["allocations_per_line"] = static_cast<double>(g_allocations.load() - before) / lines.size();
    TimeBeside(
        state,
        [&] {
            for (const auto& line : lines) layout.AppendLine(line.data(), static_cast<int32_t>(line.size()), 1);
        },
        [&] {
            plat::SIZE size;
            // Each UTF-16 unit is measured alone with a call of length 1; DoNotOptimize keeps
            // every size alive.
            for (const auto& line : lines)
                for (char16_t unit : line) {
                    plat::GetTextExtentPointW(canvas.dc, &unit, 1, &size);
                    benchmark::DoNotOptimize(size);
                }
        });
    if (layout.Capacity() != capacity) state.SkipWithError("the glyph block grew");
}

void RenderFullBox(benchmark::State& state) {
    Canvas canvas;
    GUITextLayout layout = FullChatBox(canvas);
    std::vector<uint16_t> texels(kEdge * kEdge);
    // The 16-bit texels seen as bytes, rows kEdge * 2 bytes apart, which is the pitch given to
    // Upload.
    auto* bytes = reinterpret_cast<uint8_t*>(texels.data());
    // The bare side draws the glyphs from the start of the line before FirstVisible() up to
    // Count().
    const int32_t first = layout.LineStart(layout.FirstVisible() - 1);
    TimeBeside(
        state,
        [&] {
            layout.DrawIntoDib(0, GUITextLook{});
            GUITextLayout::Upload(canvas.dib, 400, 420, bytes, kEdge * 2, 0, 0, 0x8000);
            benchmark::DoNotOptimize(texels.data());
        },
        [&] {
            // Clears the 400 x 420 area to 0 so each bare frame starts blank.
            plat::PatBlt(canvas.dc, 0, 0, 400, 420, plat::BLACKNESS);
            for (int32_t i = first; i < layout.Count(); ++i) {
                const GUIGlyph& g = layout.At(i);
                plat::ExtTextOutW(canvas.dc, g.x, g.y, plat::ETO_OPAQUE, nullptr, &g.drawn, 1);
            }
            for (int y = 0; y < 420; ++y)
                for (int x = 0; x < 400; ++x) {
                    uint32_t p = canvas.dib[y * kEdge + x];
                    // Each channel goes from 8 to 4 bits by * 15 / 255 under a top nibble of 0xF:
                    // 0x00808080 gives 128 * 15 / 255 = 7 per channel, so 0xF777; a pixel of
                    // exactly 0 becomes 0x8000.
                    texels[static_cast<size_t>(y * kEdge + x)] =
                        p ? static_cast<uint16_t>(0xF000 | ((p >> 16 & 0xFF) * 15 / 255) << 8 |
                                                  ((p >> 8 & 0xFF) * 15 / 255) << 4 | (p & 0xFF) * 15 / 255)
                          : uint16_t{0x8000};
                }
            benchmark::DoNotOptimize(texels.data());
        });
}

}  // namespace

BENCHMARK(AppendChatLines)->UseManualTime();
BENCHMARK(RenderFullBox)->UseManualTime();
