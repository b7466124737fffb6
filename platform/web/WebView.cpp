/*
 * Runs a WPE WebKit page offscreen: each WebView owns a web view whose backend exports frames
 * through shared memory, and the Sink copies them into a packed pixel buffer. Button, virtual-key
 * and character calls become WPE input events. The page's scroll size comes from an asynchronous
 * script whose result lands in ScriptDone. Nothing arrives until the default GLib context runs, as
 * Pump does. Create must come first, since other calls do nothing without a view, and Destroy
 * cancels scripts and cuts the sink off before releasing the view.
 */
#include "platform/web/WebView.h"

#include <wpe/fdo.h>
#include <wpe/unstable/fdo-shm.h>
#include <wpe/webkit.h>
#include <wayland-server.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace plat::web {

namespace {

// Pending GLib events handled by one Pump; a busy page keeps some for the next frame.
constexpr int kPumpSteps = 256;

// Hides the page's scroll bars: the game draws its own beside the panel.
constexpr const char* kNoScrollBars = "::-webkit-scrollbar { display: none; } html, body { scrollbar-width: none; }";

// The scrolling element's size, never less than the view: the body alone measures nothing of a page of
// positioned blocks.
constexpr const char* kMeasureScript =
    "(function () { const e = document.scrollingElement || document.documentElement;"
    " return (e ? e.scrollWidth : 0) + ',' + (e ? e.scrollHeight : 0); })()";

// The engine and its shared-memory frames are set up once per process; an ephemeral context keeps no
// cookies, cache or storage on disk.
WebKitWebContext* Context() {
    // Null when the backend library or its shared-memory export cannot be set up; the result is
    // cached, so Create then always fails.
    static WebKitWebContext* context = [] () -> WebKitWebContext* {
        if (!wpe_loader_init("libWPEBackend-fdo-1.0.so.1") || !wpe_fdo_initialize_shm()) return nullptr;
        return webkit_web_context_new_ephemeral();
    }();
    return context;
}

uint32_t KeysymOf(uint32_t vk, uint32_t modifiers) {
    // With Control (and not Alt, which with it types characters on some layouts) a letter or digit is a
    // command of the page (copy, paste, select all); without, it comes as its character.
    const bool command = (modifiers & WebView::kControl) && !(modifiers & WebView::kAlt);
    // vk 'C' with kControl gives WPE_KEY_a + 2, the keysym for c. Letters and digits without
    // Control map to 0 and are dropped, since their text comes through Character.
    if (command && vk >= 'A' && vk <= 'Z') return WPE_KEY_a + (vk - 'A');
    if (command && vk >= '0' && vk <= '9') return WPE_KEY_0 + (vk - '0');
    // Only these editing and navigation codes are forwarded; any other returns 0.
    switch (vk) {
    case 0x08: return WPE_KEY_BackSpace;
    case 0x09: return WPE_KEY_Tab;
    case 0x0D: return WPE_KEY_Return;
    case 0x1B: return WPE_KEY_Escape;
    case 0x21: return WPE_KEY_Page_Up;
    case 0x22: return WPE_KEY_Page_Down;
    case 0x23: return WPE_KEY_End;
    case 0x24: return WPE_KEY_Home;
    case 0x25: return WPE_KEY_Left;
    case 0x26: return WPE_KEY_Up;
    case 0x27: return WPE_KEY_Right;
    case 0x28: return WPE_KEY_Down;
    case 0x2E: return WPE_KEY_Delete;
    default: return 0;
    }
}

void SendKey(wpe_view_backend* backend, uint32_t keysym, bool pressed, uint32_t modifiers) {
    wpe_input_keyboard_event event{};
    // No timestamp or hardware code is sent: the keysym alone names the key.
    event.time = 0;
    event.key_code = keysym;
    event.hardware_key_code = 0;
    event.pressed = pressed;
    event.modifiers = ((modifiers & WebView::kShift) ? wpe_input_keyboard_modifier_shift : 0) |
                      ((modifiers & WebView::kControl) ? wpe_input_keyboard_modifier_control : 0) |
                      ((modifiers & WebView::kAlt) ? wpe_input_keyboard_modifier_alt : 0);
    wpe_view_backend_dispatch_keyboard_event(backend, &event);
}

} // namespace

// Owned by the engine's view backend: it may outlive the WebView by a few events, which then find no view.
struct WebView::Sink {
    // Cleared by Destroy, so frames arriving later are released but not copied.
    WebView* view = nullptr;
    wpe_view_backend_exportable_fdo* exportable = nullptr;

    // The buffer is read between begin and end access, then handed back, and the frame is reported
    // complete.
    static void ExportShm(void* data, wpe_fdo_shm_exported_buffer* buffer) {
        auto* sink = static_cast<Sink*>(data);
        wl_shm_buffer* shm = wpe_fdo_shm_exported_buffer_get_shm_buffer(buffer);
        wl_shm_buffer_begin_access(shm);
        if (sink->view)
            sink->view->OnFrame(static_cast<const uint8_t*>(wl_shm_buffer_get_data(shm)), wl_shm_buffer_get_width(shm),
                                wl_shm_buffer_get_height(shm), wl_shm_buffer_get_stride(shm));
        wl_shm_buffer_end_access(shm);
        wpe_view_backend_exportable_fdo_dispatch_release_shm_exported_buffer(sink->exportable, buffer);
        wpe_view_backend_exportable_fdo_dispatch_frame_complete(sink->exportable);
    }

    // Given to webkit_web_view_backend_new as its destroy notify, so the sink goes when the engine
    // drops the backend.
    static void Free(void* data) {
        auto* sink = static_cast<Sink*>(data);
        wpe_view_backend_exportable_fdo_destroy(sink->exportable);
        delete sink;
    }

    static gboolean DecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                 gpointer data) {
        auto* self = static_cast<WebView*>(data);
        // New-window requests are refused; responses and other decision types return FALSE for the
        // engine's default handling.
        if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
            webkit_policy_decision_ignore(decision);
            return TRUE;
        }
        if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
        WebKitNavigationAction* action =
            webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
        // A server's redirect goes on with the navigation the filter let through.
        if (webkit_navigation_action_is_redirect(action)) {
            webkit_policy_decision_use(decision);
            return TRUE;
        }
        const char* address = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
        // A null address is checked as "", and with no filter every navigation goes through.
        if (self->m_filter && !self->m_filter(address ? address : ""))
            webkit_policy_decision_ignore(decision);
        else
            webkit_policy_decision_use(decision);
        return TRUE;
    }

    // Returning null makes no new view for a page that asks for one.
    static WebKitWebView* Create(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

    // TRUE suppresses the page's context menu.
    static gboolean ContextMenu(WebKitWebView*, WebKitContextMenu*, WebKitHitTestResult*, gpointer) { return TRUE; }

    static void LoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
        auto* self = static_cast<WebView*>(data);
        // A measure of the old page can come back after the load began: the new page's starts here.
        if (event == WEBKIT_LOAD_COMMITTED) self->NewDocument();
        if (event != WEBKIT_LOAD_FINISHED) return;
        // The measure is only started here, so its result can arrive after m_finished runs.
        self->MeasureScroll();
        if (self->m_finished) self->m_finished();
    }

    static void ScriptDone(GObject* object, GAsyncResult* result, gpointer data) {
        GError* error = nullptr;
        WebKitJavascriptResult* js = webkit_web_view_run_javascript_finish(WEBKIT_WEB_VIEW(object), result, &error);
        if (!js) {
            // A cancelled call belongs to a view that is gone: data is not read.
            g_error_free(error);
            return;
        }
        auto* self = static_cast<WebView*>(data);
        char* text = jsc_value_to_string(webkit_javascript_result_get_js_value(js));
        // The text is "width,height": "1280,3400" gives 1280 and 3400. Text without a comma keeps
        // the old values, and negatives become 0.
        if (text && std::strchr(text, ',')) {
            self->m_scrollWidth = std::max(0, std::atoi(text));
            self->m_scrollHeight = std::max(0, std::atoi(std::strchr(text, ',') + 1));
        }
        g_free(text);
        webkit_javascript_result_unref(js);
    }
};

WebView::WebView() = default;

WebView::~WebView() { Destroy(); }

bool WebView::Create(int32_t width, int32_t height) {
    // Calling Create again first tears down the previous view.
    Destroy();
    WebKitWebContext* context = Context();
    if (!context) return false;
    // Only the third slot, the shared-memory export, is filled.
    static const wpe_view_backend_exportable_fdo_client client = {nullptr, nullptr, &Sink::ExportShm, nullptr,
                                                                  nullptr};
    m_sink = new Sink;
    m_sink->exportable = wpe_view_backend_exportable_fdo_create(&client, m_sink, static_cast<uint32_t>(width),
                                                                static_cast<uint32_t>(height));
    // Nothing else exists yet, so deleting the sink is the whole cleanup.
    if (!m_sink->exportable) {
        delete m_sink;
        m_sink = nullptr;
        return false;
    }
    m_sink->view = this;
    m_backend = wpe_view_backend_exportable_fdo_get_view_backend(m_sink->exportable);
    // From here the backend owns m_sink through Sink::Free, and this object keeps only a pointer.
    WebKitWebViewBackend* backend = webkit_web_view_backend_new(m_backend, &Sink::Free, m_sink);
    m_view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "backend", backend, "web-context", context, nullptr));
    WebKitUserStyleSheet* sheet = webkit_user_style_sheet_new(kNoScrollBars, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                                              WEBKIT_USER_STYLE_LEVEL_USER, nullptr, nullptr);
    webkit_user_content_manager_add_style_sheet(webkit_web_view_get_user_content_manager(m_view), sheet);
    webkit_user_style_sheet_unref(sheet);
    // Every handler gets this as data, which lets Destroy disconnect them all in one call.
    g_signal_connect(m_view, "decide-policy", G_CALLBACK(&Sink::DecidePolicy), this);
    g_signal_connect(m_view, "create", G_CALLBACK(&Sink::Create), this);
    g_signal_connect(m_view, "context-menu", G_CALLBACK(&Sink::ContextMenu), this);
    g_signal_connect(m_view, "load-changed", G_CALLBACK(&Sink::LoadChanged), this);
    // Marks the page visible, focused and in a window, although nothing is shown on screen.
    wpe_view_backend_add_activity_state(m_backend, wpe_view_activity_state_visible | wpe_view_activity_state_focused |
                                                       wpe_view_activity_state_in_window);
    // Passed to every script call so Destroy can cancel their callbacks.
    m_cancel = g_cancellable_new();
    SetSize(width, height);
    return true;
}

void WebView::Destroy() {
    if (!m_view) return;
    // Cancelling first stops ScriptDone, disconnecting stops the signals, and clearing
    // m_sink->view stops ExportShm from reaching this object, all before the view is released.
    g_cancellable_cancel(m_cancel);
    g_object_unref(m_cancel);
    m_cancel = nullptr;
    g_signal_handlers_disconnect_by_data(m_view, this);
    webkit_web_view_stop_loading(m_view);
    m_sink->view = nullptr;
    g_object_unref(m_view);   // the backend, and with it the sink, go when the engine lets go of the view
    m_view = nullptr;
    m_sink = nullptr;
    m_backend = nullptr;
    m_frame.clear();
    m_frameWidth = m_frameHeight = 0;
    m_scrollWidth = m_scrollHeight = 0;
}

void WebView::SetSize(int32_t width, int32_t height) {
    if (!m_view) return;
    // Sizes below 1 are raised, so 0 by -5 becomes 1 by 1.
    wpe_view_backend_dispatch_set_size(m_backend, static_cast<uint32_t>(std::max(1, width)),
                                       static_cast<uint32_t>(std::max(1, height)));
}

void WebView::Load(const char* address) {
    if (!m_view) return;
    // GetScrollSize reports 0 from here until the new page is measured.
    NewDocument();
    webkit_web_view_load_uri(m_view, address);
}

void WebView::NewDocument() { m_scrollWidth = m_scrollHeight = 0; }

void WebView::Stop() {
    if (m_view) webkit_web_view_stop_loading(m_view);
}

void WebView::OnFrame(const uint8_t* data, int32_t width, int32_t height, int32_t stride) {
    if (width <= 0 || height <= 0 || stride < width * 4) return;
    // The copy drops the row padding: width 100 with stride 416 copies 400 bytes per row and skips
    // 16.
    m_frame.resize(static_cast<size_t>(width) * height * 4);
    for (int32_t y = 0; y < height; ++y)
        std::memcpy(m_frame.data() + static_cast<size_t>(y) * width * 4, data + static_cast<size_t>(y) * stride,
                    static_cast<size_t>(width) * 4);
    m_frameWidth = width;
    m_frameHeight = height;
    // Rises once per frame so a reader can tell that a new one came.
    ++m_frameSerial;
}

void WebView::PointerButton(int32_t x, int32_t y, uint32_t button, bool pressed) {
    if (!m_view) return;
    // A motion event first puts the pointer where the button acts.
    wpe_input_pointer_event motion{};
    motion.type = wpe_input_pointer_event_type_motion;
    motion.x = x;
    motion.y = y;
    wpe_view_backend_dispatch_pointer_event(m_backend, &motion);
    wpe_input_pointer_event event{};
    event.type = wpe_input_pointer_event_type_button;
    event.x = x;
    event.y = y;
    event.button = button;
    event.state = pressed ? 1 : 0;
    // A press of the left button sets button1 and any other button sets button3; a release sends
    // none.
    event.modifiers = pressed ? (button == kLeft ? wpe_input_pointer_modifier_button1 : wpe_input_pointer_modifier_button3) : 0;
    wpe_view_backend_dispatch_pointer_event(m_backend, &event);
}

void WebView::VirtualKey(uint32_t vk, bool pressed, uint32_t modifiers) {
    const uint32_t keysym = KeysymOf(vk, modifiers);
    // Codes that KeysymOf does not map are dropped.
    if (m_view && keysym) SendKey(m_backend, keysym, pressed, modifiers);
}

void WebView::Character(char16_t unit) {
    // Control characters come as their keys; surrogate halves alone are no character.
    if (!m_view || unit < 0x20 || unit == 0x7F || (unit >= 0xD800 && unit <= 0xDFFF)) return;
    // Sent as a press and a release with no modifiers.
    const uint32_t keysym = wpe_unicode_to_key_code(unit);
    SendKey(m_backend, keysym, true, 0);
    SendKey(m_backend, keysym, false, 0);
}

void WebView::GetScrollSize(int32_t& width, int32_t& height) {
    // Returns the last measured size and starts a new measure, so the answer trails by one call
    // and changes only after Pump runs.
    width = m_scrollWidth;
    height = m_scrollHeight;
    MeasureScroll();
}

void WebView::ScrollTo(int32_t x, int32_t y) {
    // 64 bytes hold the longest text: the 16-character prefix, two 11-character ints, ", " and ")"
    // make 41.
    char script[64];
    std::snprintf(script, sizeof script, "window.scrollTo(%d, %d)", x, y);
    RunScript(script, false);
}

void WebView::MeasureScroll() { RunScript(kMeasureScript, true); }

void WebView::RunScript(const char* script, bool measures) {
    if (!m_view) return;
    // Only measuring scripts get ScriptDone; every call is tied to m_cancel.
    webkit_web_view_run_javascript(m_view, script, m_cancel, measures ? &Sink::ScriptDone : nullptr, this);
}

void WebView::Pump() {
    GMainContext* context = g_main_context_default();
    // Each iteration handles pending events without blocking, and the loop ends early once nothing
    // is pending.
    for (int i = 0; i < kPumpSteps && g_main_context_iteration(context, FALSE); ++i) {
    }
}

} // namespace plat::web
