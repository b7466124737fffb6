/*
 * Places a scene's game objects for the baker. LoadGO loads each named model only once into
 * m_models and wraps it in a BakedObject with a world matrix and a bounding sphere. It then
 * inserts the object into the scene and returns its index in m_objects, which is the handle that
 * SetObjectEntity takes later. When an object is drawn, BakedObject::Render pushes its world
 * matrix and queues the model's meshes.
 */
#include "tools/terrainbake/BakeHost.h"

#include "Engine/scene/Scene.h"
#include "renderer/Renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

void BakedObject::Render(CZPH_SceneEngineServices*, float) {
    // An object without a model or a renderer draws nothing.
    if (!model || !renderer) return;
    renderer->PushMatrix(world);
    model->QueueMeshes();
}

int32_t BakeHost::LoadGO(const char* name, const plat::D3DMATRIX& matrix) {
    // Without a scene from SetScene nothing is loaded, and the call returns -1.
    if (!m_scene) return -1;
    std::unique_ptr<CZPH_Model>& model = m_models[name];
    // operator[] adds an empty entry for a new name. A failed load erases that entry, so a later
    // request for the same name tries loading again.
    if (!model) {
        model = std::make_unique<CZPH_Model>(m_renderer.TextureManager().FileLocator(), &m_renderer);
        if (model->Load(name, 0, nullptr, 0) != plat::S_OK) {
            m_models.erase(name);
            return -1;
        }
    }
    auto object = std::make_unique<BakedObject>();
    object->model = model.get();
    object->renderer = &m_renderer;
    Matrix4 world;
    std::memcpy(world.m, matrix.m, sizeof world.m);
    object->SetWorldMatrix(world);
    const float* c = model->BoxCentre();
    const float* h = model->BoxHalf();
    Vector3TransformPoint(object->centre, world, Vector3(c[0], c[1], c[2]));
    // The longest row of the upper 3x3 part gives the largest axis scale. For example, with scale
    // 2 on x and 1 elsewhere, half extents (1,1,1) give a radius of sqrt(3)*2, about 3.46.
    float scale = 0.0f;
    for (int k = 0; k < 3; ++k)
        scale = std::max(scale, std::sqrt(world.m[k][0] * world.m[k][0] + world.m[k][1] * world.m[k][1] + world.m[k][2] * world.m[k][2]));
    object->radius = std::sqrt(h[0] * h[0] + h[1] * h[1] + h[2] * h[2]) * scale;
    m_scene->InsertObject(*object);
    m_objects.push_back(std::move(object));
    // The index in m_objects is the handle the scene passes back to SetObjectEntity.
    return static_cast<int32_t>(m_objects.size() - 1);
}

void BakeHost::SetObjectEntity(int32_t object, int32_t, uint32_t flags, const char* name, uint32_t flags2, bool) {
    // Handles out of range are ignored, including the -1 returned for a model that did not load.
    if (object < 0 || static_cast<size_t>(object) >= m_objects.size()) return;
    BakedObject& o = *m_objects[static_cast<size_t>(object)];
    o.flags = flags;
    o.flags2 = flags2;
    o.SetName(name);
}
