/*
 * Two thin wrappers hand an entity straight to the scene's InsertObject or RemoveObject.
 */
#include "Engine/world/SceneObjectLink.h"

#include "Engine/scene/Scene.h"

void InsertSceneObject(CZPH_Scene& scene, CZPH_SceneEntity& entity) { scene.InsertObject(entity); }

void RemoveSceneObject(CZPH_Scene& scene, CZPH_SceneEntity& entity) { scene.RemoveObject(entity); }
