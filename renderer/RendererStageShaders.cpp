/*
 * Loads the stage shaders named in a text file or resource, one shader per word, checks each
 * against the device, and builds the pass table from the result. Each shader after the first
 * starts as a copy of the first before its own file loads, and ValidateStageShaders puts that copy
 * back for any shader the device rejects. Any load failure returns E_FAIL with m_stageShaders left
 * empty.
 */
#include "Engine/core/FileLocator.h"
#include "Engine/core/TextWords.h"
#include "renderer/Renderer.h"

using namespace plat;

namespace {

constexpr DWORD kPlainVertexFvf = 0x252;

// Older drivers of this vendor report failures for stage setups they draw correctly.
bool SkipsValidation(const D3DADAPTER_IDENTIFIER9& id) {
    // Both parts of the driver version must be under their limits: the top 16 bits of the high
    // part and the low 16 bits of the low part.
    return id.VendorId == 0x10DE && (id.DriverVersionHighPart >> 16) < 6 && (id.DriverVersionLowPart & 0xFFFF) < 3000;
}

} // namespace

HRESULT CZPH_Renderer::LoadStageShaders(const char* listPath, int32_t fromResources, const void* module) {
    m_stageShaders.clear();
    const char* path = listPath ? listPath : "";
    uint8_t* list = nullptr;
    uint32_t size = 0;
    // Without a locator or a path nothing is read, and resources are looked up under the SHADER
    // type.
    const HRESULT read = !m_locator || !listPath ? E_FAIL
                         : fromResources         ? m_locator->LoadResourceData(nullptr, "SHADER", listPath, list, size, 0)
                                                 : m_locator->LoadFile(listPath, list, size, 0);
    if (FAILED(read) || !list) {
        CZPH_LogWriter::Printf(&g_RendererLog, "Error! Cannot load the Shader Initialization file (%s)!\n", path);
        return E_FAIL;
    }
    // Only a file buffer goes back to the locator, while resource data is not given back.
    auto giveBack = [&] {
        if (!fromResources) m_locator->ReleaseBuffer(list);
    };
    const char* text = reinterpret_cast<const char*>(list);
    const size_t count = CountTokens(text, size);
    if (count < 1) {
        CZPH_LogWriter::Printf(&g_RendererLog, "Error! The Shader Initialization file is empty (%s)!\n", path);
        giveBack();
        return E_FAIL;
    }
    // One slot per counted word, trimmed later to the number actually loaded.
    std::vector<CZPH_StageShader> shaders(count);
    CZPH_TextWords words(text, size);
    char name[kTokenBufferSize];
    size_t loaded = 0;
    while (loaded < count && words.Next(name)) {
        CZPH_StageShader& shader = shaders[loaded];
        if (loaded > 0) shader.CopyFrom(shaders[0]);
        if (FAILED(shader.Load(m_locator, name, fromResources, module))) {
            CZPH_LogWriter::Printf(&g_RendererLog, "The Shader Initialization failed while loading %s!\n", name);
            giveBack();
            return E_FAIL;
        }
        shader.SetRenderer(this);
        ++loaded;
    }
    giveBack();
    shaders.resize(loaded);
    m_stageShaders = std::move(shaders);
    CZPH_LogWriter::Printf(&g_RendererLog, "The Shader Initialization OK! (%s)\n", path);

    if (m_device) {
        const std::vector<AdapterRecord>& adapters = m_adapters.Adapters();
        // Validation also runs with no adapter list, and is skipped only when the first adapter's
        // identifier passes SkipsValidation.
        if (adapters.empty() || !SkipsValidation(adapters[0].identifier)) ValidateStageShaders();
    }
    // A zero or negative pass count is passed as 0.
    m_passTable.Build(m_settings.passCount > 0 ? static_cast<uint32_t>(m_settings.passCount) : 0, m_stageShaders);
    // Bind comes after validation, which changed stage states straight on the device.
    if (m_device) m_stateCache.Bind(m_device);
    return 0;
}

// A stage shader the device cannot draw is replaced by the first one.
void CZPH_Renderer::ValidateStageShaders() {
    m_device->SetFVF(kPlainVertexFvf);
    CZPH_LogWriter::Printf(&g_RendererLog, "\n Validating Shaders...");
    for (size_t k = 0; k < m_stageShaders.size(); ++k) {
        m_stageShaders[k].ApplyStageStates();
        DWORD passes = 0;
        const HRESULT hr = m_device->ValidateDevice(&passes);
        if (FAILED(hr)) {
            CZPH_LogWriter::Printf(&g_RendererLog, "Shader %u failed to be validated (%8X)!\n", static_cast<unsigned>(k),
                                   static_cast<unsigned>(hr));
            // Shader 0 has no fallback and is left as it is.
            if (k > 0) m_stageShaders[k].CopyFrom(m_stageShaders[0]);
        }
    }
    // The device is left with the first shader's stage states.
    m_stageShaders[0].ApplyStageStates();
    CZPH_LogWriter::Printf(&g_RendererLog, "Done Validating Shaders!\n");
}
