/*
 * Loads world models by name into shared, reference-counted entries and queues them for drawing.
 * Get looks a name up with Find and otherwise loads the file and hands its bytes to Parse. Parse
 * reads either one plain model or a "zlm" LOD text through ParseLodFile. Render then uses the
 * entry's distances, the far distance and the fade span to choose among a plain draw, a faded draw
 * and an imposter billboard. The fade shaders are looked up on the first Find that has a renderer.
 * ReleaseAll gives them back and clears that lookup, so the next Find looks them up again.
 */
#include "Engine/world/ModelLibrary.h"

#include "Engine/core/FileLocator.h"
#include "Engine/core/TextUtils.h"
#include "Engine/core/Tokenizer.h"
#include "Engine/model/ModelManager.h"
#include "renderer/Renderer.h"

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

constexpr const char* kFadeShader = "TFade.ush";
constexpr const char* kImposterShader = "Opaque.ush";
constexpr float kImposterOnlySize = 120.0f;

// The magic test ignores case and reads only the first three bytes.
bool StartsWithMagic(const uint8_t* data, size_t size) {
    return size >= 3 && EqualNoCase(reinterpret_cast<const char*>(data), 3, "zlm");
}

// Walks the words of a LOD model file; a missing word reads as the end.
class LodTokens {
public:
    LodTokens(const uint8_t* data, size_t size) : m_text(reinterpret_cast<const char*>(data)), m_size(size) {}

    // A zero step from NextToken means no word is left, and the cursor is parked at the end so
    // every later call fails too.
    bool Next() {
        if (m_at >= m_size) return false;
        const size_t step = NextToken(m_text + m_at, m_word, sizeof m_word, m_size - m_at);
        if (step == 0) {
            m_at = m_size;
            return false;
        }
        m_at += step;
        return true;
    }
    const char* Word() const { return m_word; }
    bool Is(const char* keyword) const { return CompareNoCase(m_word, keyword) == 0; }

    bool Int(int32_t& out) {
        if (!Next()) return false;
        errno = 0;
        char* end = nullptr;
        const long v = std::strtol(m_word, &end, 10);
        // The whole word must be a number, and long may be wider than 32 bits, so both strtol's
        // own overflow and the int32 range are checked.
        if (end == m_word || *end != '\0' || errno != 0 || v < INT32_MIN || v > INT32_MAX) return false;
        out = static_cast<int32_t>(v);
        return true;
    }
    bool Float(float& out) {
        if (!Next()) return false;
        char* end = nullptr;
        out = std::strtof(m_word, &end);
        // NaN and infinities are refused along with partial words.
        return end != m_word && *end == '\0' && std::isfinite(out);
    }

private:
    const char* m_text;
    size_t m_size;
    size_t m_at = 0;
    char m_word[kTokenBufferSize] = {};
};

} // namespace

CZPH_ModelLibrary::CZPH_ModelLibrary(CZPH_ModelManager& models, CZPH_FileLocator* locator, CZPH_Renderer* renderer)
    : m_models(models), m_locator(locator), m_renderer(renderer) {}

CZPH_ModelLibrary::~CZPH_ModelLibrary() { ReleaseAll(); }

CZPH_ModelLibraryEntry* CZPH_ModelLibrary::Find(const char* name) {
    // Both slots get the same shader.
    if (!m_fadeLooked && m_renderer) {
        m_fadeLooked = true;
        m_fade[0] = m_renderer->UserShaders().Get(kFadeShader);
        m_fade[1] = m_renderer->UserShaders().Get(kFadeShader);
    }
    if (!name) return nullptr;
    // The hash is compared first so most entries are rejected without a string compare.
    const int32_t hash = HashName(name);
    for (m_entries.MoveFirst(); CZPH_ModelLibraryEntry* e = m_entries.GetCursorItem(); m_entries.MoveNext())
        if (e->hash == hash && CompareNoCase(e->name, name) == 0) return e;
    return nullptr;
}

CZPH_ModelLibraryEntry* CZPH_ModelLibrary::Get(const char* name) {
    if (CZPH_ModelLibraryEntry* found = Find(name)) {
        ++found->refCount;
        return found;
    }
    if (!name || !m_locator) return nullptr;
    uint8_t* buffer = nullptr;
    uint32_t size = 0;
    // A negative result means the file could not be had.
    if (m_locator->LoadFile(name, buffer, size, 0) < 0) return nullptr;
    // skipLookup is true because Find has just missed. The file buffer is given back as soon as
    // parsing ends.
    CZPH_ModelLibraryEntry* entry = Parse(name, buffer, size, true);
    m_locator->ReleaseBuffer(buffer);
    return entry;
}

CZPH_ModelLibraryEntry* CZPH_ModelLibrary::Parse(const char* name, const uint8_t* data, size_t size, bool skipLookup) {
    // A longer name would be cut to its field and two names would share one entry.
    if (!name || std::strlen(name) >= CZPH_ModelLibraryEntry::kNameSize || !data) return nullptr;
    if (!skipLookup) {
        if (CZPH_ModelLibraryEntry* found = Find(name)) {
            ++found->refCount;
            return found;
        }
    }
    auto* entry = new CZPH_ModelLibraryEntry;
    std::strcpy(entry->name, name);
    entry->hash = HashName(name);
    // Data without the magic is handed to the model manager whole, as one plain model. The FLT_MAX
    // distance is what Render later reads as "plain model".
    if (!StartsWithMagic(data, size)) {
        entry->models[0] = m_models.LoadModelFromMemory(name, data, size);
        if (!entry->models[0]) {
            delete entry;
            return nullptr;
        }
        entry->modelCount = 1;
        entry->distances[0] = FLT_MAX;
    } else if (!ParseLodFile(entry, data, size)) {
        // ParseLodFile has already deleted the entry on failure.
        return nullptr;
    }
    if (entry->modelCount > 0) {
        // The imposter sits on the first model's box centre and is 1.2 times that box's vertical
        // half size tall.
        const float* c = entry->models[0]->BoxCentre();
        entry->imposterCentre = {c[0], c[1], c[2]};
        entry->imposterSize = 1.2f * entry->models[0]->BoxHalf()[1];
    } else {
        entry->imposterSize = kImposterOnlySize;               // centred on the object's origin
    }
    entry->refCount = 1;
    m_entries.PushBack(entry);
    return entry;
}

CZPH_ModelLibraryEntry* CZPH_ModelLibrary::ParseLodFile(CZPH_ModelLibraryEntry* entry, const uint8_t* data,
                                                        size_t size) {
    LodTokens tokens(data, size);
    int32_t count = 0;
    // The first word must be "zlm". Words that are not keywords are skipped one at a time.
    bool ok = tokens.Next() && tokens.Is("zlm");
    // Releases every model loaded so far and clears the level arrays. It runs at each "count" and
    // on failure.
    auto dropModels = [&] {
        for (int32_t i = 0; i < entry->modelCount; ++i) m_models.ReleaseModel(entry->models[i]);
        std::fill(std::begin(entry->models), std::end(entry->models), nullptr);
        std::fill(std::begin(entry->distances), std::end(entry->distances), 0.0f);
        entry->modelCount = 0;
    };
    while (ok && tokens.Next()) {
        if (tokens.Is("count")) {
            // A new count from 0 to 5 discards any models read before it, so an "m" line only
            // counts after the last "count".
            ok = tokens.Int(count) && count >= 0 && count <= CZPH_ModelLibraryEntry::kMaxModels;
            dropModels();
        } else if (tokens.Is("m")) {
            float distance = 0.0f;
            char file[kTokenBufferSize];
            ok = tokens.Next();
            std::strcpy(file, tokens.Word());
            // A model line needs a word, a finite distance and room under the count. With no
            // "count" seen, count is 0 and any "m" fails.
            ok = ok && tokens.Float(distance) && entry->modelCount < count;
            // The model file is loaded only when its line parsed.
            CZPH_Model* model = ok ? m_models.LoadModel(file) : nullptr;
            ok = model != nullptr;
            if (ok) {
                entry->models[entry->modelCount] = model;
                entry->distances[entry->modelCount++] = distance;
            }
        } else if (tokens.Is("t")) {
            char texture[kTokenBufferSize];
            float a = 0.0f, b = 0.0f, c = 0.0f, d = 0.0f;
            ok = tokens.Next();
            std::strcpy(texture, tokens.Word());
            ok = ok && tokens.Float(a) && tokens.Float(b) && tokens.Float(c) && tokens.Float(d);
            if (ok) {
                // A later line replaces the earlier one whole: its texture and its corners.
                m_imposters.ReleaseBatch(entry->imposter);
                entry->imposter = m_imposters.GetBatch(m_renderer, texture, kImposterShader, 0, false, kImposterCapacity);
                // From the words a b c d, corners 0 to 3 get the uv pairs (c,d), (c,b), (a,b),
                // (a,d).
                entry->corners = {{{c, d}, {c, b}, {a, b}, {a, d}}};
            }
        }
    }
    // The file must give at least one model or an imposter, and exactly as many models as the last
    // count.
    ok = ok && (entry->modelCount > 0 || entry->imposter) && entry->modelCount >= count;
    if (!ok) {
        dropModels();
        m_imposters.ReleaseBatch(entry->imposter);
        delete entry;
        return nullptr;
    }
    return entry;
}

void CZPH_ModelLibrary::Release(CZPH_ModelLibraryEntry* entry) {
    if (!entry) return;
    if (entry->refCount > 1) {
        --entry->refCount;
        return;
    }
    Destroy(entry);
}

void CZPH_ModelLibrary::Destroy(CZPH_ModelLibraryEntry* entry) {
    m_imposters.ReleaseBatch(entry->imposter);
    for (int32_t i = 0; i < entry->modelCount; ++i) m_models.ReleaseModel(entry->models[i]);
    m_entries.RemoveItem(entry);
}

int32_t CZPH_ModelLibrary::ReleaseAll() {
    // Destroy unlists the entry, so the cursor restarts at the front each time until the list is
    // empty.
    for (m_entries.MoveFirst(); CZPH_ModelLibraryEntry* e = m_entries.GetCursorItem(); m_entries.MoveFirst())
        Destroy(e);
    int32_t result = 0;
    for (CZPH_UserShader*& shader : m_fade) {
        if (shader && m_renderer) result = m_renderer->UserShaders().Release(shader);
        shader = nullptr;
    }
    m_fadeLooked = false;
    return result;
}

void CZPH_ModelLibrary::DrawModel(const Matrix4& world, CZPH_Model* model) {
    m_renderer->PushMatrix(world);
    model->QueueMeshes();
}

void CZPH_ModelLibrary::DrawFaded(const Matrix4& world, CZPH_Model* model, float f) {
    DrawContext& context = m_renderer->Context();
    context.userShader = m_fade[0];
    // Alpha comes from f with the colour kept white; the factor is set back to opaque white after
    // the draw.
    context.textureFactor = AlphaByte(f) << 24 | 0x00FFFFFFu;
    DrawModel(world, model);
    context.textureFactor = 0xFFFFFFFFu;
    context.userShader = nullptr;
}

void CZPH_ModelLibrary::DrawImposter(const Matrix4& world, const CZPH_ModelLibraryEntry& entry, float alpha,
                                     bool mirror) {
    if (!entry.imposter) return;
    // The model-space centre is added to the object's translation without its rotation.
    const Vector3 at{world.m[3][0] + entry.imposterCentre.x, world.m[3][1] + entry.imposterCentre.y,
                     world.m[3][2] + entry.imposterCentre.z};
    CZPH_FrameCorners corners = entry.corners;
    if (mirror) {
        const auto& c = entry.corners.uv;
        // Corners 0 and 1 swap, and so do corners 2 and 3, so corner 0 becomes (c,b).
        corners = {{{c[1][0], c[1][1]}, {c[0][0], c[0][1]}, {c[3][0], c[3][1]}, {c[2][0], c[2][1]}}};
    }
    entry.imposter->AddBillboard(at, corners, entry.imposterSize, alpha);
}

void CZPH_ModelLibrary::DrawFadingOut(const Matrix4& world, CZPH_Model* model, float d) {
    // A distance at or past the far distance, or NaN, draws nothing.
    if (!(d < m_far)) return;
    // Over the last 500 units the fade runs from (500 x 0.002) = 1 down to 0 at the far distance.
    if (d > m_far - kFadeSpan) DrawFaded(world, model, (m_far - d) * 0.002f);
    else DrawModel(world, model);
}

void CZPH_ModelLibrary::Render(const Matrix4& world, const CZPH_ModelLibraryEntry& entry, float d) {
    // With no models, the imposter is drawn at full alpha.
    if (d > m_far || !m_renderer) return;
    if (entry.modelCount == 0) {
        DrawImposter(world, entry, 1.0f, m_mirror);
        return;
    }
    if (entry.distances[0] == FLT_MAX) {
        CZPH_Model* model = entry.models[0];
        const float* half = model->BoxHalf();
        // Models wider than 3500 on x or z skip the fade and stay solid until the far distance.
        if (half[0] > kLargeHalfSize || half[2] > kLargeHalfSize) DrawModel(world, model);
        else DrawFadingOut(world, model, d);
        return;
    }
    const int32_t last = entry.modelCount - 1;
    int32_t level = 0;
    while (level <= last && !(d < entry.distances[level])) ++level;
    if (level > last) {
        if (entry.imposter) DrawImposter(world, entry, 1.0f, m_mirror);
        else DrawFadingOut(world, entry.models[last], d);
        return;
    }
    const float switchAt = entry.distances[level];
    // In the last 500 units before the last level's distance, the model fades as m goes from 1 to
    // 0 and the imposter's alpha is min(1, 1.3 - m). At m = 1 the imposter's alpha is 0.3, and it
    // reaches 1 once m falls to 0.3.
    if (level == last && entry.imposter && d > switchAt - kFadeSpan) {
        const float m = (switchAt - d) * 0.002f;
        DrawImposter(world, entry, std::min(1.0f, 1.0f - m + 0.3f), false);
        DrawFaded(world, entry.models[level], m);
        return;
    }
    // A distance exactly at the far distance passes the first test but is not drawn here.
    if (d < m_far) DrawModel(world, entry.models[level]);
}
