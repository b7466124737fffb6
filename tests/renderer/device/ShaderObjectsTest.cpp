/*
 * Checks the renderer's shader objects against a device whose constant registers and bound shaders
 * the tests read back directly. Before each test the fixture writes the renderer's own shader
 * files into the data folder. Tests then apply vertex shader object 1 (skinning), object 2
 * (billboard) and pixel effect object 1 (blur) with parameter records whose words carry pointers
 * and counts. The bound vertex shader is named from creation ids, measured from the billboard's id
 * and taken to follow the load order. Constants are read from the device's register arrays, not
 * through the state cache.
 */
#include "platform/gfx/DeviceImpl.h"
#include "tests/Engine/core/MathTestSupport.h"
#include "tests/renderer/device/TextureFixture.h"
#include "tools/datagen/ShaderFileWriter.h"
#include "tools/datagen/StageShaderWriter.h"
#include <array>
#include <filesystem>
#include <functional>

using namespace plat;

namespace {

using Vec4 = std::array<float, 4>;
// The value the tests expect in a register the shader objects clear or leave unused: three zeros
// and w of 1.
const Vec4 kEmptySlot = {0, 0, 0, 1};

// The shaders in the order the renderer loads them, so the bound one is known by its creation number.
const char* const kLoadOrder[] = {"skinn0", "skinn1", "skinn2", "skinn3", "skinnp0", "skinnp1", "skinnp2",
                                  "skinnp3", "skinnnl", "bboard", "Blur"};

// A point light at (x, 0, 0) whose red diffuse tells it apart and whose linear attenuation equals
// x, so its attenuation row reads {1, x, 0, 0}. Its squared distance from the origin, where
// skinning is applied, is x*x: 10 gives 100.
D3DLIGHT9 PointAt(float x, float range, float red) {
    D3DLIGHT9 l;
    l.Type = D3DLIGHT_POINT;
    l.Position = {x, 0, 0};
    l.Range = range;
    l.Diffuse = {red, 0.5f, 0.25f, 1};
    l.Attenuation0 = 1;
    l.Attenuation1 = x;
    return l;
}

// A directional light with a fixed diffuse. Skinning stores the negated, normalized direction, so
// Sun(0, -1, -1) reads back as (0, n, n, 0).
D3DLIGHT9 Sun(float dx, float dy, float dz) {
    D3DLIGHT9 l;
    l.Type = D3DLIGHT_DIRECTIONAL;
    l.Direction = {dx, dy, dz};
    l.Diffuse = {0.9f, 0.8f, 0.7f, 1};
    return l;
}

} // namespace

// Adds the renderer's shader files to the texture fixture's data folder, plus helpers that read
// vertex registers and name the bound vertex shader.
class ShaderObjectsTest : public TextureTest {
protected:
    void SetUp() override {
        TextureTest::SetUp();
        std::string error;
        ASSERT_TRUE(datagen::WriteOwnShaderFiles(m_data.Path(), &error)) << error;
    }
    IDirect3DDevice9* Device() { return m_renderer->Device(); }
    CZPH_RenderStateCache& Cache() { return m_renderer->StateCache(); }
    Vec4 VsConst(uint32_t reg) {
        const float* c = Device()->Impl()->vsConst[reg];
        return {c[0], c[1], c[2], c[3]};
    }
    // The name of the bound vertex shader, known from the billboard's creation number.
    std::string BoundVertexShader() {
        // Read before BillboardId runs, because that call binds the billboard and then changes the
        // device's vertex shader.
        IDirect3DVertexShader9* bound = Device()->Impl()->vertexShader;
        if (!bound) return "none";
        // The billboard is tenth in kLoadOrder, so its id minus 9 belongs to skinn0. A shader
        // whose id is the billboard's minus 1 gives offset 8, which is skinnnl; ids outside the
        // eleven loaded give "other".
        const auto offset = static_cast<int64_t>(bound->Store()->id - BillboardId()) + 9;
        return offset >= 0 && offset < 11 ? kLoadOrder[offset] : "other";
    }
    // Binds the billboard through object 2 to read its creation id, then sets the cache's vertex
    // shader or FVF to 0x252, so every call changes device state.
    uint64_t BillboardId() {
        const ParameterRecord none;
        m_renderer->VertexShaderObject(2)->Apply(Matrix4(true), Vector3(0, 0, 0), none);
        const uint64_t id = Device()->Impl()->vertexShader->Store()->id;
        Cache().SetVertexShaderOrFVF(0x252, false);
        return id;
    }
    // Applies object 1 with an identity matrix at the origin; the tests' light distances are
    // measured from that origin.
    bool ApplySkinning(const ParameterRecord& record) {
        return m_renderer->VertexShaderObject(1)->Apply(Matrix4(true), Vector3(0, 0, 0), record);
    }
    // Disables all eight light slots so lights set by an earlier case cannot be chosen in the
    // next.
    void LightsOff() {
        for (uint32_t i = 0; i < 8; ++i) Cache().LightEnable(i, false);
    }
};

// Each case spoils one shader file, then checks the log line and that only the object needing that
// file fails to apply while the others still work.
TEST_F(ShaderObjectsTest, LoadLogsEachObjectAndAFailedOneDrawsNothing) {
    struct Case {
        const char* what;
        std::function<void(TempFolder&)> spoil;
        const char* line;
        uint32_t brokenVertexSelector, brokenPixelSelector;
    };
    // brokenVertexSelector and brokenPixelSelector name the object expected to fail, 0 for none.
    // Spoiling any one of the nine skinning files (skinnp2 or skinnnl here) fails all of object 1.
    const Case cases[] = {
        {"every file", [](TempFolder&) {}, nullptr, 0, 0},
        {"a point shader missing", [](TempFolder& d) { std::filesystem::remove(d.Unix("skinnp2.vso")); },
         "Failed to load Skinning Shader!\n", 1, 0},
        {"the billboard cut short", [](TempFolder& d) { d.Write("bboard.vso", d.Read("bboard.vso").substr(0, 10)); },
         "Failed to load Billboard Shader!\n", 2, 0},
        {"the blur not a program", [](TempFolder& d) { d.Write("Blur.pso", std::string(64, '\x7F')); },
         "ERROR::Blurring Pixel Shader not loaded!\n", 0, 1},
        {"the unlit shader empty", [](TempFolder& d) { d.Write("skinnnl.vso", std::string()); },
         "Failed to load Skinning Shader!\n", 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new renderer per case, so shaders loaded in an earlier case cannot hide the spoiled
        // file.
        m_renderer = std::make_unique<CZPH_Renderer>();
        std::string error;
        // Rewritten because the previous case spoiled one of the files.
        ASSERT_TRUE(datagen::WriteOwnShaderFiles(m_data.Path(), &error)) << error;
        c.spoil(m_data);
        Start();
        if (!c.line) {
            EXPECT_TRUE(Logged("Skinning Shader Loaded!\n"));
            EXPECT_TRUE(Logged("Billboard Shader Loaded!\n"));
            EXPECT_TRUE(Logged("Blurring Pixel Shader Loaded!\n"));
        } else {
            EXPECT_TRUE(Logged(c.line));
        }
        const ParameterRecord record;
        for (uint32_t selector : {1u, 2u}) {
            ASSERT_NE(m_renderer->VertexShaderObject(selector), nullptr);
            EXPECT_EQ(m_renderer->VertexShaderObject(selector)->Apply(Matrix4(true), Vector3(0, 0, 0), record),
                      selector != c.brokenVertexSelector);
        }
        const float scale[4] = {0.5f, 0.5f, 0.5f, 1.0f};
        ParameterRecord blur;
        // The blur object reads its scale through a pointer in word 0; the array must outlive
        // Apply.
        blur.words[0] = reinterpret_cast<uintptr_t>(scale);
        EXPECT_EQ(m_renderer->PixelEffectObject(1)->Apply(blur), c.brokenPixelSelector != 1);
        // Only vertex objects 1 and 2 and pixel effect 1 exist; higher selectors give null.
        EXPECT_EQ(m_renderer->VertexShaderObject(3), nullptr);
        EXPECT_EQ(m_renderer->PixelEffectObject(2), nullptr);
    }
}

// Skinning picks its shader from the lights and bone influences: a sun uses skinn<influences>,
// points only use skinnp<influences>, and lighting off or no light in reach uses skinnnl. A sun
// fills c15-c18 (direction, diffuse, two empty rows), and each chosen point takes three rows:
// position, diffuse and attenuation.
TEST_F(ShaderObjectsTest, SkinningChoosesItsLightsAndShader) {
    Start();
    struct Case {
        const char* what;
        bool lighting;
        std::vector<D3DLIGHT9> lights;
        std::vector<bool> enabled;
        uintptr_t influences;
        const char* shader;
        std::vector<std::pair<uint32_t, Vec4>> registers;
    };
    // The unit form of (0, 1, 1), expected in c15 for Sun(0, -1, -1).
    const float n = 1.0f / std::sqrt(2.0f);
    const Case cases[] = {
        {"one sun, points at 900, 100 and 400: the nearest two", true,
         {Sun(0, -1, -1), PointAt(30, 100, 0.3f), PointAt(10, 100, 0.1f), PointAt(20, 100, 0.2f)}, {true, true, true, true}, 1,
         "skinn1",
         {{15, {0, n, n, 0}}, {16, {0.9f, 0.8f, 0.7f, 1}}, {17, kEmptySlot}, {18, kEmptySlot},
          {19, {10, 0, 0, 1}}, {20, {0.1f, 0.5f, 0.25f, 1}}, {21, {1, 10, 0, 0}}, {22, {20, 0, 0, 1}}}},
        {"one sun alone: the point slots are emptied", true, {Sun(0, 0, 1)}, {true}, 0, "skinn0",
         {{15, {0, 0, -1, 0}}, {19, kEmptySlot}, {20, kEmptySlot}, {21, kEmptySlot}, {22, kEmptySlot}, {24, kEmptySlot}}},
        {"two points in light order, the other slots empty", true, {PointAt(20, 100, 0.2f), PointAt(10, 100, 0.1f)}, {true, true}, 2,
         "skinnp2",
         {{15, {20, 0, 0, 1}}, {18, {10, 0, 0, 1}}, {20, {1, 10, 0, 0}}, {21, kEmptySlot}, {23, kEmptySlot}, {24, kEmptySlot},
          {26, kEmptySlot}}},
        {"five points: the nearest four", true,
         {PointAt(50, 100, 0.5f), PointAt(40, 100, 0.4f), PointAt(10, 100, 0.1f), PointAt(30, 100, 0.3f), PointAt(20, 100, 0.2f)},
         {true, true, true, true, true}, 3, "skinnp3",
         {{15, {10, 0, 0, 1}}, {18, {20, 0, 0, 1}}, {21, {30, 0, 0, 1}}, {24, {40, 0, 0, 1}}}},
        {"a point at 600 with range 50 is out of reach", true, {PointAt(600, 50, 1)}, {true}, 0, "skinnnl",
         {{14, {0x10 / 255.0f, 0x20 / 255.0f, 0x30 / 255.0f, 0x40 / 255.0f}}}},
        {"a disabled sun is ignored beside an enabled point", true, {PointAt(10, 100, 0.1f), Sun(0, -1, 0)}, {true, false}, 0,
         "skinnp0", {{15, {10, 0, 0, 1}}}},
        {"five influences select shader 3", true, {Sun(1, 0, 0)}, {true}, 5, "skinn3", {}},
        {"lighting off: unlit and full ambient", false, {Sun(1, 0, 0)}, {true}, 1, "skinnnl", {{14, {1, 1, 1, 1}}}},
    };
    // The unlit shader with lighting on reads this back in c14 as RGBA 0x10, 0x20, 0x30, 0x40 over
    // 255.
    Cache().SetRenderState(D3DRS_AMBIENT, 0x40102030);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LightsOff();
        Cache().SetRenderState(D3DRS_LIGHTING, c.lighting);
        for (uint32_t i = 0; i < c.lights.size(); ++i) {
            Cache().SetLight(i, c.lights[i]);
            Cache().LightEnable(i, c.enabled[i]);
        }
        ParameterRecord record;
        // Word 4 carries the influence count, which picks the shader's number; five still gives
        // skinn3.
        record.words[4] = c.influences;
        ASSERT_TRUE(ApplySkinning(record));
        EXPECT_EQ(BoundVertexShader(), c.shader);
        for (const auto& [reg, value] : c.registers) {
            SCOPED_TRACE(reg);
            const Vec4 got = VsConst(reg);
            // Compared within kFastSqrtError, not exactly, because the sun direction is
            // normalized.
            for (int k = 0; k < 4; ++k) EXPECT_NEAR(got[k], value[k], kFastSqrtError);
        }
        // For lit shaders, red 0x10/255 plus the material's ambient is capped at 1, while alpha
        // stays the device's 0x40/255.
        if (c.lighting && std::string(c.shader) != "skinnnl") {
            const Vec4 ambient = VsConst(14);   // the device's ambient plus the default material's, at most 1
            EXPECT_FLOAT_EQ(ambient[0], 1);
            EXPECT_FLOAT_EQ(ambient[3], 0x40 / 255.0f);
        }
    }
}

// A hundred bones, more than fit. Each bone takes three rows from c27, in bone-list order. (254 -
// 27 + 1) / 3 = 76 bones fit, so list entry 75 ends at c254 and c255 is left alone.
TEST_F(ShaderObjectsTest, SkinningSendsBonesTextureRowsAndNothingPastTheLastRegister) {
    Start();
    constexpr uint32_t kBones = 100;
    std::vector<float> matrices(16 * kBones);
    // Each float equals its index, so a register's values show its source: bone b row r starts at
    // 16b + 4r.
    for (size_t i = 0; i < matrices.size(); ++i) matrices[i] = static_cast<float>(i);
    std::vector<uint8_t> list(kBones);
    // Reversed, so bone 99 in c27 proves the list order is followed rather than bone order.
    for (uint32_t k = 0; k < kBones; ++k) list[k] = static_cast<uint8_t>(kBones - 1 - k);   // reversed
    D3DMATRIX& tex0 = m_renderer->VertexShaderTextureTransform(0);
    D3DMATRIX& tex1 = m_renderer->VertexShaderTextureTransform(1);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            // The texture transforms arrive from c8 (tex0) and c11 (tex1); negated values tell the
            // two apart.
            tex0.m[r][c] = static_cast<float>(r * 4 + c);
            tex1.m[r][c] = -static_cast<float>(r * 4 + c);
        }
    const float untouched[4] = {7, 7, 7, 7};
    // A marker in the last register, which any bone written past c254 would overwrite.
    Device()->SetVertexShaderConstantF(255, untouched, 1);
    ParameterRecord record;
    // Word 0 points at the matrices, word 2 at the bone list, and word 3 holds the bone count.
    record.words[0] = reinterpret_cast<uintptr_t>(matrices.data());
    record.words[2] = reinterpret_cast<uintptr_t>(list.data());
    record.words[3] = kBones;
    ASSERT_TRUE(ApplySkinning(record));
    auto row = [&](uint32_t bone, int r) {
        const float* m = matrices.data() + 16 * bone + 4 * r;
        return Vec4{m[0], m[1], m[2], m[3]};
    };
    EXPECT_EQ(VsConst(27), row(99, 0));
    EXPECT_EQ(VsConst(29), row(99, 2));
    EXPECT_EQ(VsConst(30), row(98, 0));
    EXPECT_EQ(VsConst(254), row(99 - 75, 2));   // bone 75 fills 252-254, the last whole bone
    EXPECT_EQ(VsConst(255), (Vec4{7, 7, 7, 7}));
    EXPECT_EQ(VsConst(0), kEmptySlot);
    EXPECT_EQ(VsConst(8), (Vec4{0, 1, 2, 3}));
    EXPECT_EQ(VsConst(10), (Vec4{8, 9, 10, 11}));
    EXPECT_EQ(VsConst(11), (Vec4{-0.0f, -1, -2, -3}));
}

// The billboard writes a fixed vector to c0; the blur copies its record's scale into pixel c1 and
// binds a pixel shader.
TEST_F(ShaderObjectsTest, BillboardAndBlurSetTheirConstants) {
    Start();
    const ParameterRecord none;
    ASSERT_TRUE(m_renderer->VertexShaderObject(2)->Apply(Matrix4(true), Vector3(0, 0, 0), none));
    const Vec4 c0 = VsConst(0);
    EXPECT_EQ(BoundVertexShader(), "bboard");
    EXPECT_EQ(c0, (Vec4{1.0f, 0.5f, 0.0f, 765.01f}));
    const float scale[4] = {0.5f, 0.25f, 0.125f, 1.0f};
    ParameterRecord blur;
    blur.words[0] = reinterpret_cast<uintptr_t>(scale);
    ASSERT_TRUE(m_renderer->PixelEffectObject(1)->Apply(blur));
    const float* c1 = Device()->Impl()->psConst[1];
    EXPECT_EQ((Vec4{c1[0], c1[1], c1[2], c1[3]}), (Vec4{0.5f, 0.25f, 0.125f, 1.0f}));
    EXPECT_NE(Device()->Impl()->pixelShader, nullptr);
}

// After the device is lost and restored, Reset creates the objects again (newer ids, a second load
// line), and Release leaves none.
TEST_F(ShaderObjectsTest, ObjectsAreLoadedAgainAfterAResetAndReleasedBeforeTheDevice) {
    Start();
    const uint64_t before = BillboardId();
    gfx::LoseDevice(Device());
    gfx::RestoreDevice(Device());
    ASSERT_EQ(m_renderer->Reset(), 0);
    // Ids grow with each creation, so a larger billboard id shows a newly made object.
    EXPECT_GT(BillboardId(), before);
    ParameterRecord record;
    Cache().SetRenderState(D3DRS_LIGHTING, FALSE);
    ASSERT_TRUE(ApplySkinning(record));
    EXPECT_EQ(BoundVertexShader(), "skinnnl");
    const std::string log = Log();
    // The first and last matches differ, so the line was logged at least twice.
    EXPECT_NE(log.find("Skinning Shader Loaded!\n"), log.rfind("Skinning Shader Loaded!\n"));
    m_renderer->Release();
    EXPECT_EQ(m_renderer->VertexShaderObject(1), nullptr);
    EXPECT_EQ(m_renderer->PixelEffectObject(1), nullptr);
}

// Queued items reach the shader objects through a frame: each object sets its constants from the parameters
// on top of the lists when the item was queued; a blur item without its record is not drawn.
TEST_F(ShaderObjectsTest, ObjectsSetTheirConstantsForQueuedItemsInAFrame) {
    // One render pass, then a one-stage shader list is loaded from the data folder before queueing
    // items.
    Start(true, 1);
    m_data.Write("diffuse.shs", datagen::StageShaderWriter().Name("diffuse").Stage({{"colorop", "SELECTARG1"}, {"colorarg1", "DIFFUSE"}}).Text());
    m_data.Write("shader.shd", datagen::StageShaderListText({"diffuse.shs"}));
    ASSERT_EQ(m_renderer->LoadStageShaders(m_data.Unix("shader.shd").c_str(), 0, nullptr), 0);
    float bone[16];
    for (int i = 0; i < 16; ++i) bone[i] = static_cast<float>(i);
    // A single bone, entry 0, so only c27-c29 get rows and c30 keeps the sentinel.
    const uint8_t bones[1] = {0};
    ParameterRecord skin;
    skin.words[0] = reinterpret_cast<uintptr_t>(bone);
    skin.words[2] = reinterpret_cast<uintptr_t>(bones);
    skin.words[3] = 1;
    const float scale[4] = {0.5f, 0.25f, 0.125f, 1.0f};
    ParameterRecord blur;
    blur.words[0] = reinterpret_cast<uintptr_t>(scale);
    // Written into the first 32 vertex and pixel registers before each frame, so any register the
    // frame left alone reads back as the sentinel.
    const Vec4 sentinel{7, 7, 7, 7};
    struct Case {
        const char* what;
        uint16_t vertexShader, pixelEffect;
        const ParameterRecord* record;   // pushed on the list the object reads
        uint32_t primitives;
        const char* shader;              // bound vertex shader after the frame
        std::vector<std::pair<uint32_t, Vec4>> vs, ps;
    };
    const Case cases[] = {
        {"billboard", 2, 0, nullptr, 2, "bboard", {{0, {1.0f, 0.5f, 0.0f, 765.01f}}}, {{1, sentinel}}},
        {"skinning without lighting: bone rows from 27", 1, 0, &skin, 2, "skinnnl",
         {{27, {0, 1, 2, 3}}, {28, {4, 5, 6, 7}}, {29, {8, 9, 10, 11}}, {30, sentinel}}, {}},
        {"blur: its scale in c1", 0, 1, &blur, 2, "none", {}, {{1, {0.5f, 0.25f, 0.125f, 1.0f}}}},
        {"blur without its record: not drawn", 0, 1, nullptr, 0, "none", {}, {{1, sentinel}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (uint32_t reg = 0; reg < 32; ++reg) {
            Device()->SetVertexShaderConstantF(reg, sentinel.data(), 1);
            Device()->SetPixelShaderConstantF(reg, sentinel.data(), 1);
        }
        m_renderer->BeginFrame(0xFF000000, D3DCLEAR_TARGET);
        // Effect records go on EffectParameters and the others on VertexShaderParameters; the item
        // uses the record on top of the list when it is queued.
        if (c.record) (c.pixelEffect ? m_renderer->EffectParameters() : m_renderer->VertexShaderParameters()).Push(*c.record);
        m_renderer->Context().vertexShader = c.vertexShader;
        m_renderer->Context().pixelEffect = c.pixelEffect;
        // Four vertices of eleven zero floats forming two triangles; primitivesDrawn reads 2 when
        // the item is drawn and 0 when it is skipped.
        const float quad[4][11] = {};
        const uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
        DrawDesc desc;
        desc.vertices = const_cast<float*>(&quad[0][0]);
        desc.vertexCount = 4;
        desc.indices = const_cast<uint16_t*>(indices);
        desc.indexCount = 6;
        desc.primitiveCount = 2;
        m_renderer->QueueScreenItem(&desc);
        m_renderer->EndFrame(0);
        EXPECT_EQ(m_renderer->Statistics().primitivesDrawn, c.primitives);
        for (const auto& [reg, value] : c.vs) EXPECT_EQ(VsConst(reg), value) << "c" << reg;
        for (const auto& [reg, value] : c.ps) {
            const float* v = Device()->Impl()->psConst[reg];
            EXPECT_EQ((Vec4{v[0], v[1], v[2], v[3]}), value) << "pixel c" << reg;
        }
        EXPECT_EQ(BoundVertexShader(), c.shader);   // last: finding the name binds the billboard
    }
}
