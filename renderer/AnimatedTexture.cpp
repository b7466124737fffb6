/*
 * Reads "zph_texture" scripts into CZPH_AnimatedTexture and fills material texture slots from
 * plain texture files or from such scripts. Load checks the keyword, then passes the remaining
 * words to LoadAnimation (pairs of texture name and seconds) or LoadDetail (one texture whose
 * levels are faded to white). LoadAnimation keeps each texture reference in m_frames as soon as it
 * is taken, so Load's Release gives everything back after a failure. GetFrame then steps through
 * the frames by elapsed time. SetMaterialTexture asks the texture manager for the path directly
 * and reads the file itself only for a ".tex" name or after that fails, letting the first bytes
 * decide whether it is a script.
 */
#include "renderer/AnimatedTexture.h"
#include "Engine/core/FileLocator.h"
#include "Engine/core/PathNames.h"
#include "Engine/core/TextUtils.h"
#include "Engine/core/TextWords.h"
#include "renderer/ImageFiles.h"
#include "renderer/Renderer.h"
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace plat;

namespace {

constexpr char kScriptKeyword[] = "zph_texture";
// sizeof counts the terminating zero, which the comparison must not include.
constexpr size_t kScriptKeywordLength = sizeof kScriptKeyword - 1;
constexpr uint32_t kLoadFlags = kTexture2D | kTextureManaged;
constexpr uint32_t kWhite = 0xFFFFFFFF;

bool Is(const char* token, const char* keyword) { return CompareNoCase(token, keyword) == 0; }

// Whether the bytes begin with the script keyword; a file shorter than the keyword is no script.
bool IsScript(const uint8_t* bytes, size_t count) {
    if (count < kScriptKeywordLength) return false;
    for (size_t i = 0; i < kScriptKeywordLength; ++i) {
        char c = static_cast<char>(bytes[i]);
        // Only ASCII capitals are lowered, which is enough to match the all-lower-case keyword.
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != kScriptKeyword[i]) return false;
    }
    return true;
}

void CopyName(char (&out)[256], const char* path) {
    // Longer paths are cut to 255 characters so that the terminating zero always fits.
    const size_t n = std::min(std::strlen(path), sizeof out - 1);
    std::memcpy(out, path, n);
    out[n] = '\0';
}

} // namespace

HRESULT CZPH_AnimatedTexture::Load(CZPH_Renderer* renderer, const char* path, const uint8_t* bytes, size_t count) {
    // Loading over an already loaded texture first gives back its old references.
    Release();
    m_renderer = renderer;
    CopyName(m_name, path ? path : "");
    if (!renderer || !bytes) return E_FAIL;
    CZPH_TextWords words(reinterpret_cast<const char*>(bytes), count);
    char token[kTokenBufferSize];
    // The first word must be the keyword and a second word must follow it; a kind other than the
    // two below leaves result at E_FAIL.
    if (!words.Next(token) || !Is(token, kScriptKeyword) || !words.Next(token)) return E_FAIL;
    HRESULT result = E_FAIL;
    if (Is(token, "animation")) result = LoadAnimation(words);
    else if (Is(token, "detail")) result = LoadDetail(words);
    // A loader may have pushed frames before it failed; Release returns them and also clears the
    // name and renderer.
    if (FAILED(result)) Release();
    return result;
}

HRESULT CZPH_AnimatedTexture::LoadAnimation(CZPH_TextWords& words) {
    char token[kTokenBufferSize];
    // The copy counts the remaining words without consuming them. For example, "a 0.5 b 0.25"
    // gives 4 words and so two frames; an odd count means a name without its time.
    CZPH_TextWords rest = words;
    size_t tokens = 0;
    while (rest.Next(token)) ++tokens;
    if (tokens == 0 || tokens % 2 != 0) return E_FAIL;
    m_frames.reserve(tokens / 2);
    m_frameTimes.reserve(tokens / 2);
    CZPH_TextureManager& manager = m_renderer->TextureManager();
    while (words.Next(token)) {
        CZPH_Texture* frame = manager.GetTexture(token, kLoadFlags, CZPH_TextureManager::kAllLevels, 0, 0);
        if (!frame) return E_FAIL;
        // The frame is pushed before its time is checked, so Load's Release also returns it when
        // the time is missing or not numeric.
        m_frames.push_back(frame);
        if (!words.Next(token) || !IsNumeric(token)) return E_FAIL;
        m_frameTimes.push_back(LeadingFloat(token));
    }
    m_frameCount = static_cast<int32_t>(m_frames.size());
    // Each instance starts on a random frame rather than the first one. tokens is at least 2 here,
    // so the divisor is never 0.
    m_currentFrame = std::rand() % m_frameCount;
    return 0;
}

// A detail texture: its levels fade toward white, so the detail vanishes with distance. The fade changes
// the shared texture, so every user of that name sees it.
HRESULT CZPH_AnimatedTexture::LoadDetail(CZPH_TextWords& words) {
    char name[kTokenBufferSize];
    char token[kTokenBufferSize];
    if (!words.Next(name)) return E_FAIL;
    uint32_t levels = CZPH_TextureManager::kAllLevels;
    // The second word is an optional level count: a negative count becomes 0, and a non-numeric
    // word is ignored so all levels are loaded.
    if (words.Next(token) && IsNumeric(token)) levels = static_cast<uint32_t>(std::max(LeadingInt(token), 0));
    CZPH_TextureManager& manager = m_renderer->TextureManager();
    CZPH_Texture* texture = manager.GetTexture(name, kLoadFlags, levels, 0, 0);
    if (!texture) return E_FAIL;
    IDirect3DTexture9* levelsOwner = texture->Texture2D();
    if (!levelsOwner || FadeMipLevels(levelsOwner, texture->width, texture->height, texture->mipLevels, kWhite) != 0) {
        // This reference is not yet in m_frames, so Release would not find it and it must be given
        // back here.
        manager.Release(texture);
        return E_FAIL;
    }
    m_frames.push_back(texture);
    // With a time of 0 and a count of 1, GetFrame returns this texture on every call.
    m_frameTimes.push_back(0);
    m_frameCount = 1;
    return 0;
}

CZPH_Texture* CZPH_AnimatedTexture::GetFrame(float time) {
    if (m_frameCount <= 1) return m_frames.empty() ? nullptr : m_frames[0];
    if (m_lastSwitch > time) m_lastSwitch = time;
    if (m_currentFrame >= m_frameCount || m_currentFrame < 0) m_currentFrame = 0;
    // Example: with times {0.5, 0.25} and a last switch at 1.0 on frame 0, a call at 1.6 sees 0.6
    // >= 0.5, moves to frame 1 and sets the last switch to 1.6. The extra 0.1 is dropped. kFrozen
    // holds the current frame.
    if (!(m_flags & kFrozen) && time - m_lastSwitch >= m_frameTimes[static_cast<size_t>(m_currentFrame)]) {
        m_currentFrame = (m_currentFrame + 1) % m_frameCount;
        m_lastSwitch = time;
    }
    return m_frames[static_cast<size_t>(m_currentFrame)];
}

void CZPH_AnimatedTexture::Restart(float time) {
    m_currentFrame = 0;
    m_lastSwitch = time;
}

void CZPH_AnimatedTexture::CopyFrom(const CZPH_AnimatedTexture& other) {
    Release();
    m_currentFrame = other.m_currentFrame;
    m_frameCount = other.m_frameCount;
    m_renderer = other.m_renderer;
    std::memcpy(m_name, other.m_name, sizeof m_name);
    m_frames = other.m_frames;
    // The frames are shared, so each copy takes its own count, which keeps both Releases balanced.
    // The last switch time and the flags stay at the 0 that Release set.
    for (CZPH_Texture* frame : m_frames) ++frame->refCount;
    m_frameTimes = other.m_frameTimes;
}

void CZPH_AnimatedTexture::Release() {
    if (m_renderer)
        for (CZPH_Texture* frame : m_frames) m_renderer->TextureManager().Release(frame);
    m_frames.clear();
    m_frames.shrink_to_fit();
    m_frameTimes.clear();
    m_frameTimes.shrink_to_fit();
    m_name[0] = '\0';
    m_currentFrame = m_frameCount = m_flags = 0;
    m_lastSwitch = 0;
    m_renderer = nullptr;
}

namespace {

void EmptySlot(CZPH_Renderer* renderer, MaterialTextures* set, int32_t slot) {
    // An animated slot's texture pointer is one of that object's frames, and deleting the object
    // returns it; releasing it here as well would give back one reference twice.
    if (set->animated[slot]) delete set->animated[slot];
    else if (set->textures[slot]) renderer->TextureManager().Release(set->textures[slot]);
    set->animated[slot] = nullptr;
    set->textures[slot] = nullptr;
}

bool AnySlotAnimated(const MaterialTextures* set) {
    return std::any_of(std::begin(set->animated), std::end(set->animated), [](const auto* a) { return a != nullptr; });
}

} // namespace

HRESULT SetMaterialTexture(CZPH_Renderer* renderer, MaterialTextures* set, const char* path, int32_t slot,
                           uint32_t mipLevels, int32_t downsample) {
    if (!renderer || !set || !path || slot < 0 || slot >= MaterialTextures::kSlots) return E_FAIL;
    // The slot is emptied first, so it is empty after any failure below.
    EmptySlot(renderer, set, slot);
    char ext[kTokenBufferSize] = {};
    GetFileExt(path, ext, sizeof ext);
    if (CompareNoCase(ext, "tex") != 0) {
        set->textures[slot] = renderer->TextureManager().GetTexture(path, kLoadFlags, mipLevels, downsample, 0);
        if (set->textures[slot]) return 0;
    }
    // A ".tex" script, or a name the texture manager could not load: the content decides.
    CZPH_FileLocator* locator = renderer->TextureManager().FileLocator();
    std::string found;
    uint8_t* buffer = nullptr;
    uint32_t size = 0;
    // found receives the path the locator resolved, and it becomes the animated texture's name.
    if (!locator || FAILED(locator->LoadFileWithPath(path, found, buffer, size, 0))) {
        CZPH_LogWriter::Printf(&g_RendererLog, "ERROR::Failed to load file %s!\n", path);
        return E_FAIL;
    }
    // A file that is not a script leaves the slot null, so the final check returns E_FAIL.
    if (IsScript(buffer, size)) {
        auto* animated = new CZPH_AnimatedTexture;
        if (FAILED(animated->Load(renderer, found.c_str(), buffer, size))) {
            CZPH_LogWriter::Printf(&g_RendererLog, "ERROR::Failed to parse animated texture file %s!\n", found.c_str());
            delete animated;
            // Other slots may still animate.
            set->animatedFlag = AnySlotAnimated(set) ? 1 : 0;
            locator->ReleaseBuffer(buffer);
            return E_FAIL;
        }
        set->animatedFlag = 1;
        set->animated[slot] = animated;
        // The slot shows the first frame, although the animation may have chosen a random start
        // frame.
        set->textures[slot] = animated->Frame(0);
    }
    locator->ReleaseBuffer(buffer);
    return set->textures[slot] ? 0 : E_FAIL;
}

void ClearMaterialTextures(CZPH_Renderer* renderer, MaterialTextures* set) {
    if (!renderer || !set) return;
    // Every slot is emptied through EmptySlot, so each animated texture is deleted and each plain
    // texture is released once.
    for (int32_t slot = 0; slot < MaterialTextures::kSlots; ++slot) EmptySlot(renderer, set, slot);
    set->count = 0;
    set->animatedFlag = 0;
}
