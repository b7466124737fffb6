#pragma once
#include "platform/gfx/D3D9.h"
#include <cstddef>
#include <cstdint>
#include <vector>

class CZPH_FileLocator;
class CZPH_Renderer;
class CZPH_TextWords;
class ScreenItem;

// Keyword values of the stage-shader files, compared without case; kLookupNotFound for any other word.
int32_t LookupTexCoordIndex(const char* word);    // D3DTSS_TCI_* generation modes
int32_t LookupAddressMode(const char* word);      // D3DTADDRESS 1-5
int32_t LookupTransformFlags(const char* word);   // D3DTTFF values
int32_t LookupFilter(const char* word);           // D3DTEXF values
// The row of a name in the texture-stage table (kBoundStageTypes) or the sampler table (kBoundSamplerTypes).
int32_t LookupStageState(const char* word);
int32_t LookupSamplerState(const char* word);

// One texture stage of a stage shader: value b belongs to row b of the texture-stage or sampler table and is
// sent only when bit b of its mask is set.
struct StageRecord {
    static constexpr uint32_t kValues = 17;
    int32_t textureIndex = 0;       // the slot of the item's textures bound to this stage (0 to 7)
    uint32_t stageMask = 0;
    uint32_t stageValues[kValues] = {};
    uint32_t samplerMask = 0;
    uint32_t samplerValues[kValues] = {};
};

// A named set of texture-stage and sampler states under which a batch of queued items is drawn.
class CZPH_StageShader {
public:
    static constexpr size_t kNameSize = 256;
    static constexpr size_t kPassListCapacity = 10000;

    CZPH_StageShader() = default;
    CZPH_StageShader(CZPH_StageShader&&) = default;
    CZPH_StageShader& operator=(CZPH_StageShader&&) = default;
    CZPH_StageShader(const CZPH_StageShader&) = delete;
    CZPH_StageShader& operator=(const CZPH_StageShader&) = delete;

    // Parses one stage-shader file over what the record holds; E_FAIL when the file cannot be read. The
    // resource path asks the locator for a "SHADER" resource of the module.
    plat::HRESULT Load(CZPH_FileLocator* locator, const char* fileName, int32_t fromResources, const void* module);
    // One stage block: words up to the first "(" are skipped; the block ends at ")" or at the end.
    void ParseStage(StageRecord& stage, CZPH_TextWords& words);
    // Name and stages copied; the pass lists are fresh and empty, as many as the other has.
    void CopyFrom(const CZPH_StageShader& other);
    void CreatePassLists(uint32_t passCount);
    void SetRenderer(CZPH_Renderer* renderer);
    // Sends the marked stage and sampler states through the renderer's state cache and ends the texture
    // cascade after the last stage.
    void ApplyStageStates();
    // Draws this shader's items of a pass: 1 when it drew, 0 when the list was empty or a fill failed.
    int32_t Draw(uint32_t pass);
    std::vector<ScreenItem*>& PassList(uint32_t pass) { return m_passLists[pass]; }

    const char* Name() const { return m_name; }
    const std::vector<StageRecord>& Stages() const { return m_stages; }
    uint32_t PassCount() const { return static_cast<uint32_t>(m_passLists.size()); }

private:
    char m_name[kNameSize] = {};
    std::vector<StageRecord> m_stages;
    CZPH_Renderer* m_renderer = nullptr;
    std::vector<std::vector<ScreenItem*>> m_passLists;   // list p: the items of render pass p to draw
};
