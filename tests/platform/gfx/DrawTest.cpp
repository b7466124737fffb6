/*
 * Checks the device's fixed-function drawing by rendering small scenes into the fixture's 32 x 32
 * back buffer and reading single pixels back. Each test sets render, texture-stage and sampler
 * state, draws pre-transformed or untransformed primitives through the fixture's DrawQuad and
 * DrawVertices, then compares Pixel results with the top byte masked off, since the X8R8G8B8 back
 * buffer leaves that byte unused. State set early in a test carries into its later draws, so the
 * order of state changes and draws matters. Every test starts from the black, depth-1, stencil-0
 * target that the fixture's SetUp clears.
 */
#include "GfxFixture.h"
#include <array>

using namespace plat;

// Sends each vertex's diffuse colour unchanged to the target, so a drawn colour reads back as
// given unless a test switches stage 0 to the texture.
class DrawTest : public GfxTest {
protected:
    // The base SetUp must run first because it creates m_dev.
    void SetUp() override {
        GfxTest::SetUp();
        // With lighting off, untransformed vertices keep their own diffuse colour instead of a lit
        // one, which the vertex-format test relies on.
        m_dev->SetRenderState(D3DRS_LIGHTING, FALSE);
        // Stage 0 passes argument 1 straight through, so tests that sample a texture only need to
        // change COLORARG1 to D3DTA_TEXTURE.
        m_dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        m_dev->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
        m_dev->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
    }
};

// The draws at base vertex 4 and then 0 fill the right and left halves in turn, so the pixel at x
// 10 stays black until the second draw; this proves the base vertex, not the indices, chose the
// quad.
TEST_F(DrawTest, IndexedDrawsWithABaseVertexAndBufferLocks) {
    // Two quads in one dynamic vertex buffer; the index buffer names the second through the base vertex.
    IDirect3DVertexBuffer9* vb = nullptr;
    // D3D9 accepts D3DLOCK_DISCARD and D3DLOCK_NOOVERWRITE only on dynamic buffers, hence the
    // usage flag; the size holds two quads of four vertices.
    ASSERT_EQ(m_dev->CreateVertexBuffer(8 * sizeof(TlVertex), D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, kTlFvf, D3DPOOL_DEFAULT,
                                        &vb, nullptr), D3D_OK);
    // Writes the corners top-left, top-right, bottom-left, bottom-right, which the indices 0 1 2
    // and 2 1 3 turn into two triangles; the -0.5 offsets put edges between pixel centres, so x0
    // -0.5 and x1 15.5 cover columns 0 to 15 exactly.
    auto quad = [](float x0, float x1, uint32_t c, TlVertex* out) {
        out[0] = {x0, -0.5f, 0.5f, 1, c, 0, 0, 0};
        out[1] = {x1, -0.5f, 0.5f, 1, c, 0, 1, 0};
        out[2] = {x0, kSize - 0.5f, 0.5f, 1, c, 0, 0, 1};
        out[3] = {x1, kSize - 0.5f, 0.5f, 1, c, 0, 1, 1};
    };
    void* p = nullptr;
    // The first half is written under DISCARD, the second at byte offset 4 * sizeof(TlVertex)
    // under NOOVERWRITE, leaving the first four vertices intact.
    ASSERT_EQ(vb->Lock(0, 4 * sizeof(TlVertex), &p, D3DLOCK_DISCARD), D3D_OK);
    quad(-0.5f, 15.5f, 0xFFFF0000, static_cast<TlVertex*>(p));
    vb->Unlock();
    ASSERT_EQ(vb->Lock(4 * sizeof(TlVertex), 4 * sizeof(TlVertex), &p, D3DLOCK_NOOVERWRITE), D3D_OK);
    quad(15.5f, 31.5f, 0xFF00FF00, static_cast<TlVertex*>(p));
    EXPECT_EQ(vb->Lock(0, 0, &p, 0), D3DERR_INVALIDCALL);   // already locked
    vb->Unlock();
    // Nine vertices from offset 0 run one vertex past the eight-vertex buffer.
    EXPECT_EQ(vb->Lock(0, 9 * sizeof(TlVertex), &p, 0), D3DERR_INVALIDCALL);   // past the end

    IDirect3DIndexBuffer9* ib = nullptr;
    // Twelve bytes hold the six 16-bit indices of two triangles.
    ASSERT_EQ(m_dev->CreateIndexBuffer(12, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib, nullptr), D3D_OK);
    // An offset and size of 0 lock the whole buffer.
    ASSERT_EQ(ib->Lock(0, 0, &p, 0), D3D_OK);
    const uint16_t idx[6] = {0, 1, 2, 2, 1, 3};
    std::memcpy(p, idx, sizeof(idx));
    ib->Unlock();
    // Reading back through a read-only lock confirms the written indices stayed in the buffer.
    ASSERT_EQ(ib->Lock(0, 0, &p, D3DLOCK_READONLY), D3D_OK);
    EXPECT_EQ(static_cast<uint16_t*>(p)[5], 3);
    ib->Unlock();

    m_dev->SetFVF(kTlFvf);
    m_dev->SetStreamSource(0, vb, 0, sizeof(TlVertex));
    m_dev->SetIndices(ib);
    // Base vertex 4 is added to each index, so indices 0 to 3 fetch vertices 4 to 7, the green
    // quad over columns 16 to 31.
    EXPECT_EQ(m_dev->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 4, 0, 4, 0, 2), D3D_OK);
    EXPECT_EQ(Pixel(20, 10) & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(Pixel(10, 10) & 0xFFFFFF, 0u);
    EXPECT_EQ(m_dev->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2), D3D_OK);
    EXPECT_EQ(Pixel(10, 10) & 0xFFFFFF, 0xFF0000u);
    // Start index 3 with two triangles needs indices 3 to 8, but the buffer holds only 0 to 5.
    EXPECT_EQ(m_dev->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 3, 2), D3DERR_INVALIDCALL);   // past the indices

    // A line along row 10 and a point on (7, 7): D3D puts pixel centres on whole coordinates.
    m_dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    // The line runs along row 10 from x 2 to 29, so pixel (20, 10) lies on it and row 11 below
    // stays clear.
    const TlVertex line[2] = {{2, 10, 0.5f, 1, 0xFF00FF00, 0, 0, 0}, {29, 10, 0.5f, 1, 0xFF00FF00, 0, 0, 0}};
    DrawVertices(line, sizeof(line), sizeof(TlVertex), kTlFvf, D3DPT_LINELIST, 1);
    EXPECT_EQ(Pixel(20, 10) & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(Pixel(20, 11) & 0xFFFFFF, 0u);
    // A point on whole coordinates lands on one pixel's centre, leaving its neighbour (8, 7)
    // untouched.
    const TlVertex point[1] = {{7, 7, 0.5f, 1, 0xFF0000FF, 0, 0, 0}};
    DrawVertices(point, sizeof(point), sizeof(TlVertex), kTlFvf, D3DPT_POINTLIST, 1);
    EXPECT_EQ(Pixel(7, 7) & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(Pixel(8, 7) & 0xFFFFFF, 0u);
    // Unbinding first means the device holds no reference to the buffers when they are released,
    // so TearDown's final device Release can reach zero.
    m_dev->SetStreamSource(0, nullptr, 0, 0);
    m_dev->SetIndices(nullptr);
    ib->Release();
    vb->Release();
}

// An address mode, its trace label, and the RGB expected at pixels 20 and 28 of row 5.
struct AddressCase { const char* what; DWORD mode; uint32_t at20, at28; };

// u grows by 3/32 per pixel from -1 at the left edge to 2 at the right; with point sampling of two
// texels, an addressed u below 0.5 reads red and from 0.5 to 1 reads green. Pixel 20 lies inside
// 0..1 on the green texel in every mode, so only pixel 28, past 1, tells the modes apart.
TEST_F(DrawTest, SamplerAddressModesAndBorderColour) {
    // A 2 x 1 texture, red then green, drawn with u from -1 to 2 across 32 pixels: the pixel at 20 samples u
    // 0.89 (red half mirrored... see each case) and the pixel at 28 u 1.64.
    IDirect3DTexture9* tex = nullptr;
    ASSERT_EQ(m_dev->CreateTexture(2, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &tex, nullptr), D3D_OK);
    D3DLOCKED_RECT lr;
    // Two 4-byte texels fit in the first row, so the row pitch plays no part here.
    tex->LockRect(0, &lr, nullptr, 0);
    const uint32_t px[2] = {0xFFFF0000, 0xFF00FF00};
    std::memcpy(lr.pBits, px, 8);
    tex->UnlockRect(0);
    m_dev->SetTexture(0, tex);
    m_dev->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    // Blue matches neither texel, so BORDER's out-of-range pixels show plainly.
    m_dev->SetSamplerState(0, D3DSAMP_BORDERCOLOR, 0xFF0000FF);
    const AddressCase cases[] = {
        {"WRAP: 1.64 -> 0.64", D3DTADDRESS_WRAP, 0x00FF00, 0x00FF00},
        {"MIRROR: 1.64 -> 0.36", D3DTADDRESS_MIRROR, 0x00FF00, 0xFF0000},
        {"CLAMP", D3DTADDRESS_CLAMP, 0x00FF00, 0x00FF00},
        {"BORDER", D3DTADDRESS_BORDER, 0x00FF00, 0x0000FF},
        {"MIRRORONCE: |u| clamped", D3DTADDRESS_MIRRORONCE, 0x00FF00, 0x00FF00},
    };
    const float lo = -0.5f, hi = kSize - 0.5f;
    // Every vertex has v 0 and only u varies, so ADDRESSU alone decides each result.
    const TlVertex v[4] = {{lo, lo, 0.5f, 1, 0xFFFFFFFF, 0, -1, 0}, {hi, lo, 0.5f, 1, 0xFFFFFFFF, 0, 2, 0},
                           {lo, hi, 0.5f, 1, 0xFFFFFFFF, 0, -1, 0}, {hi, hi, 0.5f, 1, 0xFFFFFFFF, 0, 2, 0}};
    for (const AddressCase& c : cases) {
        // Labels any failing expectation with the case's name.
        SCOPED_TRACE(c.what);
        m_dev->SetSamplerState(0, D3DSAMP_ADDRESSU, c.mode);
        DrawVertices(v, sizeof(v), sizeof(TlVertex), kTlFvf, D3DPT_TRIANGLESTRIP, 2);
        EXPECT_EQ(Pixel(20, 5) & 0xFFFFFF, c.at20);
        EXPECT_EQ(Pixel(28, 5) & 0xFFFFFF, c.at28);
    }
    // The pixel at 4 samples u -0.61: wrap 0.39 (red), mirror 0.61 (green), border blue.
    m_dev->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_MIRROR);
    // Mirroring reflects the negative u back into 0..1 past the middle of the texture, onto the
    // green texel.
    DrawVertices(v, sizeof(v), sizeof(TlVertex), kTlFvf, D3DPT_TRIANGLESTRIP, 2);
    EXPECT_EQ(Pixel(4, 5) & 0xFFFFFF, 0x00FF00u);
    tex->Release();
}

// The three levels are solid red (4 x 4), green (2 x 2) and blue (1 x 1), so the colour read tells
// which level was sampled.
TEST_F(DrawTest, MaxMipLevelAndLinearFiltering) {
    IDirect3DTexture9* tex = nullptr;
    ASSERT_EQ(m_dev->CreateTexture(4, 4, 3, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &tex, nullptr), D3D_OK);
    const uint32_t colours[3] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF};
    for (UINT l = 0; l < 3; ++l) {
        D3DLOCKED_RECT lr;
        tex->LockRect(l, &lr, nullptr, 0);
        // Level l is 4 >> l texels across, and rows step by the locked pitch rather than by width
        // * 4.
        for (UINT y = 0; y < (4u >> l); ++y)
            for (UINT x = 0; x < (4u >> l); ++x) std::memcpy(static_cast<uint8_t*>(lr.pBits) + y * lr.Pitch + x * 4, &colours[l], 4);
        tex->UnlockRect(l);
    }
    m_dev->SetTexture(0, tex);
    m_dev->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    // Point mip filtering turns mip selection on, so MAXMIPLEVEL below has levels to choose among.
    m_dev->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_POINT);
    DrawQuad(0xFFFFFFFF);   // magnified: level 0
    EXPECT_EQ(Pixel(5, 5) & 0xFFFFFF, 0xFF0000u);
    // MAXMIPLEVEL names the largest level that may be used, with 0 the biggest; 2 leaves only the
    // 1 x 1 blue level, even though the quad is magnified.
    m_dev->SetSamplerState(0, D3DSAMP_MAXMIPLEVEL, 2);
    DrawQuad(0xFFFFFFFF);
    EXPECT_EQ(Pixel(5, 5) & 0xFFFFFF, 0x0000FFu);
    m_dev->SetSamplerState(0, D3DSAMP_MAXMIPLEVEL, 0);
    // Level 0 is red in every texel, so the linear and anisotropic filters can only blend red with
    // red and the pixel stays pure red.
    m_dev->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    m_dev->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_ANISOTROPIC);
    m_dev->SetSamplerState(0, D3DSAMP_MAXANISOTROPY, 4);
    DrawQuad(0xFFFFFFFF);
    EXPECT_EQ(Pixel(5, 5) & 0xFFFFFF, 0xFF0000u);
    tex->Release();
}

// Each face of the 1 x 1 cube holds its own red value, so whatever point on a face is sampled, the
// colour read names the face.
TEST_F(DrawTest, CubeTextureFacesFollowTheDirection) {
    IDirect3DCubeTexture9* cube = nullptr;
    ASSERT_EQ(m_dev->CreateCubeTexture(1, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &cube, nullptr), D3D_OK);
    // Entries follow D3DCUBEMAP_FACES order: +X, -X, +Y, -Y, +Z, -Z.
    const uint32_t faces[6] = {0xFF110000, 0xFF220000, 0xFF330000, 0xFF440000, 0xFF550000, 0xFF660000};
    for (int f = 0; f < 6; ++f) {
        D3DLOCKED_RECT lr;
        ASSERT_EQ(cube->LockRect(static_cast<D3DCUBEMAP_FACES>(f), 0, &lr, nullptr, 0), D3D_OK);
        std::memcpy(lr.pBits, &faces[f], 4);
        cube->UnlockRect(static_cast<D3DCUBEMAP_FACES>(f), 0);
    }
    m_dev->SetTexture(0, cube);
    m_dev->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    // A pre-transformed position plus one three-component texture coordinate, the cube-map
    // direction.
    struct V { float x, y, z, rhw; float u, v, w; };
    // Each direction has one large component along a face's axis and small ones elsewhere, so it
    // points well inside that face, away from its edges.
    const std::pair<std::array<float, 3>, uint32_t> dirs[] = {
        {{1, 0.1f, 0.1f}, 0x110000}, {{-1, 0.1f, 0.1f}, 0x220000}, {{0.1f, 1, 0.1f}, 0x330000},
        {{0.1f, -1, 0.1f}, 0x440000}, {{0.1f, 0.1f, 1}, 0x550000}, {{0.1f, 0.1f, -1}, 0x660000},
    };
    for (const auto& [d, expected] : dirs) {
        const float lo = -0.5f, hi = kSize - 0.5f;
        const V v[4] = {{lo, lo, 0.5f, 1, d[0], d[1], d[2]}, {hi, lo, 0.5f, 1, d[0], d[1], d[2]},
                        {lo, hi, 0.5f, 1, d[0], d[1], d[2]}, {hi, hi, 0.5f, 1, d[0], d[1], d[2]}};
        // D3DFVF_TEXCOORDSIZE3(0) declares set 0 as three floats, matching u, v, w in V; all four
        // corners share one direction, so the whole quad samples one face.
        DrawVertices(v, sizeof(v), sizeof(V), D3DFVF_XYZRHW | D3DFVF_TEX1 | D3DFVF_TEXCOORDSIZE3(0), D3DPT_TRIANGLESTRIP, 2);
        EXPECT_EQ(Pixel(5, 5) & 0xFFFFFF, expected);
    }
    cube->Release();
}

// A 16 x 16 quad drawn with colour writes off only stamps stencil value 7 into the top-left
// quarter; the full green quad then passes the EQUAL test there alone.
TEST_F(DrawTest, StencilAndDepthBias) {
    m_dev->SetRenderState(D3DRS_STENCILENABLE, TRUE);
    m_dev->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
    m_dev->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_REPLACE);
    m_dev->SetRenderState(D3DRS_STENCILREF, 7);
    m_dev->SetRenderState(D3DRS_COLORWRITEENABLE, 0);
    DrawQuad(0xFFFFFFFF, 0, 0.5f, 16);   // marks the top-left quarter
    m_dev->SetRenderState(D3DRS_COLORWRITEENABLE, 0xF);
    m_dev->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_EQUAL);
    m_dev->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
    // With depth always passing, only the stencil test decides which pixels the green quad
    // reaches.
    m_dev->SetRenderState(D3DRS_ZFUNC, D3DCMP_ALWAYS);
    DrawQuad(0xFF00FF00);
    EXPECT_EQ(Pixel(5, 5) & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(Pixel(20, 20) & 0xFFFFFF, 0u);
    m_dev->SetRenderState(D3DRS_STENCILENABLE, FALSE);

    // At equal depth LESS refuses the second quad; a negative bias brings it forward.
    m_dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    // Red at depth 0.5 sets the buffer to 0.5; blue at the same depth fails LESS because 0.5 < 0.5
    // is false.
    m_dev->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESS);
    DrawQuad(0xFFFF0000);
    DrawQuad(0xFF0000FF);
    EXPECT_EQ(Pixel(5, 5) & 0xFFFFFF, 0xFF0000u);
    // The render state holds a DWORD, so the float bias goes in as its bit pattern; -0.001 moves
    // blue to about 0.499, which passes.
    m_dev->SetRenderState(D3DRS_DEPTHBIAS, Bits(-0.001f));
    DrawQuad(0xFF0000FF);
    EXPECT_EQ(Pixel(5, 5) & 0xFFFFFF, 0x0000FFu);
}

TEST_F(DrawTest, PreTransformedDepthOutsideTheViewportRangeIsHeldToItNotClipped) {
    // The engine's viewport runs from 0.1 to 1 and its screen items lie at z 0: they must still draw.
    D3DVIEWPORT9 vp = {0, 0, kSize, kSize, 0.1f, 1.0f};
    ASSERT_EQ(m_dev->SetViewport(&vp), D3D_OK);
    m_dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    // LESSEQUAL matters for the last quad: held to 1 against a buffer cleared to 1, it passes only
    // because 1 <= 1.
    m_dev->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    DrawQuad(0xFF00FF00, 0, 0.0f);
    EXPECT_EQ(Pixel(5, 5) & 0xFFFFFF, 0x00FF00u);
    // Held to 0.1, it still hides what lies behind it, and a quad past the far end is held to 1.
    DrawQuad(0xFFFF0000, 0, 0.5f);
    // Red at 0.5 fails against the stored 0.1, so green remains.
    EXPECT_EQ(Pixel(5, 5) & 0xFFFFFF, 0x00FF00u);
    m_dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    DrawQuad(0xFF0000FF, 0, 1.5f);
    EXPECT_EQ(Pixel(5, 5) & 0xFFFFFF, 0x0000FFu);
}

// The legs reach x and y 63, so the long edge lies along x + y = 62.5 and every pixel centre of
// the target, at most 31 + 31, falls inside the triangle.
TEST_F(DrawTest, FlatShadingTakesTheFirstVertexColour) {
    const float lo = -0.5f, hi = kSize - 0.5f;
    const TlVertex v[3] = {{lo, lo, 0.5f, 1, 0xFFFF0000, 0, 0, 0}, {hi * 2, lo, 0.5f, 1, 0xFF00FF00, 0, 0, 0},
                           {lo, hi * 2, 0.5f, 1, 0xFF0000FF, 0, 0, 0}};
    m_dev->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_FLAT);
    // Flat shading gives the whole triangle the first vertex's colour, red.
    DrawVertices(v, sizeof(v), sizeof(TlVertex), kTlFvf, D3DPT_TRIANGLELIST, 1);
    EXPECT_EQ(Pixel(20, 5) & 0xFFFFFF, 0xFF0000u);
    m_dev->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_GOURAUD);
    DrawVertices(v, sizeof(v), sizeof(TlVertex), kTlFvf, D3DPT_TRIANGLELIST, 1);
    // Gouraud blends in the other corners: at (20, 5) about a third of the weight, 20.5 of 63.5,
    // comes from the green vertex, so the result is no longer pure red.
    EXPECT_NE(Pixel(20, 5) & 0xFFFFFF, 0xFF0000u);
}

// A raw FVF code, its trace label, and the byte stride that code implies.
struct FvfCase { const char* what; DWORD fvf; uint32_t stride; };

// The stride sums the parts each code enables; for 0x152, 12 bytes of position, 12 of normal, 4 of
// diffuse and 8 for one two-float set give 36. In 0x40242 and 0x402D2 the high bit makes the
// second set three floats.
TEST_F(DrawTest, EveryVertexFormatOfTheClientDraws) {
    const FvfCase cases[] = {
        {"0x144 screen colour tex1", 0x144, 28}, {"0x152 normal colour tex1", 0x152, 36},
        {"0x212 normal tex2", 0x212, 40},        {"0x244 screen colour tex2", 0x244, 36},
        {"0x252 normal colour tex2", 0x252, 44}, {"0x444 screen colour tex4", 0x444, 52},
        {"0x40242 colour tex2, second of 3", 0x40242, 36}, {"0x402D2 normal colours tex2, second of 3", 0x402D2, 52},
    };
    for (const FvfCase& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(m_dev->SetFVF(c.fvf), D3D_OK);
        // Three vertices with the position first and the diffuse colour where the format puts it.
        std::vector<uint8_t> data(3 * c.stride, 0);
        // Pre-transformed formats take four floats of screen position; the others take three.
        const bool rhw = (c.fvf & D3DFVF_POSITION_MASK) == D3DFVF_XYZRHW;
        // Screen positions reach pixel 70, beyond the 32 x 32 target, so the triangle covers (5,
        // 5) with room to spare.
        const float pos[3][4] = {{-0.5f, -0.5f, 0.5f, 1}, {70, -0.5f, 0.5f, 1}, {-0.5f, 70, 0.5f, 1}};
        // Untransformed positions go through the device's transforms; under identity ones, x -1 to
        // 3 and y 1 to -3 make the same shape as the screen triangle, twice the target's width on
        // each leg.
        const float world[3][3] = {{-1, 1, 0.5f}, {3, 1, 0.5f}, {-1, -3, 0.5f}};
        // Diffuse follows the position and any normal; for 0x402D2 it sits at 12 + 12 = 24, ahead
        // of the specular colour.
        const uint32_t colourOffset = (rhw ? 16 : 12) + ((c.fvf & D3DFVF_NORMAL) ? 12 : 0);
        for (int i = 0; i < 3; ++i) {
            // Only position and colour are written; normals and texture coordinates stay zero from
            // the vector's fill.
            std::memcpy(&data[i * c.stride], rhw ? pos[i] : world[i], rhw ? 16 : 12);
            const uint32_t green = 0xFF00FF00;
            if (c.fvf & D3DFVF_DIFFUSE) std::memcpy(&data[i * c.stride + colourOffset], &green, 4);
        }
        m_dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
        DrawVertices(data.data(), data.size(), c.stride, c.fvf, D3DPT_TRIANGLELIST, 1);
        // A format without diffuse draws white, the vertex colour used when none is given and
        // lighting is off.
        EXPECT_EQ(Pixel(5, 5) & 0xFFFFFF, (c.fvf & D3DFVF_DIFFUSE) ? 0x00FF00u : 0xFFFFFFu);
    }
    // A position with blend weights is refused by SetFVF.
    EXPECT_EQ(m_dev->SetFVF(D3DFVF_XYZB2), D3DERR_INVALIDCALL);
}

TEST_F(DrawTest, WireframeLeavesTheInsideEmpty) {
    m_dev->SetRenderState(D3DRS_FILLMODE, D3DFILL_WIREFRAME);
    // Pixel (10, 5) lies inside the 24 x 24 quad, away from its outline and from the strip's
    // diagonal where x + y = 23, so wireframe leaves it black.
    DrawQuad(0xFF00FF00, 0, 0.5f, 24);
    EXPECT_EQ(Pixel(10, 5) & 0xFFFFFF, 0u);
    m_dev->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
    DrawQuad(0xFF00FF00, 0, 0.5f, 24);
    EXPECT_EQ(Pixel(10, 5) & 0xFFFFFF, 0x00FF00u);
}
