// What the GUI pays per character: measuring one unit (done once per appended character) and drawing one
// unit opaque into the shared 512 by 512 bitmap (done per visible glyph on each redraw); and formatting a
// tagged chat template.
#include "client/frontend/TextTable.h"
#include "platform/text/Gdi.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <string>

namespace {

struct Canvas {
    Canvas(plat::BYTE charSet, const char* face) {
        dc = plat::CreateCompatibleDC(nullptr);
        plat::BITMAPINFO info;
        info.bmiHeader.biWidth = 512;
        info.bmiHeader.biHeight = -512;
        info.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        dib = plat::CreateDIBSection(dc, &info, plat::DIB_RGB_COLORS, &bits, nullptr, 0);
        font = plat::CreateFontA(14, 0, 0, 0, plat::FW_NORMAL, 0, 0, 0, charSet, 0, 0, plat::ANTIALIASED_QUALITY,
                                 plat::VARIABLE_PITCH, face);
        plat::SelectObject(dc, dib);
        plat::SelectObject(dc, font);
        plat::SetTextColor(dc, plat::RGB(255, 255, 255));
        plat::SetBkColor(dc, plat::RGB(0, 0, 0));
    }
    ~Canvas() {
        plat::DeleteDC(dc);
        plat::DeleteObject(dib);
        plat::DeleteObject(font);
    }
    plat::HDC dc;
    plat::HBITMAP dib;
    plat::HFONT font;
};

const std::u16string kLatin = u"The quick brown fox jumps over the lazy dog.";
const std::u16string kChinese = u"欢迎来到游戏世界，祝你玩得愉快。";

void MeasureOneUnitAtATime(benchmark::State& state) {
    Canvas canvas(state.range(0) ? plat::GB2312_CHARSET : plat::ANSI_CHARSET, state.range(0) ? "" : "DejaVu Sans");
    const std::u16string& text = state.range(0) ? kChinese : kLatin;
    plat::SIZE size;
    for (auto _ : state)
        for (char16_t c : text) benchmark::DoNotOptimize(plat::GetTextExtentPointW(canvas.dc, &c, 1, &size));
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(MeasureOneUnitAtATime)->Arg(0)->Arg(1);

void DrawOneUnitAtATime(benchmark::State& state) {
    Canvas canvas(state.range(0) ? plat::GB2312_CHARSET : plat::ANSI_CHARSET, state.range(0) ? "" : "DejaVu Sans");
    const std::u16string& text = state.range(0) ? kChinese : kLatin;
    for (auto _ : state) {
        int x = 0;
        for (char16_t c : text) {
            plat::ExtTextOutW(canvas.dc, x, 0, plat::ETO_OPAQUE, nullptr, &c, 1);
            x += 10;
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(DrawOneUnitAtATime)->Arg(0)->Arg(1);

class OneTemplate : public CMVL_TextSource, public CMVL_NameSource {
public:
    int32_t GetString(uint32_t, char16_t* out, uint32_t* length) override {
        static const std::u16string text = u"(%cFFFF00%s says to %s: %s [%5]) NAME,PLAYER,BUFFER,VAL";
        *length = static_cast<uint32_t>(std::min<size_t>(text.size(), *length));
        std::copy_n(text.begin(), *length, out);
        return 1;
    }
    int32_t GetTipString(uint32_t, char16_t*, uint32_t*) override { return 0; }
    int32_t GetItemName(uint32_t, uint32_t, char16_t*, uint32_t*) override { return 0; }
    uint32_t GetOwnCharacterId() const override { return 1; }
    std::u16string_view GetOwnCharacterName() const override { return u"Ann"; }
    const char16_t* FindEntityName(uint32_t) const override { return u"Bob"; }
    int32_t LookupEntityName(uint32_t, char16_t*, uint32_t*) override { return 0; }
    bool FindCharacterName(uint32_t, std::u16string_view&) const override { return false; }
    bool FindGuildName(uint32_t, uint32_t, std::u16string_view&) const override { return false; }
};

void FormatChatTemplate(benchmark::State& state) {
    OneTemplate source;
    CMVL_TextTable table;
    table.SetStringTable(&source);
    table.SetGameData(&source);
    table.SetBuffer(kLatin.data(), static_cast<int32_t>(kLatin.size()));
    const uint32_t values[] = {2, 1, 42};
    char16_t out[256];
    for (auto _ : state) benchmark::DoNotOptimize(table.FormatText(500, out, 256, 3, values));
}
BENCHMARK(FormatChatTemplate);

} // namespace
