/*
 * Holds what every element kind shares. Setup copies the record's placement, attachment and keys
 * and loads the motion path; Reset restarts the path; CopyState carries a live element's state
 * over. Each frame, UpdateWorldMatrix places the element under the effect, another element or a
 * bone.
 */
#include "Engine/world/VFXElement.h"

#include "Engine/model/AnimSet.h"
#include "Engine/model/ModelManager.h"
#include "Engine/model/PathSet.h"

CZPH_VFXElement::~CZPH_VFXElement() {
    if (m_pathSet && m_models) m_models->ReleasePathSet(m_pathSet);
}

bool CZPH_VFXElement::Setup(const CZPH_VFXElementRecord& record, const CZPH_VFXSources& sources) {
    m_models = sources.models;
    m_record = record;
    m_name = record.name;
    m_bone = record.bone;
    m_path = record.path;
    m_attachMode = record.attachMode;
    m_parent = record.parent;
    m_local = record.local;
    m_world = record.local;
    m_timeOffset = record.timeOffset;
    m_track.Set(record.keys);
    // Without a path the element needs no model manager; with one, it fails when the manager or
    // the path set is missing.
    if (m_path.empty()) return true;
    if (!m_models) return false;
    m_pathSet = m_models->LoadPathSet(m_path.c_str());
    return m_pathSet != nullptr;
}

void CZPH_VFXElement::Reset() {
    m_hidden = false;
    m_restart = false;
    if (m_pathSet) m_pathSet->Play(0, 0.0f, 1, m_pathState);
}

void CZPH_VFXElement::CopyState(const CZPH_VFXElement& other) {
    m_local = other.m_local;
    m_world = other.m_world;
    m_startTime = other.m_startTime;
    m_timeOffset = other.m_timeOffset;
    m_hidden = other.m_hidden;
    m_restart = other.m_restart;
    m_parent = other.m_parent;
    m_attachMode = other.m_attachMode;
    if (m_pathSet) m_pathState = other.m_pathState;
}

void CZPH_VFXElement::UpdateWorldMatrix(const CZPH_VFXState& fx, float tl) {
    const Matrix4* parent = &fx.world;
    if (m_attachMode == 1) {
        // The parent element's matrix is whatever its own last update left. An index out of range
        // or a null entry keeps the effect's matrix.
        if (m_parent >= 0 && static_cast<size_t>(m_parent) < fx.elements.size() && fx.elements[m_parent])
            parent = &fx.elements[static_cast<size_t>(m_parent)]->m_world;
    } else if (m_attachMode == 2) {
        if (!fx.bones || m_parent < 0 || m_parent >= fx.boneCount) return;
        parent = &fx.bones[m_parent].world;
    }
    Matrix4 placed;
    if (m_pathSet) {
        Matrix4 path;
        // The path is sampled at loop time plus the element's time offset.
        m_pathSet->Evaluate(m_pathState, tl + m_timeOffset, path);
        MatrixMultiply(placed, path, m_local);
    } else {
        placed = m_local;
    }
    MatrixMultiply(m_world, placed, *parent);
}
