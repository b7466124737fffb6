#pragma once
#include "Engine/core/EngineEvent.h"
#include "Engine/model/KeyEventTable.h"
#include "Engine/world/VFXElement.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CZPH_FileLocator;
struct CZPH_Bone;

// The element set of one effect: its elements, key events, timing and world matrix. Key events leave
// through the owner character's handler, or the engine's event sink for world effects.
class CZPH_VFX : public CZPH_EventHandler {
public:
    static constexpr uint32_t kLoops = 1, kSecondList = 2, kFullOwnerMatrix = 4;
    // The flags an effect hands its owner, and the event sink with a placed event, with a key event.
    static constexpr uintptr_t kEventFlags = 2;

    CZPH_VFX() = default;
    ~CZPH_VFX() override { Free(); }
    CZPH_VFX(const CZPH_VFX&) = delete;
    CZPH_VFX& operator=(const CZPH_VFX&) = delete;

    // Reads the effect file through the locator and builds its elements from the sources; E_FAIL, with the
    // set empty, when the file is missing or malformed or an element cannot get its resources.
    plat::HRESULT Load(const char* name, CZPH_FileLocator& locator, const CZPH_VFXSources& sources);
    // Makes this set a copy of a live one: the same elements, sharing or fetching again their resources by
    // name, in the state they stand, the key events, owner, timing and world matrix; not bound to bones.
    // E_FAIL, with the set empty, when a resource cannot be had again.
    plat::HRESULT CopyFrom(const CZPH_VFX& other);
    // Releases every element and the key events; timing, flags, owner and bones cleared, the world matrix
    // the identity.
    void Free();

    // Updates every element at engine time t; 1 when t passed the end of the current loop (a looping effect
    // then starts its next loop), else 0.
    int32_t Update(float t);
    void SetStartTime(float t);
    // Silences every element until the next SetStartTime.
    void Restart();
    // Sends the track-0 events from the last call's time up to t, both inclusive, then remembers t.
    void FireKeyEvents(float t);
    // Sounds, effects and decals (types 128, 256, 384, 385) carry the effect's world matrix as their third
    // argument, so they happen where the effect is; every event goes to the owner, or without one to the
    // event sink, stating the effect as its sender.
    void OnEvent(CZPH_EngineEvent* event, float elapsed, void* object) override;
    // Bone-attached elements follow the bone records of the model's animation set, as the set last
    // evaluated them, finding their bone by name; an index outside the bones becomes 0 first.
    void BindToModel(const CZPH_Bone* bones, int32_t count);
    // Bone-attached elements stay where they are until bound again.
    void Unbind() {
        m_bones = nullptr;
        m_boneCount = 0;
    }
    // Queues the elements that are not hidden.
    void Render(int32_t lod);

    void SetOwner(CZPH_EventHandler* owner) { m_owner = owner; }
    void SetEventSink(CZPH_EventHandler* sink) { m_sink = sink; }
    void SetWorld(const Matrix4& world) { m_world = world; }
    const Matrix4& World() const { return m_world; }
    uint32_t Flags() const { return m_flags; }
    float Duration() const { return m_duration; }
    float Radius() const { return m_radius; }
    float FirstStart() const { return m_firstStart; }
    const std::vector<std::unique_ptr<CZPH_VFXElement>>& Elements() const { return m_elements; }

private:
    std::unique_ptr<CZPH_VFXElement> MakeElement(const CZPH_VFXElementRecord& record, const CZPH_VFXSources& sources);

    CZPH_KeyEventTable m_events;
    CZPH_EventHandler* m_owner = nullptr;
    CZPH_EventHandler* m_sink = nullptr;
    CZPH_VFXRenderer* m_renderer = nullptr;
    CZPH_VFXSources m_sources;
    std::vector<std::unique_ptr<CZPH_VFXElement>> m_elements;   // null entries are skipped
    float m_firstStart = 0.0f, m_loopStart = 0.0f, m_lastKeyTime = 0.0f;
    float m_duration = 0.0f, m_radius = 0.0f;
    uint32_t m_flags = 0;
    const CZPH_Bone* m_bones = nullptr;
    int32_t m_boneCount = 0;
    Matrix4 m_world{true};
};
