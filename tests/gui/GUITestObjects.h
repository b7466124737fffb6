#pragma once
#include "Engine/core/LogWriter.h"
#include "gui/GUIEventHandler.h"
#include "gui/GUIObject.h"
#include "platform/text/Gdi.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

// A handler that writes every event of its tree as "<id>:<kind>[:<words>]".
class RecordingHandler : public CGUIEventHandler {
public:
    void OnEvent(uint32_t eventId, int32_t kind, void* data, CGUIObject*) override {
        std::string line = std::to_string(eventId) + ":" + std::to_string(kind);
        const auto* words = static_cast<const int32_t*>(data);
        // Appended piece by piece: a temporary joined to a literal trips GCC 12's bounds check when inlined.
        if (kind == kGUIEventKey || kind == kGUIEventChar || kind == kGUIEventScroll || kind == kGUIEventLineClicked) {
            line += ':';
            line += std::to_string(words[0]);
        }
        if (kind <= kGUIEventMouseMove && kind != kGUIEventChar) {
            line += ':';
            line += std::to_string(words[0]);
            line += ',';
            line += std::to_string(words[1]);
        }
        events.push_back(line);
    }
    std::vector<std::string> Take() { return std::exchange(events, {}); }

    std::vector<std::string> events;
};

// The quad of an axis-aligned rectangle, corners inclusive.
inline GUIQuad Rect(float left, float top, float right, float bottom) {
    GUIQuad q;
    q[0].x = left;  q[0].y = top;
    q[1].x = right; q[1].y = top;
    q[2].x = left;  q[2].y = bottom;
    q[3].x = right; q[3].y = bottom;
    return q;
}

// A log sink that keeps every line.
struct CollectingSink : CZPH_LogSink {
    void Write(const char* text) override { lines.push_back(text); }
    size_t Count(const std::string& line) const {
        return static_cast<size_t>(std::count(lines.begin(), lines.end(), line));
    }
    std::vector<std::string> lines;
};

// A drawing context as the project sets one up: a memory context with a 512 by 512 top-down 32-bit DIB
// selected, black, and the GUI's kind of font.
struct GdiCanvas {
    plat::HDC dc = nullptr;
    plat::HBITMAP dib = nullptr;
    plat::HFONT font = nullptr;
    uint32_t* bits = nullptr;

    explicit GdiCanvas(int fontHeight = 12) {
        dc = plat::CreateCompatibleDC(nullptr);
        plat::BITMAPINFO info;
        info.bmiHeader.biWidth = 512;
        info.bmiHeader.biHeight = -512;
        info.bmiHeader.biBitCount = 32;
        void* pixels = nullptr;
        dib = plat::CreateDIBSection(dc, &info, plat::DIB_RGB_COLORS, &pixels, nullptr, 0);
        bits = static_cast<uint32_t*>(pixels);
        plat::SelectObject(dc, dib);
        plat::SetBkColor(dc, 0);
        font = plat::CreateFontA(fontHeight, 0, 0, 0, plat::FW_NORMAL, 0, 0, 0, plat::ANSI_CHARSET, plat::OUT_DEFAULT_PRECIS,
                                 plat::CLIP_DEFAULT_PRECIS, plat::ANTIALIASED_QUALITY, plat::VARIABLE_PITCH, "Arial");
    }
    ~GdiCanvas() {
        plat::DeleteDC(dc);
        plat::DeleteObject(dib);
        plat::DeleteObject(font);
    }
    GdiCanvas(const GdiCanvas&) = delete;
    GdiCanvas& operator=(const GdiCanvas&) = delete;
};
