// The event handler's forum and help windows: their web panels, the panels' part of the window-message
// hook and of the frame, and the checks of where a page may lead.
#include "gui/GUIEventHandler.h"

#include "gui/GUIProject.h"
#include "gui/GUIRangeBar.h"
#include "gui/GUIWebPanel.h"
#include "gui/GUIWebWindow.h"
#include "gui/WebWindowRules.h"
#include "platform/core/Files.h"
#include "platform/web/WebAddress.h"
#include "platform/web/WebView.h"
#include "platform/window/WinMessages.h"
#include "renderer/Renderer.h"

#include <filesystem>
#include <initializer_list>

namespace {

// Control ids given to each panel when it is made; OnWebCommand matches the low word of an
// intercepted command against them to know which panel wants to navigate.
constexpr uint32_t kHelpContentsId = 1005;
constexpr uint32_t kHelpPageId = 1006;
constexpr uint32_t kForumId = 1007;
// Slots of m_webPanels, m_webWindows and m_webScrollBars: the help uses slots 0 and 1, the forum
// slot 2.
constexpr size_t kHelpContents = 0, kHelpPage = 1, kForum = 2;
constexpr int32_t kPage = 512;
constexpr uint32_t kFrameColour = 0xFF000000u;
constexpr const char* kForumFolder = "/ingameforum/";

struct Language {
    const char* forum;
    const char* folder;
    const char* contents;
    const char* main;
};

// Any type outside 1 to 3 falls back to entry 0; types 1 and 2 share the same contents and main
// page names and differ only in forum code and folder.
const Language& LanguageOf(int32_t type) {
    static const Language kLanguages[] = {
        {"ENG", "eng", "toc.htm", "mainhelp.htm"},
        {"CTRAD", "tradchin", "toc_cht.htm", "mainhelp_cht.htm"},
        {"CSIMP", "simpchin", "toc_cht.htm", "mainhelp_cht.htm"},
        {"BM", "BM", "toc.htm", "mainhelp.htm"},
    };
    return kLanguages[type >= 1 && type <= 3 ? type : 0];
}

// Only presses count here, not releases or moves; a press is what brings a panel's scroll bars to
// the front.
bool IsButtonDown(uint32_t message) {
    return message == plat::WM_LBUTTONDOWN || message == plat::WM_RBUTTONDOWN || message == plat::WM_MBUTTONDOWN;
}

} // namespace

// Each window is dropped from the root's tree as a handler before it is freed, so no object of the
// tree is left holding it.
void CGUIEventHandler::DestroyWebWindows() {
    for (auto& panel : m_webPanels) DestroyWebPanel(panel);
    for (auto& window : m_webWindows) {
        CGUIObject* noOwner = nullptr;
        if (window && m_root) m_root->ForgetHandler(window.get(), &noOwner);
        window.reset();
    }
}

CGUIWebPanel* CGUIEventHandler::GetWebPanel(int32_t i) const {
    return i >= 0 && i < 3 ? m_webPanels[static_cast<size_t>(i)] : nullptr;
}

// Help panels are offered the message before the forum panel. The first panel that takes it ends
// the search, so one message reaches at most one panel.
int32_t CGUIEventHandler::OnWebMessage(uint32_t message, plat::WPARAM wParam, plat::LPARAM lParam) {
    // A panel that takes a press brings the scroll bars of its window to the front.
    const auto offer = [&](std::initializer_list<size_t> panels) {
        for (size_t i : panels) {
            if (!m_webPanels[i] || !m_webPanels[i]->OnMouseMessage(message, wParam, lParam)) continue;
            // On a press every bar of the group comes forward, so a click on the help page also
            // raises the contents bar.
            if (IsButtonDown(message))
                for (size_t j : panels)
                    if (m_webScrollBars[j]) BringToFront(m_webScrollBars[j]);
            return true;
        }
        return false;
    };
    // Returning 1 makes OnWindowMessage stop there, so a message a panel takes never reaches the
    // command or IME handling.
    return (m_helpShown && offer({kHelpContents, kHelpPage})) || (m_forumShown && offer({kForum})) ? 1 : 0;
}

int32_t CGUIEventHandler::OnWebCommand(plat::WPARAM wParam) {
    // Only navigations a panel intercepted are handled; every other command returns 0 and is left
    // to the window procedure.
    if (plat::HIWORD(wParam) != CGUIWebPanel::kIntercepted) return 0;
    CGUIWebPanel* page = m_webPanels[kHelpPage];
    switch (plat::LOWORD(wParam)) {
    case kHelpContentsId: {
        CGUIWebPanel* contents = m_webPanels[kHelpContents];
        // A link clicked in the contents opens in the page panel, and only when it resolves inside
        // the help folder; otherwise 0 and no navigation happens here.
        if (!contents || !page || !IsHelpAddress(contents->GetUrl(), m_helpBase)) return 0;
        page->Go(contents->GetUrlW());
        return 1;
    }
    case kHelpPageId:
        if (!page || !IsHelpAddress(page->GetUrl(), m_helpBase)) return 0;
        page->Go(page->GetUrlW());
        return 1;
    case kForumId: {
        CGUIWebPanel* forum = m_webPanels[kForum];
        if (!forum || !IsForumAddress(forum->GetUrl(), m_forumBase)) return 0;
        forum->Go(forum->GetUrlW());
        return 1;
    }
    default: return 0;
    }
}

void CGUIEventHandler::PlaceWebFrame(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    const float l = static_cast<float>(left), t = static_cast<float>(top);
    const float r = static_cast<float>(right), b = static_cast<float>(bottom);
    // Corners run top-left, top-right, bottom-left, bottom-right, the order the four-vertex
    // triangle strip in QueueWebFrame needs to fill the rectangle with its two triangles.
    const float corners[4][2] = {{l, t}, {r, t}, {l, b}, {r, b}};
    for (size_t i = 0; i < 4; ++i) {
        // The vertex is cleared first so the fields not set below start from zero rather than from
        // the previous frame.
        m_webFrame[i] = GUIVertex{};
        m_webFrame[i].x = corners[i][0];
        m_webFrame[i].y = corners[i][1];
        m_webFrame[i].colour = kFrameColour;
    }
}

// Id 0 is an unbound bar.
CGUIObject* CGUIEventHandler::FindWebBar(size_t panel) { return m_webScrollBars[panel] ? FindObject(m_webScrollBars[panel]) : nullptr; }

// With no bound bar, nothing happens: no window is made and no position is set.
void CGUIEventHandler::ShowWebObject(size_t panel, int32_t x, int32_t y) {
    CGUIObject* object = FindWebBar(panel);
    if (!object) return;
    if (m_webPanels[panel]) {
        auto& window = m_webWindows[panel];
        if (!window) {
            window = std::make_unique<CGUIWebWindow>();
            // The window gets the address of the panel slot, not the panel, so it reads whatever
            // panel the slot holds later.
            window->SetPanelLink(&m_webPanels[panel]);
            window->SetOwner(this);
        }
        object->SetHandler(window.get());
    }
    object->MoveTo(x, y);
    object->SetEnabled(1);
    object->Show(1);
    BringToFront(m_webScrollBars[panel]);
}

void CGUIEventHandler::HideWebObject(size_t panel) {
    if (CGUIObject* object = FindWebBar(panel)) {
        object->Show(0);
        object->SetEnabled(0);
    }
}

// The panel is made once and reused on later shows; callers skip navigation and placement when it
// is still null.
CGUIWebPanel* CGUIEventHandler::MakeWebPanel(size_t i, uint32_t controlId, plat::HWND parent) {
    if (!m_webPanels[i]) m_webPanels[i] = CreateWebPanel(parent, controlId, m_project ? m_project->GetRenderer() : nullptr);
    return m_webPanels[i];
}

void CGUIEventHandler::ShowForumWindow(int32_t show, const char* userName, const char* forumHost, uint32_t charId,
                                       const char* worldId, int32_t language, plat::HWND parent) {
    // Hiding keeps the panel and its page; the next show navigates it again.
    if (!show) {
        m_forumShown = 0;
        if (m_webPanels[kForum]) m_webPanels[kForum]->ReturnFocus();
        HideWebObject(kForum);
        return;
    }
    const auto [width, height] = ScreenSize();
    // Centred on the back buffer: on a 1024 x 768 screen x = 256 and y = 128, so the frame spans
    // (246, 118) to (781, 645) and the bar sits at (768, 128).
    const int32_t x = (width - kPage) / 2, y = (height - kPage) / 2;
    m_forumShown = 1;
    PlaceWebFrame(x - 10, y - 10, x - 10 + 535, y - 10 + 527);
    if (CGUIWebPanel* panel = MakeWebPanel(kForum, kForumId, parent)) {
        panel->Focus();
        const std::string host = forumHost ? forumHost : "";
        // The base is rebuilt on every show, so a different host takes effect at once; null
        // strings become empty.
        m_forumBase = "http://" + host + kForumFolder;
        const std::string address = m_forumBase + "index.php?Username=" + plat::web::EscapeQueryValue(userName ? userName : "") +
                                    "&CharID=" + std::to_string(charId) + "&Lang=" + LanguageOf(language).forum +
                                    "&WorldID=" + plat::web::EscapeQueryValue(worldId ? worldId : "");
        panel->Go(address.c_str());
        panel->SetRect(x, y, kPage, kPage);
    }
    ShowWebObject(kForum, x + kPage, y);
}

void CGUIEventHandler::ShowHelpWindow(int32_t show, int32_t language, plat::HWND parent) {
    if (!show) {
        m_helpShown = 0;
        for (size_t i : {kHelpContents, kHelpPage}) {
            if (m_webPanels[i]) m_webPanels[i]->ReturnFocus();
            HideWebObject(i);
        }
        return;
    }
    const auto [width, height] = ScreenSize();
    // The help is 640 wide: contents from x - 12, 128 wide, with its bar at x + 116; the page from
    // x + 128 to x + 640, with its bar at x + 640.
    const int32_t x = (width - 640) / 2, y = (height - kPage) / 2;
    m_helpShown = 1;
    PlaceWebFrame(x - 23, y - 10, x - 23 + 676, y - 10 + 527);
    const Language& lang = LanguageOf(language);
    const std::string folder = std::filesystem::current_path().string() + "/help/" + lang.folder + "/";
    // The base is the whole help folder, not the language folder, so links may cross into other
    // languages' help.
    m_helpBase = ResolvedFolder(plat::ResolvePath((std::filesystem::current_path().string() + "/help").c_str()).c_str());
    if (CGUIWebPanel* panel = MakeWebPanel(kHelpContents, kHelpContentsId, parent)) {
        panel->Go(plat::ResolvePath((folder + lang.contents).c_str()).c_str());
        panel->SetRect(x - 12, y, 128, kPage);
    }
    ShowWebObject(kHelpContents, x + 116, y);
    if (CGUIWebPanel* panel = MakeWebPanel(kHelpPage, kHelpPageId, parent)) {
        panel->Go(plat::ResolvePath((folder + lang.main).c_str()).c_str());
        panel->SetRect(x + 128, y, kPage, kPage);
    }
    ShowWebObject(kHelpPage, x + 640, y);
}

std::pair<int32_t, int32_t> CGUIEventHandler::ScreenSize() const {
    CZPH_Renderer* renderer = m_project ? m_project->GetRenderer() : nullptr;
    // Without a renderer the size is 0 x 0 and the windows are centred at negative positions, e.g.
    // a forum x of -256.
    if (!renderer) return {0, 0};
    const plat::D3DSURFACE_DESC& desc = renderer->BackBufferDesc();
    return {static_cast<int32_t>(desc.Width), static_cast<int32_t>(desc.Height)};
}

void CGUIEventHandler::RenderWebPanel(size_t i) {
    CGUIWebPanel* panel = m_webPanels[i];
    if (!panel) return;
    // The frame goes first, behind the panels.
    if (i != kHelpPage) QueueWebFrame();
    panel->Render(m_browseShader);
    if (panel->SizeChanged()) {
        int32_t width = 0, height = 0;
        panel->GetScrollSize(width, height);
        // A zero scroll size leaves the change flag set, so the bar is set up again on a later
        // frame once the page reports its size.
        if (width != 0 && height != 0) {
            if (auto* bar = dynamic_cast<CGUIRangeBar*>(FindWebBar(i))) {
                bar->SetMin(0, 0);
                bar->Refresh(0);
                // The bar scrolls the part below the first 512 rows: a 1500-row page gives a
                // maximum of 988; a page of 512 rows or fewer gives 0.
                bar->SetMax(std::max(0, height - kPage), 0);
                bar->Refresh(0);
                bar->SetPos(0, 0);
            }
            // The flag is cleared even when the bound object is not a range bar, so its range is
            // then never set.
            panel->ClearSizeChange();
        }
    }
}

void CGUIEventHandler::QueueWebFrame() {
    CZPH_Renderer* renderer = m_project ? m_project->GetRenderer() : nullptr;
    if (!renderer) return;
    DrawDesc desc;
    desc.primitiveType = plat::D3DPT_TRIANGLESTRIP;
    desc.stageShader = CGUIObject::kGUIStageShader;
    desc.vertices = m_webFrame.data();
    desc.vertexCount = 4;
    desc.primitiveCount = 2;
    desc.fvf = plat::D3DFVF_XYZRHW | plat::D3DFVF_DIFFUSE | plat::D3DFVF_TEX1;
    desc.stride = sizeof(GUIVertex);
    desc.userShader = m_project->GetUserShader();
    renderer->QueueScreenItem(&desc);
}

void CGUIEventHandler::RenderWebPanels() {
    // The web views are pumped once per frame while any panel exists, even when its window is
    // hidden.
    if (m_webPanels[0] || m_webPanels[1] || m_webPanels[2]) plat::web::WebView::Pump();
    if (m_helpShown) {
        RenderWebPanel(kHelpContents);
        // Both help bars are drawn between the two panels, so the page panel is drawn after them.
        for (size_t i : {kHelpContents, kHelpPage})
            if (CGUIObject* bar = FindWebBar(i)) bar->Draw(nullptr);
        RenderWebPanel(kHelpPage);
    }
    if (m_forumShown) {
        RenderWebPanel(kForum);
        if (CGUIObject* bar = FindWebBar(kForum)) bar->Draw(nullptr);
    }
}
