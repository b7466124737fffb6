#pragma once
#include "Engine/core/MathLib.h"
#include "platform/core/Result.h"
#include "renderer/DrawItems.h"
#include "renderer/GeometryBuffer.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

class CZPH_AnimInstance;
class CZPH_Renderer;
class CZPH_UserShader;

// A motion trail: the last five skinned shapes of a model instance, drawn behind it fading out. Each mesh
// owns five consecutive blocks of 44-byte vertices and 16-bit indices in one buffer pair of five times the
// instance's size; a new sample takes the block of the oldest copy once all five are in use.
class CZPH_AttachTrail {
public:
    static constexpr uint32_t kCopies = 5;
    static constexpr uint8_t kCopyAlpha[kCopies] = {204, 153, 102, 51, 25};   // 0.8 .. 0.1, newest first

    // One block of a mesh: its copy number, where it lies, and the description drawing it.
    struct Copy {
        uint32_t number = 0;
        uint32_t vertexOffset = 0, indexOffset = 0;        // bytes
        uint32_t firstVertex = 0, firstIndex = 0;
        DrawDesc desc;
    };

    CZPH_AttachTrail() = default;
    ~CZPH_AttachTrail();
    CZPH_AttachTrail(const CZPH_AttachTrail&) = delete;
    CZPH_AttachTrail& operator=(const CZPH_AttachTrail&) = delete;

    // Sizes the trail for the instance's meshes. Without buffers (neither managed nor system memory could be
    // had) the trail stays empty.
    void Setup(const CZPH_AnimInstance& instance, CZPH_Renderer* renderer, const CZPH_UserShader* shader);
    // The instance's current shape as the newest copy of each mesh, sorted at position.
    void AddSample(const CZPH_AnimInstance& instance, const Vector3& position);
    // Queues every copy, newest first, through the trail shader at falling opacity.
    void Render();

    bool HasBuffer() const { return m_buffer && m_buffer->vertexBuffer; }
    uint32_t BufferFlags() const { return m_buffer ? m_buffer->flags : 0; }
    // Mesh n's copies, newest first.
    const std::deque<Copy>& Copies(size_t n) const { return m_meshes[n].copies; }
    size_t MeshCount() const { return m_meshes.size(); }

private:
    struct MeshTrail {
        std::deque<Copy> copies;
        uint32_t vertexCount = 0, indexCount = 0;
        uint32_t vertexOffset = 0, indexOffset = 0;         // bytes, block 0
        uint32_t firstVertex = 0, firstIndex = 0;
    };

    void ReleaseBuffer();
    // Mesh n's block for a new sample: a new copy while fewer than five exist, else the oldest.
    Copy TakeCopy(size_t n);

    CZPH_Renderer* m_renderer = nullptr;
    std::unique_ptr<GeometryBuffer> m_buffer;
    std::vector<MeshTrail> m_meshes;
    const CZPH_UserShader* m_shader = nullptr;
};
