/*
 * Defines a CZPH_Scene whose overrides all do nothing: queries and counts return 0, Load returns
 * E_FAIL, and insert, remove, move and cull calls ignore their arguments. A test scene derives
 * from it and overrides only the calls it records.
 */
#pragma once
#include "Engine/scene/Scene.h"

// A scene kind that holds nothing and draws nothing; test scenes override only what they record.
class QuietScene : public CZPH_Scene {
public:
    int32_t TestSegment(const Vector3&, const Vector3&, float) override { return 0; }
    int32_t FindObjectAt(const Matrix4&, uint32_t) override { return 0; }
    int32_t GetPassCount() override { return 0; }
    void SetViewDistance(float) override {}
    void Update() override {}
    void GetPasses(uint32_t&, uint32_t&) override {}
    void Cull(CZPH_Camera*, CZPH_Frustum*, int32_t, const Vector3*) override {}
    void Render() override {}
    // Load always fails here, so a test that needs a loaded scene must override it.
    plat::HRESULT Load(const char*, const uint8_t*, size_t) override { return plat::E_FAIL; }
    void PlaceLight(CZPH_SceneLight&) override {}
    void InsertObject(CZPH_SceneEntity&) override {}
    void RemoveObject(CZPH_SceneEntity&) override {}
    void MoveObject(CZPH_SceneEntity&, const Vector3&) override {}
    void InsertBillboard(CZPH_Billboard&) override {}
    void InsertSound(CZPH_SceneSound&) override {}
    void InsertSpawner(CZPH_AmbientSpawner&) override {}
    void InsertCollisionBox(CZPH_SceneBox&) override {}
    void RemoveCollisionBox(CZPH_SceneBox&) override {}
};
