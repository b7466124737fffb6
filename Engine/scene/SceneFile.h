#pragma once
#include "Engine/scene/SceneLight.h"
#include "Engine/scene/SceneLoadServices.h"
#include "Engine/scene/SceneRecords.h"
#include "platform/core/ByteIO.h"
#include "platform/core/Result.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// The part of a scene both kinds share when they load a "ZPSC" file: the header check, the chunk walk, the
// readers of the common chunks and the placement of what they read. A kind reads its own chunks through
// ReadKindChunk and places objects through its insert slots.
class CZPH_SceneFile {
public:
    static constexpr uint32_t kMagic = 0x4353505A;                  // "ZPSC"
    static constexpr uint32_t kVersionLimit = 16;
    static constexpr size_t kHeaderSize = 104;
    static constexpr size_t kKindOffset = 96;
    static constexpr size_t kChunkHeaderSize = 8;
    static constexpr int32_t kFogPresets = 100;                     // preset ids 1 to 99; 0 is none

    enum ChunkId : int32_t {
        kEnvironment = 0, kLights = 2, kBoxes = 3, kModels = 6, kEffects = 9, kSounds = 10,
        kBillboards = 12, kSpawners = 13, kSkipped = 14, kBillboardGroups = 15,
    };
    // What a kind did with a chunk the common readers do not know.
    enum class KindChunk { kRead, kFailed, kSkipped, kNotMine };

    CZPH_SceneFile(CZPH_SceneEngineServices& engine, CZPH_SceneWorldServices& world)
        : m_engine(engine), m_world(world) {}
    virtual ~CZPH_SceneFile() = default;
    CZPH_SceneFile(const CZPH_SceneFile&) = delete;
    CZPH_SceneFile& operator=(const CZPH_SceneFile&) = delete;

    // The preload check: magic and version; kind is the header's word for the scene kind.
    plat::HRESULT ReadHeader(const uint8_t* image, size_t size, int32_t& kind);
    // Walks the chunks from the end of the header; a reader's failure or a broken chunk header ends it.
    plat::HRESULT WalkChunks(const uint8_t* image, size_t size, uint32_t version, int32_t loadSteps);
    void PlaceObjects();

    plat::HRESULT ReadEnvironment(const uint8_t* body, size_t size, uint32_t version);
    plat::HRESULT ReadLights(const uint8_t* body, size_t size, uint32_t version);
    plat::HRESULT ReadBoxes(const uint8_t* body, size_t size);
    plat::HRESULT ReadModels(const uint8_t* body, size_t size, uint32_t version);
    plat::HRESULT ReadEffects(const uint8_t* body, size_t size);
    plat::HRESULT ReadSounds(const uint8_t* body, size_t size);
    plat::HRESULT ReadSpawners(const uint8_t* body, size_t size, uint32_t version);
    plat::HRESULT ReadBillboards(const uint8_t* body, size_t size);
    plat::HRESULT ReadBillboardGroups(const uint8_t* body, size_t size);

    int32_t LoadStep() const { return m_loadStep; }
    int32_t DefaultFogId() const { return m_defaultFogId; }
    const uint32_t* LegacyFog() const { return m_legacyFog; }
    const CZPH_SceneEnvironment& Environment() const { return m_environment; }
    const std::vector<CZPH_SceneLight>& Lights() const { return m_lights; }
    const std::vector<CZPH_SceneBox>& Boxes() const { return m_boxes; }
    const std::vector<CZPH_SceneSound>& Sounds() const { return m_sounds; }
    const std::vector<CZPH_AmbientSpawner>& Spawners() const { return m_spawners; }
    const std::vector<CZPH_Billboard>& Billboards() const { return m_billboards; }
    const std::vector<CZPH_BillboardGroup>& BillboardGroups() const { return m_groups; }

protected:
    // The kind's own chunks; counts the chunk with CountChunk when it reads it.
    virtual KindChunk ReadKindChunk(int32_t id, const uint8_t* body, size_t size, uint32_t version);
    void CountChunk() { ++m_loadStep; }

    virtual void InsertSound(CZPH_SceneSound& sound) = 0;
    virtual void InsertSpawner(CZPH_AmbientSpawner& spawner) = 0;
    virtual void InsertBillboard(CZPH_Billboard& billboard) = 0;
    virtual void InsertObject(CZPH_BillboardGroup& group) = 0;
    virtual void PlaceLight(CZPH_SceneLight& light) = 0;
    virtual void InsertCollisionBox(CZPH_SceneBox& box) = 0;

    CZPH_SceneEngineServices& m_engine;
    CZPH_SceneWorldServices& m_world;

private:
    plat::HRESULT ReadCommonChunk(int32_t id, const uint8_t* body, size_t size, uint32_t version);
    void Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void Progress(const char* text, float percent);
    // Progress at 0 and the chunk's opening line; answers the tick count the closing line measures from.
    uint32_t OpenChunk(const char* progress, const char* line);
    void RecordDone(const char* progress, uint32_t done, uint32_t count, uint32_t every);
    plat::HRESULT CloseChunk(const char* progress, const char* line, uint32_t start);
    plat::HRESULT ShortChunk(size_t recordsThatFit);
    // The body holds a 32-bit count and then whole records of recordSize bytes for every one counted.
    plat::HRESULT ReadCount(plat::ByteReader& r, size_t recordSize, uint32_t& count);
    // The same with the count line at message level 1 and the short closing line of an empty chunk, which
    // answers S_FALSE.
    plat::HRESULT OpenArray(plat::ByteReader& r, size_t recordSize, const char* countLine, const char* emptyLine,
                            uint32_t& count);
    plat::HRESULT FinishQuadEntity(CZPH_BillboardEntity& entity, bool group, uint32_t quads, uint32_t index);

    int32_t m_loadStep = 0;
    int32_t m_loadSteps = 0;
    int32_t m_defaultFogId = 0;
    uint32_t m_legacyFog[4] = {};
    CZPH_SceneEnvironment m_environment;
    std::vector<CZPH_SceneLight> m_lights;
    std::vector<CZPH_SceneBox> m_boxes;
    std::vector<CZPH_SceneSound> m_sounds;
    std::vector<CZPH_AmbientSpawner> m_spawners;
    std::vector<CZPH_Billboard> m_billboards;
    std::vector<CZPH_BillboardGroup> m_groups;
};
