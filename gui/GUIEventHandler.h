#pragma once
#include "gui/GUIObject.h"
#include "gui/GUIObjectList.h"
#include "platform/core/WinTypes.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

class CGUIIconSlot;
class CGUIIconTable;
class CGUIImage;
class CGUIObject;
class CGUIProject;
class CGUITextBox;
class CZPH_UserShader;
class CZPH_UserShaderCache;
class CMVL_InputMethod;
class CGUIWebPanel;
class CGUIWebWindow;

// Owns the input state of one tree of GUI objects: the root, the object with keyboard focus, the object
// under the pointer and the button state, and the tree's shared tooltip box, its frame and the label boxes.
// Turns the window's pointer, key and character input into object events, and receives back through
// OnEvent every event the objects of its tree report (the base ignores them).
class CGUIEventHandler {
public:
    static constexpr int32_t kLabelBoxes = 50;
    static constexpr int32_t kFrameParts = 5;   // top, right, bottom and left edge, then the background piece

    CGUIEventHandler();   // reads the keyboard layout's code page
    virtual ~CGUIEventHandler();
    CGUIEventHandler(const CGUIEventHandler&) = delete;
    CGUIEventHandler& operator=(const CGUIEventHandler&) = delete;

    virtual CGUIObject* FindObject(uint32_t eventId);
    // data points at the event's words (two i32 for the pointer, one for a key or character, none else).
    virtual void OnEvent(uint32_t eventId, int32_t kind, void* data, CGUIObject* object);
    virtual void AttachRoot(CGUIObject* root);
    // After a load: the label boxes and the tooltip box made afresh with the project's drawing context,
    // then the project's tree attached. A null project detaches: the root goes through AttachRoot (null),
    // which lets go of every pointer into the old tree, so the tree may be deleted right after.
    virtual void AttachProject(CGUIProject* project);
    // Buttons: 1 when the press hit an object, or when an object lies under the released button; the game
    // sees the click only on 0.
    virtual int32_t OnLeftDown(int32_t x, int32_t y);
    virtual int32_t OnLeftUp(int32_t x, int32_t y);
    virtual int32_t OnRightDown(int32_t x, int32_t y);
    virtual int32_t OnRightUp(int32_t x, int32_t y);

    // 1 when the pointer is over an object.
    int32_t OnPointerMove(int32_t x, int32_t y);
    void SetFocus(uint32_t eventId);
    CGUIObject* GetFocus() const { return m_focus; }
    void KillFocus(int32_t notify);
    // Deliver to the focus object; asIs 0 first passes the code through the double-byte assembler of the
    // input code page. 1 when something was delivered.
    int32_t OnControlKey(uint32_t code, int32_t asIs);
    int32_t OnCharacter(uint32_t code, int32_t asIs);
    // Forgets a lead byte waiting for its trail byte.
    void ClearPendingBytes() { m_pendingBytes = 0; }
    void ResetInput();
    // Moves the root's child with that id to the end of the root's children: drawn last, hit first.
    CGUIObjectNode* BringToFront(uint32_t eventId);
    // Appends a committed composition to the focused text box (or scrolling text box); 1 when appended. A
    // handler whose boxes hold texts with rules of their own may refuse a commit first.
    virtual int32_t CommitImeText(const char16_t* text, int32_t n);

    void SetTooltipTextColour(uint32_t colour);
    void SetTooltipBackground(uint32_t colour);
    void SetTooltipEdgeColour(uint32_t colour);
    void SetFrameShown(int32_t flag) { m_frameShown = flag; }
    int32_t IsFrameShown() const { return m_frameShown; }
    CGUITextBox* GetTooltipBox() const { return m_tooltipBox.get(); }
    CGUITextBox* GetLabelBox(int32_t i) const;
    CGUIImage* GetTooltipFrame(int32_t i) const;
    CGUIProject* GetProject() const { return m_project; }
    uint32_t GetProjectKind() const;
    CZPH_UserShader* GetBrowseShader() const { return m_browseShader; }

    // Every window message, before the window procedure's own handling: 1 when the GUI took it (the
    // procedure then returns at once). An input-language change takes the new layout's code page, and a
    // committed composition goes to the focused box.
    int32_t OnWindowMessage(plat::HWND window, uint32_t message, plat::WPARAM wParam, plat::LPARAM lParam);
    // One GUI frame: the tree, the label boxes, the tooltip with its frame, the cursor and the dragged icon.
    // Dirty text is drawn again on the frames of the redraw tick.
    void Render(int32_t ignored);
    // Binds the scroll bar with that id to web panel 0, 1 or 2; it stays hidden and disabled until its
    // window shows it.
    void SetWebScrollBar0(uint32_t eventId) { BindWebScrollBar(0, eventId); }
    void SetWebScrollBar1(uint32_t eventId) { BindWebScrollBar(1, eventId); }
    void SetWebScrollBar2(uint32_t eventId) { BindWebScrollBar(2, eventId); }
    uint32_t GetWebScrollBar(int32_t panel) const { return m_webScrollBars[static_cast<size_t>(panel)]; }
    // The forum: the forum host's page for this player, 512 x 512 in the middle of the screen with the
    // forum's scroll bar at its right; it follows only links that stay under the host's forum folder.
    // Hiding takes only the flag.
    void ShowForumWindow(int32_t show, const char* userName, const char* forumHost, uint32_t charId,
                         const char* worldId, int32_t language, plat::HWND parent);
    // The help: the language's contents beside its main page, from the help folder of the working folder;
    // links open in the page panel when they stay inside the help folder.
    void ShowHelpWindow(int32_t show, int32_t language, plat::HWND parent);
    int32_t IsHelpShown() const { return m_helpShown; }
    int32_t IsForumShown() const { return m_forumShown; }
    // 0 help contents, 1 help page, 2 forum; null until its window is first shown.
    CGUIWebPanel* GetWebPanel(int32_t i) const;
    void SetTickInterval(uint32_t ms) { m_tickInterval = ms; }
    void SetCursorOffset(int32_t x, int32_t y) { m_cursorOffsetX = x; m_cursorOffsetY = y; }
    // The edge in pixels of the cursor object and the dragged icon, built at the next attach.
    void SetCursorSize(int32_t pixels) { m_cursorSize = pixels; }
    // The icon groups of the cursor object and the dragged icon, shown from the first group on each attach.
    void SetIconTable(CGUIIconTable* table) { m_iconTable = table; }
    CGUIIconTable* GetIconTable() const { return m_iconTable; }
    // Makes or resets the cursor object and the dragged icon: four-layer icon slots of the cursor size at
    // the pointer's last position (at (0, 0) before the pointer moved); a new cursor object counts in a cell
    // of character space 0.
    void CreateCursorObjects(CGUIProject* project);
    CGUIIconSlot* GetCursorObject() const { return m_cursor.get(); }
    CGUIIconSlot* GetDraggedIcon() const { return m_dragged.get(); }
    // Gives the composer to the whole tree (and to trees attached later) and links it to this handler.
    void SetInputMethod(CMVL_InputMethod* composer);
    int32_t IsComposing() const;
    void CancelComposition();

    CGUIObject* GetRoot() const { return m_root; }
    CGUIObject* GetTracked() const { return m_tracked; }
    CGUIObject* GetTooltipOwner() const { return m_tooltipOwner; }
    uint32_t GetInputCodePage() const { return m_inputCodePage; }
    int32_t GetPointerX() const { return m_pointerX; }
    int32_t GetPointerY() const { return m_pointerY; }

private:
    // Stores the pointer and moves the cursor object and the dragged icon to it.
    void PlaceAtPointer(int32_t x, int32_t y);
    // The code to deliver, or false while a lead byte waits or the pair is not a character of the page.
    bool Assemble(uint32_t code, int32_t asIs, uint32_t& out);
    bool ConvertPair(uint8_t lead, uint8_t trail, uint32_t& out) const;
    void CreateLabelBoxes();
    void CreateTooltipBox();
    void ReleaseBrowseShader();
    void ReadInputCodePage();
    void BindWebScrollBar(size_t panel, uint32_t eventId);
    void RenderTooltip();
    int32_t OnWebMessage(uint32_t message, plat::WPARAM wParam, plat::LPARAM lParam);
    int32_t OnWebCommand(plat::WPARAM wParam);
    CGUIWebPanel* MakeWebPanel(size_t i, uint32_t controlId, plat::HWND parent);
    CGUIObject* FindWebBar(size_t panel);
    void ShowWebObject(size_t panel, int32_t x, int32_t y);
    void HideWebObject(size_t panel);
    void PlaceWebFrame(int32_t left, int32_t top, int32_t right, int32_t bottom);
    std::pair<int32_t, int32_t> ScreenSize() const;
    void RenderWebPanels();
    void RenderWebPanel(size_t i);
    void QueueWebFrame();
    void DestroyWebWindows();

    int32_t m_buttonState = 1;   // 0 left down, 1 left up, 2 right up, 3 right down
    CGUIObject* m_root = nullptr;
    CGUIObject* m_tracked = nullptr;
    CGUIObject* m_focus = nullptr;
    // The object the last press hit, until its release; none after a press on empty space, whose release
    // then reaches no object (only compared, never used to reach the object).
    const CGUIObject* m_pressed = nullptr;
    int32_t m_pointerX = -1;
    int32_t m_pointerY = -1;
    CGUIObject* m_tooltipOwner = nullptr;
    std::array<std::unique_ptr<CGUIImage>, kFrameParts> m_frame;
    int32_t m_frameShown = 0;
    uint32_t m_tooltipTextColour = 0xFF111111u;
    uint32_t m_tooltipBackground = 0xFFFFFFFFu;
    uint32_t m_tooltipEdge = 0xFF000000u;
    int32_t m_pendingBytes = 0;
    uint8_t m_leadByte = 0;
    uint32_t m_inputCodePage = 0;
    CZPH_UserShader* m_browseShader = nullptr;
    CZPH_UserShaderCache* m_shaderOwner = nullptr;   // holds the browse shader
    std::unique_ptr<CGUITextBox> m_tooltipBox;
    std::array<std::unique_ptr<CGUITextBox>, kLabelBoxes> m_labelBoxes;
    CGUIProject* m_project = nullptr;
    int32_t m_cursorSize = 32;
    int32_t m_cursorOffsetX = 26;
    int32_t m_cursorOffsetY = 26;
    CGUIIconTable* m_iconTable = nullptr;
    std::unique_ptr<CGUIIconSlot> m_cursor;
    std::unique_ptr<CGUIIconSlot> m_dragged;
    uint32_t m_lastTick = 0;
    uint32_t m_tickInterval = 150;
    std::array<uint32_t, 3> m_webScrollBars{};
    CMVL_InputMethod* m_inputMethod = nullptr;
    std::array<CGUIWebPanel*, 3> m_webPanels{};
    std::array<std::unique_ptr<CGUIWebWindow>, 3> m_webWindows;
    int32_t m_helpShown = 0;    // web panels 0 and 1 in use
    int32_t m_forumShown = 0;   // web panel 2 in use
    std::string m_forumBase;    // links of the forum stay under it
    std::string m_helpBase;     // the resolved help folder: links of the help stay inside it
    GUIQuad m_webFrame{};       // behind the panels of the window shown
};
