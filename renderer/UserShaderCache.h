#pragma once
#include "Engine/core/NodeList.h"
#include "platform/core/Result.h"
#include "renderer/UserShader.h"

// Loads each ".ush" file once and shares the shader by reference count. Shaders are few, so a plain list
// walked from the head does; it owns them, and emptying it destroys every shader whatever its count.
class CZPH_UserShaderCache {
public:
    explicit CZPH_UserShaderCache(CZPH_FileLocator* locator = nullptr) : m_locator(locator) {}

    void SetFileLocator(CZPH_FileLocator* locator) { m_locator = locator; }

    // The shared shader of a path (a reference more), loaded when new; null when it cannot be loaded.
    CZPH_UserShader* Get(const char* path);
    // 0, or E_FAIL for null or a shader the cache does not hold.
    plat::HRESULT Release(CZPH_UserShader* shader);
    int32_t Count() const { return m_shaders.GetCount(); }

private:
    CZPH_NodeList<CZPH_UserShader> m_shaders{true};
    CZPH_FileLocator* m_locator;
};
