#pragma once
#include "gui/GUIObjectList.h"
#include "platform/gfx/D3D9Types.h"

#include <array>
#include <cstdint>
#include <string>

class CGUIEventHandler;
class CGUIIconTable;
class CGUIMask;
class CGUITextBox;
class CMVL_InputMethod;
class CZPH_LogWriter;
class CZPH_Renderer;
class CZPH_UserShader;
struct CZPH_Texture;
struct DrawDesc;

// A pre-transformed vertex with a diffuse colour and one texture coordinate set (vertex format 0x144).
struct GUIVertex {
    float x = 0, y = 0, z = 0, rhw = 1.0f;
    uint32_t colour = 0xFFFFFFFFu;
    float u = -1.0f, v = -1.0f;
};
static_assert(sizeof(GUIVertex) == 28);

// Top-left, top-right, bottom-left, bottom-right: triangle-strip order.
using GUIQuad = std::array<GUIVertex, 4>;

struct GUIRect {
    int32_t x, y, width, height;
};

// The event kinds every enabled object reports to its handler.
enum GUIEventKind : int32_t {
    kGUIEventLeftDown = 0,
    kGUIEventLeftUp = 1,
    kGUIEventRightUp = 2,
    kGUIEventRightDown = 3,
    kGUIEventChar = 4,
    kGUIEventMouseMove = 5,
    kGUIEventEnter = 7,
    kGUIEventLeave = 8,
    kGUIEventScroll = 13,
    kGUIEventLineClicked = 15,
    kGUIEventFocusGained = 17,
    kGUIEventFocusLost = 18,
    kGUIEventKey = 19,
};

// Anchoring of an object to the screen, applied once on its next SetQuad.
enum GUILayoutFlags : uint32_t {
    kGUILayoutLeft = 0x01,
    kGUILayoutRight = 0x02,
    kGUILayoutTop = 0x04,
    kGUILayoutBottom = 0x08,
    kGUILayoutCentre = 0x10,
    kGUILayoutScaleX = 0x20,
    kGUILayoutScaleY = 0x40,
};

// Every element of a UI project: a screen quad with a colour and a texture, a tree of children, the inner
// parts of composite widgets and owned decorations. Input that reaches an enabled object goes through its
// pre-hook and second hook to its handler, then on to the part it concerns.
class CGUIObject {
public:
    static constexpr int32_t kTypeImage = 0;
    static constexpr int32_t kTypeTextBox = 8;
    static constexpr int32_t kTypeScrollTextBox = 10;
    static constexpr int32_t kTypeIconSlot = 13;
    static constexpr int32_t kTypeBase = 50;
    static constexpr uint32_t kDisabledColour = 0xFF808080u;
    // The renderer's stage shader that GUI items are drawn with.
    static constexpr uint16_t kGUIStageShader = 7;

    explicit CGUIObject(int32_t type = kTypeBase);
    CGUIObject(int32_t type, CZPH_Renderer* renderer, const GUIQuad& vertices);
    virtual ~CGUIObject();
    CGUIObject(const CGUIObject&) = delete;
    CGUIObject& operator=(const CGUIObject&) = delete;

    // Pre-hooks: widgets react here before the handler hears of the event.
    virtual void OnPreKey(int32_t) {}
    virtual void OnPreChar(int32_t) {}
    virtual void OnPreMouseMove(int32_t, int32_t) {}
    virtual void OnPreLeftUp(int32_t, int32_t) {}
    virtual void OnPreLeftDown(int32_t, int32_t) {}
    virtual void OnPreFocusGained() { m_focused = 1; }
    virtual void OnPreFocusLost() { m_focused = 0; }
    virtual void OnPreRightDown(int32_t, int32_t) {}
    virtual void OnPreRightUp(int32_t, int32_t) {}
    virtual void OnPreEnter() {}
    virtual void OnPreLeave() {}
    // Absolute: take the vertices' positions; otherwise follow the parent's last move. Layout flags win over
    // both. Children follow.
    virtual void SetQuad(const GUIQuad* vertices, int32_t absolute);
    virtual void InitFromProject(CZPH_Renderer* renderer, const GUIQuad& vertices);
    // Queues the object's quad, its parts, decorations, outline and children (only while shown), and shows
    // the tooltip of a hovered object once its delay is over. A null shader: each object's own.
    virtual void Draw(CZPH_UserShader* shader);
    virtual void SetEnabled(int32_t flag);
    virtual void SetQuadAbsolute(const GUIQuad& vertices) { SetQuad(&vertices, 1); }

    // The event flow: 0 from a disabled object (focus events excepted), else 1.
    virtual int32_t OnKey(int32_t key);
    virtual int32_t OnChar(int32_t ch);
    virtual int32_t OnMouseMove(int32_t x, int32_t y);
    virtual int32_t OnLeftUp(int32_t x, int32_t y);
    virtual int32_t OnLeftDown(int32_t x, int32_t y);
    virtual int32_t OnRightDown(int32_t x, int32_t y);
    virtual int32_t OnRightUp(int32_t x, int32_t y);
    virtual int32_t OnEnter();
    virtual int32_t OnLeave();
    virtual int32_t OnFocusLost();
    virtual int32_t OnFocusGained();

    // Second hooks, run after the pre-hooks.
    virtual void OnKeyHook(int32_t) {}
    virtual void OnCharHook(int32_t) {}
    virtual void OnMouseMoveHook(int32_t, int32_t) {}
    virtual void OnLeftUpHook(int32_t, int32_t) {}
    virtual void OnFocusLostHook() {}
    virtual void OnFocusGainedHook() {}
    virtual void OnLeftDownHook(int32_t, int32_t) {}
    virtual void OnRightDownHook(int32_t, int32_t) {}
    virtual void OnRightUpHook(int32_t, int32_t) {}
    virtual void OnEnterHook() {}
    virtual void OnLeaveHook() {}

    // Keeps width and height; the top-left corner goes to (x, y) and the children move along.
    virtual void MoveTo(int32_t x, int32_t y);

    void Show(int32_t flag);
    int32_t IsShown() const { return m_shown; }
    int32_t IsEnabled() const { return m_enabled; }
    int32_t IsStillShown() const { return m_stillShown; }
    int32_t IsFocused() const { return m_focused; }
    int32_t IsHovered() const { return m_hovered; }
    int32_t EnabledChanged() const { return m_enabledChanged; }

    void SetColour(uint32_t colour);
    uint32_t GetColour() const { return m_colour; }
    void SetFlashColour(uint32_t colour);
    uint32_t GetFlashColour() const { return m_flashColour; }
    void StartFlash();
    void StopFlash();
    int32_t IsFlashing() const { return m_flashing; }

    void ShowOutline() { m_outlineShown = 1; }
    void HideOutline() { m_outlineShown = 0; }
    int32_t IsOutlineShown() const { return m_outlineShown; }
    void SetOutlineColour(uint32_t colour);
    const std::array<GUIVertex, 8>& GetOutline() const { return m_outline; }

    void SetTexture(CZPH_Texture* texture, CGUIMask* mask) { m_texture = texture; m_mask = mask; }
    CZPH_Texture* GetTexture() const { return m_texture; }
    // Drawn instead of the texture while set.
    void SetOverrideTexture(CZPH_Texture* texture) { m_overrideTexture = texture; }
    // A prepared item queued instead of the quad while set; null returns the object to its quad.
    void SetDrawRecord(DrawDesc* record) { m_drawRecord = record; }
    DrawDesc* GetDrawRecord() const { return m_drawRecord; }
    CGUIMask* GetMask() const { return m_mask; }

    void SetSize(int32_t width, int32_t height);
    GUIRect GetRect() const;
    void GetPosition(int32_t& x, int32_t& y) const;
    const GUIQuad& GetVertices() const { return m_quad; }
    const GUIQuad& GetInitialQuad() const { return m_initialQuad; }
    void SetVertexPositions(const GUIQuad& vertices);

    // Copies n UTF-16 units and takes the tooltip from its owner, so the new text shows afresh.
    void SetTooltipText(const char16_t* text, int32_t n);
    void ClearTooltip();
    int32_t GetTooltipLength() const { return static_cast<int32_t>(m_tooltip.size()); }
    const std::u16string& GetTooltipText() const { return m_tooltip; }
    void SetTooltipColour(uint32_t colour) { m_tooltipColour = colour; }
    uint32_t GetTooltipColour() const { return m_tooltipColour; }
    void SetTooltipDelay(float seconds);
    float GetTooltipDelay() const { return m_tooltipDelay; }
    float GetHoverStart() const { return m_hoverStart; }

    void SetType(int32_t type) { m_type = type; }
    int32_t GetType() const { return m_type; }
    void SetEventId(uint32_t id) { m_eventId = id; }
    uint32_t GetEventId() const { return m_eventId; }
    void SetParent(CGUIObject* parent) { m_parent = parent; }
    CGUIObject* GetParent() const { return m_parent; }
    void SetContainer(int32_t flag) { m_container = flag; }
    int32_t IsContainer() const { return m_container; }
    void SetSeeThrough(int32_t flag) { m_seeThrough = flag; }
    int32_t IsSeeThrough() const { return m_seeThrough; }
    void SetLayoutFlags(uint32_t flags) { m_layoutFlags = flags; }
    uint32_t GetLayoutFlags() const { return m_layoutFlags; }
    void SetRenderer(CZPH_Renderer* renderer) { m_renderer = renderer; }
    CZPH_Renderer* GetRenderer() const { return m_renderer; }
    CGUIEventHandler* GetHandler() const { return m_handler; }
    CGUIObjectList& GetChildList() { return m_children; }
    CGUIObjectList& GetPartList() { return m_parts; }
    CGUIObjectList& GetDecorationList() { return m_decorations; }

    // Recursive over the children.
    void SetHandler(CGUIEventHandler* handler);
    // The handler whose root this object is, or null; set and cleared by the handler.
    void SetRootOf(CGUIEventHandler* handler) { m_rootOf = handler; }
    // This object and everything it owns let go of a handler that goes: those reporting to it report to none,
    // and those whose tooltip owner slot is the handler's lose their tooltip.
    void ForgetHandler(const CGUIEventHandler* handler, CGUIObject* const* ownerSlot);
    void AttachTooltip(CGUITextBox* box, CGUIObject** ownerSlot);
    CGUITextBox* GetTooltipBox() const { return m_tooltipBox; }
    // Recursive over decorations, parts and children.
    void SetUserShader(CZPH_UserShader* shader);
    CZPH_UserShader* GetUserShader() const { return m_userShader; }
    void SetLogger(CZPH_LogWriter* logger);
    CZPH_LogWriter* GetLogger() const { return m_logger; }
    void SetInputMethod(CMVL_InputMethod* composer);
    void SetIconTable(CGUIIconTable* table);
    CGUIIconTable* GetIconTable() const { return m_iconTable; }
    CMVL_InputMethod* GetInputMethod() const { return m_inputMethod; }

    // Depth first through the children; a container is searched through its children only.
    CGUIObject* FindById(uint32_t id);
    CGUIObjectNode* FindNodeById(uint32_t id, CGUIObjectNode* node);
    // The topmost enabled object under the point in this subtree, or null.
    CGUIObject* HitTest(int32_t x, int32_t y);
    // Passes a pointer move on by the last button action (0 left down, 1 left up, 2 right up, 3 right down):
    // with the left button held the tracked object keeps the pointer; with the buttons up the object under
    // it (hit) enters, moves and takes over from the tracked one, which leaves; with the right button held
    // nothing moves.
    static void RoutePointerMove(int32_t buttonState, CGUIObject* hit, CGUIObject*& tracked, int32_t x, int32_t y);

    int32_t GetLastPointerX() const { return m_lastX; }
    int32_t GetLastPointerY() const { return m_lastY; }

protected:
    // The eight outline vertices from the quad's corners.
    void BuildOutline();
    // Eight f32 as (u, v) of top-left, top-right, bottom-right, bottom-left onto the quad in strip order.
    void ApplyTexCoords(const float* uv);
    // After a text redraw: the object was shown and its enabled state changed long enough ago.
    void ClearRedrawMarks() { m_stillShown = 0; m_enabledChanged = 0; }
    bool Contains(int32_t x, int32_t y) const;
    void Report(int32_t kind, void* data);
    bool OwnsTooltip() const { return m_tooltipOwner && *m_tooltipOwner == this; }
    // Calls f on every decoration, part and child.
    template <class F>
    void ForEachOwned(F&& f) {
        m_decorations.ForEach(f);
        m_parts.ForEach(f);
        m_children.ForEach(f);
    }

    int32_t m_focused = 0;
    int32_t m_hovered = 0;
    GUIQuad m_quad{};
    GUIQuad m_initialQuad{};

private:
    void ApplyLayout();
    // A screen item of the GUI's stage shader from the object's own vertices.
    void QueueItem(plat::D3DPRIMITIVETYPE type, GUIVertex* vertices, uint32_t count, uint32_t primitives,
                   CZPH_UserShader* shader, CZPH_Texture* texture);
    void ShowTooltip();
    CGUIObject* PartAt(int32_t x, int32_t y) const;

    std::array<GUIVertex, 8> m_outline{};
    int32_t m_outlineShown = 0;
    int32_t m_flashing = 0;
    uint32_t m_flashColour = 0xFFFF0000u;
    int32_t m_lastPartAction = 1;        // 0 left down, 1 left up, 2 right up, 3 right down
    CGUIObject* m_trackedPart = nullptr;
    CGUIObject* m_activePart = nullptr;
    CGUIObject** m_tooltipOwner = nullptr;
    GUIQuad m_previousQuad{};
    CZPH_Texture* m_texture = nullptr;
    CZPH_Texture* m_overrideTexture = nullptr;
    int32_t m_shown = 1;
    int32_t m_enabled = 1;
    int32_t m_container = 0;
    int32_t m_type;
    uint32_t m_eventId = 0;
    CGUIObject* m_parent = nullptr;
    uint32_t m_colour = 0xFFFFFFFFu;
    uint32_t m_layoutFlags = 0;
    CZPH_Renderer* m_renderer = nullptr;
    CGUIEventHandler* m_handler = nullptr;
    CGUIObjectList m_children;
    CGUIObjectList m_parts;
    CGUIObjectList m_decorations;
    int32_t m_lastX = -1;
    int32_t m_lastY = -1;
    int32_t m_stillShown = 0;
    CZPH_UserShader* m_userShader = nullptr;
    std::u16string m_tooltip;
    float m_hoverStart = 0;
    float m_tooltipDelay = 1.0f;
    int32_t m_enabledChanged = 0;
    CGUITextBox* m_tooltipBox = nullptr;
    CGUIEventHandler* m_rootOf = nullptr;
    CGUIMask* m_mask = nullptr;
    CZPH_LogWriter* m_logger = nullptr;
    CMVL_InputMethod* m_inputMethod = nullptr;
    CGUIIconTable* m_iconTable = nullptr;
    DrawDesc* m_drawRecord = nullptr;
    uint32_t m_tooltipColour = 0xFF111111u;
    int32_t m_seeThrough = 0;
};

// A textured picture (type 0).
class CGUIImage : public CGUIObject {
public:
    CGUIImage() : CGUIObject(kTypeImage) {}
    // Eight f32 as (u, v) of top-left, top-right, bottom-right, bottom-left; stored in strip order.
    virtual void SetTexCoords(const float* uv);
};
