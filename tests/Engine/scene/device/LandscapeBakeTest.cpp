/*
 * Bakes the shadow of one chunk of a flat terrain holding one lid object, then checks the baked
 * R5G6B5 surface. Texels under the lid must be black and those around it white. The view and
 * render target must be put back afterwards, and a chunk off the terrain must be refused.
 */
#include "tests/Engine/scene/device/LandscapeFrameFixture.h"

namespace {

// A flat square lid at height 100 drawn with the texture factor (stage shader 1).
class Lid : public CZPH_SceneEntity {
public:
    Lid(CZPH_Renderer& renderer, float x0, float z0, float x1, float z1) : m_renderer(renderer) {
        const float corners[4][3] = {{x0, 100, z0}, {x1, 100, z0}, {x0, 100, z1}, {x1, 100, z1}};
        for (int k = 0; k < 4; ++k) m_vertices[k] = Vector3(corners[k][0], corners[k][1], corners[k][2]);
        // Sets the entity's centre and radius; the radius is the larger side, 3000 for the lid in
        // the test.
        centre = Vector3((x0 + x1) / 2, 100, (z0 + z1) / 2);
        radius = std::max(x1 - x0, z1 - z0);
    }
    void Render(CZPH_SceneEngineServices*, float d) override {
        renderedAt = d;
        DrawDesc desc;
        desc.primitiveType = plat::D3DPT_TRIANGLELIST;
        desc.vertices = m_vertices;
        desc.indices = m_indices;
        desc.vertexCount = 4;
        desc.indexCount = 6;
        desc.primitiveCount = 2;
        desc.fvf = plat::D3DFVF_XYZ;
        desc.stride = 12;
        desc.stageShader = 1;
        m_renderer.QueueScreenItem(&desc);
    }
    float renderedAt = 0.0f;

private:
    CZPH_Renderer& m_renderer;
    Vector3 m_vertices[4];
    uint16_t m_indices[6] = {0, 2, 1, 2, 3, 1};          // clockwise seen from above
};

// Reads the 2-byte texel at column x of row y, stepping rows by the locked pitch; a failed lock
// returns 0x1234, which no case expects, so the case fails instead of passing.
uint16_t TexelAt(plat::IDirect3DSurface9* surface, uint32_t x, uint32_t y) {
    plat::D3DLOCKED_RECT locked;
    if (plat::FAILED(surface->LockRect(&locked, nullptr, plat::D3DLOCK_READONLY))) return 0x1234;
    uint16_t v;
    std::memcpy(&v, static_cast<const uint8_t*>(locked.pBits) + y * static_cast<uint32_t>(locked.Pitch) + x * 2, 2);
    surface->UnlockRect();
    return v;
}

} // namespace

// Chunk (0, 0) covers x -24000 to 0 and z 0 to 24000; at 512 texels a texel is 46.875 units.
TEST_F(LandscapeFrame, ABakedChunkShowsItsObjectsFootprintWhereTheViewFromAbovePutsIt) {
    WriteFlatTerrain(0xFF00C000);
    ASSERT_EQ(LoadFlat(), plat::S_OK);
    // Spans x -6000 to -3000 and z 3000 to 6000. Texel x is (x + 24000) / 46.875 and texel y is
    // (24000 - z) / 46.875, so the middle lands on texel 416, 416 and the corner at (-6000, 6000)
    // on 384, 384.
    Lid lid(*m_renderer, -6000.0f, 3000.0f, -3000.0f, 6000.0f);
    scene.InsertObject(lid);
    const Matrix4 view = m_renderer->ViewMatrix();

    plat::IDirect3DSurface9* surface = nullptr;
    ASSERT_EQ(scene.BakeChunkShadow(0, 0, &surface, 512, false), plat::S_OK);
    ASSERT_NE(surface, nullptr);
    plat::D3DSURFACE_DESC desc;
    surface->GetDesc(&desc);
    EXPECT_EQ(desc.Width, 512u);
    EXPECT_EQ(desc.Format, plat::D3DFMT_R5G6B5);
    struct Case { const char* what; uint32_t x, y; uint16_t texel; };
    const Case cases[] = {
        {"the lid's middle: x -4500, z 4500", 416, 416, 0x0000},
        {"inside its corner nearest the chunk's middle", 386, 386, 0x0000},
        {"beside it towards -x", 370, 416, 0xFFFF},
        {"beside it towards +z", 416, 370, 0xFFFF},
        {"the far corner of the chunk", 5, 5, 0xFFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(TexelAt(surface, c.x, c.y), c.texel);
    }
    surface->Release();
    EXPECT_EQ(lid.renderedAt, 2000.0f);
    EXPECT_EQ(lid.drawn, 0u);
    // Compares one term against the view saved before the bake, so the bake must leave the view as
    // it found it.
    EXPECT_EQ(m_renderer->ViewMatrix().m[3][1], view.m[3][1]) << "the view comes back";
    EXPECT_EQ(m_renderer->CurrentRenderTarget(), nullptr);

    // With two chunks a side, column 2 lies past the terrain's edge.
    EXPECT_EQ(scene.BakeChunkShadow(2, 0, &surface, 512, false), plat::E_FAIL) << "off the terrain";
    // The lid lives on the stack, so it leaves the scene before it goes out of scope.
    scene.RemoveObject(lid);
}
