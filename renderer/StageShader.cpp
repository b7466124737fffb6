/*
 * Parses stage-shader text into per-stage records and sends them to the device through the
 * renderer's state cache. Load reads the whole file or resource as words. "name" takes the next
 * word, and each "stage" block goes to ParseStage. ParseStage maps keywords through the value
 * tables here to a row and a value, then sets that row's mask bit. ApplyStageStates later sends
 * only the marked rows of each stage. A record keeps its stages across Loads, so files apply over
 * one another.
 */
#include "renderer/StageShader.h"
#include "Engine/core/FileLocator.h"
#include "Engine/core/TextUtils.h"
#include "Engine/core/TextWords.h"
#include "renderer/KeywordTable.h"
#include "renderer/Renderer.h"
#include "renderer/UserShader.h"
#include <algorithm>
#include <cstring>
#include <iterator>

using namespace plat;

namespace {

// These are the operands of texcoordindex; a number is taken when no name matches.
constexpr ShaderKeyword kTexCoordIndices[] = {
    {"PASSTHRU", 0}, {"CAMERASPACENORMAL", 0x10000}, {"CAMERASPACEPOSITION", 0x20000},
    {"CAMERASPACEREFLECTIONVECTOR", 0x30000},
};
constexpr ShaderKeyword kAddressModes[] = {{"WRAP", 1}, {"MIRROR", 2}, {"CLAMP", 3}, {"BORDER", 4}, {"MIRRORONCE", 5}};
constexpr ShaderKeyword kTransformFlags[] = {
    {"DISABLE", 0}, {"COUNT1", 1}, {"COUNT2", 2}, {"COUNT3", 3}, {"COUNT4", 4}, {"PROJECTED", 0x103}, {"PROJECTED2", 0x102},
};
constexpr ShaderKeyword kFilters[] = {
    {"NONE", 0}, {"POINT", 1}, {"LINEAR", 2}, {"ANISOTROPIC", 3}, {"PYRAMIDALQUAD", 6}, {"GAUSSIANQUAD", 7},
};
// Entry b names row b of kBoundStageTypes, so this order must match that table and the StageRow
// values below.
constexpr const char* kStageStateNames[StageRecord::kValues] = {
    "COLOROP", "COLORARG1", "COLORARG2", "ALPHAOP", "ALPHAARG1", "ALPHAARG2", "BUMPENVMAT00", "BUMPENVMAT01",
    "BUMPENVMAT10", "BUMPENVMAT11", "TEXCOORDINDEX", "BUMPENVLSCALE", "BUMPENVLOFFSET", "TEXTURETRANSFORMFLAGS",
    "COLORARG0", "ALPHAARG0", "RESULTARG",
};
constexpr const char* kSamplerStateNames[kBoundSamplerTypeCount] = {
    "ADDRESSU", "ADDRESSV", "ADDRESSW", "BORDERCOLOR", "MAGFILTER", "MINFILTER", "MIPFILTER", "MIPMAPLODBIAS",
    "MAXMIPLEVEL", "MAXANISOTROPY", "SRGBTEXTURE", "ELEMENTINDEX", "DMAPOFFSET",
};
// Only the stage table's length is checked here; the sampler table's length comes from its
// declared size.
static_assert(std::size(kStageStateNames) == kBoundStageTypeCount);

// Rows of the two name tables that the keywords write.
enum StageRow : uint32_t {
    // Each value must equal the name's position in kStageStateNames; for example COLORARG0 is
    // entry 14.
    kColorOp = 0, kColorArg1 = 1, kColorArg2 = 2, kAlphaOp = 3, kAlphaArg1 = 4, kAlphaArg2 = 5,
    kTexCoordIndex = 10, kTransformFlagsRow = 13, kColorArg0 = 14, kAlphaArg0 = 15, kResultArg = 16,
};
// For example, MAGFILTER is entry 4 of kSamplerStateNames.
enum SamplerRow : uint32_t { kAddressU = 0, kAddressV = 1, kAddressW = 2, kMagFilter = 4, kMinFilter = 5, kMipFilter = 6 };

template <size_t N>
int32_t RowOf(const char* const (&names)[N], const char* word) {
    for (size_t i = 0; i < N; ++i)
        if (CompareNoCase(names[i], word) == 0) return static_cast<int32_t>(i);
    return kLookupNotFound;
}

struct StageKeyword {
    const char* word;
    bool sampler;                      // a sampler value, else a texture-stage value
    uint32_t row;
    int32_t (*lookup)(const char*);
};

// Sampler states can be written only through the six sampler keywords here, since ParseStage has
// no by-name fallback for them.
constexpr StageKeyword kStageKeywords[] = {
    {"magfilter", true, kMagFilter, LookupFilter},
    {"minfilter", true, kMinFilter, LookupFilter},
    {"mipfilter", true, kMipFilter, LookupFilter},
    {"addressu", true, kAddressU, LookupAddressMode},
    {"addressv", true, kAddressV, LookupAddressMode},
    {"addressw", true, kAddressW, LookupAddressMode},
    {"colorop", false, kColorOp, LookupTextureOp},
    {"alphaop", false, kAlphaOp, LookupTextureOp},
    {"colorarg0", false, kColorArg0, LookupTextureArg},
    {"colorarg1", false, kColorArg1, LookupTextureArg},
    {"colorarg2", false, kColorArg2, LookupTextureArg},
    {"alphaarg0", false, kAlphaArg0, LookupTextureArg},
    {"alphaarg1", false, kAlphaArg1, LookupTextureArg},
    {"alphaarg2", false, kAlphaArg2, LookupTextureArg},
    {"resultarg", false, kResultArg, LookupTextureArg},
    {"texturetransformflags", false, kTransformFlagsRow, LookupTransformFlags},
};

void SetStageValue(StageRecord& stage, uint32_t row, uint32_t value) {
    stage.stageValues[row] = value;
    // Rows are below 17, so the bit always fits the 32-bit mask.
    stage.stageMask |= 1u << row;
}

void SetSamplerValue(StageRecord& stage, uint32_t row, uint32_t value) {
    stage.samplerValues[row] = value;
    stage.samplerMask |= 1u << row;
}

// The keyword's operand; the empty word at the end of the file.
void Operand(CZPH_TextWords& words, char* token) {
    if (!words.Next(token)) token[0] = '\0';
}

bool Is(const char* token, const char* keyword) { return CompareNoCase(token, keyword) == 0; }

// Reads a file or a "SHADER" resource; only a file's buffer goes back to the locator.
bool ReadShaderData(CZPH_FileLocator* locator, const char* name, int32_t fromResources, const void* module,
                    uint8_t*& buffer, uint32_t& size) {
    buffer = nullptr;
    size = 0;
    // A null locator or name fails before anything is read, so Load returns E_FAIL without
    // touching the record.
    if (!locator || !name) return false;
    const HRESULT hr = fromResources ? locator->LoadResourceData(module, "SHADER", name, buffer, size, 0)
                                     : locator->LoadFile(name, buffer, size, 0);
    return SUCCEEDED(hr) && buffer;
}

} // namespace

int32_t LookupTexCoordIndex(const char* word) { return LookupKeyword(kTexCoordIndices, word, kLookupNotFound); }
int32_t LookupAddressMode(const char* word) { return LookupKeyword(kAddressModes, word, kLookupNotFound); }
int32_t LookupTransformFlags(const char* word) { return LookupKeyword(kTransformFlags, word, kLookupNotFound); }
int32_t LookupFilter(const char* word) { return LookupKeyword(kFilters, word, kLookupNotFound); }
int32_t LookupStageState(const char* word) { return RowOf(kStageStateNames, word); }
int32_t LookupSamplerState(const char* word) { return RowOf(kSamplerStateNames, word); }

HRESULT CZPH_StageShader::Load(CZPH_FileLocator* locator, const char* fileName, int32_t fromResources, const void* module) {
    uint8_t* buffer = nullptr;
    uint32_t size = 0;
    // On failure m_name and m_stages stay as they were.
    if (!ReadShaderData(locator, fileName, fromResources, module, buffer, size)) return E_FAIL;
    CZPH_TextWords words(reinterpret_cast<const char*>(buffer), size);
    std::vector<StageRecord> fileStages;
    char token[kTokenBufferSize];
    // Words other than "name" and "stage" are skipped one at a time.
    while (words.Next(token)) {
        if (Is(token, "name")) {
            Operand(words, token);
            // Names longer than 255 characters are cut, and the copy is always terminated.
            std::strncpy(m_name, token, kNameSize - 1);
            m_name[kNameSize - 1] = '\0';
        } else if (Is(token, "stage")) {
            const size_t k = fileStages.size();
            // A later shader starts from the first one's stages, so a file may change only what differs.
            StageRecord stage = k < m_stages.size() ? m_stages[k] : StageRecord{};
            // Stage k binds texture slot k unless its block says otherwise.
            stage.textureIndex = static_cast<int32_t>(k);
            ParseStage(stage, words);
            fileStages.push_back(stage);
        }
    }
    if (!fileStages.empty()) {
        // The record grows but never shrinks. With three stored stages and a file of two, stage 2
        // keeps its old values.
        if (m_stages.size() < fileStages.size()) m_stages.resize(fileStages.size());
        std::copy(fileStages.begin(), fileStages.end(), m_stages.begin());
    }
    // Resource data is not handed back to the locator.
    if (!fromResources) locator->ReleaseBuffer(buffer);
    // A file with no stage blocks still succeeds and changes at most the name.
    return 0;
}

void CZPH_StageShader::ParseStage(StageRecord& stage, CZPH_TextWords& words) {
    char token[kTokenBufferSize];
    char operand[kTokenBufferSize];
    bool opened = false;
    while (!opened && words.Next(token)) opened = std::strcmp(token, "(") == 0;
    while (opened && words.Next(token)) {
        if (std::strcmp(token, ")") == 0) return;
        if (Is(token, "textureindex")) {
            Operand(words, operand);
            const int32_t index = LeadingInt(operand);
            // Out-of-range values such as 9 or -1 are ignored, keeping the previous slot.
            if (index >= 0 && index < 8) stage.textureIndex = index;
            continue;
        }
        if (Is(token, "texcoordindex")) {
            Operand(words, operand);
            const int32_t value = LookupTexCoordIndex(operand);
            // A name maps to its mode, so CAMERASPACENORMAL gives 0x10000. Otherwise the operand's
            // leading number is used, so "1" gives 1.
            SetStageValue(stage, kTexCoordIndex, static_cast<uint32_t>(value != kLookupNotFound ? value : LeadingInt(operand)));
            continue;
        }
        const StageKeyword* keyword = nullptr;
        for (const StageKeyword& k : kStageKeywords)
            if (Is(token, k.word)) keyword = &k;
        if (keyword) {
            Operand(words, operand);
            const int32_t value = keyword->lookup(operand);
            // An unknown operand is consumed, and the row keeps its old value and mask bit.
            if (value == kLookupNotFound) continue;
            if (keyword->sampler)
                SetSamplerValue(stage, keyword->row, static_cast<uint32_t>(value));
            else
                SetStageValue(stage, keyword->row, static_cast<uint32_t>(value));
            continue;
        }
        // Any other stage-table name takes a number, so "BUMPENVMAT00 5" sets row 6 to 5. A word
        // matching nothing consumes no operand, so the word after it is read as a keyword.
        const int32_t row = LookupStageState(token);
        if (row != kLookupNotFound) {
            Operand(words, operand);
            SetStageValue(stage, static_cast<uint32_t>(row), static_cast<uint32_t>(LeadingInt(operand)));
        }
    }
}

void CZPH_StageShader::CopyFrom(const CZPH_StageShader& other) {
    if (&other == this) return;
    std::memcpy(m_name, other.m_name, kNameSize);
    m_stages = other.m_stages;
    // Items queued on the other shader are not copied.
    CreatePassLists(other.PassCount());
}

void CZPH_StageShader::CreatePassLists(uint32_t passCount) {
    m_passLists.clear();
    m_passLists.resize(passCount);
    // Room for 10000 pointers per pass is reserved up front; the lists can still grow past it.
    for (std::vector<ScreenItem*>& list : m_passLists) list.reserve(kPassListCapacity);
}

void CZPH_StageShader::SetRenderer(CZPH_Renderer* renderer) { m_renderer = renderer; }

void CZPH_StageShader::ApplyStageStates() {
    // Still on the device from this shader's last batch.
    if (!m_renderer || m_renderer->PassTable().LastDrawn() == this) return;
    CZPH_RenderStateCache& cache = m_renderer->StateCache();
    // Record i is sent to device stage i.
    for (size_t i = 0; i < m_stages.size(); ++i) {
        const StageRecord& stage = m_stages[i];
        for (uint32_t b = 0; b < StageRecord::kValues; ++b) {
            if (stage.stageMask & (1u << b))
                cache.SetTextureStageState(static_cast<uint32_t>(i), kBoundStageTypes[b], stage.stageValues[b]);
            // Rows 13–16 have no sampler counterpart, so their sampler bits are never sent.
            if (b < kBoundSamplerTypeCount && (stage.samplerMask & (1u << b)))
                cache.SetSamplerState(static_cast<uint32_t>(i), kBoundSamplerTypes[b], stage.samplerValues[b]);
        }
    }
    // With two stages, stage 2's colour op is disabled so the cascade stops there. With seven or
    // more stages, nothing is disabled.
    if (m_stages.size() < 7) cache.SetTextureStageState(static_cast<uint32_t>(m_stages.size()), D3DTSS_COLOROP, D3DTOP_DISABLE);
}
