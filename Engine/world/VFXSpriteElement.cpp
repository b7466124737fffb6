/*
 * Sprite elements take a shared particle batch from the effects renderer in Setup, choose frame,
 * size and colour in Update, and in Render append one particle to that batch. The batch turns the
 * particle into a square later, when the renderer flushes. The facing kind skips the keyed
 * animation, keeps the frame from its record, and adds its particle only when its z axis points
 * towards the viewer by at least its threshold. The destructor gives back the batch reference.
 */
#include "Engine/world/VFXSpriteElement.h"

#include "Engine/world/VFXRenderer.h"
#include "renderer/Renderer.h"

CZPH_VFXSpriteElement::~CZPH_VFXSpriteElement() {
    // ReleaseBatch ignores a null batch, so a failed GetBatch is also handled here.
    if (m_renderer) m_renderer->ReleaseBatch(m_batch);
}

bool CZPH_VFXSpriteElement::GetBatch(const CZPH_VFXSheetName& sheet, const CZPH_VFXSources& sources) {
    m_renderer = sources.renderer;
    if (!m_renderer) return false;
    m_batch = m_renderer->GetBatch(sheet);
    if (!m_batch) return false;
    // Kept at least 1 so the modulo in Update never divides by zero.
    m_frameCount = std::max(m_batch->Sheet().FrameCount(), 1);
    return true;
}

bool CZPH_VFXSpriteElement::Setup(const CZPH_VFXElementRecord& record, const CZPH_VFXSources& sources) {
    if (!CZPH_VFXElement::Setup(record, sources)) return false;
    m_startFrame = static_cast<int32_t>(record.startFrame);
    m_size = record.size;
    m_frameRate = record.frameRate;
    return GetBatch(record.sheet, sources);
}

void CZPH_VFXSpriteElement::Update(const CZPH_VFXState& fx, float tl, float tf) {
    CZPH_KeyBlend k;
    if (m_track.Evaluate(tl, k)) {
        m_size = k.F(1);
        m_colour = k.Colour(2, 3);
        m_hidden = k.U(0) & 1;
    }
    // A restarting element is hidden, though its world matrix is still updated.
    if (m_restart) m_hidden = true;
    UpdateWorldMatrix(fx, tl);
    if (m_hidden) return;
    if (m_frameRate > 0.00001f) {
        // Widened to 64 bits so adding the start frame cannot overflow. For example, rate 10, tf
        // 1.27, start 2 and 8 frames give 12+2 = 14, which is frame 6. A negative result stays
        // negative, and FlushBatch shows that as frame 0.
        const int64_t frame = int64_t{TruncateToInt(static_cast<double>(m_frameRate) * tf)} + m_startFrame;
        m_frame = static_cast<int32_t>(frame % m_frameCount);
    } else {
        m_frame = 0;
    }
}

void CZPH_VFXSpriteElement::CopyState(const CZPH_VFXElement& other) {
    CZPH_VFXElement::CopyState(other);
    // Assumes other is a sprite element. Its batch and frame count are not copied.
    const auto& o = static_cast<const CZPH_VFXSpriteElement&>(other);
    m_frame = o.m_frame;
    m_size = o.m_size;
    m_frameRate = o.m_frameRate;
    m_colour = o.m_colour;
}

void CZPH_VFXSpriteElement::AddToBatch() const {
    // Only the world translation is used. Orientation comes from the billboard itself. This needs
    // the batch from a successful Setup.
    m_batch->AddParticle({m_world.m[3][0], m_world.m[3][1], m_world.m[3][2]}, m_frame, m_size, m_colour);
}

void CZPH_VFXSpriteElement::Render(CZPH_VFXRenderer&, int32_t) { AddToBatch(); }

bool CZPH_VFXFacingSpriteElement::Setup(const CZPH_VFXElementRecord& record, const CZPH_VFXSources& sources) {
    // The base Setup is not called. The name, the transforms and the frame are taken straight from
    // the record.
    m_record = record;
    m_name = record.name;
    m_local = record.local;
    m_world = record.local;
    m_size = record.size;
    m_frame = static_cast<int32_t>(record.startFrame);
    m_threshold = record.threshold;
    return GetBatch(record.sheet, sources);
}

void CZPH_VFXFacingSpriteElement::Update(const CZPH_VFXState& fx, float, float) {
    MatrixMultiply(m_world, fx.world, m_local);
}

void CZPH_VFXFacingSpriteElement::Render(CZPH_VFXRenderer& renderer, int32_t) {
    // A restarting element adds nothing.
    if (m_restart || !renderer.Renderer()) return;
    // Towards the viewer: the camera's forward axis (third row of the inverse view), negated.
    const Matrix4& camera = renderer.Renderer()->ViewInverse();
    // d is the negative dot product of the element's z row and the camera's forward row. For unit
    // axes it is 1 when facing the viewer head-on and 0 edge-on, so the default 0.05 hides near
    // edge-on views.
    const float d = -(m_world.m[2][0] * camera.m[2][0] + m_world.m[2][1] * camera.m[2][1] +
                      m_world.m[2][2] * camera.m[2][2]);
    if (d >= m_threshold) AddToBatch();
}
