#pragma once
#include "Engine/core/MathLib.h"
#include "renderer/DrawItems.h"
#include "renderer/RenderMesh.h"

#include <array>
#include <cstdint>

class CZPH_Renderer;

// The camera-facing markers around the selected target. Both lay their quads out in view space from the
// target's box and are drawn with the inverse view on the renderer's world stack, so they face the screen and
// keep their size in world units. Without a renderer the view is the identity.

// A thin bar over (or beside) the target's box whose texture window slides with the target's health.
class CMVL_TargetHealthBar {
public:
    static constexpr float kDefaultLength = 50.0f;

    CMVL_TargetHealthBar();
    ~CMVL_TargetHealthBar();
    CMVL_TargetHealthBar(const CMVL_TargetHealthBar&) = delete;
    CMVL_TargetHealthBar& operator=(const CMVL_TargetHealthBar&) = delete;

    // The texture and "Alpha.USH"; 1 when the texture loaded.
    int32_t Init(CZPH_Renderer* renderer, const char* texture);
    // 0 to 100; anything else leaves the bar as it is.
    void SetPercent(int32_t percent);
    // Half extents of the box and its world matrix.
    void Place(const Vector3& half, const Matrix4& world);
    void Draw(const Matrix4& view);

    // 1 vertical, anything else horizontal.
    void SetOrientation(int32_t orientation) { m_orientation = orientation; }
    // 1 from the low edge, 2 from the high edge, 3 the box's whole extent, others centred.
    void SetAlignment(int32_t alignment) { m_alignment = alignment; }
    void SetLength(float length) { m_length = length; }
    int32_t IsLoaded() const { return m_loaded; }
    const PlainVertex* Vertices() const { return m_vertices.data(); }
    const DrawDesc& Desc() const { return m_desc; }

private:
    CZPH_Renderer* m_renderer = nullptr;
    std::array<PlainVertex, 4> m_vertices{};
    std::array<uint16_t, 6> m_indices{};
    DrawDesc m_desc;
    int32_t m_loaded = 0;
    int32_t m_orientation = 0;
    float m_length = kDefaultLength;
    int32_t m_alignment = 0;
};

// Four mirrored corner brackets around the target's box that pulse in and out.
class CMVL_TargetArrow {
public:
    static constexpr float kDefaultSize = 12.0f;
    static constexpr int32_t kQuads = 4;   // top-left, top-right, bottom-left, bottom-right

    CMVL_TargetArrow();
    ~CMVL_TargetArrow();
    CMVL_TargetArrow(const CMVL_TargetArrow&) = delete;
    CMVL_TargetArrow& operator=(const CMVL_TargetArrow&) = delete;

    // The texture and "AlphaXZ.USH" on each quad; a texture that does not load leaves its quad bare, and the
    // arrow counts as loaded all the same.
    void Init(CZPH_Renderer* renderer, const char* texture);
    // Advances the pulse by the frame's seconds.
    void Animate(float seconds);
    void Place(const Vector3& half, const Matrix4& world);
    void Draw(const Matrix4& view);

    // Nonzero: the brackets grow with the camera's distance (their size at 250 units).
    void SetScaled(int32_t scaled) { m_scaled = scaled; }
    void SetSize(float size) { m_size = size; }
    int32_t IsLoaded() const { return m_loaded; }
    float Phase() const { return m_phase; }
    float Bob() const { return m_bob; }
    const PlainVertex* Vertices(int32_t quad) const { return m_quads[static_cast<size_t>(quad)].vertices.data(); }
    const DrawDesc& Desc(int32_t quad) const { return m_quads[static_cast<size_t>(quad)].desc; }

private:
    struct Quad {
        std::array<PlainVertex, 4> vertices{};
        std::array<uint16_t, 6> indices{};
        DrawDesc desc;
    };
    std::array<Quad, kQuads> m_quads{};
    float m_bob = 0.0f;
    float m_phase = 0.0f;
    float m_size = kDefaultSize;
    int32_t m_scaled = 0;
    CZPH_Renderer* m_renderer = nullptr;
    int32_t m_loaded = 0;
};
