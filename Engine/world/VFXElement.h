#pragma once
#include "Engine/core/MathLib.h"
#include "Engine/model/AnimChannel.h"
#include "Engine/world/KeyFrameTrack.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct CZPH_Bone;
class CZPH_ModelManager;
class CZPH_PathSet;
class CZPH_VFXElement;
class CZPH_VFXRenderer;
class RandomSource;

// Where an element gets its shared resources: particle batches, textures and shaders through the effect
// renderer, path sets through the model manager; and the manager's random source.
struct CZPH_VFXSources {
    CZPH_VFXRenderer* renderer = nullptr;
    CZPH_ModelManager* models = nullptr;
    RandomSource* random = nullptr;
};

// What an element's update sees of its effect: the effect's world matrix, its elements in table order, the
// bone records of the model it is bound to (none when unbound).
struct CZPH_VFXState {
    const Matrix4& world;
    const std::vector<std::unique_ptr<CZPH_VFXElement>>& elements;
    const CZPH_Bone* bones = nullptr;
    int32_t boneCount = 0;
};

// The common part of the six element kinds: names, attachment, placement and motion path, key-frame track,
// visibility. An element holds its resources until it is destroyed.
class CZPH_VFXElement {
public:
    explicit CZPH_VFXElement(uint32_t kind) : m_kind(kind) {}
    virtual ~CZPH_VFXElement();
    CZPH_VFXElement(const CZPH_VFXElement&) = delete;
    CZPH_VFXElement& operator=(const CZPH_VFXElement&) = delete;

    // Takes the record's names, attachment, placement and keys, and its motion path; false when the path
    // cannot be had. The kinds add their own resources.
    virtual bool Setup(const CZPH_VFXElementRecord& record, const CZPH_VFXSources& sources);
    // Visible and unsilenced again; the path plays from entry 0 at time 0, looping.
    virtual void Reset();
    // After Setup from the other's record: takes its placement, timing, visibility and attachment as they
    // stand; the kinds add what they carry from frame to frame.
    virtual void CopyState(const CZPH_VFXElement& other);
    // The record the element was set up from, for building a copy.
    const CZPH_VFXElementRecord& Record() const { return m_record; }
    // tl: seconds since the loop start; tf: since the first start.
    virtual void Update(const CZPH_VFXState& fx, float tl, float tf) = 0;
    // Queues what the element shows; level of detail thins emitters.
    virtual void Render(CZPH_VFXRenderer& renderer, int32_t lod) = 0;

    void Start(float time) {
        m_startTime = time;
        Reset();
        m_restart = false;
    }
    void Silence() { m_restart = true; }

    uint32_t Kind() const { return m_kind; }
    bool Hidden() const { return m_hidden; }
    uint32_t AttachMode() const { return m_attachMode; }
    int32_t Parent() const { return m_parent; }
    void SetParent(int32_t parent) { m_parent = parent; }
    const std::string& BoneName() const { return m_bone; }
    const Matrix4& World() const { return m_world; }

protected:
    // The parent by attach mode (the effect, an element, a bone), then world = path x local x parent; a
    // bone attachment of an unbound effect leaves the world matrix as it is.
    void UpdateWorldMatrix(const CZPH_VFXState& fx, float tl);

    CZPH_VFXElementRecord m_record;
    CZPH_KeyFrameTrack m_track;
    std::string m_path, m_bone, m_name;
    uint32_t m_kind;
    Matrix4 m_local{true};
    Matrix4 m_world{true};
    CZPH_PathSet* m_pathSet = nullptr;
    CZPH_ModelManager* m_models = nullptr;
    float m_startTime = 0.0f;
    float m_timeOffset = 0.0f;
    bool m_hidden = false;
    bool m_restart = false;
    int32_t m_parent = -1;
    uint32_t m_attachMode = 0;
    CZPH_AnimChannel m_pathState;
};

// A float to an integer by truncation, 0 when it has no 32-bit value (NaN, out of range).
inline int32_t TruncateToInt(double value) {
    if (!(value > -2147483649.0 && value < 2147483648.0)) return 0;
    return static_cast<int32_t>(value);
}

// The nearest integer (halves upwards), 0 when it has no 32-bit value.
inline int32_t NearestInt(double value) {
    const double up = value + 0.5;
    // Truncation is the floor from 0 up: the common case needs no correction.
    if (up >= 0.0 && up < 2147483648.0) return static_cast<int32_t>(up);
    if (!(up >= -2147483648.0 && up < 0.0)) return 0;
    const auto i = static_cast<int32_t>(up);
    return up < i ? i - 1 : i;
}
