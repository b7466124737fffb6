/*
 * Implements the model element: setup loads its model through the model manager, each update takes
 * colour and visibility from its key track and moves its world matrix, and rendering queues the
 * model's meshes tinted by the effect shader.
 */
#include "Engine/world/VFXModelElement.h"

#include "Engine/model/ModelManager.h"
#include "Engine/world/VFXRenderer.h"
#include "renderer/Renderer.h"

CZPH_VFXModelElement::~CZPH_VFXModelElement() {
    // The model is given back only when it was obtained and the manager is still known.
    if (m_model && m_models) m_models->ReleaseModel(m_model);
}

bool CZPH_VFXModelElement::Setup(const CZPH_VFXElementRecord& record, const CZPH_VFXSources& sources) {
    if (!CZPH_VFXElement::Setup(record, sources) || !m_models) return false;
    m_model = m_models->LoadModel(record.model.c_str());
    return m_model != nullptr;
}

void CZPH_VFXModelElement::CopyState(const CZPH_VFXElement& other) {
    CZPH_VFXElement::CopyState(other);
    m_colour = static_cast<const CZPH_VFXModelElement&>(other).m_colour;
}

void CZPH_VFXModelElement::Update(const CZPH_VFXState& fx, float tl, float) {
    CZPH_KeyBlend k;
    if (m_track.Evaluate(tl, k)) {
        // Key words 1 and 2 build the tint, and bit 0 of word 0 hides the model.
        m_colour = k.Colour(1, 2);
        m_hidden = k.U(0) & 1;
    }
    // A restarting element stays hidden whatever its keys say.
    if (m_restart) m_hidden = true;
    UpdateWorldMatrix(fx, tl);
}

void CZPH_VFXModelElement::Render(CZPH_VFXRenderer& renderer, int32_t) {
    if (m_model) QueueTintedModel(renderer, m_world, m_colour, *m_model);
}

void QueueTintedModel(CZPH_VFXRenderer& renderer, const Matrix4& world, uint32_t colour, CZPH_Model& model) {
    CZPH_Renderer* r = renderer.Renderer();
    if (!r) return;
    DrawContext& context = r->Context();
    context.userShader = renderer.TFactorZShader();
    context.textureFactor = colour;
    r->PushMatrix(world);
    model.QueueMeshes();
    // The shader and texture factor are reset so that later queued draws are untinted.
    context.userShader = nullptr;
    context.textureFactor = 0;
}
