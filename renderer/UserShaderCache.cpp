/*
 * Hands out shared user shaders. Get looks for a shader whose path hash and file-name part both
 * match and adds a reference to it; failing that, it loads a new shader with a count of 1 and
 * appends it, and a shader that fails to load is deleted and null is returned. Release drops one
 * reference and removes the node when the last one goes.
 */
#include "renderer/UserShaderCache.h"
#include "Engine/core/PathNames.h"
#include "Engine/core/TextUtils.h"
#include "renderer/Renderer.h"
#include <cstring>
#include <vector>

using namespace plat;

CZPH_UserShader* CZPH_UserShaderCache::Get(const char* path) {
    if (!path) return nullptr;
    std::vector<char> fileName(std::strlen(path) + 1);
    GetFileName(path, fileName.data(), fileName.size());
    const auto hash = static_cast<uint32_t>(HashName(path));
    // The same path in other letter case finds the same shader; the same name in another folder does not.
    for (m_shaders.MoveFirst(); CZPH_UserShader* shader = m_shaders.GetCursorItem(); m_shaders.MoveNext()) {
        if (shader->nameHash == hash && CompareNoCase(shader->fileName.c_str(), fileName.data()) == 0) {
            ++shader->refCount;
            return shader;
        }
    }
    // The count and hash are set before Load, which fills in the names and settings.
    auto* shader = new CZPH_UserShader;
    shader->refCount = 1;
    shader->nameHash = hash;
    if (FAILED(shader->Load(m_locator, path))) {
        delete shader;
        return nullptr;
    }
    m_shaders.PushBack(shader);
    return shader;
}

HRESULT CZPH_UserShaderCache::Release(CZPH_UserShader* shader) {
    if (!shader) return E_FAIL;
    ListNode* node = m_shaders.FindNode(shader);
    if (!node) {
        CZPH_LogWriter::Printf(&g_RendererLog, "ERROR::Trying to deallocate unreference user shader!\n");
        return E_FAIL;
    }
    if (shader->refCount > 1) --shader->refCount;
    else m_shaders.RemoveNode(node);
    // The list cursor is put back at the head after every release, removal or not.
    m_shaders.MoveFirst();
    return 0;
}
