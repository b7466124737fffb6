#pragma once
#include "Engine/world/ParticleBatch.h"
#include "Engine/world/VFXFile.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class CZPH_Renderer;

// The drawing side of the effects: the two effect shaders and the particle batches every sprite and
// particle is gathered into, one per sheet, texture, shader and stage, flushed once a frame.
class CZPH_VFXRenderer {
public:
    static constexpr uint32_t kBuckets = 1024;

    explicit CZPH_VFXRenderer(CZPH_Renderer* renderer);
    ~CZPH_VFXRenderer();
    CZPH_VFXRenderer(const CZPH_VFXRenderer&) = delete;
    CZPH_VFXRenderer& operator=(const CZPH_VFXRenderer&) = delete;

    // "TFactor.ush" and "TFactorZ.ush", each fetched only when not yet held.
    void LoadShaders();
    void ReleaseShaders();
    CZPH_UserShader* TFactorShader() const { return m_tfactor; }
    CZPH_UserShader* TFactorZShader() const { return m_tfactorZ; }

    // The shared batch of the combination, one reference more; null when its sheet cannot be loaded.
    CZPH_ParticleBatch* GetBatch(const char* texture, const char* shader, int32_t frameSize, int32_t frameCount,
                                 uint32_t stage);
    // The same for the sheet an element names.
    CZPH_ParticleBatch* GetBatch(const CZPH_VFXSheetName& sheet) {
        return GetBatch(sheet.texture.c_str(), sheet.shader.c_str(), static_cast<int32_t>(sheet.frameSize),
                        static_cast<int32_t>(sheet.frameCount), sheet.stage);
    }
    // One reference less; the last deletes the batch and gives back its sheet.
    void ReleaseBatch(CZPH_ParticleBatch* batch);
    // Every batch starts the next frame empty.
    void ResetParticleCounts();
    // Each batch with particles becomes one item of camera-facing squares: on the processor when the
    // renderer has no vertex shaders (under the inverse view), else through the billboard vertex shader.
    void FlushParticles();
    size_t BatchCount() const { return m_batches.size(); }

    // Quad q of a batch draws the indices 4q, 4q+1, 4q+2, 4q, 4q+2, 4q+3.
    static const uint16_t* QuadIndices();

    CZPH_Renderer* Renderer() const { return m_renderer; }

private:
    void FlushBatch(CZPH_ParticleBatch& batch, const Matrix4& view, bool processor);

    CZPH_Renderer* m_renderer;
    std::vector<std::unique_ptr<CZPH_ParticleBatch>> m_batches;          // in creation order
    std::array<std::vector<CZPH_ParticleBatch*>, kBuckets> m_buckets;
    CZPH_UserShader* m_tfactor = nullptr;
    CZPH_UserShader* m_tfactorZ = nullptr;
};
