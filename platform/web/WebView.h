#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// The engine's own types, declared where its headers declare them.
struct _WebKitWebView;
struct _GCancellable;
struct wpe_view_backend;

// An offscreen web page: WPE WebKit draws it into shared memory and the newest frame is kept as
// 32-bit rows (B, G, R, X bytes, the layout of an X8R8G8B8 texture). Every navigation, the program's
// own loads included, goes through the navigation filter, but a server's redirect, which goes on with a
// navigation the filter let through; new windows and the context menu never open.
// Its events arrive while Pump runs the GLib loop, once per frame on the main thread.
namespace plat::web {

class WebView {
public:
    // True lets the navigation to that address go on; false cancels it.
    using NavigationFilter = std::function<bool(const char* address)>;
    using LoadFinished = std::function<void()>;

    WebView();
    ~WebView();
    WebView(const WebView&) = delete;
    WebView& operator=(const WebView&) = delete;

    // False when the web engine cannot start; nothing is left behind.
    bool Create(int32_t width, int32_t height);
    void Destroy();
    bool Ok() const { return m_view != nullptr; }

    void SetNavigationFilter(NavigationFilter filter) { m_filter = std::move(filter); }
    void SetLoadFinished(LoadFinished finished) { m_finished = std::move(finished); }
    void SetSize(int32_t width, int32_t height);
    void Load(const char* address);
    void Stop();

    // The newest frame; the serial grows with every frame the page draws.
    uint64_t FrameSerial() const { return m_frameSerial; }
    int32_t FrameWidth() const { return m_frameWidth; }
    int32_t FrameHeight() const { return m_frameHeight; }
    const uint8_t* FrameRow(int32_t y) const { return m_frame.data() + static_cast<size_t>(y) * m_frameWidth * 4; }

    static constexpr uint32_t kLeft = 1;
    static constexpr uint32_t kMiddle = 3;
    // A button pressed or released at a point of the page.
    void PointerButton(int32_t x, int32_t y, uint32_t button, bool pressed);
    // Modifier keys held with a key.
    static constexpr uint32_t kShift = 1;
    static constexpr uint32_t kControl = 2;
    static constexpr uint32_t kAlt = 4;
    // A virtual-key code with the modifiers held (only keys that type no character are sent this way, and
    // letters and digits with Control) or a typed UTF-16 unit.
    void VirtualKey(uint32_t vk, bool pressed, uint32_t modifiers);
    void Character(char16_t unit);

    // The body's scroll size as last measured (0 x 0 until a load has finished and the page answered);
    // each call asks the page again, so a later call sees the change.
    void GetScrollSize(int32_t& width, int32_t& height);
    void ScrollTo(int32_t x, int32_t y);

    // Runs the pending events of the GLib loop without waiting, at most a bounded number.
    static void Pump();

    struct Sink;   // the engine's callbacks: lives until the engine lets go of the view's backend

private:
    void OnFrame(const uint8_t* data, int32_t width, int32_t height, int32_t stride);
    void MeasureScroll();
    void NewDocument();   // the sizes measured so far belong to the page going away
    void RunScript(const char* script, bool measures);

    friend struct Sink;
    _WebKitWebView* m_view = nullptr;
    Sink* m_sink = nullptr;
    wpe_view_backend* m_backend = nullptr;
    _GCancellable* m_cancel = nullptr;
    NavigationFilter m_filter;
    LoadFinished m_finished;
    std::vector<uint8_t> m_frame;
    int32_t m_frameWidth = 0;
    int32_t m_frameHeight = 0;
    uint64_t m_frameSerial = 0;
    int32_t m_scrollWidth = 0;
    int32_t m_scrollHeight = 0;
};

} // namespace plat::web
