/*
 * Loads the part of a "ZPSC" scene image both kinds share. ReadHeader checks the magic, header
 * size and version and yields the kind word. WalkChunks then steps through chunks from offset 104
 * and hands each to ReadCommonChunk, which counts it as a load step and calls its reader, or
 * passes ids it does not know to ReadKindChunk. Each reader checks its record count against the
 * bytes left before it parses, and reports progress and timings to the engine. Models and effects
 * are created in the world at once; the other records wait in member vectors until PlaceObjects
 * gives them to the kind's insert slots.
 */
#include "Engine/scene/Scene.h"

#include "Engine/core/MathLib.h"
#include "platform/core/Clock.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <utility>

namespace {

// Record sizes in bytes that ReadCount and OpenArray test against the chunk body, so each must
// match the bytes its reader consumes. Boxes, for example: type 4 + name 64 + half extents 12 +
// matrix 64 + role flags 4 + role value 4 = 152.
constexpr size_t kLightRecordOld = 164; // before version 6: no time window
// The 160 bytes of fields plus four floats of window start, window end, blink period and blink
// fraction give 176; the old record has 4 trailing bytes instead, giving 164.
constexpr size_t kLightRecord = 176;
constexpr size_t kLightFields = 160; // name to flags, in both sizes
constexpr size_t kBoxRecord = 152;
// Skipped word 4 + three 64-byte names + matrix 64 + five words 20 = 280; version 8 appends 4
// bytes, giving 284.
constexpr size_t kModelRecordOld = 280; // before version 8
constexpr size_t kModelRecord = 284;
// Name 64 + effect name 256 + matrix 64 + delay 4 + flags 4 = 392. Sounds: name 64 + matrix 64 +
// seven words 28 = 156.
constexpr size_t kEffectRecord = 392;
constexpr size_t kSoundRecord = 156;
// The old record holds a 12-byte position where the new one holds a 64-byte matrix, so the sizes
// differ by 52.
constexpr size_t kSpawnerRecordOld = 628; // before version 12: a position, no matrix
constexpr size_t kSpawnerRecord = 680;
// Three names (64 + 256 + 256 = 576), a quad of four 44-byte vertices (176) and the 28-byte entity
// shape give 780; a group header replaces the quad with a 4-byte quad count, giving 608.
constexpr size_t kBillboardRecord = 780;
constexpr size_t kGroupHeader = 608;
constexpr size_t kQuadVertices = 176;
// A track key is its time and three values, four bytes each.
constexpr size_t kTrackKey = 16;
constexpr size_t kName = 64;
constexpr size_t kLongName = 256;
// Windows are stored in hours: 18.5 becomes 66600 seconds of the day.
constexpr float kSecondsPerHour = 3600.0f;
constexpr float kDay = 86400.0f;

// Light flag bit 1 selects the file's own attenuation terms. A model's flag 0x10 makes it water,
// which adds 0x4 to the entity's second flag word.
constexpr uint32_t kLightFileAttenuation = 0x1;
constexpr uint32_t kObjectWater = 0x10;
constexpr uint32_t kEntityWater = 0x4;

// Engine track entries in the order the environment chunk stores its nine tracks.
constexpr uint32_t kTrackEntries[9] = {7, 0, 1, 2, 3, 4, 5, 6, 8};

// Takes 12 bytes in x, y, z order.
plat::D3DVECTOR ReadVector(plat::ByteReader& r) {
    plat::D3DVECTOR v;
    v.x = r.F32();
    v.y = r.F32();
    v.z = r.F32();
    return v;
}

// Sixteen floats, 64 bytes, row by row; the translation sits in row 3, where ReadSpawners takes
// positions from.
plat::D3DMATRIX ReadMatrix(plat::ByteReader& r) {
    plat::D3DMATRIX m;
    for (auto& row : m.m)
        for (float& f : row) f = r.F32();
    return m;
}

// Sets the diagonal to 1 and puts p in the last row, the same place the file's matrices keep their
// translation.
plat::D3DMATRIX Translation(const plat::D3DVECTOR& p) {
    plat::D3DMATRIX m;
    for (int i = 0; i < 4; ++i) m.m[i][i] = 1.0f;
    m.m[3][0] = p.x;
    m.m[3][1] = p.y;
    m.m[3][2] = p.z;
    return m;
}

// Only red, green and blue come from the file; the caller picks the alpha, and ReadLights scales
// the ambient colour by 0.3.
plat::D3DCOLORVALUE ReadColour(plat::ByteReader& r, float scale, float alpha) {
    plat::D3DCOLORVALUE c;
    c.r = r.F32() * scale;
    c.g = r.F32() * scale;
    c.b = r.F32() * scale;
    c.a = alpha;
    return c;
}

// Ids 1 to 99 pass; 0, 100 or -3 all become 0, no preset.
int32_t FogPreset(int32_t id) { return id > 0 && id < CZPH_Scene::kFogPresets ? id : 0; }

// The four file vertices of a billboard as the quad batch draws them.
CZPH_BillboardQuad ReadQuad(plat::ByteReader& r) {
    // Each vertex takes 44 bytes: position 12, a skipped normal 12, colour 4, u 4, v 4 and 8
    // skipped bytes.
    CZPH_BillboardQuad quad;
    for (CZPH_QuadVertex& v : quad.vertices) {
        v.position = ReadVector(r);
        r.Skip(12); // the file's normal is recomputed
        v.colour = r.U32();
        v.u = r.F32();
        v.v = r.F32();
        r.Skip(8);
    }
    const plat::D3DVECTOR& p0 = quad.vertices[0].position;
    const plat::D3DVECTOR& p1 = quad.vertices[1].position;
    const plat::D3DVECTOR& p2 = quad.vertices[2].position;
    Vector3 normal;
    // One face normal from positions 0, 2 and 1 in that order is written to all four vertices.
    TriangleNormal({p0.x, p0.y, p0.z}, {p2.x, p2.y, p2.z}, {p1.x, p1.y, p1.z}, normal);
    for (CZPH_QuadVertex& v : quad.vertices) v.normal = {normal.x, normal.y, normal.z};
    quad.top = p0;
    quad.bottom = quad.vertices[3].position;
    // The height from vertex 1 up to vertex 0, scaled and capped only from above: 100 units gives
    // 0.5, 300 units gives 1.3.
    quad.heightFactor = std::min((p0.y - p1.y) * 0.005f, 1.3f);
    return quad;
}

// Takes 28 bytes: flags, then the half extents, then the centre.
void ReadEntityShape(plat::ByteReader& r, CZPH_SceneEntity& entity) {
    entity.flags = r.U32();
    const plat::D3DVECTOR extent = ReadVector(r);
    const plat::D3DVECTOR centre = ReadVector(r);
    entity.halfExtents = Vector3(extent.x, extent.y, extent.z);
    entity.centre = Vector3(centre.x, centre.y, centre.z);
    // Half extents (2, 5, 3) give a radius of 1.7 × 5 = 8.5.
    entity.radius = 1.7f * std::max({extent.x, extent.y, extent.z});
}

// The unsigned tick difference stays right across a wrap of the counter; milliseconds become
// seconds.
float SecondsSince(uint32_t start) { return static_cast<float>(plat::GetTickCount() - start) * 0.001f; }

} // namespace

// Output past 1023 characters is cut off by vsnprintf.
void CZPH_Scene::Printf(const char* format, ...) {
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    m_engine->Print(text);
}

// Shows the step CountChunk last advanced out of the total that BeginLoad set.
void CZPH_Scene::Progress(const char* text, float percent) {
    m_engine->ReportLoadProgress(text, m_loadStep, m_loadSteps, percent);
}

// The tick count returned is the start that CloseChunk measures the chunk's time from.
uint32_t CZPH_Scene::OpenChunk(const char* progress, const char* line) {
    Progress(progress, 0.0f);
    m_engine->Print(line);
    return plat::GetTickCount();
}

// Reports only every 'every'th record: 45 records at every 20 report at 20 (44.4%) and 40 (88.9%);
// the 100% comes from CloseChunk.
void CZPH_Scene::RecordDone(const char* progress, uint32_t done, uint32_t count, uint32_t every) {
    if (done % every == 0) Progress(progress, 100.0f * static_cast<float>(done) / static_cast<float>(count));
}

// The line must take exactly one %f, the seconds since start.
plat::HRESULT CZPH_Scene::CloseChunk(const char* progress, const char* line, uint32_t start) {
    Progress(progress, 100.0f);
    Printf(line, SecondsSince(start));
    return plat::S_OK;
}

// Always E_FAIL; the index printed is how many records the bytes could hold.
plat::HRESULT CZPH_Scene::ShortChunk(size_t recordsThatFit) {
    Printf("\tERROR:: Failed to finish reading chunk, read until index %u", static_cast<unsigned>(recordsThatFit));
    return plat::E_FAIL;
}

// Because the whole count is checked here, record loops afterwards read without testing Ok. With
// 500 bytes left and 152-byte records, 3 fit, so a count of 4 fails and reports index 3. A count
// of 0 passes.
plat::HRESULT CZPH_Scene::ReadCount(plat::ByteReader& r, size_t recordSize, uint32_t& count) {
    count = r.U32();
    if (!r.Ok()) return ShortChunk(0);
    const size_t fit = r.Remaining() / recordSize;
    return count > fit ? ShortChunk(fit) : plat::S_OK;
}

// Callers turn S_FALSE into S_OK and skip CloseChunk, so an empty chunk prints only emptyLine.
plat::HRESULT CZPH_Scene::OpenArray(plat::ByteReader& r, size_t recordSize, const char* countLine,
                                        const char* emptyLine, uint32_t& count) {
    count = r.U32();
    if (!r.Ok()) return ShortChunk(0);
    if (m_engine->MessageLevel() > 0) Printf(countLine, static_cast<int>(count));
    if (count == 0) {
        m_engine->Print(emptyLine);
        return plat::S_FALSE;
    }
    const size_t fit = r.Remaining() / recordSize;
    return count > fit ? ShortChunk(fit) : plat::S_OK;
}

// An image under four bytes fails here as a magic mismatch, before the size test below.
plat::HRESULT CZPH_Scene::ReadHeader(const uint8_t* image, size_t size, int32_t& kind) {
    plat::ByteReader r(image, size);
    if (r.U32() != kMagic || !r.Ok()) {
        m_engine->Print("ERROR::Magic no differ!\n");
        return plat::E_FAIL;
    }
    // The version, bounds and kind lie in the header's fixed size; a shorter image has none of them.
    if (size < kHeaderSize) {
        Printf("ERROR::Scene header is %u bytes, not %u\n", static_cast<unsigned>(size),
               static_cast<unsigned>(kHeaderSize));
        return plat::E_FAIL;
    }
    const uint32_t version = r.U32();
    // Versions 0 to 15 are accepted.
    if (version >= kVersionLimit) {
        Printf("ERROR::Version no differ! Version is %d\n", static_cast<int>(version));
        return plat::E_FAIL;
    }
    // After the magic and version, 88 bytes are skipped to reach the kind word at offset 96.
    r.Skip(kKindOffset - 8);
    kind = r.I32();
    return plat::S_OK;
}

// Must run before the walk: the step counter restarts at 0 and loadSteps becomes the total that
// progress reports show.
void CZPH_Scene::BeginLoad(int32_t loadSteps) {
    m_loadStep = 0;
    m_loadSteps = loadSteps;
    CreateFadeTexture();
    m_engine->Print("Loading scene file...\n");
}

// A null or empty path leaves the previous one; a longer path is cut to kPathSize - 1 characters.
void CZPH_Scene::SetScenePath(const char* path) {
    if (path && path[0]) m_scenePath.assign(path, strnlen(path, kPathSize - 1));
}

// Each chunk starts with its id and a size that includes the 8 header bytes; a chunk of size 208
// at offset 104 has a 200-byte body at 112, and the next chunk starts at 312.
plat::HRESULT CZPH_Scene::WalkChunks(const uint8_t* image, size_t size, uint32_t version) {
    size_t offset = kHeaderSize;
    while (offset < size) {
        plat::ByteReader r(image + offset, size - offset);
        const int32_t id = r.I32();
        const uint32_t chunkSize = r.U32();
        // A readable size of 0 ends the walk as a success.
        if (r.Ok() && chunkSize == 0) break;
        // Fewer than 8 bytes left, a size below the header, or a size running past the image all
        // stop the load.
        if (!r.Ok() || chunkSize < kChunkHeaderSize || chunkSize > size - offset) {
            Printf("ERROR::Broken chunk at offset %u (chunk id = %d, size = %u)\n", static_cast<unsigned>(offset), id,
                   chunkSize);
            return plat::E_FAIL;
        }
        const uint8_t* body = image + offset + kChunkHeaderSize;
        const size_t bodySize = chunkSize - kChunkHeaderSize;
        if (ReadCommonChunk(id, body, bodySize, version) != plat::S_OK) return plat::E_FAIL;
        offset += chunkSize;
    }
    return plat::S_OK;
}

// The known chunks are counted before their reader runs, so its progress shows the new step. Id 14
// is neither counted nor read, and an id no one claims only prints a warning.
plat::HRESULT CZPH_Scene::ReadCommonChunk(int32_t id, const uint8_t* body, size_t size, uint32_t version) {
    switch (id) {
    case kEnvironment: CountChunk(); return ReadEnvironment(body, size, version);
    case kLights: CountChunk(); return ReadLights(body, size, version);
    case kBoxes: CountChunk(); return ReadBoxes(body, size);
    case kModels: CountChunk(); return ReadModels(body, size, version);
    case kEffects: CountChunk(); return ReadEffects(body, size);
    case kSounds: CountChunk(); return ReadSounds(body, size);
    case kBillboards: CountChunk(); return ReadBillboards(body, size);
    case kSpawners: CountChunk(); return ReadSpawners(body, size, version);
    case kBillboardGroups: CountChunk(); return ReadBillboardGroups(body, size);
    case kSkipped: return plat::S_OK;
    default: break;
    }
    switch (ReadKindChunk(id, body, size, version)) {
    case KindChunk::kRead:
    case KindChunk::kSkipped: return plat::S_OK;
    case KindChunk::kFailed: return plat::E_FAIL;
    case KindChunk::kNotMine: break;
    }
    Printf("WARNING::Unidentified chunk found! (chunk id = %d)\n", id);
    return plat::S_OK;
}

// Claims nothing, so every id outside the common set draws the warning.
CZPH_Scene::KindChunk CZPH_Scene::ReadKindChunk(int32_t, const uint8_t*, size_t, uint32_t) {
    return KindChunk::kNotMine;
}

// Reads the audio environment, four 64-byte names (a fifth from version 15), two cloud values, the
// time-of-day tracks, the fog id (version 11 on) or four legacy words, and the minimum view
// distance.
plat::HRESULT CZPH_Scene::ReadEnvironment(const uint8_t* body, size_t size, uint32_t version) {
    const uint32_t start = OpenChunk("Loading Environment Data", "Reading Environment Chunk...\n");
    plat::ByteReader r(body, size);
    CZPH_SceneEnvironment env;
    const int32_t audioEnvironment = r.I32();
    for (int i = 0; i < 4; ++i) env.names[i] = r.FixedString(kName);
    if (version >= 15) env.names[4] = r.FixedString(kName);
    env.valueA = r.F32();
    env.valueB = r.I32();
    if (!r.Ok()) return ShortChunk(0);

    // Everything is checked before the engine's tracks change, so a refused chunk leaves them as they were.
    std::vector<std::pair<uint32_t, std::vector<CZPH_TrackKey>>> tracks;
    // Version 14 added the ninth track, engine entry 8; older files leave that entry alone.
    const uint32_t fileTracks = version >= 14 ? 9 : 8;
    for (uint32_t t = 0; t < fileTracks; ++t) {
        // A version 12 file reads t = 0 to 3, 5, 6 and 7: entries 7, 0, 1 and 2, then t = 5 fills
        // entries 3 and 4, t = 6 fills 5, and t = 7 fills 6.
        if (t == 4 && version < 13) continue; // T5 shares T6's bytes in older files
        uint32_t keys = 0;
        // Checks that keys × 16 bytes fit in what is left.
        if (ReadCount(r, kTrackKey, keys) != plat::S_OK) return plat::E_FAIL;
        std::vector<CZPH_TrackKey> track(keys);
        for (CZPH_TrackKey& key : track) {
            key.time = r.F32();
            for (uint32_t& v : key.values) v = r.U32();
        }
        // A track with no keys leaves the engine's current track for that entry.
        if (keys == 0) continue;
        // The first key is repeated at 86400 seconds so the last key blends back into the first
        // past midnight: keys at 6 h and 18 h gain a copy of the 6 h values at 24 h.
        track.push_back(track.front());
        track.back().time = kDay;
        // Has to come before the move below, which empties track.
        if (t == 5 && version < 13) tracks.emplace_back(kTrackEntries[4], track);
        tracks.emplace_back(kTrackEntries[t], std::move(track));
    }

    int32_t fogId = 0;
    uint32_t legacy[4] = {};
    if (version >= 11) {
        fogId = FogPreset(r.I32());
    } else {
        for (uint32_t& w : legacy) w = r.U32();
    }
    env.minViewDistance = r.F32();
    if (!r.Ok()) return ShortChunk(0);

    // Reached only when every read succeeded; the engine's state changes from here on.
    m_engine->SetAudioEnvironment(audioEnvironment);
    m_environment = std::move(env);
    for (auto& [entry, keys] : tracks) m_engine->SetTimeOfDayTrack(entry, std::move(keys));
    m_defaultFogId = fogId;
    std::copy(std::begin(legacy), std::end(legacy), m_legacyFog);
    return CloseChunk("Loading Environment Data", "Finish Reading Environment Chunk...(%f)\n", start);
}

// An empty body succeeds with no lights; the list is cleared first, so a short chunk also leaves
// it empty.
plat::HRESULT CZPH_Scene::ReadLights(const uint8_t* body, size_t size, uint32_t version) {
    Progress("Loading Lights", 0.0f);
    m_engine->Print("Reading Light Chunk...\n");
    m_lights.clear();
    if (size != 0) {
        plat::ByteReader r(body, size);
        const bool window = version >= 6;
        uint32_t count = 0;
        if (ReadCount(r, window ? kLightRecord : kLightRecordOld, count) != plat::S_OK) return plat::E_FAIL;
        m_lights.assign(count, CZPH_SceneLight{});
        for (uint32_t i = 0; i < count; ++i) {
            CZPH_SceneLight& l = m_lights[i];
            plat::D3DLIGHT9& d = l.light;
            d.Type = plat::D3DLIGHT_POINT;
            r.Skip(kName);
            d.Position = ReadVector(r);
            // The device ambient keeps alpha 1, while the base copy the per-frame selection starts
            // from has alpha 0.
            d.Ambient = ReadColour(r, 0.3f, 1.0f);
            l.baseAmbient = d.Ambient;
            l.baseAmbient.a = 0.0f;
            d.Diffuse = ReadColour(r, 1.0f, 1.0f);
            l.baseDiffuse = d.Diffuse;
            d.Specular = ReadColour(r, 1.0f, 1.0f);
            l.baseSpecular = d.Specular;
            d.Direction = ReadVector(r);
            d.Range = r.F32();
            d.Falloff = r.F32();
            const float attenuation0 = r.F32();
            const float attenuation1 = r.F32();
            r.Skip(4);
            d.Theta = r.F32();
            d.Phi = r.F32();
            l.placement = r.I32();
            l.flags = r.U32();
            if (window) {
                l.windowStart = r.F32() * kSecondsPerHour;
                l.windowEnd = r.F32() * kSecondsPerHour;
                l.blinkPeriod = r.F32();
                l.blinkFraction = r.F32();
            } else {
                // The old record's 4 trailing bytes (164 - 160).
                r.Skip(kLightRecordOld - kLightFields);
            }
            // A range of 0 or less would make the attenuation infinite; such a light never lights anything.
            const bool fileAttenuation = l.flags & kLightFileAttenuation;
            // With bit 1 the file's constant and linear terms are kept and the quadratic is 1 /
            // range², so range 50 gives 0.0004; without it the terms are 0, 0.001 and 0.
            d.Attenuation0 = fileAttenuation ? attenuation0 : 0.0f;
            d.Attenuation1 = fileAttenuation ? attenuation1 : 0.001f;
            d.Attenuation2 = fileAttenuation && d.Range > 0.0f ? 1.0f / (d.Range * d.Range) : 0.0f;
            // The first light gets id 10, the next 11.
            l.lightId = static_cast<int32_t>(i) + 10;
        }
    }
    Progress("Loading Lights", 100.0f);
    m_engine->Print("Finish Reading Light Chunk...\n");
    return plat::S_OK;
}

// The previous boxes are replaced. A fog box's role value goes through FogPreset, so 150 becomes
// 0.
plat::HRESULT CZPH_Scene::ReadBoxes(const uint8_t* body, size_t size) {
    const uint32_t start = OpenChunk("Loading Bounding Box", "Reading BBox Chunk...\n");
    plat::ByteReader r(body, size);
    uint32_t count = 0;
    if (ReadCount(r, kBoxRecord, count) != plat::S_OK) return plat::E_FAIL;
    if (count == 0) m_engine->Print("Finish Reading BBox Chunk...\n");
    m_boxes.assign(count, CZPH_SceneBox{});
    for (CZPH_SceneBox& box : m_boxes) {
        box.type = r.I32();
        r.Skip(kName);
        box.halfExtents = ReadVector(r);
        box.matrix = ReadMatrix(r);
        box.roleFlags = r.U32();
        box.roleValue = r.I32();
        if (box.roleFlags & kBoxFog) box.roleValue = FogPreset(box.roleValue);
    }
    return CloseChunk("Loading Bounding Box", "Finish Reading BBox Chunk...(%f)\n", start);
}

plat::HRESULT CZPH_Scene::ReadModels(const uint8_t* body, size_t size, uint32_t version) {
    const uint32_t start = OpenChunk("Loading Models", "Reading Model Chunk...\n");
    plat::ByteReader r(body, size);
    const size_t recordSize = version >= 8 ? kModelRecord : kModelRecordOld;
    uint32_t count = 0;
    const plat::HRESULT opened =
        OpenArray(r, recordSize, "\tNo of Model in Chunk = %d\n", "Finish Reading Model Chunk\n", count);
    if (opened != plat::S_OK) return opened == plat::S_FALSE ? plat::S_OK : plat::E_FAIL;

    // The downsample level is in force while models load and is set back to 0 when the chunk ends,
    // and also whenever a model fails.
    const bool downsample = m_engine->Downsample() != 0 && m_engine->DisableDownsample() == 0;
    if (downsample) m_engine->SetDownsampleLevel(m_engine->Downsample());
    for (uint32_t i = 0; i < count; ++i) {
        r.Skip(4);
        const std::string name = r.FixedString(kName);
        const std::string model = r.FixedString(kName);
        const std::string animationSet = r.FixedString(kName);
        const plat::D3DMATRIX matrix = ReadMatrix(r);
        const int32_t first = r.I32();
        const int32_t second = r.I32();
        const uint32_t flags = r.U32();
        const uint32_t disabled = r.U32();
        const uint32_t flags2 = r.U32();
        // The 4 extra bytes of version 8 records (284 - 280).
        if (version >= 8) r.Skip(4);
        // A disabled record has already been consumed, so the reader stays on record boundaries;
        // it shows no progress.
        if (disabled != 0) continue;
        // A record with an animation set name becomes an animated game object, else a plain one.
        const bool animated = !animationSet.empty();
        const int32_t object =
            animated ? m_engine->World().LoadAnimatedGO(model.c_str(), animationSet.c_str(), matrix, flags, first, second)
                     : m_engine->World().LoadGO(model.c_str(), matrix);
        if (object < 0) {
            if (downsample) m_engine->SetDownsampleLevel(0);
            Printf(animated ? "\tERROR::Cannot model (%s) for object (%s), index %d\n"
                            : "\tERROR::Cannot load lod model (%s) for object (%s), index %d\n",
                   model.c_str(), name.c_str(), static_cast<int>(i));
            if (m_engine->ContinueOnError()) continue;
            return plat::E_FAIL;
        }
        const bool water = flags & kObjectWater;
        // The file index i is passed even when earlier records were skipped, so an entity's index
        // is its record's position in the file.
        m_engine->World().SetObjectEntity(object, static_cast<int32_t>(i), flags, name.c_str(),
                                water ? flags2 | kEntityWater : flags2, water);
        if (water) m_engine->World().AddSurface(object);
        RecordDone("Loading Models", i + 1, count, 20);
    }
    if (downsample) m_engine->SetDownsampleLevel(0);
    return CloseChunk("Loading Models", "Finish Reading Model Chunk (%f)\n", start);
}

// Effects are created straight away and not kept; each starts its file delay after the current
// engine time.
plat::HRESULT CZPH_Scene::ReadEffects(const uint8_t* body, size_t size) {
    const uint32_t start = OpenChunk("Loading Effects", "Reading VFX Chunk...\n");
    plat::ByteReader r(body, size);
    uint32_t count = 0;
    if (ReadCount(r, kEffectRecord, count) != plat::S_OK) return plat::E_FAIL;
    for (uint32_t i = 0; i < count; ++i) {
        const std::string name = r.FixedString(kName);
        const std::string effect = r.FixedString(kLongName);
        const plat::D3DMATRIX matrix = ReadMatrix(r);
        const float delay = r.F32();
        const uint32_t flags = r.U32();
        const int32_t created = m_engine->World().CreateByName(effect.c_str(), matrix, m_engine->EngineTime() + delay);
        if (created >= 0) {
            m_engine->World().SetEffectFlags(created, flags);
        } else {
            Printf("\tERROR:: Failed to load effect index %u (%s)(%s)", i, effect.c_str(), name.c_str());
            if (!m_engine->ContinueOnError()) return plat::E_FAIL;
        }
        RecordDone("Loading Effects", i + 1, count, 10);
    }
    return CloseChunk("Loading Effects", "Finish Reading VFX Chunk...(%f)\n", start);
}

// A sound's playing pointer stays null here; flags, windows and chance are only copied.
plat::HRESULT CZPH_Scene::ReadSounds(const uint8_t* body, size_t size) {
    const uint32_t start = OpenChunk("Loading Sound Objects", "Reading Sound Chunk...\n");
    plat::ByteReader r(body, size);
    uint32_t count = 0;
    const plat::HRESULT opened =
        OpenArray(r, kSoundRecord, "\tNo of Sound Object in Chunk = %d\n", "Finish Reading Sound Chunk...\n", count);
    if (opened != plat::S_OK) return opened == plat::S_FALSE ? plat::S_OK : plat::E_FAIL;
    m_sounds.assign(count, CZPH_SceneSound{});
    for (CZPH_SceneSound& s : m_sounds) {
        r.Skip(kName);
        s.matrix = ReadMatrix(r);
        s.soundId = r.I32();
        s.flags = r.U32();
        s.windowStart = r.F32() * kSecondsPerHour;
        s.windowEnd = r.F32() * kSecondsPerHour;
        s.interval = r.F32();
        s.chance = r.I32();
        s.value = r.I32();
    }
    return CloseChunk("Loading Sound Objects", "Finish Reading Sound Chunk...(%f)\n", start);
}

// From version 12 the record holds a matrix and the position is its last row; older records hold
// only a position, and the matrix becomes a plain translation to it.
plat::HRESULT CZPH_Scene::ReadSpawners(const uint8_t* body, size_t size, uint32_t version) {
    const uint32_t start = OpenChunk("Loading Event Objects", "Reading Event Chunk...\n");
    plat::ByteReader r(body, size);
    const bool withMatrix = version >= 12;
    const size_t recordSize = withMatrix ? kSpawnerRecord : kSpawnerRecordOld;
    uint32_t count = 0;
    const plat::HRESULT opened =
        OpenArray(r, recordSize, "\tNo of Event Object in Chunk = %d\n", "Finish Reading Event Chunk...\n", count);
    if (opened != plat::S_OK) return opened == plat::S_FALSE ? plat::S_OK : plat::E_FAIL;
    m_spawners.assign(count, CZPH_AmbientSpawner{});
    for (CZPH_AmbientSpawner& s : m_spawners) {
        r.Skip(kName);
        if (withMatrix) {
            s.matrix = ReadMatrix(r);
            s.position = {s.matrix.m[3][0], s.matrix.m[3][1], s.matrix.m[3][2]};
        } else {
            s.position = ReadVector(r);
            s.matrix = Translation(s.position);
        }
        s.extent = ReadVector(r);
        s.flags = r.U32();
        s.lifetime = r.F32();
        s.windowStart = r.F32() * kSecondsPerHour;
        s.windowEnd = r.F32() * kSecondsPerHour;
        s.interval = r.F32();
        s.chance = r.I32();
        s.animationIndex = r.I32();
        s.spawnName = r.FixedString(kLongName);
        s.animationSet = r.FixedString(kLongName);
    }
    return CloseChunk("Loading Event Objects", "Finish Reading Event Chunk...(%f)\n", start);
}

plat::HRESULT CZPH_Scene::FinishQuadLook(CZPH_BillboardLook& look, bool group, uint32_t quads, uint32_t index) {
    look.batch = GetQuadBatch(m_renderer, look.texture.c_str(), look.shader.c_str(), 0, group, quads);
    if (look.batch) return plat::S_OK;
    Printf(group ? "\tERROR::Cannot load billboard group (%s) using texture (%s) and shader (%s), index %d\n"
                 : "\tERROR::Cannot load billboard (%s) using texture (%s) and shader (%s), index %d\n",
           look.name.c_str(), look.texture.c_str(), look.shader.c_str(), static_cast<int>(index));
    return m_engine->ContinueOnError() ? plat::S_OK : plat::E_FAIL;
}

plat::HRESULT CZPH_Scene::ReadBillboards(const uint8_t* body, size_t size) {
    const uint32_t start = OpenChunk("Loading Billboards", "Reading Billboard Chunk...\n");
    plat::ByteReader r(body, size);
    uint32_t count = 0;
    const plat::HRESULT opened =
        OpenArray(r, kBillboardRecord, "\tNo of Billboard in Chunk = %d\n", "Finish Reading Billboard Chunk\n", count);
    if (opened != plat::S_OK) return opened == plat::S_FALSE ? plat::S_OK : plat::E_FAIL;
    m_billboards.assign(count, CZPH_Billboard{});
    for (uint32_t i = 0; i < count; ++i) {
        CZPH_Billboard& b = m_billboards[i];
        b.look.name = r.FixedString(kName);
        b.look.texture = r.FixedString(kLongName);
        b.look.shader = r.FixedString(kLongName);
        b.quad = ReadQuad(r);
        // The entity shape follows the quad in the record.
        ReadEntityShape(r, b);
        if (FinishQuadLook(b.look, false, kBillboardBatchQuads, i) != plat::S_OK) return plat::E_FAIL;
        RecordDone("Loading Billboards", i + 1, count, 10);
    }
    return CloseChunk("Loading Billboards", "Finish Reading Billboard Chunk...(%f)\n", start);
}

// OpenArray only ensures count × 608 bytes fit, so the number of quads each group brings is
// checked on its own.
plat::HRESULT CZPH_Scene::ReadBillboardGroups(const uint8_t* body, size_t size) {
    const uint32_t start = OpenChunk("Loading Billboards Groups", "Reading Billboard Group Chunk...\n");
    plat::ByteReader r(body, size);
    uint32_t count = 0;
    const plat::HRESULT opened = OpenArray(r, kGroupHeader, "\tNo of Billboard Group in Chunk = %d\n",
                                           "Finish Reading Billboard Group Chunk\n", count);
    if (opened != plat::S_OK) return opened == plat::S_FALSE ? plat::S_OK : plat::E_FAIL;
    m_groups.assign(count, CZPH_BillboardGroup{});
    for (uint32_t i = 0; i < count; ++i) {
        CZPH_BillboardGroup& g = m_groups[i];
        g.look.name = r.FixedString(kName);
        g.look.texture = r.FixedString(kLongName);
        g.look.shader = r.FixedString(kLongName);
        ReadEntityShape(r, g);
        const uint32_t quads = r.U32();
        // With 1000 bytes left, 5 quads of 176 bytes fit; asking for 6 fails and reports the i
        // groups already read.
        if (!r.Ok() || quads > r.Remaining() / kQuadVertices) return ShortChunk(i);
        g.quads.reserve(quads);
        for (uint32_t q = 0; q < quads; ++q) g.quads.push_back(ReadQuad(r));
        // Two-sided groups need batch room for both faces: 12 quads ask for 24.
        const uint32_t batchQuads = g.flags & kBillboardTwoSided ? 2 * quads : quads;
        if (FinishQuadLook(g.look, true, batchQuads, i) != plat::S_OK) return plat::E_FAIL;
        RecordDone("Loading Billboards Groups", i + 1, count, 10);
    }
    return CloseChunk("Loading Billboards Groups", "Finish Reading Billboard Group Chunk...(%f)\n", start);
}

// Runs after the walk. The slots get references into the member vectors, in the order sounds,
// spawners, billboards, groups, lights, boxes; only lights with placement 1 are placed.
void CZPH_Scene::PlaceObjects() {
    const uint32_t start = plat::GetTickCount();
    m_engine->Print("Placing object into the scene...\n");
    for (CZPH_SceneSound& s : m_sounds) InsertSound(s);
    for (CZPH_AmbientSpawner& s : m_spawners) InsertSpawner(s);
    for (CZPH_Billboard& b : m_billboards) InsertBillboard(b);
    for (CZPH_BillboardGroup& g : m_groups) InsertObject(g);
    for (CZPH_SceneLight& l : m_lights)
        if (l.placement == 1) PlaceLight(l);
    for (CZPH_SceneBox& b : m_boxes) InsertCollisionBox(b);
    Printf("Finish placing object! (%f)\n", SecondsSince(start));
}
