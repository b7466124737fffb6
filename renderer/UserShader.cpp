/*
 * Reads a ".ush" text file into a CZPH_UserShader. Load fetches the bytes through the file
 * locator, names the shader after the file-name part of the path, clears its stages and hands a
 * word reader to Parse, then gives the buffer back whatever the result. Parse takes one keyword at
 * a time, and each branch pulls its own operands from the same reader, so a line with fewer words
 * than a branch expects shifts everything after it. Stage settings, EMBM and uvmod blocks go to
 * helpers. Unknown words are skipped, and only an unknown alpha function or blend factor makes
 * Load fail.
 */
#include "renderer/UserShader.h"
#include "Engine/core/FileLocator.h"
#include "Engine/core/PathNames.h"
#include "Engine/core/TextUtils.h"
#include "Engine/core/TextWords.h"
#include "renderer/KeywordTable.h"
#include "renderer/Renderer.h"
#include <algorithm>
#include <cstring>
#include <vector>

using namespace plat;

// Default-constructed, so depth test and depth writes are on, zBias is -1 and every other setting
// is 0 or null.
const CZPH_UserShader DefaultUserShader;

namespace {

// A word missing here yields kLookupNotFound, which ParseStageKeyword treats as leaving the stage
// alone.
constexpr ShaderKeyword kTextureOps[] = {
    {"DISABLE", 1}, {"SELECTARG1", 2}, {"SELECTARG2", 3}, {"MODULATE", 4}, {"MODULATE2X", 5}, {"MODULATE4X", 6},
    {"ADD", 7}, {"ADDSIGNED", 8}, {"ADDSIGNED2X", 9}, {"SUBTRACT", 10}, {"ADDSMOOTH", 11}, {"BLENDDIFFUSEALPHA", 12},
    {"BLENDTEXTUREALPHA", 13}, {"BLENDFACTORALPHA", 14}, {"BLENDTEXTUREALPHAPM", 15}, {"BLENDCURRENTALPHA", 16},
    {"PREMODULATE", 17}, {"MODULATEALPHA_ADDCOLOR", 18}, {"MODULATECOLOR_ADDALPHA", 19},
    {"MODULATEINVALPHA_ADDCOLOR", 20}, {"MODULATEINVCOLOR_ADDALPHA", 21}, {"BUMPENVMAP", 22},
    {"BUMPENVMAPLUMINANCE", 23}, {"DOTPRODUCT3", 24},
};
// An unknown factor on either side of a blend line fails the whole parse.
constexpr ShaderKeyword kBlendFactors[] = {
    {"ZERO", 1}, {"ONE", 2}, {"SRCCOLOR", 3}, {"INVSRCCOLOR", 4}, {"SRCALPHA", 5}, {"INVSRCALPHA", 6}, {"DESTALPHA", 7},
    {"INVDESTALPHA", 8}, {"DESTCOLOR", 9}, {"INVDESTCOLOR", 10}, {"SRCALPHASAT", 11}, {"BOTHSRCALPHA", 12},
    {"BOTHINVSRCALPHA", 13},
};
// FALSE maps to 0, so "alphafunc FALSE" switches the test off and reads no reference word.
constexpr ShaderKeyword kCompareFuncs[] = {
    {"FALSE", 0}, {"NEVER", 1}, {"LESS", 2}, {"EQUAL", 3}, {"LESSEQUAL", 4}, {"GREATER", 5}, {"NOTEQUAL", 6},
    {"GREATEREQUAL", 7}, {"ALWAYS", 8},
};
// Stored in a stage as the value plus 1, so DIFFUSE (0) becomes 1 and stays distinct from unset.
constexpr ShaderKeyword kTextureArgs[] = {
    {"CURRENT", 1}, {"DIFFUSE", 0}, {"SELECTMASK", 15}, {"SPECULAR", 4}, {"TEMP", 5}, {"TEXTURE", 2}, {"TFACTOR", 3},
};
// An unknown cull word gives 0, the renderer's default, and is not a failure.
constexpr ShaderKeyword kCullModes[] = {{"none", 1}, {"CW", 2}, {"CCW", 3}};
// Values match the Vfx enum; an unknown kind gives kVfxNone.
constexpr ShaderKeyword kVfxKinds[] = {
    {"reflect", 1}, {"refract", 2}, {"reflectandrefract", 3}, {"bump", 4}, {"spheremap", 5},
};

bool Is(const char* token, const char* keyword) { return CompareNoCase(token, keyword) == 0; }

// The next word as an operand; an empty word at the end of the file.
void Operand(CZPH_TextWords& words, char* token) {
    // Clearing the token makes a missing operand behave like any word that matches nothing,
    // instead of leaving stale text.
    if (!words.Next(token)) token[0] = '\0';
}

// A word of digits, signs and points; the empty word at the end of the file is none.
bool IsNumber(const char* token) { return token[0] != '\0' && IsNumeric(token); }

// For example, "2.5" gives 2.5, while "x" or the empty word gives the fallback.
float RealOr(const char* token, float otherwise) { return IsNumber(token) ? LeadingFloat(token) : otherwise; }

// Reads count operands, each a number or else its default.
void Operands(CZPH_TextWords& words, float* out, const float* defaults, int count) {
    char token[kTokenBufferSize];
    // Always consumes count words, non-numbers included, so a keyword standing where an operand is
    // due is eaten as that operand.
    for (int i = 0; i < count; ++i) {
        Operand(words, token);
        out[i] = RealOr(token, defaults[i]);
    }
}

constexpr float kDegreesToRadians = 0.017453292f;

} // namespace

// Returning kLookupNotFound rather than 0 lets callers tell an unknown word from a table value of
// 0 such as DIFFUSE or FALSE.
int32_t LookupTextureOp(const char* word) { return LookupKeyword(kTextureOps, word, kLookupNotFound); }
int32_t LookupBlendFactor(const char* word) { return LookupKeyword(kBlendFactors, word, kLookupNotFound); }
int32_t LookupCompareFunc(const char* word) { return LookupKeyword(kCompareFuncs, word, kLookupNotFound); }
int32_t LookupTextureArg(const char* word) { return LookupKeyword(kTextureArgs, word, kLookupNotFound); }

HRESULT CZPH_UserShader::Load(CZPH_FileLocator* locator, const char* path) {
    uint8_t* buffer = nullptr;
    uint32_t size = 0;
    // A null path or locator, or a failed load, logs and returns before any field of the shader is
    // touched.
    if (!path || !locator || FAILED(locator->LoadFile(path, buffer, size, 0))) {
        CZPH_LogWriter::Printf(&g_RendererLog, "ERROR: Cannot find user shader %s !\n", path ? path : "");
        return E_FAIL;
    }
    // Sized from the whole path so the file-name part is never cut short, unlike the 32 bytes of
    // name.
    std::vector<char> part(std::strlen(path) + 1);
    GetFileName(path, part.data(), part.size());
    fileName = part.data();
    GetFileName(path, name, sizeof name);
    // Only the stages are cleared, so unset entries read 0; every other setting keeps its value
    // until a keyword rewrites it.
    for (UserShaderStage& stage : stages) stage = UserShaderStage{};
    CZPH_TextWords words(reinterpret_cast<const char*>(buffer), size);
    const bool parsed = Parse(words);
    // The buffer goes back to the locator before the result is checked, so it is released on both
    // outcomes.
    locator->ReleaseBuffer(buffer);
    if (!parsed) {
        CZPH_LogWriter::Printf(&g_RendererLog, "ERROR: Failed to parse user shader %s !\n", path);
        return E_FAIL;
    }
    return 0;
}

bool CZPH_UserShader::Parse(CZPH_TextWords& words) {
    char token[kTokenBufferSize];
    char arg[kTokenBufferSize];
    while (words.Next(token)) {
        if (Is(token, "zenable") || Is(token, "zwriteenable")) {
            // Only the word false turns the setting off; any other word, or none at the end of the
            // file, turns it on.
            Operand(words, arg);
            (Is(token, "zenable") ? zEnable : zWriteEnable) = Is(arg, "false") ? 0 : 1;
        } else if (Is(token, "zbias")) {
            Operand(words, arg);
            // Numbers above 16 are cut to 16, and a non-number gives 0; for example, "zbias 20"
            // gives 16.
            zBias = IsNumber(arg) ? std::min(LeadingInt(arg), 16) : 0;
        } else if (Is(token, "cull")) {
            Operand(words, arg);
            cull = LookupKeyword(kCullModes, arg, 0);
        } else if (Is(token, "alphafunc")) {
            Operand(words, arg);
            const int32_t func = LookupCompareFunc(arg);
            // Settings read before this line stay set when the parse fails here.
            if (func == kLookupNotFound) return false;
            alphaFunc = func;
            // FALSE takes no reference word, so the word after it is read as the next keyword.
            if (func != 0) {
                Operand(words, arg);
                alphaRef = LeadingInt(arg);
            }
        } else if (Is(token, "sort")) {
            Operand(words, arg);
            // Any word other than true or false is consumed and leaves sort unchanged.
            if (Is(arg, "true")) sort = 1;
            else if (Is(arg, "false")) sort = 0;
        } else if (Is(token, "blend")) {
            Operand(words, arg);
            const int32_t src = LookupBlendFactor(arg);
            Operand(words, arg);
            const int32_t dest = LookupBlendFactor(arg);
            // Both words are consumed before either is checked, and on failure no blend field
            // changes.
            if (src == kLookupNotFound || dest == kLookupNotFound) return false;
            srcBlend = src;
            destBlend = dest;
            blend = 1;
        } else if (Is(token, "noblend")) {
            blend = 0;
        } else if (Is(token, "vfx")) {
            Operand(words, arg);
            vfx = LookupKeyword(kVfxKinds, arg, kVfxNone);
            // Every vfx line resets the parameter; bump reads no operand, and the other known
            // kinds read one that defaults to 0.
            vfxParameter = 0;
            if (vfx != kVfxNone && vfx != kVfxBump) {
                Operand(words, arg);
                vfxParameter = RealOr(arg, 0);
            }
        } else if (Is(token, "deform")) {
            deform = 1;
            static constexpr float kZeros[12] = {};
            // Always consumes twelve words, and non-numbers become 0.
            Operands(words, deformParameters, kZeros, 12);
        } else if (Is(token, "uvmod")) {
            Operand(words, arg);
            const int32_t stage = LeadingInt(arg);
            // For a stage other than 0 or 1, ParseUVMod is not called, and the block's words are
            // read at top level, where non-keywords are skipped.
            if (IsNumber(arg) && (stage == 0 || stage == 1)) ParseUVMod(stage, words);
        } else if (Is(token, "EMBM")) {
            ParseEMBM(words);
        } else {
            // Stage keywords and all unrecognised words arrive here; unrecognised ones are dropped
            // without error.
            ParseStageKeyword(token, words);
        }
    }
    return true;
}

void CZPH_UserShader::ParseStageKeyword(const char* keyword, CZPH_TextWords& words) {
    // Pairs a keyword with the stage member it writes and with whether its value is an operation
    // or an argument.
    struct StageKeyword {
        const char* word;
        int32_t UserShaderStage::*field;
        bool operation;
    };
    static constexpr StageKeyword kKeywords[] = {
        {"colourop", &UserShaderStage::colourOp, true},      {"alphaop", &UserShaderStage::alphaOp, true},
        {"colourarg1", &UserShaderStage::colourArg1, false}, {"colourarg2", &UserShaderStage::colourArg2, false},
        {"alphaarg1", &UserShaderStage::alphaArg1, false},   {"alphaarg2", &UserShaderStage::alphaArg2, false},
    };
    for (const StageKeyword& k : kKeywords) {
        if (!Is(keyword, k.word)) continue;
        char stageWord[kTokenBufferSize];
        Operand(words, stageWord);
        // A non-number stage leaves the value word unread, so that word is taken next as a
        // keyword.
        if (!IsNumber(stageWord)) return;
        char valueWord[kTokenBufferSize];
        Operand(words, valueWord);
        const int32_t value = k.operation ? LookupTextureOp(valueWord) : LookupTextureArg(valueWord);
        const int32_t stage = LeadingInt(stageWord);
        // An unknown value, or a stage outside 0-4, drops the line after both words are consumed;
        // for example, "colourop 5 MODULATE" changes nothing.
        if (value == kLookupNotFound || stage < 0 || stage >= kStages) return;
        // For example, "colourarg1 0 DIFFUSE" sets stages[0].colourArg1 to 1.
        stages[stage].*k.field = k.operation ? value : value + 1;
        return;
    }
}

void CZPH_UserShader::ParseEMBM(CZPH_TextWords& words) {
    char t[4][kTokenBufferSize];
    // All four words are consumed whatever they hold.
    for (auto& token : t) Operand(words, token);
    int32_t mode = IsNumber(t[0]) ? LeadingInt(t[0]) : 0;
    // A non-number among stage, scale and speed turns EMBM off, but the numbers that are present
    // are still stored; for example, "EMBM 2 1 0.5 x" sets stage 1 and scale 0.5 with mode 0.
    if (IsNumber(t[1])) embmStage = LeadingInt(t[1]);
    else mode = 0;
    if (IsNumber(t[2])) embmScale = LeadingFloat(t[2]);
    else mode = 0;
    if (IsNumber(t[3])) embmSpeed = LeadingFloat(t[3]);
    else mode = 0;
    embmMode = mode;
}

// A block "( ... )" of at most two modifiers and a scale for one texture stage. After the second modifier
// the block ends at once: what remains up to ")" is read as top-level words.
void CZPH_UserShader::ParseUVMod(int32_t stage, CZPH_TextWords& words) {
    char token[kTokenBufferSize];
    // Words before "(" are skipped; if there is no "(" before the end of the file, nothing
    // changes.
    do {
        if (!words.Next(token)) return;
    } while (std::strcmp(token, "(") != 0);
    // Only linear, waveform and rotate entries take a slot; scale lines do not.
    int slot = 0;
    while (words.Next(token) && std::strcmp(token, ")") != 0) {
        float v[4];
        if (Is(token, "scalewave")) {
            static constexpr float kDefaults[4] = {1, 0, 1, 0};
            // The file order is u scale, v wave speed, v scale, u wave speed; for example,
            // "scalewave 2 0.5 3 0" gives uScale 2, vScale 3, uWaveSpeed 0 and vWaveSpeed 0.5.
            Operands(words, v, kDefaults, 4);
            uvScale[stage] = std::make_unique<UVScale>(UVScale{v[0], v[2], v[3], v[1]});
            uvMod = 1;
            continue;
        }
        if (Is(token, "scale")) {
            static constexpr float kDefaults[2] = {1, 1};
            Operands(words, v, kDefaults, 2);
            // A scale is stored only when neither value is 1, so "scale 2 1" keeps the stage's
            // earlier scale; uvMod is set either way.
            if (v[0] != 1 && v[1] != 1) uvScale[stage] = std::make_unique<UVScale>(UVScale{v[0], v[1], 0, 0});
            uvMod = 1;
            continue;
        }
        // Made before the kind is known; an unknown word discards it at the continue and takes no
        // slot.
        auto modifier = std::make_unique<UVModifier>();
        if (Is(token, "linear")) {
            static constexpr float kDefaults[3] = {0, 0, 10};
            modifier->kind = UVModifier::kLinear;
            Operands(words, modifier->values, kDefaults, 3);
        } else if (Is(token, "waveform")) {
            static constexpr float kDefaults[4] = {0, 0, 0, 0};
            modifier->kind = UVModifier::kWaveform;
            Operands(words, modifier->values, kDefaults, 4);
        } else if (Is(token, "rotate")) {
            static constexpr float kDefaults[2] = {0, 10};
            modifier->kind = UVModifier::kRotate;
            Operands(words, modifier->values, kDefaults, 2);
            // The file gives the start angle in degrees; the speed in values[1] is kept as
            // written.
            modifier->values[0] *= kDegreesToRadians;
        } else {
            continue;
        }
        // A later uvmod block for the same stage refills the slots from 0, replacing what was
        // there.
        uvModifiers[stage][slot] = std::move(modifier);
        uvMod = 1;
        // Returning here leaves the rest of the block, ")" included, for Parse to read as
        // top-level words.
        if (++slot == 2) return;
    }
}
