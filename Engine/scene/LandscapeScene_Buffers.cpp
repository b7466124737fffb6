/*
 * Keeps the terrain's hardware vertex and index buffers in step with the chunk streamer. The
 * buffers are made once the terrain is open and the pool has a budget, and each chunk mesh loaded
 * while they exist is copied into its slot. They are dropped on device loss and remade on reset,
 * or when a view distance change resizes the pool.
 */
#include "Engine/scene/LandscapeScene.h"

void CZPH_LandscapeScene::CreateBuffers() {
    if (!m_engine || m_buffers.Hardware() || !m_terrain.IsOpen() || m_streamer.Budget() == 0) return;
    if (m_buffers.Create(m_renderer, m_streamer.Budget(), CZPH_TerrainChunkStreamer::kMeshVertices) != plat::S_OK) return;
    m_engine->Print("Terrain:: Filling IB...\n");
    m_buffers.FillIndices();
    m_engine->Print("Terrain:: Filling IB... Done!\n");
    // Chunks loaded before the buffers existed were never copied into them; dropping them lets a
    // later stream load them again and fill their slots.
    m_streamer.ReleaseChunks();
}

void CZPH_LandscapeScene::ReleaseBuffers() { m_buffers.Release(); }

void CZPH_LandscapeScene::StreamChunks(const Vector3& camera) {
    m_streamer.StreamChunks(camera);
    if (!m_buffers.Hardware()) return;
    for (uint32_t mesh : m_streamer.JustLoaded()) {
        m_engine->Print("Terrain:: Filling VB...\n");
        m_buffers.Fill(mesh, m_streamer.MeshAt(mesh).vertices.data());
        m_engine->Print("Terrain:: Filling VB...Done\n");
    }
}

void CZPH_LandscapeScene::SetViewDistance(float distance) {
    // A pool of another size needs buffers of its own.
    if (m_streamer.SetViewDistance(distance)) ReleaseBuffers();
    CreateBuffers();
    if (m_terrain.IsOpen()) StreamChunks(m_cameraPosition);
}

void CZPH_LandscapeScene::OnDeviceLost() {
    CZPH_Scene::OnDeviceLost();
    m_streamer.ReleaseChunks();
    ReleaseBuffers();
}

void CZPH_LandscapeScene::OnDeviceReset() {
    CZPH_Scene::OnDeviceReset();
    CreateBuffers();
    if (m_terrain.IsOpen()) StreamChunks(m_cameraPosition);
}
