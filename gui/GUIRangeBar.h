#pragma once
#include "gui/GUIEventHandler.h"
#include "gui/GUIObject.h"

#include <array>
#include <cstdint>

struct CZPH_Texture;

// What scroll bars and sliders report besides the base kinds: one i32, the new position.
enum GUIRangeEventKind : int32_t {
    kGUIEventScrollBarPos = 11,
    kGUIEventSliderPos = 12,
};

// The common part of scroll bars and sliders: a range with a position, a track and a thumb that move it, and
// the embedded handler that turns the events of those parts into the widget's own position event. Only the
// position events and the widget's base events reach the widget's handler. Vertical forms run along y from
// the top, horizontal ones along x from the left.
class CGUIRangeBar : public CGUIObject {
public:
    static constexpr uint32_t kPartTrack = 0;
    static constexpr uint32_t kPartThumb = 1;
    static constexpr int32_t kThumbLength = 12;

    void SetQuad(const GUIQuad* vertices, int32_t absolute) override;
    void InitFromProject(CZPH_Renderer* renderer, const GUIQuad& vertices) override;

    void SetMax(int32_t n, int32_t notify);
    void SetMin(int32_t n, int32_t notify);
    // Keeps the old position as the previous one, so that a refresh with notify reports a change.
    void SetPos(int32_t n, int32_t notify);
    int32_t GetMax() const { return m_max; }
    int32_t GetMin() const { return m_min; }
    int32_t GetPos() const { return m_pos; }
    // Clamps the position into the range and places the thumb; with notify 1 a position that differs from the
    // previous one is reported. With maximum equal to minimum the thumb is hidden.
    void Refresh(int32_t notify);

    // Eight f32 in file corner order for part `which` (0 track, 1 thumb; scroll bars add their arrows).
    virtual void SetPartCoords(uint32_t which, const float* uv);
    virtual void SetPartColour(uint32_t which, uint32_t colour);
    // Every part draws with the texture, without a click mask.
    virtual void SetPartTexture(CZPH_Texture* texture);

    CGUIImage& GetTrack() { return *m_track; }
    CGUIImage& GetThumb() { return *m_thumb; }
    int32_t IsDragging() const { return m_dragging; }

protected:
    // startOffset: where the thumb's travel starts from the widget's start; spare: the widget length the
    // thumb cannot travel.
    CGUIRangeBar(int32_t type, bool horizontal, int32_t eventKind, int32_t startOffset, int32_t spare);

    // The parts' events, by part event id.
    virtual void OnPartEvent(uint32_t part, int32_t kind, const int32_t* xy);
    // Places the parts on the widget's quad, then refreshes without an event.
    virtual void LayOutParts();
    virtual void Drag(int32_t pointer) = 0;

    void Grab(int32_t flag, int32_t pointer);
    void Page(int32_t pointer);
    void AppendPart(CGUIObject* part, uint32_t eventId);

    // The widget's length on its axis, start and end coordinates, and its quad cut to [start, end] there.
    int32_t Length() const;
    float AxisStart() const { return m_horizontal ? m_quad[0].x : m_quad[0].y; }
    float AxisEnd() const { return m_horizontal ? m_quad[3].x : m_quad[3].y; }
    float AxisStartOf(const GUIQuad& q) const { return m_horizontal ? q[0].x : q[0].y; }
    float& OnAxis(GUIVertex& v) const { return m_horizontal ? v.x : v.y; }
    GUIQuad Span(float start, float end) const;
    int32_t AxisOf(const int32_t* xy) const { return m_horizontal ? xy[0] : xy[1]; }
    // Pixels per step of the thumb's travel; 0 or less when the widget is too short to have travel.
    float Scale() const;
    float TravelStart() const { return AxisStart() + static_cast<float>(m_startOffset); }
    void PlaceThumb(float start);
    void Notify();

    int32_t m_max = 0;
    int32_t m_min = 0;
    int32_t m_pos = 0;
    CGUIImage* m_track;
    CGUIImage* m_thumb;
    int32_t m_dragging = 0;
    int32_t m_previous = 0;
    std::array<float, 4> m_grab{};   // each thumb vertex minus the pointer, on the axis

private:
    class PartsHandler : public CGUIEventHandler {
    public:
        explicit PartsHandler(CGUIRangeBar& bar) : m_bar(bar) {}
        void OnEvent(uint32_t eventId, int32_t kind, void* data, CGUIObject*) override {
            m_bar.OnPartEvent(eventId, kind, static_cast<const int32_t*>(data));
        }

    private:
        CGUIRangeBar& m_bar;
    };

    const bool m_horizontal;
    const int32_t m_eventKind;
    const int32_t m_startOffset;
    const int32_t m_spare;
    PartsHandler m_partsHandler;
};
