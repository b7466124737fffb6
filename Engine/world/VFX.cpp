/*
 * Builds an effect from a file's element records and drives its elements over time. Load and
 * CopyFrom make one element per non-empty record through MakeElement, keeping empty slots so that
 * positions match the records. SetStartTime starts the clocks; Update, FireKeyEvents and Render
 * then take the engine time or a detail level. OnEvent forwards events to the owner, or else to
 * the sink, and BindToModel attaches elements to named bones.
 */
#include "Engine/world/VFX.h"

#include "Engine/core/FileLocator.h"
#include "Engine/core/TextUtils.h"
#include "Engine/model/AnimSet.h"
#include "Engine/world/VFXAnimModelElement.h"
#include "Engine/world/VFXEmitterElement.h"
#include "Engine/world/VFXModelElement.h"
#include "Engine/world/VFXRibbonElement.h"
#include "Engine/world/VFXSpriteElement.h"

namespace {

// Events of these types are passed on with a pointer to the effect's world matrix.
bool PlacedEvent(uint32_t type) { return type == 128 || type == 256 || type == 384 || type == 385; }

} // namespace

std::unique_ptr<CZPH_VFXElement> CZPH_VFX::MakeElement(const CZPH_VFXElementRecord& record,
                                                       const CZPH_VFXSources& sources) {
    std::unique_ptr<CZPH_VFXElement> element;
    // Unknown kinds, and elements whose Setup fails, give null, which Load and CopyFrom treat as
    // failure.
    switch (record.kind) {
    case 1: element = std::make_unique<CZPH_VFXModelElement>(); break;
    case 2: element = std::make_unique<CZPH_VFXAnimModelElement>(); break;
    case 3: element = std::make_unique<CZPH_VFXSpriteElement>(); break;
    case 4: element = std::make_unique<CZPH_VFXEmitterElement>(); break;
    case 5: element = std::make_unique<CZPH_VFXRibbonElement>(); break;
    case 6: element = std::make_unique<CZPH_VFXFacingSpriteElement>(); break;
    default: return nullptr;
    }
    return element->Setup(record, sources) ? std::move(element) : nullptr;
}

plat::HRESULT CZPH_VFX::Load(const char* name, CZPH_FileLocator& locator, const CZPH_VFXSources& sources) {
    Free();
    if (!sources.renderer || !name) return plat::E_FAIL;
    m_renderer = sources.renderer;
    m_sources = sources;
    uint8_t* buffer = nullptr;
    uint32_t size = 0;
    if (locator.LoadFile(name, buffer, size, 0) != plat::S_OK || !buffer) return plat::E_FAIL;
    CZPH_VFXFile file;
    const plat::HRESULT read = file.Read(buffer, size);
    // The buffer is handed back before the read result is checked, so it is released on either
    // outcome.
    locator.ReleaseBuffer(buffer);
    if (read != plat::S_OK) return plat::E_FAIL;
    m_elements.resize(file.elements.size());
    for (size_t i = 0; i < file.elements.size(); ++i) {
        // Kind 0 leaves slot i null, so elements keep the records' positions; any other record
        // that cannot be made fails the whole load and frees what was made.
        if (file.elements[i].kind == 0) continue;
        m_elements[i] = MakeElement(file.elements[i], sources);
        if (!m_elements[i]) {
            Free();
            return plat::E_FAIL;
        }
    }
    m_events = std::move(file.events);
    m_duration = file.duration;
    m_radius = file.radius;
    m_flags = file.flags;
    return plat::S_OK;
}

plat::HRESULT CZPH_VFX::CopyFrom(const CZPH_VFX& other) {
    // Copying into itself fails, since Free would destroy the source first.
    if (&other == this) return plat::E_FAIL;
    Free();
    if (!other.m_renderer) return plat::E_FAIL;
    m_renderer = other.m_renderer;
    m_sources = other.m_sources;
    m_events.CopyFrom(other.m_events);
    m_elements.resize(other.m_elements.size());
    for (size_t i = 0; i < other.m_elements.size(); ++i) {
        const CZPH_VFXElement* source = other.m_elements[i].get();
        if (!source) continue;
        // Elements are remade from the source's records rather than shared, then take over its
        // running state through CopyState.
        m_elements[i] = MakeElement(source->Record(), m_sources);
        if (!m_elements[i]) {
            Free();
            return plat::E_FAIL;
        }
        m_elements[i]->CopyState(*source);
    }
    m_owner = other.m_owner;
    m_sink = other.m_sink;
    m_firstStart = other.m_firstStart;
    m_loopStart = other.m_loopStart;
    m_lastKeyTime = other.m_lastKeyTime;
    m_duration = other.m_duration;
    m_radius = other.m_radius;
    m_flags = other.m_flags;
    m_world = other.m_world;
    return plat::S_OK;
}

void CZPH_VFX::Free() {
    m_events.Free();
    for (size_t i = m_elements.size(); i-- > 0;) m_elements[i].reset();
    m_elements.clear();
    m_owner = nullptr;
    Unbind();
    m_firstStart = m_loopStart = m_lastKeyTime = 0.0f;
    m_duration = m_radius = 0.0f;
    m_flags = 0;
    m_world.SetIdentity();
}

int32_t CZPH_VFX::Update(float t) {
    // Each element gets the time since the current loop began and the time since the first start.
    const CZPH_VFXState fx{m_world, m_elements, m_bones, m_boneCount};
    for (auto& e : m_elements)
        if (e) e->Update(fx, t - m_loopStart, t - m_firstStart);
    // Returns 1 once t passes the end of the current loop, and 0 before that or for a NaN t.
    // Example: loop start 10, duration 2 and t 12.5 give 1; a looping effect then moves its loop
    // start to 12, while one that does not loop returns 1 for every later t.
    if (!(t > m_loopStart + m_duration)) return 0;
    if (m_flags & kLoops) m_loopStart += m_duration;
    return 1;
}

void CZPH_VFX::SetStartTime(float t) {
    m_firstStart = m_loopStart = m_lastKeyTime = t;
    for (size_t i = m_elements.size(); i-- > 0;)
        if (m_elements[i]) m_elements[i]->Start(t);
}

void CZPH_VFX::Restart() {
    for (auto& e : m_elements)
        if (e) e->Silence();
}

void CZPH_VFX::FireKeyEvents(float t) {
    if (m_events.Count() > 0 && !m_events.Track(0).events.empty())
        ::FireKeyEvents(m_events.Track(0), this, m_lastKeyTime - m_loopStart, t - m_loopStart);
    m_lastKeyTime = t;
}

void CZPH_VFX::OnEvent(CZPH_EngineEvent* event, float elapsed, void*) {
    CZPH_EventHandler* target = m_owner ? m_owner : m_sink;
    if (!target || !event) return;
    event->sender = CZPH_EventSender::Effect;
    // Events of these types always carry the world matrix in arg3 and the flags pointer. Others
    // carry the flags only when the owner takes them; with neither owner nor sink the event is
    // dropped.
    if (PlacedEvent(event->type)) {
        event->arg3 = CZPH_EventArg::FromPtr(&m_world);
        target->OnEvent(event, elapsed, reinterpret_cast<void*>(kEventFlags));
        return;
    }
    target->OnEvent(event, elapsed, m_owner ? reinterpret_cast<void*>(kEventFlags) : nullptr);
}

void CZPH_VFX::BindToModel(const CZPH_Bone* bones, int32_t count) {
    if (!bones || count <= 0) return;
    m_bones = bones;
    m_boneCount = count;
    for (size_t i = m_elements.size(); i-- > 0;) {
        CZPH_VFXElement* e = m_elements[i].get();
        // Only elements with attach mode 2 are bound. A parent out of range becomes bone 0, which
        // stays when no bone's name matches the element's bone name, compared without regard to
        // case; the first match wins.
        if (!e || e->AttachMode() != 2) continue;
        if (e->Parent() < 0 || e->Parent() >= count) e->SetParent(0);
        for (int32_t b = 0; b < count; ++b) {
            if (CompareNoCase(bones[b].name.c_str(), e->BoneName().c_str()) == 0) {
                e->SetParent(b);
                break;
            }
        }
    }
}

void CZPH_VFX::Render(int32_t lod) {
    if (!m_renderer) return;
    for (auto& e : m_elements)
        if (e && !e->Hidden()) e->Render(*m_renderer, lod);
}
