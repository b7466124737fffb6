#pragma once
#include "ClientProcess.h"

#include "tests/support/FigureHues.h"
#include "tests/support/PictureShare.h"
#include "tests/support/TempFolder.h"
#include "gui/GUIProject.h"
#include "tools/datagen/SampleClientData.h"
#include "tools/datagen/SampleFigures.h"
#include "tools/datagen/SampleGameTheme.h"
#include "tools/datagen/SampleLoadingPictures.h"
#include "tools/datagen/SampleMenuTheme.h"
#include "tools/datagen/SampleSession.h"
#include "tools/peer/Peer.h"
#include "tools/peer/RequestDecoder.h"
#include "tools/peer/SessionFile.h"

#include <crypt.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

// What the tests of the client program share: the UI projects' layout, the pictures the client and the X server
// keep, and a test fixture with the client's window on an X server of its own, driven by xdotool.

// Fields of the servers' session scripts: a word in hex, a coordinate with one decimal, an ASCII name.
inline std::string Hex(uint32_t v) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", v);
    return text;
}

inline std::string Decimal(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", static_cast<double>(v));
    return text;
}

inline std::string Ascii(const char16_t* text) {
    std::string out;
    for (const char16_t* c = text; *c; ++c) out += static_cast<char>(*c);
    return out;
}

// The client program in a window on the test's X server, run in the folder of its data with its run report on,
// without a sound card or the sanitizer's leak check (it is killed at the end of a test). The multi-client
// token too: a client or test of another run on this machine holds the one-client lock.
inline std::unique_ptr<ChildProcess> StartClient(const XServer& x, const std::string& folder) {
    return std::make_unique<ChildProcess>(
        MVL_CLIENT_PROGRAM,
        std::vector<std::string>{datagen::kSampleLauncherToken, datagen::kSampleMultiClientToken, "--report"},
        folder,
        std::vector<std::string>{"DISPLAY=" + x.Display(), "SDL_VIDEODRIVER=x11", "ALSOFT_DRIVERS=null",
                                 "ASAN_OPTIONS=detect_leaks=0"},
        -1, SIGKILL);
}

// Servers on the address playing the session file; none, with the reader's "line N: why", when it is refused.
inline std::unique_ptr<peer::Peer> SessionServers(const std::string& file, const std::string& address,
                                                  std::string& error) {
    peer::Session session;
    if (!peer::LoadSessionFile(file, session, error)) return nullptr;
    peer::PeerConfig config;
    config.address = address;
    auto servers = std::make_unique<peer::Peer>(config);
    peer::ApplySession(*servers, session);
    return servers;
}

// The zone requests of that name the client sent, read by the servers' own tables.
inline std::vector<peer::DecodedRequest> SentRequests(peer::Peer& servers, const std::string& name) {
    std::vector<peer::DecodedRequest> found;
    for (const peer::MessageRecord& m : servers.Received().Messages()) {
        peer::DecodedRequest r = peer::DecodeZoneRequest(m.id, m.payload);
        if (r.check == peer::RequestCheck::Ok && r.form && r.form->name == name) found.push_back(std::move(r));
    }
    return found;
}

// A UI project of the sample set as the client loads it: where its objects stand. The menu project's captions
// are the theme's labels and title bars. The kind is the project's (1 the menus, 2 the game's).
class ProjectLayout {
public:
    explicit ProjectLayout(const std::vector<uint8_t>& bytes, int32_t kind = 1) : m_kind(kind) { Load(bytes); }
    void Load(const std::vector<uint8_t>& bytes) {
        m_folder.Write("ui.prj", bytes);
        m_project.Load(m_folder.Unix("ui.prj").c_str(), nullptr, nullptr, m_kind);
    }
    GUIRect Rect(uint32_t id) const {
        const CGUIObject* o = m_project.GetRoot() ? m_project.GetRoot()->FindById(id) : nullptr;
        return o ? o->GetRect() : GUIRect{};
    }
    // The menu project's object that shows the caption of that text: a title bar or a label the theme adds.
    GUIRect CaptionRect(uint32_t textId) const {
        for (const datagen::ThemeCaption& c : datagen::SampleMenuCaptions())
            if (c.textId == textId) return Rect(c.objectId);
        return {};
    }
    // The game project's captions drawn as images in that window, always shown with it: its title bar and the
    // labels the theme adds beside values (a button's caption goes with its button, which the client may hide).
    // The project is the one for that screen width.
    std::vector<uint32_t> GameCaptionsIn(uint32_t windowId, int32_t screenWidth) const {
        std::vector<uint32_t> in;
        for (const datagen::ThemeCaption& c : datagen::SampleGameCaptions(screenWidth)) {
            const CGUIObject* o = m_project.GetRoot() ? m_project.GetRoot()->FindById(c.objectId) : nullptr;
            const CGUIObject* window = o ? o->GetParent() : nullptr;
            if (window && o->GetType() == CGUIObject::kTypeImage && window->GetEventId() == windowId) in.push_back(c.objectId);
        }
        return in;
    }

private:
    int32_t m_kind;
    TempFolder m_folder;
    CGUIProject m_project;
};

struct Point {
    int x, y;
};
inline Point Centre(const GUIRect& r) { return {r.x + r.width / 2, r.y + r.height / 2}; }

inline std::string Hash(const char* password) {
    auto data = std::make_unique<crypt_data>();
    return crypt_r(password, std::string(password, 2).c_str(), data.get());
}

// The file's bytes in one read: the X server's screen file is looked at many times a second.
inline bool ReadWhole(const std::string& path, std::vector<uint8_t>& bytes) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return false;
    bytes.resize(static_cast<size_t>(in.tellg()));
    in.seekg(0);
    return static_cast<bool>(in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())));
}

// A 24-bit bottom-up BMP as the renderer writes its pictures: blue, green, red per pixel.
struct Picture {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> bytes;

    bool Load(const std::string& path) {
        if (!ReadWhole(path, bytes) || bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M' || U16(28) != 24) return false;
        width = static_cast<int32_t>(U32(18));
        height = static_cast<int32_t>(U32(22));
        return width > 0 && height > 0 && bytes.size() >= 54 + static_cast<size_t>(Stride()) * height;
    }
    // 0xRRGGBB of the pixel, rows counted from the top.
    uint32_t At(int32_t x, int32_t y) const {
        const size_t at = 54 + static_cast<size_t>(height - 1 - y) * Stride() + static_cast<size_t>(x) * 3;
        return static_cast<uint32_t>(bytes[at + 2]) << 16 | static_cast<uint32_t>(bytes[at + 1]) << 8 | bytes[at];
    }
    // Pixels of the theme's caption ink inside the rectangle.
    int Ink(const GUIRect& r) const {
        int n = 0;
        for (int32_t y = std::max(r.y, 0); y < std::min(r.y + r.height, height); ++y)
            for (int32_t x = std::max(r.x, 0); x < std::min(r.x + r.width, width); ++x) n += IsInk(At(x, y));
        return n;
    }
    static bool IsInk(uint32_t p) {
        int d = 0;
        for (int shift = 0; shift < 24; shift += 8)
            d += std::abs(static_cast<int>(p >> shift & 0xFF) - static_cast<int>(datagen::kThemeInk >> shift & 0xFF));
        return d <= 60;
    }

private:
    int32_t Stride() const { return (width * 3 + 3) & ~3; }
    uint32_t U16(size_t at) const { return bytes[at] | bytes[at + 1] << 8; }
    uint32_t U32(size_t at) const { return U16(at) | U16(at + 2) << 16; }
};

// The X server's screen as its "-fbdir" file holds it (XWD: a big-endian header, the colour map, then 32-bit
// pixels of blue, green, red and a pad byte), read afresh for each look.
struct XScreen {
    uint32_t width = 0, height = 0, stride = 0;
    std::vector<uint8_t> bytes;
    size_t pixels = 0;

    bool Load(const std::string& path) {
        if (!ReadWhole(path, bytes) || bytes.size() < 100 || Field(1) != 7 || Field(11) != 32) return false;
        width = Field(4);
        height = Field(5);
        stride = Field(12);
        pixels = Field(0) + static_cast<size_t>(Field(19)) * 12;
        return bytes.size() >= pixels + static_cast<size_t>(stride) * height;
    }
    // 0xRRGGBB at the screen point.
    uint32_t At(uint32_t x, uint32_t y) const {
        const size_t at = pixels + static_cast<size_t>(y) * stride + static_cast<size_t>(x) * 4;
        return static_cast<uint32_t>(bytes[at + 2]) << 16 | static_cast<uint32_t>(bytes[at + 1]) << 8 | bytes[at];
    }
    // The screen's rectangle written as a 24-bit bottom-up BMP, as the client writes its own pictures.
    bool SaveBmp(const std::string& path, uint32_t left, uint32_t top, uint32_t w, uint32_t h) const {
        if (left + w > width || top + h > height) return false;
        const uint32_t rowBytes = (w * 3 + 3) & ~3u;
        const uint32_t size = 54 + rowBytes * h;
        std::string out(54, '\0');
        const auto put = [&out](size_t at, uint32_t v, int n) {
            for (int i = 0; i < n; ++i) out[at + i] = static_cast<char>(v >> (8 * i) & 0xFF);
        };
        out[0] = 'B';
        out[1] = 'M';
        put(2, size, 4);
        put(10, 54, 4);
        put(14, 40, 4);
        put(18, w, 4);
        put(22, h, 4);
        put(26, 1, 2);
        put(28, 24, 2);
        put(34, rowBytes * h, 4);
        for (uint32_t row = 0; row < h; ++row) {
            std::string line(rowBytes, '\0');
            for (uint32_t x = 0; x < w; ++x) {
                const uint32_t p = At(left + x, top + h - 1 - row);
                line[x * 3] = static_cast<char>(p & 0xFF);
                line[x * 3 + 1] = static_cast<char>(p >> 8 & 0xFF);
                line[x * 3 + 2] = static_cast<char>(p >> 16 & 0xFF);
            }
            out += line;
        }
        std::ofstream file(path, std::ios::binary);
        file << out;
        return static_cast<bool>(file);
    }

private:
    uint32_t Field(size_t i) const {
        const size_t at = i * 4;
        return static_cast<uint32_t>(bytes[at]) << 24 | static_cast<uint32_t>(bytes[at + 1]) << 16 |
               static_cast<uint32_t>(bytes[at + 2]) << 8 | bytes[at + 3];
    }
};

// A character where the run report puts it on the screen after a picture in the world ("figure ID X Y"): the
// point the geometry functions give its box's centre.
struct ScreenFigure {
    uint32_t id;
    int32_t x, y;
};

// A character of the sample set and the kind of its figure.
struct FigureOf {
    uint32_t id;
    datagen::FigureDesc::Kind kind;
};

// Whether the figures named stand at their points in the picture: around each point, at least a quarter of a
// small box shows the middle colours of the figure's kind (a person's trousers, the beast's fur), which the
// sample world's ground, sky and props never show. A figure drawn elsewhere, hidden or not drawn leaves its box
// without them, and so does one covered by a figure of the other kind.
inline ::testing::AssertionResult FiguresAtTheirPoints(const Picture& picture, const std::vector<ScreenFigure>& figures,
                                                       const std::vector<FigureOf>& named) {
    const int32_t half = std::max(3, picture.width / 256);
    const int least = (2 * half + 1) * (2 * half + 1) / 4;
    std::string failures;
    for (const FigureOf& figure : named) {
        const uint32_t id = figure.id;
        const datagen::FigureDesc::Kind kind = figure.kind;
        const std::vector<uint32_t> colours = datagen::FigureMiddleColours(kind);
        char name[16];
        std::snprintf(name, sizeof name, "0x%08X", id);
        const auto f = std::find_if(figures.begin(), figures.end(), [&](const ScreenFigure& g) { return g.id == id; });
        if (f == figures.end()) {
            failures += std::string(name) + " not reported; ";
            continue;
        }
        if (f->x < half || f->y < half || f->x >= picture.width - half || f->y >= picture.height - half) {
            failures += std::string(name) + " at " + std::to_string(f->x) + "," + std::to_string(f->y) +
                        " is off the picture; ";
            continue;
        }
        int shown = 0;
        for (int32_t y = f->y - half; y <= f->y + half; ++y)
            for (int32_t x = f->x - half; x <= f->x + half; ++x) {
                const uint32_t p = picture.At(x, y);
                shown += std::any_of(colours.begin(), colours.end(), [p](uint32_t c) { return ShowsHue(p, c); });
            }
        if (shown < least) {
            char line[160];
            std::snprintf(line, sizeof line,
                          "%s at %d,%d: %d of its box's pixels show its kind (at least %d), its point %06X; ",
                          name, f->x, f->y, shown, least, picture.At(f->x, f->y));
            failures += line;
        }
    }
    if (failures.empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << failures;
}

inline std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

// Where the client's window stands on the X screen.
inline constexpr int kWindowX = 100, kWindowY = 100;

// Whether each of the colours' channels lies within `within` of the other's.
inline bool ChannelsNear(uint32_t a, uint32_t b, int within) {
    for (int shift = 0; shift < 24; shift += 8)
        if (std::abs(static_cast<int>(a >> shift & 0xFF) - static_cast<int>(b >> shift & 0xFF)) > within) return false;
    return true;
}

// The pixels of the X screen inside a rectangle of the client's window (of the sample set's size) that pass the
// test.
inline int Count(const XScreen& screen, const GUIRect& r, const std::function<bool(uint32_t)>& test) {
    int n = 0;
    for (int32_t y = std::max(r.y, 0); y < std::min(r.y + r.height, datagen::kSampleScreenHeight); ++y)
        for (int32_t x = std::max(r.x, 0); x < std::min(r.x + r.width, datagen::kSampleScreenWidth); ++x)
            n += test(screen.At(static_cast<uint32_t>(kWindowX + x), static_cast<uint32_t>(kWindowY + y)));
    return n;
}
// The pixels inside the rectangle that stand out from its top-left one: what is drawn on a plain box.
inline int Marks(const XScreen& screen, const GUIRect& r) {
    const uint32_t plain = screen.At(static_cast<uint32_t>(kWindowX + r.x), static_cast<uint32_t>(kWindowY + r.y));
    return Count(screen, r, [plain](uint32_t c) { return !ChannelsNear(c, plain, 30); });
}

// The loading screen of the sample set at a screen size: one of the pictures (placement kind 1, in percent of
// the screen) over the mask, and the bar below it.
inline GUIRect LoadingPercentRect(const datagen::PercentRect& r, int w = datagen::kSampleScreenWidth,
                                  int h = datagen::kSampleScreenHeight) {
    const int x = w * r.left / 100, y = h * r.top / 100;
    return {x - 1, y - 1, w * r.right / 100 - x, h * r.bottom / 100 - y};
}
inline const GUIRect kLoadingPicture = LoadingPercentRect(datagen::kSampleLoadingPicturePlace);
inline const GUIRect kLoadingBar = LoadingPercentRect(datagen::kSampleLoadingBarPlace);
inline constexpr uint32_t kLoadingMask = 0x202020;
inline const datagen::SamplePicture& LoadingPicture(uint32_t index) {
    static const datagen::SamplePicture pictures[] = {datagen::SampleLoadingPicture(0), datagen::SampleLoadingPicture(1)};
    static_assert(std::size(pictures) == datagen::kSampleLoadingPictureCount);
    return pictures[index];
}
// The colour of either picture at its middle, in open sky.
inline bool LoadingColour(uint32_t c) {
    for (uint32_t i = 0; i < datagen::kSampleLoadingPictureCount; ++i)
        if (ChannelsNear(c, LoadingPicture(i).At(0.5, 0.5), 8)) return true;
    return false;
}
// How much of the picture's place `at` shows that picture, read through shown(x, y) at window points (less a
// pixel at each edge, where its texels wrap): near 1 for the picture shown, little for the other.
template <class Shown>
double LoadingPictureShare(uint32_t index, const GUIRect& at, Shown shown) {
    return PictureShare(LoadingPicture(index), at.width - 2, at.height - 2,
                        [&](int32_t x, int32_t y) { return shown(at.x + 1 + x, at.y + 1 + y); }, 24);
}
inline double LoadingPictureShare(const XScreen& screen, uint32_t index) {
    return LoadingPictureShare(index, kLoadingPicture, [&](int32_t x, int32_t y) {
        return screen.At(static_cast<uint32_t>(kWindowX + x), static_cast<uint32_t>(kWindowY + y));
    });
}
inline bool ShowsLoadingPicture(const XScreen& screen) {
    for (uint32_t i = 0; i < datagen::kSampleLoadingPictureCount; ++i)
        if (LoadingPictureShare(screen, i) > 0.9) return true;
    return false;
}

// One pixel of the X server's screen, read straight from its file: looks quick enough to see the frames of a
// scene load, which a whole screen's read would miss.
class ScreenPeek {
public:
    ScreenPeek(const std::string& path, const XScreen& layout) : m_file(path, std::ios::binary), m_screen(layout) {}
    uint32_t At(int32_t wx, int32_t wy) {
        uint8_t p[4] = {};
        m_file.clear();
        m_file.seekg(static_cast<std::streamoff>(m_screen.pixels + static_cast<size_t>(kWindowY + wy) * m_screen.stride +
                                                 static_cast<size_t>(kWindowX + wx) * 4));
        m_file.read(reinterpret_cast<char*>(p), 4);
        return static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[0];
    }

private:
    std::ifstream m_file;
    const XScreen& m_screen;
};

// A test with the client's window on an X server of its own, which keeps its screen in a file: xdotool's keys
// and clicks at window points, and looks at the screen as the client's frames come. The test starts `client`.
class ClientOnXServer : public ::testing::Test {
protected:
    // xdotool against the test's X server; true when it ran and succeeded.
    bool Xdotool(const std::vector<std::string>& args) {
        ChildProcess tool("xdotool", args, "", {"DISPLAY=" + x.Display()});
        return tool.Started() && tool.Wait() == 0;
    }
    // A click of the button (1 left, 3 right) at the window's point.
    bool ClickAt(Point p, int button = 1) {
        return Xdotool({"mousemove", std::to_string(kWindowX + p.x), std::to_string(kWindowY + p.y), "click",
                        std::to_string(button)});
    }
    bool MoveTo(Point p) { return Xdotool({"mousemove", std::to_string(kWindowX + p.x), std::to_string(kWindowY + p.y)}); }

    // The servers playing the session file of the client's folder on the address, which also holds their one
    // world, started; then the client in that folder. The caller looks for a fatal failure.
    void StartServersAndClient(std::unique_ptr<peer::Peer>& servers, const TempFolder& folder,
                               const std::string& sessionFile, const std::string& address) {
        std::string error;
        servers = SessionServers(folder.Unix(sessionFile), address, error);
        ASSERT_TRUE(servers) << error;
        servers->SetWorlds({{datagen::kSampleWorldName, address, datagen::kSampleWorldStatus}});
        ASSERT_TRUE(servers->Start()) << servers->LastError();
        ASSERT_FALSE(x.Display().empty()) << "Xvfb did not start";
        client = StartClient(x, folder.Path());
        ASSERT_TRUE(client->Started());
    }

    // A click on the play button, then the loading screen caught as it stands, from the load's first progress
    // frame to the world's first frame: true with the X server's screen in `screen` once its middle shows a
    // loading picture's colour and its place the whole picture; false when the world's first picture came
    // first or the looks ran out.
    bool CatchLoadingScreen(Point play, XScreen& screen, int looks = 4000000) {
        if (!screen.Load(screenFolder.Unix("Xvfb_screen0"))) return false;
        ScreenPeek peek(screenFolder.Unix("Xvfb_screen0"), screen);
        if (!ClickAt(play)) return false;
        const Point middle = Centre(kLoadingPicture);
        std::string line;
        for (int look = 0; look < looks; ++look) {
            if (LoadingColour(peek.At(middle.x, middle.y)) && screen.Load(screenFolder.Unix("Xvfb_screen0")) &&
                ShowsLoadingPicture(screen))
                return true;
            if (look % 64 == 0 && client->ReadLine(line, 0)) {
                seen.push_back(line);
                if (line.rfind("picture world_screen.bmp", 0) == 0) return false;
            }
        }
        return false;
    }

    // Whether the window's point shows one of the colours, looked at up to `looks` times as the client's
    // frames come (each look waits for the next report line or a second).
    bool ScreenShows(int wx, int wy, const std::vector<uint32_t>& colours, int looks = 60) {
        for (int i = 0; i < looks; ++i) {
            XScreen screen;
            if (screen.Load(screenFolder.Unix("Xvfb_screen0"))) {
                const uint32_t shown = screen.At(static_cast<uint32_t>(kWindowX + wx), static_cast<uint32_t>(kWindowY + wy));
                for (uint32_t c : colours)
                    if (shown == c) return true;
            }
            std::string line;
            if (client->ReadLine(line, 1000)) seen.push_back(line);
        }
        return false;
    }

    // The window's pixels inside the rectangle as the X server shows them now; empty before its first frame.
    std::vector<uint32_t> ScreenPixels(const GUIRect& r) {
        XScreen screen;
        std::vector<uint32_t> pixels;
        if (!screen.Load(screenFolder.Unix("Xvfb_screen0"))) return pixels;
        for (int32_t y = r.y; y < r.y + r.height; ++y)
            for (int32_t x = r.x; x < r.x + r.width; ++x)
                pixels.push_back(screen.At(static_cast<uint32_t>(kWindowX + x), static_cast<uint32_t>(kWindowY + y)));
        return pixels;
    }
    // Whether the rectangle shows at least `count` pixels that stand out from its top-left pixel (what is
    // drawn on a plain box), looked at up to `looks` times as the client's frames come.
    bool ScreenMarks(const GUIRect& r, int count, int looks = 60) {
        for (int i = 0; i < looks; ++i) {
            const std::vector<uint32_t> pixels = ScreenPixels(r);
            int n = 0;
            for (uint32_t p : pixels) {
                int d = 0;
                for (int shift = 0; shift < 24; shift += 8)
                    d += std::abs(static_cast<int>(p >> shift & 0xFF) - static_cast<int>(pixels.front() >> shift & 0xFF));
                n += d > 60;
            }
            if (!pixels.empty() && n >= count) return true;
            std::string line;
            if (client->ReadLine(line, 1000)) seen.push_back(line);
        }
        return false;
    }
    // Whether the rectangle comes to show something else than `before`, looked at as above.
    bool ScreenChanges(const GUIRect& r, const std::vector<uint32_t>& before, int looks = 60) {
        for (int i = 0; i < looks; ++i) {
            const std::vector<uint32_t> pixels = ScreenPixels(r);
            if (!pixels.empty() && pixels != before) return true;
            std::string line;
            if (client->ReadLine(line, 1000)) seen.push_back(line);
        }
        return false;
    }

    // The figures the report lists after the picture it just named; each report line waited for up to boundMs.
    std::vector<ScreenFigure> ReportedFigures(int boundMs) {
        std::vector<ScreenFigure> figures;
        std::string line;
        size_t count = 0;
        if (!client->ReadLine(line, boundMs) || std::sscanf(line.c_str(), "figures %zu", &count) != 1) {
            ADD_FAILURE() << "no figures after the picture: " << line;
            return figures;
        }
        for (size_t i = 0; i < count && client->ReadLine(line, boundMs); ++i) {
            ScreenFigure f{};
            if (std::sscanf(line.c_str(), "figure %x %d %d", &f.id, &f.x, &f.y) == 3) figures.push_back(f);
        }
        EXPECT_EQ(figures.size(), count);
        return figures;
    }

    TempFolder screenFolder;
    XServer x{screenFolder.Path()};
    std::unique_ptr<ChildProcess> client;
    std::vector<std::string> seen;
};
