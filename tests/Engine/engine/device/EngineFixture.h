#pragma once
#include "Engine/engine/Engine.h"
#include "platform/core/Clock.h"
#include "platform/gfx/StandaloneWindow.h"
#include "tests/Engine/engine/EngineDoubles.h"
#include "tests/support/TempFolder.h"
#include "tools/datagen/EngineDataFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

// The engine of a game started from a generated data folder on a small hidden window, with two recording
// scenes and a recording owner; the clock is driven, and the renderer's waits between device reset tries are
// counted instead of slept (a reset that keeps failing would sleep for minutes).
class EngineTest : public ::testing::Test {
protected:
    void Start(const datagen::EngineSettingIni& settings = Small(), const std::vector<std::string>& leaveOut = {}) {
        ASSERT_TRUE(datagen::WriteEngineDataFolder(m_folder.Path(), settings, leaveOut));
        m_window = std::make_unique<plat::gfx::StandaloneWindow>(settings.width, settings.height, false);
        ASSERT_TRUE(m_window->Ok());
        m_engine = std::make_unique<CZPH_Engine>(m_landscape, m_portal);
        m_engine->SetSettingsPath(m_folder.Unix("setting.ini").c_str());
        m_engine->ReadSettings();
        m_engine->SetOwner(&m_owner);
        m_engine->RendererObject().SetRetryWait(CountResetWait);
        m_init = m_engine->Init(m_window->Handle());
    }
    static datagen::EngineSettingIni Small() {
        datagen::EngineSettingIni s;
        s.width = 64;
        s.height = 48;
        return s;
    }
    // The engine log's lines as written, each without its line end.
    std::vector<std::string> LogLines() const {
        std::istringstream in(m_folder.Read("ZPHEngineLog.txt"));
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    // Lines the engine writes without a line end share the file's line with the next one.
    bool Logged(const std::string& text) const {
        for (const std::string& line : LogLines())
            if (line.find(text) != std::string::npos) return true;
        return false;
    }
    bool Printed(const std::string& text) const {
        CZPH_ConsoleView& console = m_engine->Console();
        for (size_t i = 0; i < console.OutputCount(); ++i)
            if (text == console.OutputLine(i)) return true;
        return false;
    }
    std::vector<std::string> Take() { return std::exchange(m_calls, {}); }
    // Frames of 50 ms on the driven clock; the engine's clock takes at most 75 ms from one frame.
    void RunFrames(uint32_t ms) {
        for (uint32_t run = 0; run < ms; run += 50) {
            m_clock.Advance(50);
            m_engine->Update();
        }
    }

    static void CountResetWait(plat::DWORD) { ++s_resetWaits; }

    static inline int s_resetWaits = 0;
    plat::DrivenClock m_clock{1000};
    WorkFolder m_folder;
    std::vector<std::string> m_calls;
    RecordingScene m_landscape{"landscape", m_calls};
    RecordingScene m_portal{"portal", m_calls};
    RecordingOwner m_owner{m_calls};
    std::unique_ptr<plat::gfx::StandaloneWindow> m_window;
    std::unique_ptr<CZPH_Engine> m_engine;
    plat::HRESULT m_init = plat::E_FAIL;
};

struct Rgb { int r, g, b; };

// The box around the pixels of the presented frame in the given area that pass the test; an empty box
// (left > right) when none does.
struct PixelBox {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    bool Found() const { return right >= left; }
};

class FramePixels {
public:
    explicit FramePixels(CZPH_Renderer& renderer) { m_bgra = renderer.CaptureScreen(&m_width, &m_height); }
    bool Ok() const { return !m_bgra.empty(); }
    const std::vector<uint8_t>& Bgra() const { return m_bgra; }
    Rgb At(int x, int y) const {
        const size_t i = (static_cast<size_t>(y) * m_width + static_cast<size_t>(x)) * 4;
        return {m_bgra[i + 2], m_bgra[i + 1], m_bgra[i]};
    }
    PixelBox Find(int left, int top, int right, int bottom, const std::function<bool(Rgb)>& test) const {
        PixelBox box;
        for (int y = top; y <= bottom; ++y)
            for (int x = left; x <= right; ++x)
                if (test(At(x, y))) {
                    box.left = std::min(box.left, x);
                    box.top = std::min(box.top, y);
                    box.right = std::max(box.right, x);
                    box.bottom = std::max(box.bottom, y);
                }
        return box;
    }

private:
    std::vector<uint8_t> m_bgra;
    uint32_t m_width = 0, m_height = 0;
};

inline bool Near(Rgb p, Rgb want) {
    return std::abs(p.r - want.r) <= 3 && std::abs(p.g - want.g) <= 3 && std::abs(p.b - want.b) <= 3;
}
