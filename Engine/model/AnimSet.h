#pragma once
#include "Engine/core/MathLib.h"
#include "Engine/core/NodeList.h"
#include "Engine/model/AnimArray.h"
#include "Engine/model/AnimPlayState.h"
#include "Engine/model/AnimRecord.h"
#include "Engine/model/KeyEventTable.h"
#include "platform/core/Result.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CZPH_FileLocator;

// One bone of a skeleton with its tracks, one per animation of the set. The matrices are those of the last
// evaluation: world is the bone's transform in the space of the root matrix given to it, skin = bind x world.
struct alignas(16) CZPH_Bone {
    static constexpr size_t kNameKept = 63;

    CZPH_Bone();

    Matrix4 skin;
    Matrix4 bind;                                         // the inverse of the bone's rest transform
    Matrix4 world;
    std::string name;
    int32_t index = 0;
    int32_t parent = -1;                                  // -1 for a root
    Vector3 position{0.0f, 0.0f, 0.0f};                   // the pivot from the file, then the position evaluated
    CZPH_NodeList<CZPH_Bone> children{false};
    CZPH_Array<CZPH_Vec3Track> positionTracks;
    CZPH_Array<CZPH_Vec3Track> scaleTracks;
    CZPH_Array<CZPH_QuatTrack> rotationTracks;
    CZPH_Array<float> weights;                            // how strongly the bone follows each animation in a blend
};

// A skeleton with its animations and their key events, shared by every model that plays it; what each user
// plays is its own CZPH_AnimPlayState. Bones are evaluated from bone 0 down its child lists; a bone outside
// bone 0's subtree keeps its matrices.
//
// Stored as "ZPHA" files (version 102 or 103): u32 version, bone count, animation count, then chunks
// {u32 type, u32 size with this head}. Chunk 0: the animation records (char[64] name, u32 frames,
// u32 milliseconds per frame, u32 has scale keys), then per bone a record (char[64] name, u32 index,
// i32 parent, f32[16] bind matrix, f32[3] pivot) followed by one track block per animation: f32 weight,
// (103 only) u32 has position keys, the frames' positions or one position for all, the frames' rotations
// and, with scale keys, the frames' scales. Chunk 3: the key-event table.
class CZPH_AnimSet {
public:
    static constexpr size_t kNameKept = 255;
    static constexpr float kOverlayFade = 0.15f;          // seconds the overlay takes to come in and to go

    struct PoolSizes {
        size_t positions, scales, rotations, weights;     // elements
    };

    CZPH_AnimSet() = default;
    CZPH_AnimSet(const CZPH_AnimSet&) = delete;
    CZPH_AnimSet& operator=(const CZPH_AnimSet&) = delete;

    // Reads one animation file. Without append, or into a set without animations, the set starts afresh
    // with the file's skeleton; appending to a set with animations adds the file's animations after them
    // and keeps the skeleton, whose bone count the file must have. With pool (never when adding), the keys
    // and weights are read into the set's pools. E_FAIL, with the set unchanged, for a malformed file.
    plat::HRESULT ParseAnimFile(const uint8_t* data, size_t size, int32_t append, int32_t pool);
    // A "ZPAL" list: each named animation file appended in order, then compacted when pool is set. Data that
    // is not a list is read as one animation file. On a failure the set holds what was read before it.
    plat::HRESULT LoadList(const char* name, int32_t append, CZPH_FileLocator& locator, int32_t pool);
    // Moves every key and weight array into four pools; nothing when the set has pools already.
    void Compact();
    // The whole set as one version-103 file.
    plat::HRESULT SaveAnimFile(const char* path) const;
    // The skeleton and animations first .. first + count - 1, cut at the end of the set.
    plat::HRESULT SaveAnimRange(const char* path, int32_t first, int32_t count) const;
    // A list file at path naming the parts "<path without extension><n>.<extension>", perFile animations
    // each and the last the rest. E_FAIL without bones, or unless 0 < perFile < the animation count.
    plat::HRESULT SaveSplit(const char* path, int32_t perFile) const;

    // Playback: an invalid animation gives E_FAIL and leaves the state as it was.
    plat::HRESULT Play(int32_t n, float start, int32_t loop, CZPH_AnimPlayState& state) const;
    plat::HRESULT PlayInPlace(int32_t n, float start, int32_t loop, CZPH_AnimPlayState& state) const;
    // Channel 0 plays a from offsetA and fades into b (from offsetB) over blendLength seconds; a blend
    // length of 0 or less cuts straight to b.
    plat::HRESULT CrossFade(int32_t a, int32_t b, float start, float blendLength, float offsetA, float offsetB,
                            int32_t loop, CZPH_AnimPlayState& state) const;
    plat::HRESULT CrossFadeInPlace(int32_t a, int32_t b, float start, float blendLength, float offsetA,
                                   float offsetB, int32_t loop, CZPH_AnimPlayState& state) const;
    plat::HRESULT SetAnimation(int32_t n, CZPH_AnimPlayState& state) const;
    plat::HRESULT PlayOverlay(int32_t n, float start, int32_t loop, CZPH_AnimPlayState& state) const;
    void StopOverlay(CZPH_AnimPlayState& state) const;

    // Poses every bone at time t; 1 when channel 0's animation has ended (a looping one, each time it
    // wraps at its end, or at the blend length of a cross-fade). 0 and nothing done without a valid
    // channel 0.
    int32_t Evaluate(float t, const Matrix4& root, CZPH_AnimPlayState& state);
    // Poses every bone at a time from the start, with no loop or end handling.
    void EvaluateAt(float local, const Matrix4& root, CZPH_AnimPlayState& state);
    // Where Evaluate would set the channels at time t (a finished overlay switched off), without posing a
    // bone: the light update of what is not drawn. 1 when channel 0 has reached its end.
    int32_t AdvanceChannels(float t, CZPH_AnimPlayState& state) const;
    // Sends the key events passed since the last call to the state's handler; 1 when ended, as Evaluate.
    int32_t FireEventsAndTestEnd(float t, CZPH_AnimPlayState& state) const;
    // Searches start and its subtree, depth first in child-list order; null when absent.
    CZPH_Bone* FindBone(CZPH_Bone* start, int32_t index);
    CZPH_Bone* FindBone(CZPH_Bone* start, const char* name);  // exact name, case counts

    const std::string& Name() const { return m_name; }
    int32_t BoneCount() const { return m_boneCount; }
    int32_t AnimationCount() const { return m_animationCount; }
    CZPH_Bone& Bone(int32_t i) { return m_bones[static_cast<size_t>(i)]; }
    const CZPH_Bone& Bone(int32_t i) const { return m_bones[static_cast<size_t>(i)]; }
    const std::vector<CZPH_AnimRecord>& Animations() const { return m_animations; }
    const CZPH_KeyEventTable& KeyEvents() const { return m_keyEvents; }
    PoolSizes Pools() const;

private:
    struct FileLayout;
    struct WalkStep {
        int32_t bone;
        int32_t parent;                                   // -1: the root matrix
    };
    enum class Pose { Single, CrossFade };

    plat::HRESULT CheckAnimFile(const uint8_t* data, size_t size, int32_t append, FileLayout& layout) const;
    bool CheckAnimChunk(const uint8_t* body, size_t size, FileLayout& layout) const;
    void ReadAnimChunk(const uint8_t* body, size_t size, bool skeleton, bool pooled, FileLayout& layout);
    plat::HRESULT ReadList(const uint8_t* data, size_t size, CZPH_FileLocator& locator);
    void StartAfresh(int32_t boneCount, int32_t animationCount);
    void AllocatePools(size_t positions, size_t scales, size_t rotations);
    void LinkSkeleton();
    std::vector<uint8_t> WriteAnimRange(int32_t first, int32_t count) const;

    plat::HRESULT Start(int32_t n, float start, int32_t loop, int32_t mode, CZPH_AnimPlayState& state) const;
    plat::HRESULT StartCrossFade(int32_t a, int32_t b, float start, float blendLength, float offsetA, float offsetB,
                                 int32_t loop, int32_t mode, CZPH_AnimPlayState& state) const;
    float LoopLength(const CZPH_AnimPlayState& state) const;
    bool ValidAnimation(int32_t n) const { return n >= 0 && n < m_animationCount; }
    int32_t LimitedAnimation(int32_t n) const;
    void SetChannelTime(CZPH_AnimChannel& channel, int32_t n, float t) const;
    void SetOverlayTime(CZPH_AnimChannel& channel, int32_t n, float t) const;
    void PoseBones(Pose pose, bool rootInPlace, const Matrix4& root, const CZPH_AnimPlayState& state);
    void FireChannelEvents(const CZPH_AnimChannel& channel, CZPH_EventHandler* handler, float from, float to) const;

    CZPH_KeyEventTable m_keyEvents;
    std::string m_name;
    std::unique_ptr<CZPH_Bone[]> m_bones;
    std::vector<CZPH_AnimRecord> m_animations;
    bool m_pooled = false;
    std::vector<Vector3> m_positionPool;
    std::vector<Vector3> m_scalePool;
    std::vector<Quaternion> m_rotationPool;
    std::vector<float> m_weightPool;
    int32_t m_boneCount = 0;
    int32_t m_animationCount = 0;
    std::vector<WalkStep> m_walk;                         // bone 0's subtree, depth first, parents first
};
