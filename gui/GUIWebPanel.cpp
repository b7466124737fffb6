/*
 * Hosts an offscreen web view as an interface panel. Create builds the view and a managed texture,
 * and Render copies new frames into it and queues a screen quad. Pages come either from an address
 * or from a file opened by Ready, written by the caller and loaded by Go with no address. Every
 * navigation the page starts itself passes through OnNavigate, which cancels it, keeps its address
 * and form data, and posts a notification. Loads begun by Go are let through by counting them in
 * m_ownNavigations. Mouse and key messages reach the page only inside the panel's rectangle or
 * while it holds the focus.
 */
#include "gui/GUIWebPanel.h"

#include "platform/core/Clock.h"
#include "platform/core/DebugOutput.h"
#include "platform/core/Files.h"
#include "platform/core/LastError.h"
#include "platform/core/Utf16.h"
#include "platform/web/PageFolder.h"
#include "platform/web/WebAddress.h"
#include "platform/window/Input.h"
#include "platform/window/MessageQueue.h"
#include "platform/window/VirtualKeys.h"
#include "platform/window/WinMessages.h"
#include "platform/window/Window.h"
#include "renderer/Renderer.h"

#include <strings.h>

#include <cstdio>
#include <cstring>

namespace {

constexpr uint32_t kLoading = 2;
constexpr uint32_t kInsideGo = 4;
// Page files are named wbf0.html to wbf99999.html.
constexpr uint32_t kPageFileRange = 100000;

// Shift, Control and Alt as the key messages taken so far left them.
uint32_t HeldModifiers() {
    using plat::web::WebView;
    // GetKeyState's result is negative while the key is down.
    return (plat::GetKeyState(plat::VK_SHIFT) < 0 ? WebView::kShift : 0) |
           (plat::GetKeyState(plat::VK_CONTROL) < 0 ? WebView::kControl : 0) |
           (plat::GetKeyState(plat::VK_MENU) < 0 ? WebView::kAlt : 0);
}

// An address as given, or a local path made into its "file:" address.
std::string AddressOf(const char* text) {
    return text[0] == '/' ? plat::web::FileAddress(text) : std::string(text);
}

} // namespace

CGUIWebPanel* CreateWebPanel(plat::HWND parent, uint32_t controlId, CZPH_Renderer* renderer) {
    auto* panel = new CGUIWebPanel;
    if (panel->Create(parent, controlId, renderer)) return panel;
    delete panel;
    return nullptr;
}

void DestroyWebPanel(CGUIWebPanel*& panel) {
    delete panel;
    panel = nullptr;
}

int32_t CGUIWebPanel::Create(plat::HWND parent, uint32_t controlId, CZPH_Renderer* renderer) {
    // Closing first lets a used panel be created again without leaking its view, texture or files.
    Close();
    m_parent = parent;
    m_controlId = controlId;
    m_renderer = renderer;
    m_dirty = true;
    m_width = m_height = 200;
    for (GUIVertex& v : m_pageQuad) v = GUIVertex{};
    if (!renderer || !m_view.Create(m_width, m_height)) return 0;
    // The callbacks hold this pointer, and Close destroys the view before anything else.
    m_view.SetNavigationFilter([this](const char* address) { return OnNavigate(address); });
    m_view.SetLoadFinished([this] { OnLoadFinished(); });
    auto* texture = new CZPH_Texture;
    std::snprintf(texture->name, sizeof texture->name, "webpanel_%u", controlId);
    texture->format = plat::D3DFMT_X8R8G8B8;
    texture->flags = kTexture2D | kTextureManaged;
    texture->mipLevels = 1;
    texture->width = kTextureEdge;
    texture->height = kTextureEdge;
    if (plat::FAILED(renderer->TextureManager().CreateTexture(texture, 1))) {   // the manager has freed it
        m_view.Destroy();
        return 0;
    }
    m_texture = texture;
    return 1;
}

void CGUIWebPanel::Close() {
    m_view.Destroy();
    // A page still being written is abandoned: its file is closed and deleted.
    if (m_writingFile) {
        plat::CloseHandle(m_writingFile);
        plat::DeleteFileA(m_writing.c_str());
        m_writingFile = nullptr;
    }
    DeletePageFile();
    if (m_texture && m_renderer) m_renderer->TextureManager().Release(m_texture);
    m_texture = nullptr;
    m_url.clear();
    m_urlW.clear();
    m_form.clear();
    m_navigation = 0;
    m_ownNavigations = 0;
    m_ready = 0;
    m_focused = false;
}

plat::HANDLE CGUIWebPanel::Ready() {
    if (m_writingFile) return nullptr;
    const std::string& folder = plat::web::PageFolder();
    if (folder.empty()) return nullptr;
    // The search starts from the tick count in tenths of a second and then walks upward, wrapping.
    // For example, 12345678 ms gives 23457, so the first name tried is "/wbf23457.html".
    uint32_t number = (plat::GetTickCount() / 100 + 1) % kPageFileRange;
    for (uint32_t tries = 0; tries < kPageFileRange; ++tries, number = (number + 1) % kPageFileRange) {
        char name[32];
        std::snprintf(name, sizeof name, "/wbf%u.html", number);
        const std::string path = folder + name;
        plat::HANDLE file = plat::CreateFileA(path.c_str(), plat::GENERIC_WRITE, 0, &plat::kOwnerOnly,
                                              plat::CREATE_NEW, 0, nullptr);
        if (file != plat::INVALID_HANDLE_VALUE) {
            m_writing = path;
            m_writingFile = file;
            return file;
        }
        // CREATE_NEW fails on a taken name, which moves the search to the next number. Any other
        // error ends it.
        if (plat::GetLastError() != plat::ERROR_FILE_EXISTS) return nullptr;
    }
    return nullptr;
}

void CGUIWebPanel::Go(const char16_t* address) {
    if (!address) return Go(static_cast<const char*>(nullptr));
    Go(plat::Utf16ToUtf8(address).c_str());
}

void CGUIWebPanel::Go(const char* address) {
    // An address and an open page file exclude each other: Go with an address needs nothing Ready,
    // and Go without one needs a file Ready.
    if (address && m_writingFile) {
        plat::OutputDebugStringA("Webform error: tried to Go() to a url, but something was Ready().");
        return;
    }
    if (!address && !m_writingFile) {
        plat::OutputDebugStringA("Webform error: tried to Go(), but nothing was Ready().");
        return;
    }
    m_postAfterLoad = false;
    // kInsideGo keeps a load that finishes during Load from posting kLoaded itself. The count lets
    // the filter pass this navigation.
    m_navigation = kLoading | kInsideGo;
    ++m_ownNavigations;
    std::string target;
    if (address) {
        target = AddressOf(address);
    } else {
        // The file is closed before the view is asked to load it.
        plat::CloseHandle(m_writingFile);
        m_writingFile = nullptr;
        target = plat::web::FileAddress(m_writing);
    }
    m_view.Load(target.c_str());
    // The previous page file goes only after the new load has begun. The file just loaded is then
    // kept as the current page.
    DeletePageFile();
    if (!address) m_pageFile = std::move(m_writing);
    m_writing.clear();
    // If the load finished inside Load, the kLoaded notification held back there is posted now.
    if (m_postAfterLoad) Notify(kLoaded);
    m_navigation &= ~kInsideGo;
}

bool CGUIWebPanel::OnNavigate(const char* address) {
    // Decisions arrive in order, so the first pending ones belong to Go and are allowed.
    if (m_ownNavigations > 0) {
        --m_ownNavigations;
        return true;
    }
    m_url = address;
    m_urlW = plat::web::ToUtf16(m_url);
    // The intercepted address and its form fields stay readable through GetUrl and FindFormValue
    // until the next interception.
    m_form = DecodeFormData(address);
    Notify(kIntercepted);
    return false;
}

void CGUIWebPanel::OnLoadFinished() {
    m_postAfterLoad = true;
    m_navigation &= ~kLoading;
    DeletePageFile();
    m_dirty = true;
    m_sizeChanged = true;
    if (m_navigation & kInsideGo) return;
    m_ready = 1;
    Notify(kLoaded);
}

void CGUIWebPanel::Notify(uint16_t code) {
    // The low word holds the control id and the high word the code. For example, id 7 with
    // kIntercepted gives 0x00020007.
    const plat::WPARAM wParam = (m_controlId & 0xFFFFu) | static_cast<plat::WPARAM>(code) << 16;
    plat::PostMessage(m_parent, plat::WM_COMMAND, wParam, 0);
}

void CGUIWebPanel::DeletePageFile() {
    if (m_pageFile.empty()) return;
    plat::DeleteFileA(m_pageFile.c_str());
    m_pageFile.clear();
}

void CGUIWebPanel::SetRect(int32_t x, int32_t y, int32_t width, int32_t height) {
    m_x = x;
    m_y = y;
    m_width = width;
    m_height = height;
    m_view.SetSize(width, height);
    m_dirty = true;
}

void CGUIWebPanel::ReturnFocus() {
    m_focused = false;
    if (m_parent) plat::SetFocus(m_parent);
}

int32_t CGUIWebPanel::OnMouseMessage(uint32_t message, plat::WPARAM wParam, plat::LPARAM lParam) {
    if (!m_view.Ok()) return 0;
    if (m_focused) {
        switch (message) {
        case plat::WM_KEYDOWN:
        case plat::WM_KEYUP:
            m_view.VirtualKey(static_cast<uint32_t>(wParam), message == plat::WM_KEYDOWN, HeldModifiers());
            m_dirty = true;
            return 1;
        case plat::WM_CHAR:
            m_view.Character(static_cast<char16_t>(wParam));
            m_dirty = true;
            return 1;
        default: break;
        }
    }
    // Only WM_LBUTTONDOWN through WM_MBUTTONUP are handled, and the double clicks in that range
    // are refused.
    if (message < plat::WM_LBUTTONDOWN || message > plat::WM_MBUTTONUP) return 0;
    if (message == plat::WM_LBUTTONDBLCLK || message == plat::WM_RBUTTONDBLCLK) return 0;
    // The coordinates are sign-extended, so positions left of or above the window stay negative.
    const int32_t x = static_cast<int16_t>(plat::LOWORD(static_cast<uintptr_t>(lParam)));
    const int32_t y = static_cast<int16_t>(plat::HIWORD(static_cast<uintptr_t>(lParam)));
    // A click outside the rectangle, whose edges count as inside, hands the focus back and is not
    // taken.
    if (x < m_x || x > m_x + m_width || y < m_y || y > m_y + m_height) {
        ReturnFocus();
        return 0;
    }
    m_focused = true;
    m_dirty = true;
    // The right button is taken and kept from the page: the engine would wait for a context menu that
    // never shows, and take no more input.
    if (message == plat::WM_RBUTTONDOWN || message == plat::WM_RBUTTONUP) return 1;
    const bool middle = message == plat::WM_MBUTTONDOWN || message == plat::WM_MBUTTONUP;
    const bool pressed = message == plat::WM_LBUTTONDOWN || message == plat::WM_MBUTTONDOWN;
    m_view.PointerButton(x - m_x, y - m_y, middle ? plat::web::WebView::kMiddle : plat::web::WebView::kLeft, pressed);
    return 1;
}

void CGUIWebPanel::Render(CZPH_UserShader* shader) {
    if (!m_view.Ok() || !m_texture) return;
    // A new frame serial marks the copy as stale.
    if (m_view.FrameSerial() != m_copiedFrame) m_dirty = true;
    const uint32_t now = plat::GetTickCount();
    // Unsigned subtraction keeps the interval right across a tick-count wrap.
    if (now - m_lastCapture >= kCaptureInterval || m_dirty) {
        m_lastCapture = now;
        m_dirty = false;
        CopyFrame();
    }
    const float l = static_cast<float>(m_x), t = static_cast<float>(m_y);
    const float r = l + static_cast<float>(m_width), b = t + static_cast<float>(m_height);
    // Only the top-left width by height of the texture is sampled. For example, a width of 256
    // gives u = 0.5.
    const float u = static_cast<float>(m_width) / kTextureEdge, v = static_cast<float>(m_height) / kTextureEdge;
    // The corners are in triangle-strip order: top-left, top-right, bottom-left, bottom-right.
    const float corners[4][4] = {{l, t, 0, 0}, {r, t, u, 0}, {l, b, 0, v}, {r, b, u, v}};
    for (size_t i = 0; i < 4; ++i) {
        GUIVertex& vertex = m_pageQuad[i];
        vertex.x = corners[i][0];
        vertex.y = corners[i][1];
        vertex.z = 0;
        // With XYZRHW vertices, x and y are screen pixels and are not transformed.
        vertex.rhw = 1.0f;
        vertex.colour = 0xFFFFFFFFu;
        vertex.u = corners[i][2];
        vertex.v = corners[i][3];
    }
    DrawDesc desc;
    desc.primitiveType = plat::D3DPT_TRIANGLESTRIP;
    desc.stageShader = CGUIObject::kGUIStageShader;
    desc.vertices = m_pageQuad.data();
    desc.vertexCount = 4;
    desc.primitiveCount = 2;
    desc.fvf = plat::D3DFVF_XYZRHW | plat::D3DFVF_DIFFUSE | plat::D3DFVF_TEX1;
    desc.stride = sizeof(GUIVertex);
    desc.userShader = shader;
    desc.textures.textures[0] = m_texture;
    desc.textures.count = 1;
    m_renderer->QueueScreenItem(&desc);
}

void CGUIWebPanel::CopyFrame() {
    const int32_t width = m_view.FrameWidth(), height = m_view.FrameHeight();
    // The serial is recorded even when the frame is skipped, so an oversized frame is not retried
    // until a new one arrives.
    m_copiedFrame = m_view.FrameSerial();
    if (width == 0 || width > kTextureEdge || height > kTextureEdge) return;   // the texture cannot hold it
    const plat::RECT frame{0, 0, width, height};
    // The source pitch is four bytes per pixel.
    m_texture->Texture2D()->UpdateFromMemory(0, &frame, m_view.FrameRow(0), width * 4);
}

void CGUIWebPanel::ScrollTo(int32_t x, int32_t y) {
    m_view.ScrollTo(x, y);
    m_dirty = true;
}

const char* CGUIWebPanel::FindFormValue(const char* name) const {
    // The first matching name wins.
    for (const auto& [key, value] : m_form)
        if (strcasecmp(key.c_str(), name) == 0) return value.c_str();
    return nullptr;
}
