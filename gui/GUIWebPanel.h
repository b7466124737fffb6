#pragma once
#include "gui/GUIObject.h"
#include "gui/WebFormData.h"
#include "platform/core/Handle.h"
#include "platform/core/WinTypes.h"
#include "platform/web/WebView.h"

#include <cstdint>
#include <string>

class CZPH_Renderer;
class CZPH_UserShader;
struct CZPH_Texture;

// A web page drawn into the interface: an offscreen page copied into a 512 x 512 texture and queued as a
// screen quad where the panel stands. The panel never follows a link or a form by itself: each navigation
// the page starts is cancelled and reported to the parent window as WM_COMMAND with the control id and
// notification 2; a page loaded by Go reports 3 when it has finished.
class CGUIWebPanel {
public:
    static constexpr int32_t kTextureEdge = 512;
    static constexpr uint16_t kIntercepted = 2;
    static constexpr uint16_t kLoaded = 3;
    static constexpr uint32_t kCaptureInterval = 150;   // ms between captures without a new frame

    CGUIWebPanel() = default;
    ~CGUIWebPanel() { Close(); }
    CGUIWebPanel(const CGUIWebPanel&) = delete;
    CGUIWebPanel& operator=(const CGUIWebPanel&) = delete;

    // 1, or 0 when the page or its texture cannot be made (nothing is then left).
    int32_t Create(plat::HWND parent, uint32_t controlId, CZPH_Renderer* renderer);
    void Close();
    // A new page file to write HTML into, then load with Go (); null while one is open or when none can
    // be made. The files live in a folder only this user can enter.
    plat::HANDLE Ready();
    // Loads an address (a path is taken as a local file), or with none the page just written.
    void Go(const char* address);
    void Go(const char16_t* address);
    void SetRect(int32_t x, int32_t y, int32_t width, int32_t height);
    // Button messages of the main window: 1 when taken. While the panel holds the keyboard focus, key and
    // character messages go to the page and are taken too.
    int32_t OnMouseMessage(uint32_t message, plat::WPARAM wParam, plat::LPARAM lParam);
    void Focus() { m_focused = true; }
    // The keyboard focus back to the parent window.
    void ReturnFocus();
    int32_t HasFocus() const { return m_focused ? 1 : 0; }
    // Copies the newest page into the texture when due and queues the page quad with the shader.
    void Render(CZPH_UserShader* shader);
    const char* GetUrl() const { return m_url.c_str(); }
    const char16_t* GetUrlW() const { return m_urlW.c_str(); }
    int32_t HasUrl() const { return m_url.empty() ? 0 : 1; }
    // Names compared without case; null when absent.
    const char* FindFormValue(const char* name) const;
    void GetScrollSize(int32_t& width, int32_t& height) { m_view.GetScrollSize(width, height); }
    void ScrollTo(int32_t x, int32_t y);
    int32_t IsReady() const { return m_ready; }
    // Set by each finished load until the owner has taken the new page's scroll size.
    bool SizeChanged() const { return m_sizeChanged; }
    void ClearSizeChange() { m_sizeChanged = false; }
    CZPH_Texture* GetTexture() const { return m_texture; }

private:
    bool OnNavigate(const char* address);
    void OnLoadFinished();
    void CopyFrame();
    void DeletePageFile();
    void Notify(uint16_t code);

    plat::web::WebView m_view;
    plat::HWND m_parent = nullptr;
    uint32_t m_controlId = 0;
    CZPH_Renderer* m_renderer = nullptr;
    CZPH_Texture* m_texture = nullptr;
    GUIQuad m_pageQuad{};
    int32_t m_x = 0, m_y = 0, m_width = 200, m_height = 200;
    uint32_t m_lastCapture = 0;
    uint64_t m_copiedFrame = 0;
    bool m_dirty = true;
    bool m_focused = false;
    bool m_sizeChanged = false;
    int32_t m_ready = 0;
    // Bit 1: a load is under way; bit 2: inside Go.
    uint32_t m_navigation = 0;
    // Loads begun by Go whose navigation the engine has yet to put to the filter: it decides after Go
    // returns, so Go can be called again (one report each) before the first decision comes.
    uint32_t m_ownNavigations = 0;
    bool m_postAfterLoad = false;
    std::string m_pageFile;       // the written page, deleted when the next page is shown or at close
    std::string m_writing;        // the page being written
    plat::HANDLE m_writingFile = nullptr;
    std::string m_url;
    std::u16string m_urlW;
    WebFormData m_form;
};

// A created panel, or null when it cannot be made.
CGUIWebPanel* CreateWebPanel(plat::HWND parent, uint32_t controlId, CZPH_Renderer* renderer);
// Closes and frees the panel and clears the pointer.
void DestroyWebPanel(CGUIWebPanel*& panel);
