/*
 * Drives one animated model: it binds a private model copy to a shared animation set and passes
 * playback calls to that set on the instance's own play state. After each pose it makes the model
 * follow the skeleton. Update and UpdateAt pose the set, then FollowSkeleton takes bone 0's world
 * matrix as the root. It then skins the meshes, either into the locked shared vertex buffer or
 * into each mesh's own plain vertices, and moves the frames and attachment points. The animation
 * data supplies per-animation boxes and values applied to the state. Every playback call is a
 * no-op answering 0 until SetAnimSet gives a set.
 */
#include "Engine/model/AnimInstance.h"

#include "Engine/core/DebugPrint.h"
#include "Engine/core/FileLocator.h"
#include "Engine/model/AnimSet.h"
#include "Engine/model/Skinning.h"
#include "renderer/Renderer.h"

#include <cstdlib>
#include <cstring>

using plat::E_FAIL;
using plat::HRESULT;

CZPH_AnimInstance::CZPH_AnimInstance(CZPH_FileLocator* locator, CZPH_Renderer* renderer)
    : CZPH_Model(locator, renderer) {
    // Making the instance the state's handler is what routes key events fired by the set into
    // OnEvent and on to the owner.
    m_state.handler = this;
}

// The renderer lists the buffer record; it is given back before the copies it was filled from go.
CZPH_AnimInstance::~CZPH_AnimInstance() { ReleaseBuffers(); }

void CZPH_AnimInstance::SetAnimSet(CZPH_AnimSet* set) {
    m_set = set;
    // A fresh state has no handler, so the instance is put back as the receiver of key events
    // straight after.
    m_state = CZPH_AnimPlayState{};
    m_state.handler = this;
    // Example: data read for a 30-bone, 5-animation set is dropped when a 40-bone set arrives;
    // with a null set the old data is kept.
    if (set && (m_animData.BoneCount() != set->BoneCount() || m_animData.AnimationCount() != set->AnimationCount()))
        m_animData = CZPH_AnimData{};
    // ApplyTo runs for kept and emptied data alike, so the new channels always start from the
    // current data.
    m_animData.ApplyTo(m_state);
    // Only logged; SkeletonFits later keeps Skin from running with too few bones, while posing
    // still goes ahead.
    if (set && static_cast<uint32_t>(set->BoneCount()) < BoneCount())
        DebugPrint("ERROR:: Animation set '%s' has %d bones, the model needs %u\n", set->Name().c_str(),
                   set->BoneCount(), BoneCount());
}

bool CZPH_AnimInstance::SkeletonFits() const {
    // A set with 0 bones never fits, even for a model that needs none.
    return m_set && m_set->BoneCount() > 0 && static_cast<uint32_t>(m_set->BoneCount()) >= BoneCount();
}

int32_t CZPH_AnimInstance::Update(float t, const Matrix4& root, int32_t skin, int32_t detail) {
    // With nothing to animate, the root still takes the given matrix so the model is placed.
    if (!m_set || m_set->AnimationCount() == 0 || m_set->BoneCount() == 0) {
        m_root = root;
        return 0;
    }
    // Evaluate writes the set's shared bones, which every user of the set sees, so the skeleton is
    // followed at once, before anything else poses the same set.
    const int32_t ended = m_set->Evaluate(t, root, m_state);
    FollowSkeleton(skin, detail);
    return ended;
}

HRESULT CZPH_AnimInstance::UpdateAt(float local, const Matrix4& root, int32_t skin, int32_t detail) {
    if (!m_set || m_set->AnimationCount() == 0 || m_set->BoneCount() == 0) {
        m_root = root;
        return E_FAIL;
    }
    m_set->EvaluateAt(local, root, m_state);
    FollowSkeleton(skin, detail);
    return 0;
}

// Frames and points whose bone the set does not have stay where they are.
void CZPH_AnimInstance::FollowSkeleton(int32_t skin, int32_t detail) {
    // Bone world matrices are already in the space of the root passed to Evaluate, so bone 0's
    // world becomes the root.
    m_root = m_set->Bone(0).world;
    if (skin) Skin(detail);
    const int32_t bones = m_set->BoneCount();
    for (CZPH_ModelFrame& frame : MovingFrames())
        if (frame.bone >= 0 && frame.bone < bones) MatrixMultiply(frame.matrix, frame.local, m_set->Bone(frame.bone).world);
    // Points are handed the whole bone array from bone 0 with its length.
    if (MovingPoints()) MovingPoints()->Update(&m_set->Bone(0), static_cast<uint32_t>(bones));
}

void CZPH_AnimInstance::SkinWithSharedPose(int32_t detail) {
    // Same guards as Update but no evaluation: the pose is whatever the set's bones hold from its
    // last evaluation by any user.
    if (m_set && m_set->AnimationCount() > 0 && m_set->BoneCount() > 0) FollowSkeleton(1, detail);
}

int32_t CZPH_AnimInstance::HasFinished(float t) { return m_set ? m_set->FireEventsAndTestEnd(t, m_state) : 0; }

HRESULT CZPH_AnimInstance::Play(int32_t n, float start, int32_t loop) {
    return m_set ? m_set->Play(n, start, loop, m_state) : 0;
}

HRESULT CZPH_AnimInstance::CrossFade(int32_t a, int32_t b, float start, float blendLength, float offsetA,
                                     float offsetB, int32_t loop) {
    return m_set ? m_set->CrossFade(a, b, start, blendLength, offsetA, offsetB, loop, m_state) : 0;
}

HRESULT CZPH_AnimInstance::PlayOverlay(int32_t n, float start, int32_t loop) {
    return m_set ? m_set->PlayOverlay(n, start, loop, m_state) : 0;
}

void CZPH_AnimInstance::StopOverlay() {
    if (m_set) m_set->StopOverlay(m_state);
}

void CZPH_AnimInstance::Skin(int32_t detail) {
    if (!SkeletonFits()) return;
    // Example: with 3 levels, a detail of 4 or -1 becomes 0.
    if (detail < 0 || detail > LevelCount()) detail = 0;
    GeometryBuffer* buffer = SharedBuffer();
    // Without a built shared buffer, each mesh is skinned into its own plain vertex array.
    if (!BuffersBuilt() || !buffer) {
        for (int32_t i = 0; i < MeshCount(); ++i)
            SkinMeshAt(i, reinterpret_cast<uint8_t*>(MeshAt(i).plain.data()), detail);
        return;
    }
    // A device reset takes the buffer of the default pool away until it is made again.
    void* locked = nullptr;
    // A failed or empty whole-buffer lock skips skinning this frame and leaves the buffer's last
    // contents.
    if (!buffer->vertexBuffer || plat::FAILED(buffer->vertexBuffer->Lock(0, 0, &locked, plat::D3DLOCK_NOSYSLOCK)) || !locked) return;
    for (int32_t i = 0; i < MeshCount(); ++i)
        SkinMeshAt(i, static_cast<uint8_t*>(locked) + size_t{m_firstVertex[static_cast<size_t>(i)]} * PlainVertex::kStride,
                   detail);
    buffer->vertexBuffer->Unlock();
}

void CZPH_AnimInstance::SkinMeshAt(int32_t i, uint8_t* output, int32_t detail) {
    CZPH_ModelMesh& mesh = MeshAt(i);
    // The output pointer is stored even when the mesh is not skinned, so GetSkinOutput reports it
    // either way.
    mesh.skinOutput = output;
    const int32_t level = CurrentLevel();
    // Level 0 uses the mesh's full index count and level k entry k-1 of its levels; a level past
    // that list falls back to the full count.
    const uint32_t indices = level > 0 && static_cast<size_t>(level) <= mesh.levels.size()
                                 ? mesh.levels[static_cast<size_t>(level - 1)].indexCount
                                 : mesh.indexCount;
    // Only meshes with a palette, plain non-tangent vertices and indices at this level are
    // skinned.
    if (mesh.paletteLength != 0 && !mesh.tangentFlag && indices != 0) SkinMesh(mesh, &m_set->Bone(0), level, detail);
}

void CZPH_AnimInstance::GetAnimBoundingBox(int32_t n, float centre[3], float half[3]) const {
    const std::vector<CZPH_AnimBox>& boxes = m_animData.AnimBoxes();
    // Example: data with 4 boxes for a 6-animation set gives the model's own box for animations 4
    // and 5.
    if (m_set && n >= 0 && n < m_set->AnimationCount() && static_cast<size_t>(n) < boxes.size()) {
        const CZPH_AnimBox& box = boxes[static_cast<size_t>(n)];
        const float c[3] = {box.centre.x, box.centre.y, box.centre.z};
        const float h[3] = {box.halfExtents.x, box.halfExtents.y, box.halfExtents.z};
        std::memcpy(centre, c, sizeof c);
        std::memcpy(half, h, sizeof h);
        return;
    }
    std::memcpy(centre, BoxCentre(), 3 * sizeof(float));
    std::memcpy(half, BoxHalf(), 3 * sizeof(float));
}

void CZPH_AnimInstance::GetCurrentAnimBox(float centre[3], float half[3]) const {
    // During a cross-fade channel 0 holds the animation fading out, so its box is the one given.
    GetAnimBoundingBox(m_state.channel0.animation, centre, half);
}

uint8_t* CZPH_AnimInstance::GetSkinOutput(int32_t n) const {
    return n >= 0 && n < MeshCount() ? Mesh(n).skinOutput : nullptr;
}

void CZPH_AnimInstance::OnEvent(CZPH_EngineEvent* event, float time, void*) {
    // Without an owner the event is dropped.
    if (!m_owner) return;
    // The event's object is a pointer to this instance's root matrix, not a copy.
    event->arg3 = CZPH_EventArg::FromPtr(&m_root);
    event->sender = CZPH_EventSender::Animation;
    // The flags passed in are ignored; the owner always gets kKeyEventFlags.
    m_owner->OnEvent(event, time, reinterpret_cast<void*>(kKeyEventFlags));
}

namespace {

// A screen item of plain vertices of one colour whose array the renderer frees.
void QueueBonePrimitives(CZPH_Renderer& renderer, plat::D3DPRIMITIVETYPE type, const std::vector<Vector3>& points,
                         uint32_t primitives, uint32_t colour) {
    if (points.empty()) return;
    // calloc zeroes the vertex fields not filled below; a failed allocation quietly queues
    // nothing.
    auto* vertices = static_cast<PlainVertex*>(std::calloc(points.size(), sizeof(PlainVertex)));
    if (!vertices) return;
    for (size_t i = 0; i < points.size(); ++i) {
        vertices[i].position[0] = points[i].x;
        vertices[i].position[1] = points[i].y;
        vertices[i].position[2] = points[i].z;
        vertices[i].diffuse = colour;
    }
    DrawDesc desc;
    desc.primitiveType = type;
    desc.vertices = vertices;
    // The renderer takes the vertex array over, so it is not freed here.
    desc.freesArrays = 1;
    desc.vertexCount = static_cast<uint32_t>(points.size());
    desc.primitiveCount = primitives;
    desc.fvf = PlainVertex::kFVF;
    desc.stride = PlainVertex::kStride;
    renderer.QueueScreenItem(&desc);
}

Vector3 PositionOf(const CZPH_Bone& bone) { return Vector3(bone.world.m[3][0], bone.world.m[3][1], bone.world.m[3][2]); }

} // namespace

void CZPH_AnimInstance::DrawSkeleton(uint32_t lineColour, uint32_t pointColour) {
    if (!m_set || !Renderer()) return;
    std::vector<Vector3> lines, points;
    for (int32_t b = 0; b < m_set->BoneCount(); ++b) {
        const CZPH_Bone& bone = m_set->Bone(b);
        points.push_back(PositionOf(bone));
        // Roots and bones with an out-of-range parent get a point but no line.
        if (bone.parent < 0 || bone.parent >= m_set->BoneCount()) continue;
        lines.push_back(PositionOf(bone));
        lines.push_back(PositionOf(m_set->Bone(bone.parent)));
    }
    // Two points per bone with a parent, so the count is half; e.g. 20 bones with one root give 38
    // points and 19 lines.
    QueueBonePrimitives(*Renderer(), plat::D3DPT_LINELIST, lines, static_cast<uint32_t>(lines.size() / 2), lineColour);
    QueueBonePrimitives(*Renderer(), plat::D3DPT_POINTLIST, points, static_cast<uint32_t>(points.size()), pointColour);
}

HRESULT CZPH_AnimInstance::ParseAnimData(const uint8_t* data, size_t size, int32_t readMatrices) {
    // On failure ApplyTo is skipped, so the channels are not touched.
    if (plat::FAILED(m_animData.Parse(m_set, data, size, readMatrices))) return E_FAIL;
    m_animData.ApplyTo(m_state);
    return 0;
}

HRESULT CZPH_AnimInstance::LoadAnimData(const char* name, int32_t readMatrices) {
    // Without a locator nothing is read and the state is not touched.
    if (!Locator() || plat::FAILED(m_animData.Load(m_set, name, *Locator(), readMatrices))) return E_FAIL;
    m_animData.ApplyTo(m_state);
    return 0;
}

HRESULT CZPH_AnimInstance::SaveAnimData(const char* path) const { return m_animData.Save(path); }
