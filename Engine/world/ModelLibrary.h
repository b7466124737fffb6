#pragma once
#include "Engine/core/MathLib.h"
#include "Engine/core/NodeList.h"
#include "Engine/world/BillboardBatchSet.h"

#include <cstddef>
#include <cstdint>

class CZPH_FileLocator;
class CZPH_Model;
class CZPH_ModelManager;
class CZPH_Renderer;
class CZPH_UserShader;

// The models of one library name: a plain model, or up to five levels for growing distances with an
// optional imposter quad that stands in beyond the last one.
struct CZPH_ModelLibraryEntry {
    static constexpr size_t kNameSize = 64;
    static constexpr int32_t kMaxModels = 5;

    char name[kNameSize] = {};
    int32_t hash = 0;
    int32_t refCount = 0;
    int32_t modelCount = 0;
    CZPH_Model* models[kMaxModels] = {};
    float distances[kMaxModels] = {};                  // a level is used below its distance
    CZPH_BillboardBatch* imposter = nullptr;
    CZPH_FrameCorners corners{};
    Vector3 imposterCentre{0.0f, 0.0f, 0.0f};          // model space
    float imposterSize = 0.0f;
};

// World models by name for the static game objects, shared with reference counts. A name is a model file or
// a LOD model file ("ZLM" text); Render picks the level for a camera distance, cross-fades the last level
// with the imposter and fades small objects out before the far distance.
class CZPH_ModelLibrary {
public:
    static constexpr float kDefaultFar = 13000.0f;
    static constexpr float kFadeSpan = 500.0f;
    static constexpr float kLargeHalfSize = 3500.0f;   // models this wide are drawn unfaded up to the far distance
    static constexpr uint32_t kImposterCapacity = 800;

    CZPH_ModelLibrary(CZPH_ModelManager& models, CZPH_FileLocator* locator, CZPH_Renderer* renderer);
    ~CZPH_ModelLibrary();
    CZPH_ModelLibrary(const CZPH_ModelLibrary&) = delete;
    CZPH_ModelLibrary& operator=(const CZPH_ModelLibrary&) = delete;

    // The entry with one more reference, loading the file when the name is new; null when it cannot be had.
    CZPH_ModelLibraryEntry* Get(const char* name);
    // No reference taken.
    CZPH_ModelLibraryEntry* Find(const char* name);
    // A new listed entry with one reference from the file's bytes, or (unless skipLookup) the listed one with
    // one reference more; null for a refused file or a name of kNameSize characters or more.
    CZPH_ModelLibraryEntry* Parse(const char* name, const uint8_t* data, size_t size, bool skipLookup);
    // The last reference gives back the models and the imposter and destroys the entry.
    void Release(CZPH_ModelLibraryEntry* entry);
    // Every entry as at its last reference, then the fade shader. 0 or the shader release's result.
    int32_t ReleaseAll();
    // Queues the entry for an object at a world matrix, d units from the camera.
    void Render(const Matrix4& world, const CZPH_ModelLibraryEntry& entry, float d);

    // The imposter batches: emptied at the start of a frame's cull, queued once by the scene's draw.
    void ClearImposters() { m_imposters.ClearAll(); }
    void DrawImposters() { m_imposters.DrawAll(); }

    void SetFarDistance(float distance) { m_far = distance; }
    float FarDistance() const { return m_far; }
    // Set while the reflection pass draws: imposters flip between their two v values.
    void SetMirror(bool on) { m_mirror = on; }
    int32_t Count() const { return m_entries.GetCount(); }
    int32_t ImposterBatchCount() const { return m_imposters.Count(); }

private:
    CZPH_ModelLibraryEntry* ParseLodFile(CZPH_ModelLibraryEntry* entry, const uint8_t* data, size_t size);
    // Gives back what the entry holds and unlists it (destroying it).
    void Destroy(CZPH_ModelLibraryEntry* entry);
    void DrawModel(const Matrix4& world, CZPH_Model* model);
    void DrawFaded(const Matrix4& world, CZPH_Model* model, float f);
    void DrawImposter(const Matrix4& world, const CZPH_ModelLibraryEntry& entry, float alpha, bool mirror);
    // The plain-model rule: fade over the last kFadeSpan before the far distance.
    void DrawFadingOut(const Matrix4& world, CZPH_Model* model, float d);

    CZPH_NodeList<CZPH_ModelLibraryEntry> m_entries{true};
    CZPH_ModelManager& m_models;
    CZPH_FileLocator* m_locator;
    CZPH_Renderer* m_renderer;
    CZPH_BillboardBatchSet m_imposters;
    CZPH_UserShader* m_fade[2] = {};
    bool m_fadeLooked = false;
    float m_far = kDefaultFar;
    bool m_mirror = false;
};
