/*
 * Serialises scene records into the chunk bodies of a scene file and wraps the chunks in the
 * file's header. Each Scene*Body function turns a list of one record kind into bytes, most of them
 * as a record count followed by the records. A caller pairs each body with its chunk id in a
 * SceneChunk and passes the list to SceneFileBytes. Bodies that take a version lay out their
 * fields by it, and nothing here checks that version against the one given to SceneFileBytes.
 */
#include "tools/datagen/SceneFileWriter.h"

#include "platform/core/ByteIO.h"

namespace datagen {

namespace {

// n counts floats, not bytes.
void Floats(plat::ByteWriter& w, const float* f, size_t n) {
    for (size_t i = 0; i < n; ++i) w.F32(f[i]);
}
void Vec3(plat::ByteWriter& w, const SceneVec3& v) { Floats(w, v.data(), 3); }
void Matrix(plat::ByteWriter& w, const SceneMatrix& m) { Floats(w, m.data(), 16); }

// Each vertex is ten 32-bit words (position, a fixed normal, colour, u, v and two filler words),
// so a four-vertex quad takes 160 bytes.
void Quad(plat::ByteWriter& w, const SceneQuad& quad) {
    for (const SceneQuadVertex& v : quad) {
        Vec3(w, v.position);
        Vec3(w, {0.0f, 0.0f, 1.0f});                          // the reader computes its own normal
        w.U32(v.colour);
        w.F32(v.u);
        w.F32(v.v);
        w.U32(0xDEADBEEF);                                    // reserved words the reader drops
        w.U32(0xDEADBEEF);
    }
}

// Writes a 32-bit record count, then each record as write lays it out; an empty list comes out as
// just a zero count, four bytes.
template <typename Record, typename Write>
std::vector<uint8_t> Records(const std::vector<Record>& records, Write write) {
    plat::ByteWriter w;
    w.U32(static_cast<uint32_t>(records.size()));
    for (const Record& r : records) write(w, r);
    return w.Data();
}

} // namespace

// The translation lands in elements 12 to 14, the part SceneSpawnerBody writes on its own for
// versions before 12.
SceneMatrix SceneIdentity(float x, float y, float z) {
    return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1};
}

std::vector<uint8_t> SceneEnvironmentBody(const SceneEnvironmentChunk& c, uint32_t version) {
    plat::ByteWriter w;
    w.I32(c.audioEnvironment);
    for (int i = 0; i < 4; ++i) w.FixedString(c.names[i], 64);
    // The fifth name appears only from version 15, so older files carry 256 bytes of names instead
    // of 320.
    if (version >= 15) w.FixedString(c.names[4], 64);
    w.F32(c.valueA);
    w.I32(c.valueB);
    for (size_t t = 0; t < 9; ++t) {
        // Slot 4 is skipped before version 13 and slot 8 before 14, so a version-12 body holds
        // seven tracks; each track written is its key count followed by its keys.
        if ((t == 4 && version < 13) || (t == 8 && version < 14)) continue;
        w.U32(static_cast<uint32_t>(c.tracks[t].size()));
        for (const SceneTrackKey& k : c.tracks[t]) {
            w.F32(k.time);
            for (uint32_t v : k.values) w.U32(v);
        }
    }
    // From version 11 a single fog id takes the place of the legacy fog words.
    if (version >= 11) {
        w.I32(c.fogId);
    } else {
        for (uint32_t f : c.legacyFog) w.U32(f);
    }
    w.F32(c.minViewDistance);
    return w.Data();
}

std::vector<uint8_t> SceneLightBody(const std::vector<SceneLightRecord>& lights, uint32_t version) {
    return Records(lights, [version](plat::ByteWriter& w, const SceneLightRecord& l) {
        w.FixedString("light", 64);
        for (const SceneVec3* v : {&l.position, &l.ambient, &l.diffuse, &l.specular, &l.direction}) Vec3(w, *v);
        for (float f : {l.range, l.falloff, l.attenuation0, l.attenuation1, 12345.0f, l.theta, l.phi}) w.F32(f);
        w.I32(l.placement);
        w.U32(l.flags);
        // From version 6 the record ends with four floats; older records end with one zero word
        // instead.
        if (version >= 6)
            for (float f : {l.startHour, l.endHour, l.valueC, l.valueD}) w.F32(f);
        else
            w.U32(0);                                         // the older record's unused tail
    });
}

std::vector<uint8_t> SceneBoxBody(const std::vector<SceneBoxRecord>& boxes) {
    return Records(boxes, [](plat::ByteWriter& w, const SceneBoxRecord& b) {
        w.I32(b.type);
        w.FixedString("box", 64);
        Vec3(w, b.half);
        Matrix(w, b.matrix);
        w.U32(b.roleFlags);
        w.I32(b.roleValue);
    });
}

std::vector<uint8_t> SceneModelBody(const std::vector<SceneModelRecord>& models, uint32_t version) {
    return Records(models, [version](plat::ByteWriter& w, const SceneModelRecord& m) {
        w.U32(0);
        w.FixedString(m.name, 64);
        w.FixedString(m.model, 64);
        w.FixedString(m.animationSet, 64);
        Matrix(w, m.matrix);
        w.I32(m.first);
        w.I32(m.second);
        w.U32(m.flags);
        w.U32(m.disabled);
        w.U32(m.flags2);
        // Version 8 and later add one trailing zero word to each model.
        if (version >= 8) w.U32(0);
    });
}

std::vector<uint8_t> SceneEffectBody(const std::vector<SceneEffectRecord>& effects) {
    return Records(effects, [](plat::ByteWriter& w, const SceneEffectRecord& e) {
        w.FixedString(e.name, 64);
        w.FixedString(e.effect, 256);
        Matrix(w, e.matrix);
        w.F32(e.delay);
        w.U32(e.flags);
    });
}

std::vector<uint8_t> SceneSoundBody(const std::vector<SceneSoundRecord>& sounds) {
    return Records(sounds, [](plat::ByteWriter& w, const SceneSoundRecord& s) {
        w.FixedString("sound", 64);
        Matrix(w, s.matrix);
        w.I32(s.soundId);
        w.U32(s.flags);
        for (float f : {s.startHour, s.endHour, s.interval}) w.F32(f);
        w.I32(s.chance);
        w.I32(s.value);
    });
}

std::vector<uint8_t> SceneSpawnerBody(const std::vector<SceneSpawnerRecord>& spawners, uint32_t version) {
    return Records(spawners, [version](plat::ByteWriter& w, const SceneSpawnerRecord& s) {
        w.FixedString("spawner", 64);
        // Before version 12 only the position is stored: the three translation floats from index
        // 12 of the matrix.
        if (version >= 12)
            Matrix(w, s.matrix);
        else
            Floats(w, s.matrix.data() + 12, 3);
        Vec3(w, s.extent);
        w.U32(s.flags);
        for (float f : {s.lifetime, s.startHour, s.endHour, s.interval}) w.F32(f);
        w.I32(s.chance);
        w.I32(s.animationIndex);
        w.FixedString(s.spawnName, 256);
        w.FixedString(s.animationSet, 256);
    });
}

std::vector<uint8_t> SceneBillboardBody(const std::vector<SceneBillboardRecord>& billboards) {
    return Records(billboards, [](plat::ByteWriter& w, const SceneBillboardRecord& b) {
        w.FixedString(b.name, 64);
        w.FixedString(b.texture, 256);
        w.FixedString(b.shader, 256);
        Quad(w, b.quad);
        w.U32(b.flags);
        Vec3(w, b.extent);
        Vec3(w, b.centre);
    });
}

std::vector<uint8_t> SceneGroupBody(const std::vector<SceneGroupRecord>& groups) {
    return Records(groups, [](plat::ByteWriter& w, const SceneGroupRecord& g) {
        w.FixedString(g.name, 64);
        w.FixedString(g.texture, 256);
        w.FixedString(g.shader, 256);
        w.U32(g.flags);
        Vec3(w, g.extent);
        Vec3(w, g.centre);
        // The quad count comes after the group's fixed fields, directly before the quads.
        w.U32(static_cast<uint32_t>(g.quads.size()));
        for (const SceneQuad& q : g.quads) Quad(w, q);
    });
}

std::vector<uint8_t> SceneFileBytes(uint32_t version, int32_t kind, const std::vector<SceneChunk>& chunks,
                                    const std::array<float, 6>& bounds) {
    plat::ByteWriter w;
    // The header is 104 bytes: the tag, the version, 64 zero bytes, six bound floats, the kind and
    // a zero word.
    w.Bytes("ZPSC", 4);
    w.U32(version);
    w.Zeros(64);
    Floats(w, bounds.data(), 6);
    w.I32(kind);
    w.U32(0);
    // Chunks go out in the caller's order with no end marker, so the file ends after the last
    // chunk.
    for (const SceneChunk& c : chunks) {
        w.I32(c.id);
        // The size counts the chunk's own id and size words: an empty record list's four-byte body
        // gives 12.
        w.U32(static_cast<uint32_t>(c.body.size() + 8));
        w.Bytes(c.body.data(), c.body.size());
    }
    return w.Data();
}

} // namespace datagen
