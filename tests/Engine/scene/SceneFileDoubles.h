/*
 * Recording implementations of the engine, world and scene-kind interfaces for tests built on
 * CZPH_SceneFile. The engine answers queries from public fields and logs prints, progress and
 * setter calls. The world turns model, effect and batch requests into vector entries and fails any
 * name on its missing list. The scene logs what its chunk reader and placement hooks receive. This
 * engine holds no world, and quad batches come back from the world as a plain pointer.
 */
#pragma once
#include "Engine/scene/SceneFile.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// Recording stand-ins for the engine object, the world objects and a scene kind.
struct RecordingEngine : CZPH_SceneEngineServices {
    std::vector<std::string> lines;
    std::vector<std::string> progress; // "text step/steps percent"
    std::map<uint32_t, std::vector<CZPH_TrackKey>> tracks;
    std::vector<int32_t> downsampleLevels;
    int32_t audioEnvironment = -1;
    // At message level 1 count lines print; continuing on error and both downsampling switches
    // start off.
    int32_t messageLevel = 1, continueOnError = 0, downsample = 0, disableDownsample = 0;
    float time = 100.0f;

    void Print(const char* text) override { lines.emplace_back(text); }
    // The percent is truncated toward zero, so 49.9 logs as 49.
    void ReportLoadProgress(const char* text, int32_t step, int32_t steps, float percent) override {
        progress.push_back(std::string(text) + " " + std::to_string(step) + "/" + std::to_string(steps) + " " +
                           std::to_string(static_cast<int>(percent)));
    }
    int32_t MessageLevel() const override { return messageLevel; }
    int32_t ContinueOnError() const override { return continueOnError; }
    int32_t Downsample() const override { return downsample; }
    int32_t DisableDownsample() const override { return disableDownsample; }
    float EngineTime() const override { return time; }
    void SetDownsampleLevel(int32_t level) override { downsampleLevels.push_back(level); }
    void SetAudioEnvironment(int32_t environment) override { audioEnvironment = environment; }
    void SetTimeOfDayTrack(uint32_t entry, std::vector<CZPH_TrackKey> keys) override {
        tracks[entry] = std::move(keys);
    }
    bool Printed(const std::string& text) const {
        for (const std::string& l : lines)
            if (l == text) return true;
        return false;
    }
};

struct RecordingWorld : CZPH_SceneWorldServices {
    struct Object {
        std::string model, animationSet;
        uint32_t flags;
        int32_t first, second;
        int32_t record;
        std::string name;
        uint32_t flags2;
        bool water;
        bool surface;
    };
    struct Effect {
        std::string name;
        float start;
        uint32_t flags;
    };
    struct Batch {
        std::string texture, shader;
        bool shared;
        uint32_t quads;
    };
    std::vector<Object> objects;
    std::vector<Effect> effects;
    std::vector<Batch> batches;
    std::vector<std::string> missing; // model, effect or texture names that fail
    // Every successful GetQuadBatch returns this field's address, so all batches compare equal as
    // pointers.
    int32_t batchToken = 0;

    bool Fails(const std::string& name) const {
        for (const std::string& m : missing)
            if (m == name) return true;
        return false;
    }
    // Returns -1 for a missing model and otherwise the new object's index; record stays -1 until
    // SetObjectEntity fills it.
    int32_t Add(const char* model, const char* set, uint32_t flags, int32_t first, int32_t second) {
        if (Fails(model)) return -1;
        objects.push_back({model, set, flags, first, second, -1, {}, 0, false, false});
        return static_cast<int32_t>(objects.size() - 1);
    }
    int32_t LoadGO(const char* model, const plat::D3DMATRIX&) override { return Add(model, "", 0, 0, 0); }
    int32_t LoadAnimatedGO(const char* model, const char* set, const plat::D3DMATRIX&, uint32_t flags, int32_t first,
                           int32_t second) override {
        return Add(model, set, flags, first, second);
    }
    void SetObjectEntity(int32_t object, int32_t record, uint32_t flags, const char* name, uint32_t flags2,
                         bool water) override {
        Object& o = objects.at(static_cast<size_t>(object));
        o.record = record;
        o.flags = flags;
        o.name = name;
        o.flags2 = flags2;
        o.water = water;
    }
    void AddSurface(int32_t object) override { objects.at(static_cast<size_t>(object)).surface = true; }
    int32_t CreateByName(const char* effect, const plat::D3DMATRIX&, float start) override {
        if (Fails(effect)) return -1;
        effects.push_back({effect, start, 0});
        return static_cast<int32_t>(effects.size() - 1);
    }
    void SetEffectFlags(int32_t effect, uint32_t flags) override {
        effects.at(static_cast<size_t>(effect)).flags = flags;
    }
    // A missing texture yields nullptr; every other request is logged with its shared flag and
    // quad count.
    void* GetQuadBatch(const char* texture, const char* shader, bool shared, uint32_t quads) override {
        if (Fails(texture)) return nullptr;
        batches.push_back({texture, shader, shared, quads});
        return &batchToken;
    }
};

// A kind that reads chunk 5 itself, passes 17 over and places objects by writing down what it was given.
class RecordingScene : public CZPH_SceneFile {
public:
    using CZPH_SceneFile::CZPH_SceneFile;
    std::vector<std::string> placed;
    std::vector<size_t> kindChunkSizes;
    bool ownsChunks = true;                                      // false: a kind that reads none of its own

protected:
    // With ownsChunks false every id is deferred to the base reader. Otherwise id 17 is skipped,
    // ids other than 5 are reported as not this kind's, and chunk 5 counts a step, records its
    // size, and fails when its first byte is 0xFF.
    KindChunk ReadKindChunk(int32_t id, const uint8_t* body, size_t size, uint32_t version) override {
        if (!ownsChunks) return CZPH_SceneFile::ReadKindChunk(id, body, size, version);
        if (id == 17) return KindChunk::kSkipped;
        if (id != 5) return KindChunk::kNotMine;
        CountChunk();
        kindChunkSizes.push_back(size);
        return size > 0 && body[0] == 0xFF ? KindChunk::kFailed : KindChunk::kRead;
    }
    void InsertSound(CZPH_SceneSound& s) override { placed.push_back("sound " + std::to_string(s.soundId)); }
    void InsertSpawner(CZPH_AmbientSpawner& s) override { placed.push_back("spawner " + s.spawnName); }
    // Billboards and groups are logged by their entity name.
    void InsertBillboard(CZPH_Billboard& b) override { placed.push_back("billboard " + b.entity.name); }
    void InsertObject(CZPH_BillboardGroup& g) override { placed.push_back("group " + g.entity.name); }
    void PlaceLight(CZPH_SceneLight& l) override { placed.push_back("light " + std::to_string(l.lightId)); }
    void InsertCollisionBox(CZPH_SceneBox& b) override { placed.push_back("box " + std::to_string(b.type)); }
};
