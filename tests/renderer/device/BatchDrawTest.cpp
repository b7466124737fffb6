#include "platform/gfx/DeviceImpl.h"
#include "renderer/AnimatedTexture.h"
#include "tests/renderer/device/TextureFixture.h"
#include "tools/datagen/ShaderFileWriter.h"
#include "tools/datagen/StageShaderWriter.h"
#include "tools/datagen/TexScriptWriter.h"
#include "tools/shaderasm/OwnShaders.h"
#include <array>
#include <deque>

using datagen::StageShaderWriter;

using namespace plat;

namespace {

struct ScreenVertex {
    float x, y, z, rhw;
    uint32_t colour;
};
constexpr uint32_t kScreenFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE;
constexpr uint32_t kStride = sizeof(ScreenVertex);
// The fixture's streaming buffer: 100 plain 44-byte vertices, 200 indices.
constexpr uint32_t kDynamicBytes = 100 * 44;
constexpr uint32_t kDynamicVertices = kDynamicBytes / kStride;
constexpr uint32_t kDynamicIndices = 200;

constexpr uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kWhite = 0xFFFFFFFF;

// One rectangle of the 64 x 48 screen in a colour, and how it is sent.
struct Rect {
    float x0, y0, x1, y1;
    uint32_t colour;
};

enum class Kind { Indexed, NonIndexed };

// A queued rectangle: its kind, how many vertices and indices the item claims beyond the rectangle's own (the
// extra ones repeat or pad), and whether it must show.
struct Piece {
    Rect rect;
    Kind kind;
    uint32_t vertexCount = 0;   // 0: just the rectangle's
    uint32_t indexCount = 0;
    bool shown = true;
};

} // namespace

class BatchDrawTest : public TextureTest {
protected:
    void SetUp() override {
        TextureTest::SetUp();
        Start(true, 2);
        m_data.Write("diffuse.shs", StageShaderWriter().Name("diffuse").Stage({{"colorop", "SELECTARG1"}, {"colorarg1", "DIFFUSE"}}).Text());
        m_data.Write("tfactor.shs", StageShaderWriter().Name("tfactor").Stage({{"colorop", "SELECTARG1"}, {"colorarg1", "TFACTOR"}}).Text());
        LoadShaders({"diffuse.shs"});
    }

    // Loading leaves every state at its default: the screen rectangles want no culling, lighting or depth.
    void LoadShaders(const std::vector<std::string>& files) {
        m_data.Write("shader.shd", datagen::StageShaderListText(files));
        ASSERT_EQ(m_renderer->LoadStageShaders(m_data.Unix("shader.shd").c_str(), 0, nullptr), 0);
        CZPH_RenderStateCache& cache = m_renderer->StateCache();
        cache.SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        cache.SetRenderState(D3DRS_LIGHTING, FALSE);
        cache.SetRenderState(D3DRS_ZENABLE, FALSE);
        // The same through the pass blocks, for frames, which also outlive a device reset.
        CZPH_PassTable& table = m_renderer->PassTable();
        for (uint32_t p = 0; p < table.PassCount(); ++p) {
            PassStateBlock& block = table.Block(p);
            block.cullMode = PassStateBlock::kSet;
            block.cull = D3DCULL_NONE;
            block.lightingMode = PassStateBlock::kOff;
            block.zMode = PassStateBlock::kOff;
        }
    }

    CZPH_StageShader& Shader() { return m_renderer->StageShaders()[0]; }

    // The description of a piece, its arrays kept by the fixture.
    DrawDesc Describe(const Piece& piece) {
        const Rect& r = piece.rect;
        std::vector<ScreenVertex>& v = m_vertices.emplace_back();
        const ScreenVertex corners[4] = {{r.x0, r.y0, 0.5f, 1, r.colour}, {r.x1, r.y0, 0.5f, 1, r.colour},
                                         {r.x0, r.y1, 0.5f, 1, r.colour}, {r.x1, r.y1, 0.5f, 1, r.colour}};
        DrawDesc d;
        d.fvf = kScreenFvf;
        d.stride = kStride;
        d.primitiveCount = 2;
        if (piece.kind == Kind::Indexed) {
            v.assign(corners, corners + 4);
            std::vector<uint16_t>& i = m_indices.emplace_back();
            const uint32_t indexCount = piece.indexCount ? piece.indexCount : 6;
            static const uint16_t kQuad[6] = {0, 1, 2, 2, 1, 3};
            for (uint32_t k = 0; k < indexCount; ++k) i.push_back(kQuad[k % 6]);   // repeats draw the same rectangle
            d.indices = i.data();
            d.indexCount = indexCount;
        } else {
            v = {corners[0], corners[1], corners[2], corners[2], corners[1], corners[3]};
        }
        const uint32_t vertexCount = piece.vertexCount ? piece.vertexCount : static_cast<uint32_t>(v.size());
        v.resize(vertexCount, ScreenVertex{0, 0, 0.5f, 1, 0});   // padding: never indexed, past the primitives
        d.vertices = v.data();
        d.vertexCount = vertexCount;
        return d;
    }

    ScreenItem& Add(const Piece& piece) {
        ScreenItem& item = m_items.emplace_back();
        item.desc = Describe(piece);
        item.world = m_renderer->WorldStack().Top();
        return item;
    }

    // Draws the shader's pass-0 list in one scene on black; the batch draw's result.
    int32_t DrawBatch() {
        m_renderer->BeginFrame(0xFF000000, D3DCLEAR_TARGET);
        for (ScreenItem& item : m_items) Shader().PassList(0).push_back(&item);
        IDirect3DDevice9* device = m_renderer->Device();
        device->BeginScene();
        const int32_t drew = Shader().Draw(0);
        device->EndScene();
        Shader().PassList(0).clear();
        return drew;
    }

    uint32_t Centre(const Rect& r) {
        return BackBufferPixel(static_cast<UINT>((r.x0 + r.x1) / 2), static_cast<UINT>((r.y0 + r.y1) / 2)) & 0xFFFFFF;
    }

    std::deque<std::vector<ScreenVertex>> m_vertices;
    std::deque<std::vector<uint16_t>> m_indices;
    std::deque<ScreenItem> m_items;
};

// Dynamic items appended to the streaming buffers: each draws its own vertices whatever the cursors were.
TEST_F(BatchDrawTest, DynamicItemsDrawTheirOwnVerticesAcrossCursorRestarts) {
    const Rect a{0, 0, 16, 16, kRed}, b{16, 0, 32, 16, kGreen}, c{32, 0, 48, 16, kBlue}, d{0, 24, 16, 40, kWhite};
    const uint32_t half = kDynamicVertices / 2 + 10;   // two of these do not fit together
    const uint32_t halfIndices = kDynamicIndices / 2 + 6;
    struct Case {
        const char* what;
        std::vector<Piece> pieces;
        const char* logged;   // a fill error line, or null
    };
    const Case cases[] = {
        {"two indexed: the second after the first's vertices and indices", {{a, Kind::Indexed}, {b, Kind::Indexed}}, nullptr},
        {"two non-indexed: the second after the first's vertices", {{a, Kind::NonIndexed}, {b, Kind::NonIndexed}}, nullptr},
        {"indexed, non-indexed, indexed: each switch starts the buffers again",
         {{a, Kind::Indexed}, {b, Kind::NonIndexed}, {c, Kind::Indexed}}, nullptr},
        {"indexed vertices past the end start again at 0", {{a, Kind::Indexed, half}, {b, Kind::Indexed, half}}, nullptr},
        {"indices past the end start again at 0", {{a, Kind::Indexed, 0, halfIndices}, {b, Kind::Indexed, 0, halfIndices}}, nullptr},
        {"non-indexed vertices past the end start again at 0", {{a, Kind::NonIndexed, half}, {b, Kind::NonIndexed, half}}, nullptr},
        {"an indexed item larger than the vertex buffer is skipped, the next drawn",
         {{a, Kind::Indexed}, {b, Kind::Indexed, kDynamicVertices + 1, 0, false}, {c, Kind::Indexed}},
         "Error::Failed to Fill Vertex Buffer at file zephine renderer\\ZPH_Shader line 307 ERROR(       0)\n"},
        {"an indexed item larger than the index buffer is skipped, the next drawn",
         {{b, Kind::Indexed, 0, kDynamicIndices + 1, false}, {c, Kind::Indexed}},
         "Error::Failed to Fill Index Buffer at file zephine renderer\\ZPH_Shader line 318 ERROR(       0)\n"},
        {"a non-indexed item larger than the vertex buffer is skipped, the next drawn",
         {{a, Kind::NonIndexed}, {b, Kind::NonIndexed, kDynamicVertices + 1, 0, false}, {d, Kind::NonIndexed}},
         "Error::Failed to Fill Vertex Buffer at file zephine renderer\\ZPH_Shader line 381 ERROR(       0)\n"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        m_items.clear();
        for (const Piece& p : k.pieces) Add(p);
        const size_t logged = Log().size();
        EXPECT_EQ(DrawBatch(), 1);
        for (const Piece& p : k.pieces) EXPECT_EQ(Centre(p.rect), p.shown ? p.rect.colour & 0xFFFFFF : 0u);
        const std::string lines = Log().substr(logged);
        if (k.logged) EXPECT_NE(lines.find(k.logged), std::string::npos) << lines;
        else EXPECT_EQ(lines.find("Error::"), std::string::npos) << lines;
    }
}

// The queue through EndFrame: pass after pass, in each the opaque items of every stage shader, then the sorted
// ones far to near; the pass blocks applied; items of no pass never drawn.
TEST_F(BatchDrawTest, AFrameDrawsPassAfterPassOpaqueFirstThenSortedFarToNear) {
    LoadShaders({"diffuse.shs", "tfactor.shs"});
    m_renderer->SetViewMatrix(Matrix4(true));
    m_renderer->PassTable().Block(1).ambientMode = PassStateBlock::kSet;
    m_renderer->PassTable().Block(1).ambient = 0x00112233;
    CZPH_UserShader sorted;
    sorted.sort = 1;
    sorted.zEnable = 0;
    const Rect r1{0, 0, 16, 16, kWhite}, r2{16, 0, 32, 16, kBlue}, r3{32, 0, 48, 16, kRed}, r4{0, 24, 16, 40, kWhite},
               r5{16, 24, 32, 40, kRed};
    struct Queued {
        int32_t pass;
        const CZPH_UserShader* shader;
        Rect rect;
        uint32_t colour;   // over the rectangle's
        float depth;
        uint16_t stageShader;
    };
    const Queued queued[] = {
        {0, &sorted, r1, kWhite, 3, 0},    // sorted: over the opaque red queued after it
        {0, nullptr, r1, kRed, 0, 0},
        {0, &sorted, r2, kBlue, 1, 0},     // near, queued first: drawn last
        {0, &sorted, r2, kGreen, 5, 0},
        {1, nullptr, r3, kRed, 0, 1},      // the second stage shader draws the texture factor
        {0, nullptr, r3, kGreen, 0, 0},    // pass 0 is drawn before pass 1
        {5, nullptr, r4, kWhite, 0, 0},    // above the last pass: the last pass
        {-1, nullptr, r5, kRed, 0, 0},     // no pass: never drawn
    };
    struct Expected {
        const char* what;
        Rect rect;
        uint32_t colour;
    };
    const Expected expected[] = {
        {"sorted after opaque", r1, 0xFFFFFF},
        {"sorted far to near", r2, 0x0000FF},
        {"pass 1 after pass 0, in the second shader's texture factor", r3, 0x00FFFF},
        {"the last pass", r4, 0xFFFFFF},
        {"no pass", r5, 0},
    };
    for (int frame = 0; frame < 2; ++frame) {
        SCOPED_TRACE(frame ? "after a device reset" : "first frame");
        if (frame) {
            ASSERT_EQ(m_renderer->Reset(), 0);
        }
        m_renderer->BeginFrame(0xFF000000, D3DCLEAR_TARGET);
        m_renderer->Context().textureFactor = 0xFF00FFFF;
        for (const Queued& q : queued) {
            m_renderer->SetDrawLayer(q.pass);
            m_renderer->Context().userShader = q.shader;
            Rect rect = q.rect;
            rect.colour = q.colour;
            DrawDesc desc = Describe({rect, Kind::Indexed});
            desc.centre = Vector3{0, 0, q.depth};
            desc.stageShader = q.stageShader;
            m_renderer->QueueScreenItem(&desc);
        }
        m_renderer->EndFrame(0);
        for (const Expected& e : expected) EXPECT_EQ(Centre(e.rect), e.colour) << e.what;
        EXPECT_EQ(m_renderer->Statistics().screenItems, 8u);
        EXPECT_EQ(m_renderer->Statistics().primitivesDrawn, 14u);   // seven items of two triangles
        EXPECT_EQ(m_renderer->StateCache().GetRenderState(D3DRS_AMBIENT), 0x00112233u);
    }
}

// Items naming a shader that is not there are not drawn; the batch goes on with the next.
TEST_F(BatchDrawTest, ItemsWithoutTheirShaderAreNotDrawnAndTheNextIs) {
    const Rect a{0, 0, 16, 16, kRed}, b{16, 0, 32, 16, kGreen};
    struct Case {
        const char* what;
        uint16_t vertexShader, pixelEffect;
    };
    const Case cases[] = {
        {"vertex shader 3 names none", 3, 0},
        {"the skinning shader did not load", 1, 0},
        {"the billboard shader did not load", 2, 0},
        {"blur without an effect record", 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_items.clear();
        ScreenItem& refused = Add({a, Kind::Indexed});
        refused.vertexShader = c.vertexShader;
        refused.pixelEffect = c.pixelEffect;
        Add({b, Kind::Indexed});
        EXPECT_EQ(DrawBatch(), 1);
        EXPECT_EQ(Centre(a), 0u);
        EXPECT_EQ(Centre(b), kGreen & 0xFFFFFFu);
    }
}

// Items of a geometry buffer: its own index buffer, the item's indices streamed, or no indices at all; a
// dynamic item after them binds the streaming buffer again.
TEST_F(BatchDrawTest, GeometryBufferItemsDrawFromTheirBuffer) {
    const Rect a{0, 0, 16, 16, kRed}, b{16, 0, 32, 16, kGreen};
    const ScreenVertex strip[4] = {{a.x0, a.y0, 0.5f, 1, a.colour}, {a.x1, a.y0, 0.5f, 1, a.colour},
                                   {a.x0, a.y1, 0.5f, 1, a.colour}, {a.x1, a.y1, 0.5f, 1, a.colour}};
    uint16_t quad[6] = {0, 1, 2, 2, 1, 3};
    struct Case {
        const char* what;
        uint32_t flags;
        uint32_t indexCount;   // of the item
        D3DPRIMITIVETYPE type;
    };
    const Case cases[] = {
        {"its own index buffer", kGeometryManaged, 6, D3DPT_TRIANGLELIST},
        {"the item's indices through the streaming index buffer", kGeometryManaged | kGeometryNoIB, 6, D3DPT_TRIANGLELIST},
        {"no indices", kGeometryManaged | kGeometryNoIB, 0, D3DPT_TRIANGLESTRIP},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GeometryBuffer buffer;
        buffer.flags = c.flags;
        buffer.fvf = kScreenFvf;
        buffer.stride = kStride;
        buffer.vertexCount = 4;
        buffer.indexCount = 6;
        buffer.vertexData = strip;
        buffer.indexData = quad;
        ASSERT_EQ(m_renderer->CreateBuffers(&buffer, true), 0);
        m_items.clear();
        ScreenItem& item = Add({a, Kind::Indexed});
        item.desc.geometryBuffer = &buffer;
        item.desc.indices = c.indexCount ? quad : nullptr;
        item.desc.indexCount = c.indexCount;
        item.desc.primitiveType = c.type;
        Add({b, Kind::NonIndexed});
        EXPECT_EQ(DrawBatch(), 1);
        EXPECT_EQ(Centre(a), kRed & 0xFFFFFFu);
        EXPECT_EQ(Centre(b), kGreen & 0xFFFFFFu);
        EXPECT_EQ(m_renderer->ReleaseBuffers(&buffer), 0);
    }
}

// Shaded items with at most two textures get white ones in the empty first slot, and in the second while the
// second stage is on; unshaded items and fuller sets are left as they are.
TEST_F(BatchDrawTest, ShadedItemsGetWhiteTexturesInTheirEmptySlots) {
    m_data.Write("two.shs", StageShaderWriter().Name("two").Stage({{"colorop", "SELECTARG1"}, {"colorarg1", "DIFFUSE"}})
                                .Stage({{"colorop", "SELECTARG1"}, {"colorarg1", "CURRENT"}}).Text());
    const CZPH_UserShader shader;
    CZPH_Texture own;
    struct Case {
        const char* what;
        const char* file;
        const CZPH_UserShader* userShader;
        uint16_t count;
        bool white0, white1;
        uint16_t countAfter;
    };
    const Case cases[] = {
        {"no user shader", "diffuse.shs", nullptr, 0, false, false, 0},
        {"one stage: the first slot only", "diffuse.shs", &shader, 0, true, false, 0},
        {"two stages: both slots, two in use", "two.shs", &shader, 0, true, true, 2},
        {"three textures in use", "two.shs", &shader, 3, false, false, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LoadShaders({c.file});
        m_items.clear();
        ScreenItem& item = Add({{0, 0, 16, 16, kRed}, Kind::Indexed});
        item.userShader = c.userShader;
        item.desc.textures.count = c.count;
        if (c.count == 3) item.desc.textures.textures[2] = &own;
        EXPECT_EQ(DrawBatch(), 1);
        EXPECT_EQ(item.desc.textures.textures[0] == m_renderer->WhiteTexture(), c.white0);
        EXPECT_EQ(item.desc.textures.textures[1] == m_renderer->WhiteTexture(), c.white1);
        EXPECT_EQ(item.desc.textures.count, c.countAfter);
        EXPECT_EQ(m_renderer->PassTable().CurrentTextures(), &item.desc.textures);
    }
}

// A vertex-shader item keeps its texture matrix in the shaders' copy; the fixed-function item after it, with
// the same matrix, sends it to the device all the same.
TEST_F(BatchDrawTest, TextureMatricesAreSentAgainAfterAVertexShaderItem) {
    std::string error;
    ASSERT_TRUE(datagen::WriteOwnShaderFiles(m_data.Path(), &error)) << error;
    ASSERT_EQ(m_renderer->Reset(), 0);   // loads the shader objects
    LoadShaders({"diffuse.shs"});
    Matrix4 moved(true);
    moved.m[3][0] = 0.25f;
    moved.m[0][1] = 0.5f;
    ScreenItem& shaded = Add({{0, 0, 16, 16, kRed}, Kind::Indexed});
    shaded.vertexShader = 2;
    shaded.textureMatrices[0] = &moved;
    Add({{16, 0, 32, 16, kGreen}, Kind::Indexed}).textureMatrices[0] = &moved;
    const D3DMATRIX identity = ToD3D(Matrix4(true));
    m_renderer->Device()->SetTransform(D3DTS_TEXTURE0, &identity);
    EXPECT_EQ(DrawBatch(), 1);
    D3DMATRIX sent;
    m_renderer->Device()->GetTransform(D3DTS_TEXTURE0, &sent);
    EXPECT_FLOAT_EQ(sent.m[3][0], 0.25f);
    EXPECT_FLOAT_EQ(sent.m[0][1], 0.5f);
    const D3DMATRIX& copy = m_renderer->VertexShaderTextureTransform(0);
    EXPECT_FLOAT_EQ(copy.m[0][3], 0.25f);   // transposed
    EXPECT_FLOAT_EQ(copy.m[1][0], 0.5f);
}

// A billboard item reads its vertices in its own layout, whatever layout the item before it, or none, left set.
TEST_F(BatchDrawTest, BillboardItemsDrawInTheirOwnVertexLayout) {
    std::string error;
    ASSERT_TRUE(datagen::WriteOwnShaderFiles(m_data.Path(), &error)) << error;
    ASSERT_EQ(m_renderer->Reset(), 0);   // loads the shader objects
    LoadShaders({"diffuse.shs"});
    ASSERT_EQ(m_renderer->SetProjection(Matrix4(true), true), 0);
    // Centre, colour, texture coordinates, (corner x, corner y, half edge): with identity view and projection
    // the square spans the middle half of the 64 x 48 screen.
    struct BillboardVertex { float x, y, z; uint32_t colour; float u, v; float cornerX, cornerY, halfEdge; };
    BillboardVertex corners[4] = {{0, 0, 0.5f, kRed, 0, 1, -1, -1, 0.5f}, {0, 0, 0.5f, kRed, 1, 1, 1, -1, 0.5f},
                                  {0, 0, 0.5f, kRed, 0, 0, -1, 1, 0.5f}, {0, 0, 0.5f, kRed, 1, 0, 1, 1, 0.5f}};
    uint16_t quad[6] = {0, 1, 2, 2, 1, 3};
    const Rect before{0, 0, 8, 8, kGreen};
    for (const bool screenItemFirst : {false, true}) {
        SCOPED_TRACE(screenItemFirst ? "after a screen item" : "alone");
        m_items.clear();
        if (screenItemFirst) Add({before, Kind::Indexed});
        ScreenItem& billboard = m_items.emplace_back();
        billboard.world = m_renderer->WorldStack().Top();
        billboard.vertexShader = 2;
        DrawDesc& d = billboard.desc;
        d.fvf = shaderasm::kBillboardFvf;
        d.stride = sizeof(BillboardVertex);
        d.vertices = corners;
        d.vertexCount = 4;
        d.indices = quad;
        d.indexCount = 6;
        d.primitiveCount = 2;
        EXPECT_EQ(DrawBatch(), 1);
        EXPECT_EQ(BackBufferPixel(32, 24) & 0xFFFFFF, kRed & 0xFFFFFFu);
        EXPECT_EQ(BackBufferPixel(20, 14) & 0xFFFFFF, kRed & 0xFFFFFFu);
        EXPECT_EQ(BackBufferPixel(60, 44) & 0xFFFFFF, 0u);
        EXPECT_EQ(Centre(before), screenItemFirst ? kGreen & 0xFFFFFFu : 0u);
    }
}

// A scene that cannot begin draws nothing of the frame; its lists are emptied all the same, so the next frame
// draws only its own items.
TEST_F(BatchDrawTest, AFrameWhoseSceneCannotBeginDrawsNothing) {
    const Rect a{0, 0, 16, 16, kRed}, b{16, 0, 32, 16, kGreen};
    IDirect3DDevice9* device = m_renderer->Device();
    m_renderer->BeginFrame(0xFF000000, D3DCLEAR_TARGET);
    DrawDesc first = Describe({a, Kind::Indexed});
    m_renderer->QueueScreenItem(&first);
    ASSERT_EQ(device->BeginScene(), D3D_OK);   // a scene already begun: EndFrame's own fails
    m_renderer->EndFrame(0);
    device->EndScene();
    EXPECT_EQ(Centre(a), 0u);
    EXPECT_EQ(m_renderer->Statistics().primitivesDrawn, 0u);

    m_renderer->BeginFrame(0xFF000000, D3DCLEAR_TARGET);
    DrawDesc second = Describe({b, Kind::Indexed});
    m_renderer->QueueScreenItem(&second);
    m_renderer->EndFrame(0);
    EXPECT_EQ(Centre(a), 0u);
    EXPECT_EQ(Centre(b), kGreen & 0xFFFFFFu);
    EXPECT_EQ(m_renderer->Statistics().primitivesDrawn, 2u);
}

// A fill that fails stops its batch, which keeps its list: with sorted items in the pass, its opaque items are
// drawn again before them, and nothing from the failing item on is drawn by that stage shader; the other
// stage shader's sorted item is. The test holds a streaming buffer locked, so every fill of it fails.
TEST_F(BatchDrawTest, AFailedFillStopsTheBatchAndItsOpaqueItemsAreDrawnAgainWithTheSorted) {
    LoadShaders({"diffuse.shs", "tfactor.shs"});
    m_renderer->SetViewMatrix(Matrix4(true));
    CZPH_UserShader sorted;
    sorted.sort = 1;
    sorted.zEnable = 0;
    const Rect own{0, 0, 16, 16, kRed}, failing{16, 0, 32, 16, kGreen}, after{32, 0, 48, 16, kBlue},
               sortedSame{0, 24, 16, 40, kWhite}, sortedOther{16, 24, 32, 40, kRed};
    struct Case {
        const char* what;
        Kind kind;
        bool fromGeometryBuffer;   // a buffer without indices of its own: the item's go through the streaming one
        bool indicesLocked;        // else the streaming vertex buffer is
        const char* line;
    };
    const Case cases[] = {
        {"indexed item, vertices", Kind::Indexed, false, false, "Failed to Fill Vertex Buffer at file zephine renderer\\ZPH_Shader line 334 "},
        {"indexed item, indices", Kind::Indexed, false, true, "Failed to Fill Index Buffer at file zephine renderer\\ZPH_Shader line 343 "},
        {"non-indexed item, vertices", Kind::NonIndexed, false, false, "Failed to Fill Vertex Buffer at file zephine renderer\\ZPH_Shader line 396 "},
        {"geometry buffer item, indices", Kind::Indexed, true, true, "Failed to Fill Index Buffer at file zephine renderer\\ZPH_Shader line 466 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GeometryBuffer buffers[3];
        auto fromBuffer = [&](GeometryBuffer& b, DrawDesc d, uint32_t flags) {
            b.flags = flags;
            b.fvf = kScreenFvf;
            b.stride = kStride;
            b.vertexCount = d.vertexCount;
            b.indexCount = d.indexCount;
            b.vertexData = d.vertices;
            b.indexData = d.indices;
            EXPECT_EQ(m_renderer->CreateBuffers(&b, true), 0);
            d.geometryBuffer = &b;
            return d;
        };
        m_renderer->BeginFrame(0xFF000000, D3DCLEAR_TARGET);
        m_renderer->Context().textureFactor = 0xFF00FFFF;
        m_renderer->SetDrawLayer(0);
        std::vector<DrawDesc> queue;
        queue.push_back(fromBuffer(buffers[0], Describe({own, Kind::Indexed}), kGeometryManaged));
        queue.push_back(c.fromGeometryBuffer ? fromBuffer(buffers[1], Describe({failing, c.kind}), kGeometryManaged | kGeometryNoIB)
                                             : Describe({failing, c.kind}));
        queue.push_back(Describe({after, Kind::Indexed}));
        for (const DrawDesc& d : queue) m_renderer->QueueScreenItem(&d);
        m_renderer->Context().userShader = &sorted;
        DrawDesc same = Describe({sortedSame, Kind::Indexed});
        m_renderer->QueueScreenItem(&same);
        DrawDesc other = fromBuffer(buffers[2], Describe({sortedOther, Kind::Indexed}), kGeometryManaged);
        other.stageShader = 1;
        m_renderer->QueueScreenItem(&other);
        m_renderer->Context().userShader = nullptr;

        GeometryBuffer* streaming = m_renderer->DynamicBuffer();
        void* held = nullptr;
        const size_t logged = Log().size();
        const auto lock = [&] {
            return c.indicesLocked ? streaming->indexBuffer->Lock(0, 0, &held, 0) : streaming->vertexBuffer->Lock(0, 0, &held, 0);
        };
        ASSERT_EQ(lock(), D3D_OK);
        m_renderer->EndFrame(0);
        if (c.indicesLocked) streaming->indexBuffer->Unlock();
        else streaming->vertexBuffer->Unlock();

        EXPECT_EQ(Centre(own), kRed & 0xFFFFFFu);
        EXPECT_EQ(Centre(failing), 0u);
        EXPECT_EQ(Centre(after), 0u);
        EXPECT_EQ(Centre(sortedSame), 0u);
        EXPECT_EQ(Centre(sortedOther), 0x00FFFFu);   // the second stage shader draws the texture factor
        EXPECT_EQ(m_renderer->Statistics().primitivesDrawn, 6u);   // the first item twice, the other shader's once
        const std::string lines = Log().substr(logged);
        const size_t first = lines.find(c.line);
        ASSERT_NE(first, std::string::npos) << lines;
        EXPECT_NE(lines.find(c.line, first + 1), std::string::npos) << lines;   // once a round
        for (GeometryBuffer& b : buffers)
            if (b.vertexBuffer) m_renderer->ReleaseBuffers(&b);
    }
}

// Without the streaming buffer (it could not be made) dynamic items are skipped with the fill line; items of
// a geometry buffer with their own indices still draw.
TEST_F(BatchDrawTest, WithoutTheStreamingBufferDynamicItemsAreSkipped) {
    m_renderer = std::make_unique<CZPH_Renderer>();
    Start(true, 2, 0);
    ASSERT_EQ(m_renderer->DynamicBuffer(), nullptr);
    LoadShaders({"diffuse.shs"});
    const Rect a{0, 0, 16, 16, kRed}, b{16, 0, 32, 16, kGreen}, c{32, 0, 48, 16, kBlue};
    const ScreenVertex corners[4] = {{c.x0, c.y0, 0.5f, 1, c.colour}, {c.x1, c.y0, 0.5f, 1, c.colour},
                                     {c.x0, c.y1, 0.5f, 1, c.colour}, {c.x1, c.y1, 0.5f, 1, c.colour}};
    const uint16_t quad[6] = {0, 1, 2, 2, 1, 3};
    GeometryBuffer buffer;
    buffer.flags = kGeometryManaged;
    buffer.fvf = kScreenFvf;
    buffer.stride = kStride;
    buffer.vertexCount = 4;
    buffer.indexCount = 6;
    buffer.vertexData = corners;
    buffer.indexData = quad;
    ASSERT_EQ(m_renderer->CreateBuffers(&buffer, true), 0);
    Add({a, Kind::Indexed});
    Add({b, Kind::NonIndexed});
    ScreenItem& own = Add({c, Kind::Indexed});
    own.desc.geometryBuffer = &buffer;
    const size_t logged = Log().size();
    EXPECT_EQ(DrawBatch(), 1);
    EXPECT_EQ(Centre(a), 0u);
    EXPECT_EQ(Centre(b), 0u);
    EXPECT_EQ(Centre(c), kBlue & 0xFFFFFFu);
    const std::string lines = Log().substr(logged);
    EXPECT_NE(lines.find("Error::Failed to Fill Vertex Buffer at file zephine renderer\\ZPH_Shader line 307"), std::string::npos) << lines;
    EXPECT_NE(lines.find("Error::Failed to Fill Vertex Buffer at file zephine renderer\\ZPH_Shader line 381"), std::string::npos) << lines;
    m_renderer->ReleaseBuffers(&buffer);
}

// An animated slot draws the frame its animation holds for the frame time: every item sharing the animation
// shows that frame, the caller's description keeps its own pointer, and a clock that went back holds the frame.
TEST_F(BatchDrawTest, AnimatedSlotsDrawTheFrameOfTheFrameTime) {
    m_data.Write("texture.shs", StageShaderWriter().Name("texture").Stage({{"colorop", "SELECTARG1"}, {"colorarg1", "TEXTURE"}}).Text());
    LoadShaders({"texture.shs"});
    // Three one-texel frames, B G R A, shown one second each.
    const char* names[3] = {"red.tga", "green.tga", "blue.tga"};
    const uint32_t colours[3] = {0xFF0000, 0x00FF00, 0x0000FF};
    for (int i = 0; i < 3; ++i) {
        const std::vector<uint8_t> texel = {static_cast<uint8_t>(colours[i]), static_cast<uint8_t>(colours[i] >> 8),
                                            static_cast<uint8_t>(colours[i] >> 16), 0xFF};
        m_data.Write(names[i], datagen::TgaBytes(datagen::TgaFile(1, 1, 32, datagen::kTgaTopDown | 8, texel)));
    }
    m_data.Write("anim.tex", datagen::AnimationTexText({{"red.tga", "1"}, {"green.tga", "1"}, {"blue.tga", "1"}}));
    MaterialTextures material;
    ASSERT_EQ(SetMaterialTexture(m_renderer.get(), &material, "anim.tex", 0, 1, 0), 0);
    material.count = 1;
    CZPH_AnimatedTexture* animation = material.animated[0];
    ASSERT_NE(animation, nullptr);
    const int32_t start = animation->CurrentFrame();   // chosen at random when loaded
    const Rect a{0, 0, 16, 16, kWhite}, b{32, 0, 48, 16, kWhite};
    struct Case {
        const char* what;
        float time;
        int32_t steps;   // frames past the start
    };
    const Case cases[] = {
        {"at 0: the start frame", 0.0f, 0},
        {"half its time: the same", 0.5f, 0},
        {"its full time: the next", 1.0f, 1},
        {"the same time again: no step", 1.0f, 1},
        {"long after: one step only", 3.5f, 2},
        {"the clock went back: held", 0.25f, 2},
        {"a second after that: wraps to the start", 1.25f, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_renderer->BeginFrame(0xFF000000, D3DCLEAR_TARGET);
        DrawDesc desc[2] = {Describe({a, Kind::Indexed}), Describe({b, Kind::Indexed})};
        for (DrawDesc& d : desc) {
            d.textures = material;
            m_renderer->QueueScreenItem(&d);
        }
        m_renderer->EndFrame(c.time);
        const int32_t frame = (start + c.steps) % 3;
        EXPECT_EQ(animation->CurrentFrame(), frame);
        EXPECT_EQ(Centre(a), colours[frame]);
        EXPECT_EQ(Centre(b), colours[frame]);
        EXPECT_EQ(desc[0].textures.textures[0], animation->Frame(0));   // the queue drew its own copy
    }
    EXPECT_EQ(material.textures[0], animation->Frame(0));
    ClearMaterialTextures(m_renderer.get(), &material);
}
// A reset binds the start-up states again: states sent straight through the cache are gone on the device and in
// the cache alike (culling and depth back, so the rectangles vanish), while those the pass blocks hold come back
// with the next frame and draw the same pixels. Lighting stays off either way.
TEST_F(BatchDrawTest, OnlyThePassBlocksStatesOutliveAReset) {
    LoadShaders({"diffuse.shs", "tfactor.shs"});
    const Rect r0{0, 0, 16, 16, kRed}, r1{32, 0, 48, 16, kGreen};
    struct Case {
        const char* what;
        bool inBlocks;
        uint32_t after0, after1;   // pass 0 and pass 1 after the reset
    };
    const Case cases[] = {
        {"states in the pass blocks", true, 0xFF0000, 0x00FFFF},
        {"states sent straight to the cache", false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LoadShaders({"diffuse.shs", "tfactor.shs"});
        CZPH_PassTable& table = m_renderer->PassTable();
        if (!c.inBlocks)
            for (uint32_t p = 0; p < table.PassCount(); ++p) table.Block(p) = PassStateBlock{};
        for (int frame = 0; frame < 2; ++frame) {
            SCOPED_TRACE(frame ? "after the reset" : "before");
            if (frame) {
                ASSERT_EQ(m_renderer->Reset(), 0);
            }
            m_renderer->BeginFrame(0xFF000000, D3DCLEAR_TARGET);
            m_renderer->Context().textureFactor = 0xFF00FFFF;
            for (int32_t pass = 0; pass < 2; ++pass) {
                m_renderer->SetDrawLayer(pass);
                DrawDesc desc = Describe({pass ? r1 : r0, Kind::Indexed});
                desc.stageShader = static_cast<uint16_t>(pass);
                m_renderer->QueueScreenItem(&desc);
            }
            m_renderer->EndFrame(0);
            EXPECT_EQ(Centre(r0), frame ? c.after0 : 0xFF0000u);
            EXPECT_EQ(Centre(r1), frame ? c.after1 : 0x00FFFFu);
            IDirect3DDevice9* device = m_renderer->Device();
            for (D3DRENDERSTATETYPE state : {D3DRS_LIGHTING, D3DRS_CULLMODE, D3DRS_ZENABLE}) {
                DWORD onDevice = 0xDEAD;
                device->GetRenderState(state, &onDevice);
                EXPECT_EQ(m_renderer->StateCache().GetRenderState(state), onDevice) << "state " << state;
            }
            EXPECT_EQ(m_renderer->StateCache().GetRenderState(D3DRS_LIGHTING), 0u);
        }
    }
}

// The frame loads the level-0 projection into vertex constants 1 to 4 and the view's first three columns into
// 5 to 7, unless render flag 2 (no vertex shaders) is set.
TEST_F(BatchDrawTest, RenderFlagTwoSkipsTheViewConstants) {
    Matrix4 view(true);
    view.m[3][0] = 1;
    view.m[3][1] = 2;
    view.m[3][2] = 3;
    ASSERT_EQ(m_renderer->SetViewMatrix(view), D3D_OK);
    Matrix4 projection(true);
    projection.m[2][3] = 1;
    projection.m[3][2] = 0.25f;
    projection.m[3][3] = 0;
    ASSERT_EQ(m_renderer->SetProjection(projection, true), D3D_OK);
    using Vec4 = std::array<float, 4>;
    const Vec4 sentinel{7, 7, 7, 7};
    const Vec4 sent[8] = {sentinel, {1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0.25f}, {0, 0, 1, 0},
                          {1, 0, 0, 1}, {0, 1, 0, 2}, {0, 0, 1, 3}};
    struct Case {
        const char* what;
        uint32_t flags;
        bool loaded;
    };
    const Case cases[] = {
        {"no flags", 0, true},
        {"flag 1 only: no pixel shaders", 1, true},
        {"flag 2: no vertex shaders", 2, false},
        {"both", 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gfx::DeviceImpl* impl = m_renderer->Device()->Impl();
        for (uint32_t reg = 0; reg < 8; ++reg) m_renderer->Device()->SetVertexShaderConstantF(reg, sentinel.data(), 1);
        m_renderer->SetRenderFlags(c.flags);
        m_renderer->BeginFrame(0xFF000000, D3DCLEAR_TARGET);
        DrawDesc desc = Describe({{0, 0, 16, 16, kRed}, Kind::Indexed});
        m_renderer->QueueScreenItem(&desc);
        m_renderer->EndFrame(0);
        EXPECT_EQ(Centre({0, 0, 16, 16, kRed}), 0xFF0000u);
        for (uint32_t reg = 0; reg < 8; ++reg) {
            const float* v = impl->vsConst[reg];
            EXPECT_EQ((Vec4{v[0], v[1], v[2], v[3]}), c.loaded ? sent[reg] : sentinel) << "register " << reg;
        }
    }
}

// A pass block's viewport applies to frames drawn into the back buffer; into a render target the frame keeps the
// viewport the target gave, whichever mode the block has.
TEST_F(BatchDrawTest, PassViewportsAreSkippedUnderARenderTarget) {
    RenderTarget target;
    target.width = 16;
    target.height = 16;
    target.colourFormat = D3DFMT_A8R8G8B8;
    target.depthFormat = D3DFMT_D24X8;
    target.flags = kTargetColour | kTargetDepth;
    ASSERT_EQ(m_renderer->CreateRenderTarget(&target, false), 0);
    const D3DVIEWPORT9 own{4, 2, 20, 10, 0, 1};
    const D3DVIEWPORT9 whole = m_renderer->Viewport();
    const D3DVIEWPORT9 targetWhole{0, 0, 16, 16, 0, 1};
    struct Case {
        const char* what;
        bool intoTarget;
        int32_t mode;
        D3DVIEWPORT9 expected;
    };
    const Case cases[] = {
        {"back buffer, the block's own", false, PassStateBlock::kSet, own},
        {"back buffer, switched off: the renderer's", false, PassStateBlock::kOff, whole},
        {"render target, the block's own: skipped", true, PassStateBlock::kSet, targetWhole},
        {"render target, switched off: skipped", true, PassStateBlock::kOff, targetWhole},
    };
    IDirect3DDevice9* device = m_renderer->Device();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const D3DVIEWPORT9 start{1, 1, 8, 8, 0, 1};
        device->SetViewport(&start);
        if (c.intoTarget) {
            ASSERT_EQ(m_renderer->SetRenderTarget(&target), 0);
        }
        PassStateBlock& block = m_renderer->PassTable().Block(0);
        block.viewportMode = c.mode;
        block.viewport = own;
        m_renderer->BeginFrame(0xFF000000, D3DCLEAR_TARGET);
        DrawDesc desc = Describe({{0, 0, 16, 16, kRed}, Kind::Indexed});
        m_renderer->QueueScreenItem(&desc);
        m_renderer->EndFrame(0);
        D3DVIEWPORT9 present{};
        ASSERT_EQ(device->GetViewport(&present), D3D_OK);
        EXPECT_EQ(present.X, c.expected.X);
        EXPECT_EQ(present.Y, c.expected.Y);
        EXPECT_EQ(present.Width, c.expected.Width);
        EXPECT_EQ(present.Height, c.expected.Height);
        m_renderer->RestoreRenderTarget();
    }
    m_renderer->ReleaseRenderTarget(&target, false);
}

// An item's own user shader and the context's combine: the context's stage values and blending win where it has
// them, the item's fill in the rest, and an additive blend of the item's own wins over any other. One frame on grey.
TEST_F(BatchDrawTest, TwoUserShadersCombineInAFrame) {
    auto shader = [](int32_t arg, int32_t blend, int32_t src, int32_t dest) {
        CZPH_UserShader s;
        s.zEnable = 0;
        s.stages[0].colourArg1 = arg + 1;   // stored plus 1; -1 leaves it unset
        s.blend = blend;
        s.srcBlend = src;
        s.destBlend = dest;
        return s;
    };
    const CZPH_UserShader factor = shader(D3DTA_TFACTOR, 0, 0, 0), diffuse = shader(D3DTA_DIFFUSE, 0, 0, 0),
                          plain = shader(-1, 0, 0, 0), additive = shader(-1, 1, D3DBLEND_ONE, D3DBLEND_ONE),
                          keep = shader(-1, 1, D3DBLEND_ZERO, D3DBLEND_ONE), alpha = shader(-1, 1, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
    struct Case {
        const char* what;
        const CZPH_UserShader* own;       // the description's
        const CZPH_UserShader* context;
        uint32_t pixel;                   // red diffuse, blue texture factor, grey 0x404040 below
    };
    const Case cases[] = {
        {"neither: the stage shader's diffuse", nullptr, nullptr, 0xFF0000},
        {"context only: its texture factor", nullptr, &factor, 0x0000FF},
        {"own only: its texture factor", &factor, nullptr, 0x0000FF},
        {"own texture factor, context unset: the own value", &factor, &plain, 0x0000FF},
        {"own texture factor, context diffuse: the context's", &factor, &diffuse, 0xFF0000},
        {"own additive over the context's keep: additive", &additive, &keep, 0xFF4040},
        {"own alpha blend under the context's keep: kept grey", &alpha, &keep, 0x404040},
        {"own additive, context without blending: additive", &additive, &plain, 0xFF4040},
    };
    m_renderer->BeginFrame(0xFF404040, D3DCLEAR_TARGET);
    m_renderer->Context().textureFactor = 0xFF0000FF;
    std::vector<Rect> rects;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const float x = static_cast<float>(i % 4) * 16, y = static_cast<float>(i / 4) * 16;
        rects.push_back({x, y, x + 16, y + 16, kRed});
        DrawDesc desc = Describe({rects.back(), Kind::Indexed});
        desc.userShader = cases[i].own;
        m_renderer->Context().userShader = cases[i].context;
        m_renderer->QueueScreenItem(&desc);
    }
    m_renderer->EndFrame(0);
    for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(Centre(rects[i]), cases[i].pixel) << cases[i].what;
}
