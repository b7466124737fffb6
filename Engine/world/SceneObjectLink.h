#pragma once

class CZPH_Scene;
class CZPH_SceneEntity;

// A scene's object insert and remove for code that cannot include the scene's header: the world's quad
// batches name their vertex as the scene's billboards name theirs.
void InsertSceneObject(CZPH_Scene& scene, CZPH_SceneEntity& entity);
void RemoveSceneObject(CZPH_Scene& scene, CZPH_SceneEntity& entity);
