/*
 * Builds the sky's geometry around the origin, animates it and queues it for drawing around the
 * viewer. The constructor fills the fixed dome and the sun, moon, glow and flare quads. Create
 * loads the cloud model, the textures, the moon sprite sheet and the shaders, builds the stars,
 * horizon and flash quad, attaches a texture and shader to each DrawDesc, and sets m_created only
 * if every step succeeded. Update rewrites vertex colours and alphas, the sun and moon matrices
 * and the flash states in place, and the Render methods push matrices and queue those same
 * descriptors, so they draw whatever the last Update left. Release returns the textures and
 * shaders and clears m_created, after which Update and every Render method return at once.
 */
#include "Engine/world/Sky.h"

#include "Engine/core/TextUtils.h"
#include "Engine/model/Model.h"
#include "platform/core/Profile.h"
#include "renderer/Renderer.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr float kPi = 3.14159265f;
constexpr uint32_t kTextureFlags = 5;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
// A star factor at or below this counts as no stars: Update then skips the star alphas and
// RenderSky skips the star box.
constexpr float kStarVisible = 0.00001f;

// One horizontal ring of eight vertices: its radius in the x-z plane and its height on y.
struct Ring {
    float radius;
    float height;
};
// Dome rings from top to bottom, each wider and lower than the one before; the last lies below y =
// 0.
constexpr Ring kDomeRings[4] = {{10000.0f, 12000.0f}, {13000.0f, 5500.0f}, {13500.0f, 4000.0f}, {15500.0f, -2500.0f}};

// Both texture coordinate sets get the same u and v, and the normal is left at zero.
PlainVertex Vertex(float x, float y, float z, uint32_t colour = kWhite, float u = 0.0f, float v = 0.0f) {
    return PlainVertex{{x, y, z}, {0.0f, 0.0f, 0.0f}, colour, {u, v}, {u, v}};
}

// Point k of eight, in 45-degree steps round the y axis starting on +z: k = 2 gives angle pi/2, so
// x = radius and z = 0.
PlainVertex RingPoint(float radius, float height, uint32_t k, uint32_t colour) {
    const float angle = static_cast<float>(k) * kPi / 4.0f;
    return Vertex(radius * std::sin(angle), height, radius * std::cos(angle), colour);
}

// A square in x and y at depth z (or, flat, in x and z at height z), its texture corners in vertex order.
template <class Quad>
void SetSquare(Quad& quad, float half, float z, const float (&uv)[4][2], bool flat = false) {
    // The corner order top-left, top-right, bottom-left, bottom-right is what a four-vertex
    // triangle strip needs to cover the square with two triangles; the uv tables follow the same
    // order.
    const float corners[4][2] = {{-half, half}, {half, half}, {-half, -half}, {half, -half}};
    for (uint32_t i = 0; i < 4; ++i) {
        const float a = corners[i][0], b = corners[i][1];
        quad[i] = flat ? Vertex(a, z, b, kWhite, uv[i][0], uv[i][1]) : Vertex(a, b, z, kWhite, uv[i][0], uv[i][1]);
    }
}

// Maps the whole texture over the square, in SetSquare's corner order.
constexpr float kUnitUv[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
constexpr float kGlowUv[4][2] = {{0, -1}, {-1, -1}, {0, 0}, {-1, 0}};

// Replaces only the top byte of an ARGB colour and keeps RGB; alpha is masked to 0..255.
void SetAlpha(PlainVertex& v, uint32_t alpha) { v.diffuse = (v.diffuse & 0x00FFFFFFu) | (alpha & 0xFFu) << 24; }

// Turns a 0..1 fraction into an alpha byte: 1.0 gives 255 and 0.0 gives 0.
uint32_t AlphaOf(float fraction) { return static_cast<uint32_t>(RoundToInt(fraction * 255.0f)) & 0xFFu; }

void Describe(DrawDesc& desc, void* vertices, uint32_t vertexCount, uint16_t* indices, uint32_t indexCount,
              plat::D3DPRIMITIVETYPE type, uint32_t primitives) {
    // Starts from a default DrawDesc, so any texture or shader attached earlier is cleared;
    // callers attach them afterwards, or save and restore them.
    desc = DrawDesc{};
    desc.primitiveType = type;
    desc.vertices = vertices;
    desc.vertexCount = vertexCount;
    desc.indices = indices;
    desc.indexCount = indexCount;
    desc.primitiveCount = primitives;
    desc.fvf = PlainVertex::kFVF;
    desc.stride = PlainVertex::kStride;
}

template <class Quad>
void DescribeStrip(DrawDesc& desc, Quad& quad) {
    // Four vertices drawn as a strip make two triangles, with no index buffer.
    Describe(desc, quad.data(), CZPH_Sky::kQuadVertices, nullptr, 0, plat::D3DPT_TRIANGLESTRIP, 2);
}

// Exactly one texture slot is set; a null texture is stored as it is.
void Attach(DrawDesc& desc, CZPH_Texture* texture, CZPH_UserShader* shader) {
    desc.textures = MaterialTextures{};
    desc.textures.textures[0] = texture;
    desc.textures.count = 1;
    desc.userShader = shader;
}

// Keeps the rotation part and overwrites the bottom row, which holds the translation in this
// matrix layout, so a rotated quad is centred on the given point.
Matrix4 WithTranslation(Matrix4 m, const Vector3& at) {
    m.m[3][0] = at.x;
    m.m[3][1] = at.y;
    m.m[3][2] = at.z;
    return m;
}

} // namespace

// Every quad faces along z at a fixed depth: the sun and its glow at 13000, the moon and its glow
// at 12000. RenderSunFlare overwrites the flare quads' positions each time it runs, so only their
// texture coordinates set here last. Textures and shaders are added later, in Create.
CZPH_Sky::CZPH_Sky() {
    BuildDome();
    SetSquare(m_sun, 1000.0f, 13000.0f, kUnitUv);
    SetSquare(m_moon, 1000.0f, 12000.0f, kUnitUv);
    SetSquare(m_sunGlow, 7500.0f, 13000.0f, kGlowUv);
    SetSquare(m_flare1, 2000.0f, 9000.0f, kGlowUv);
    SetSquare(m_flare2, 1600.0f, 3000.0f, kGlowUv);
    SetSquare(m_moonGlow, 1200.0f, 12000.0f, kUnitUv);
    DescribeStrip(m_sunDesc, m_sun);
    DescribeStrip(m_moonDesc, m_moon);
    DescribeStrip(m_sunGlowDesc, m_sunGlow);
    DescribeStrip(m_flare1Desc, m_flare1);
    DescribeStrip(m_flare2Desc, m_flare2);
    DescribeStrip(m_moonGlowDesc, m_moonGlow);
}

// Release also handles a sky that was never created; with no renderer it only resets the flashes,
// cloud descriptors, sprite sheet and cloud data.
CZPH_Sky::~CZPH_Sky() { Release(); }

// Vertex 0 is the apex at height 13000; point k of ring n is vertex 1 + 8n + k, which gives 1 + 4
// * 8 = 33 vertices.
void CZPH_Sky::BuildDome() {
    m_dome[0] = Vertex(0.0f, 13000.0f, 0.0f);
    for (uint32_t n = 0; n < 4; ++n)
        for (uint32_t k = 0; k < 8; ++k) m_dome[1 + 8 * n + k] = RingPoint(kDomeRings[n].radius, kDomeRings[n].height, k, kWhite);
    uint32_t i = 0;
    const auto add = [&](uint32_t a, uint32_t b, uint32_t c) {
        m_domeIndices[i++] = static_cast<uint16_t>(a);
        m_domeIndices[i++] = static_cast<uint16_t>(b);
        m_domeIndices[i++] = static_cast<uint16_t>(c);
    };
    // The apex fan has 8 triangles; for k = 7 the wrap gives (1, 8, 0), which closes the ring.
    for (uint32_t k = 0; k < 8; ++k) add(1 + (k + 1) % 8, 1 + k, 0);
    // Three bands join the four rings, with two triangles per segment: 3 * 8 * 2 = 48 triangles
    // plus the fan's 8 make 56 triangles, or 168 indices, matching kDomeIndices.
    for (uint32_t n = 0; n < 3; ++n) {
        const uint32_t upper = 1 + 8 * n, lower = upper + 8;
        for (uint32_t k = 0; k < 8; ++k) {
            const uint32_t next = (k + 1) % 8;
            add(lower + next, lower + k, upper + k);
            add(upper + next, lower + next, upper + k);
        }
    }
    Describe(m_domeDesc, m_dome.data(), kDomeVertices, m_domeIndices.data(), kDomeIndices, plat::D3DPT_TRIANGLELIST,
             kDomeIndices / 3);
}

void CZPH_Sky::BuildHorizonRings(float distance) {
    // Example: a view distance of 4000 is raised to 10000, which gives rings of radius 10000,
    // 11000 and 13000.
    const float r = std::max(distance, kMinHorizonRadius);
    const Ring rings[3] = {{r, -7000.0f}, {r + 1000.0f, -1000.0f}, {r + 3000.0f, 0.0f}};
    // Opaque at the lowest ring, almost opaque at -1000 and fully transparent at the outer ring at
    // height 0, so the skirt fades out upward.
    const uint32_t alphas[3] = {255, 251, 0};
    for (uint32_t n = 0; n < 3; ++n)
        for (uint32_t k = 0; k < 8; ++k) {
            PlainVertex& v = m_horizon[8 * n + k];
            // The RGB that Update wrote is kept, so a rebuild for a new distance keeps the current
            // fog colour; only position and alpha change.
            const uint32_t colour = v.diffuse & 0x00FFFFFFu;
            v = RingPoint(rings[n].radius, rings[n].height, k, colour);
            SetAlpha(v, alphas[n]);
        }
    const uint32_t bottomColour = m_horizon[24].diffuse & 0x00FFFFFFu;
    // Vertex 24 closes the bottom, opaque, far below the lowest ring.
    m_horizon[24] = Vertex(0.0f, -11000.0f, 0.0f, bottomColour | 0xFF000000u);

    uint32_t i = 0;
    const auto add = [&](uint32_t a, uint32_t b, uint32_t c) {
        m_horizonIndices[i++] = static_cast<uint16_t>(a);
        m_horizonIndices[i++] = static_cast<uint16_t>(b);
        m_horizonIndices[i++] = static_cast<uint16_t>(c);
    };
    // Two bands of 8 segments with two triangles each make 32 triangles; the bottom fan adds 8,
    // for 40 triangles and 120 indices.
    for (uint32_t n = 0; n < 2; ++n) {
        const uint32_t inner = 8 * n, outer = inner + 8;
        for (uint32_t k = 0; k < 8; ++k) {
            const uint32_t next = (k + 1) % 8;
            add(inner + k, outer + k, outer + next);
            add(inner + k, outer + next, inner + next);
        }
    }
    for (uint32_t k = 0; k < 8; ++k) add(k, (k + 1) % 8, 24);
    // Describe clears the shader, so the attached one is carried over a rebuild; during Create,
    // the fog shader is attached after this call anyway.
    const CZPH_UserShader* shader = m_horizonDesc.userShader;
    Describe(m_horizonDesc, m_horizon.data(), kHorizonVertices, m_horizonIndices.data(), kHorizonIndices,
             plat::D3DPT_TRIANGLELIST, kHorizonIndices / 3);
    m_horizonDesc.userShader = shader;
}

// Five faces of a cube with half-size 7000, with no bottom face: 5 * 4 = 20 vertices and 5 * 6 =
// 30 indices.
void CZPH_Sky::BuildStars(float tiling) {
    constexpr float h = 7000.0f;
    // Upper corners are opaque white and lower corners white with zero alpha, so each side fades
    // out downward; Update later changes only the upper alphas.
    constexpr uint32_t kTop = kWhite, kBottom = 0x00FFFFFFu;
    // The top face, then the four sides with their upper edge first.
    const float faces[5][4][3] = {
        {{-h, h, -h}, {h, h, -h}, {-h, h, h}, {h, h, h}},
        {{-h, h, h}, {h, h, h}, {-h, -h, h}, {h, -h, h}},
        {{h, h, -h}, {-h, h, -h}, {h, -h, -h}, {-h, -h, -h}},
        {{h, h, h}, {h, h, -h}, {h, -h, h}, {h, -h, -h}},
        {{-h, h, -h}, {-h, h, h}, {-h, -h, -h}, {-h, -h, h}},
    };
    uint32_t i = 0;
    for (uint32_t f = 0; f < 5; ++f) {
        for (uint32_t c = 0; c < 4; ++c) {
            const float* p = faces[f][c];
            // Texture coordinates run from 0 to tiling, so the star texture repeats tiling times
            // along each face edge.
            m_stars[4 * f + c] = Vertex(p[0], p[1], p[2], p[1] > 0.0f ? kTop : kBottom, kUnitUv[c][0] * tiling,
                                        kUnitUv[c][1] * tiling);
        }
        const uint16_t base = static_cast<uint16_t>(4 * f);
        // Two triangles per face, (0, 1, 2) and (2, 1, 3) relative to the face's first vertex, in
        // the same corner order as the strips.
        for (uint16_t index : {base, uint16_t(base + 1), uint16_t(base + 2), uint16_t(base + 2), uint16_t(base + 1),
                               uint16_t(base + 3)})
            m_starIndices[i++] = index;
    }
    Describe(m_starDesc, m_stars.data(), kStarVertices, m_starIndices.data(), kStarIndices, plat::D3DPT_TRIANGLELIST,
             kStarIndices / 3);
}

void CZPH_Sky::BuildFlashQuad() {
    // Lies flat in x-z at height 1120 and spans 6400 units a side.
    SetSquare(m_flash, 3200.0f, 1120.0f, kUnitUv, true);
    DescribeStrip(m_flashDesc, m_flash);
}

// An early return leaves m_created at 0, so the sky draws nothing; resources already fetched stay
// held until Release, the next Create or the destructor.
plat::HRESULT CZPH_Sky::Create(const CZPH_SceneEnvironment& environment, CZPH_Renderer* renderer,
                               CZPH_FileLocator* locator) {
    // Calling Release first means a second Create returns the previous scene's textures, shaders
    // and model before loading new ones.
    Release();
    m_renderer = renderer;
    m_cloudColour.value = 0xFFE0E0E0u;
    m_dayFactor = 1.0f;
    // m_renderer is stored even when it is null, so Release later skips the texture and shader
    // managers.
    if (!renderer) return plat::E_FAIL;
    CZPH_TextureManager& textures = renderer->TextureManager();

    // An empty model name falls back to kDefaultModel; the conditional yields a temporary string,
    // which lives as long as the reference bound to it.
    const std::string& modelName = environment.names[4].empty() ? std::string(kDefaultModel) : environment.names[4];
    m_model = std::make_unique<CZPH_Model>(locator, renderer);
    // A model that fails to load is dropped; the sky then has no clouds, but Create carries on.
    if (m_model->Load(modelName.c_str(), 0, nullptr, 0) < 0) m_model.reset();
    m_cloudVertices.clear();
    m_cloudIndices.clear();
    if (m_model && m_model->MeshCount() > 0) {
        // The clouds draw a copy of the first mesh: its colours and coordinates change with the sky.
        const CZPH_ModelMesh& mesh = m_model->Mesh(0);
        // The copies are clipped to both the mesh's stated counts and the stored arrays' sizes.
        m_cloudVertices.assign(mesh.plain.begin(), mesh.plain.begin() + std::min<size_t>(mesh.vertexCount, mesh.plain.size()));
        m_cloudIndices.assign(mesh.indices.begin(), mesh.indices.begin() + std::min<size_t>(mesh.indexCount, mesh.indices.size()));
        // uv1 starts equal to uv0; SetUpCloudLayers then scales both sets.
        for (PlainVertex& v : m_cloudVertices) std::memcpy(v.uv1, v.uv0, sizeof v.uv1);
    }

    // clouds.dds gives clouds0.dds and clouds1.dds; a name without a dot just gains the digit.
    const std::string& cloud = environment.names[0];
    // rfind finds the last dot, so only the final extension is split off.
    const size_t dot = cloud.rfind('.');
    for (int32_t i = 0; i < 2; ++i) {
        const std::string name = dot == std::string::npos
                                     ? cloud + std::to_string(i)
                                     : cloud.substr(0, dot) + std::to_string(i) + cloud.substr(dot);
        m_cloudTextures[i] = textures.GetTexture(name.c_str(), kTextureFlags, 1, 0, 0);
    }
    // Only the first cloud texture is required; if the second is missing, layer 1 keeps a null
    // texture.
    if (!m_cloudTextures[0]) return plat::E_FAIL;
    m_starTexture = textures.GetTexture(environment.names[3].c_str(), kTextureFlags, 1, 0, 0);
    if (!m_starTexture) return plat::E_FAIL;
    // The moon sheet is cut into kMoonFrames frames of kMoonFrameSize pixels each.
    if (m_moonSheet.Load(renderer, environment.names[2].c_str(), nullptr, kMoonFrameSize, kMoonFrames) < 0)
        return plat::E_FAIL;
    m_sunTexture = textures.GetTexture(environment.names[1].c_str(), kTextureFlags, 1, 0, 0);
    if (!m_sunTexture) return plat::E_FAIL;
    if (LoadIniTextures() < 0) return plat::E_FAIL;

    // Shaders are fetched without checks; a missing one is stored as null and attached as it is.
    CZPH_UserShaderCache& shaders = renderer->UserShaders();
    m_starShader = shaders.Get("Star.ush");
    m_skyShader = shaders.Get("Sky.ush");
    m_sky1Shader = shaders.Get("Sky1.ush");
    m_fogShader = shaders.Get("Fog.ush");
    m_skyDomeShader = shaders.Get("SkyDome.ush");
    m_flareShader = shaders.Get("Flare.ush");
    m_moonFlareShader = shaders.Get("moonFlare.ush");
    m_sunShader = shaders.Get("Sun.ush");
    m_flashShader = shaders.Get("Flash.ush");

    // Order matters here: the cloud layers take the cloud textures and Sky shaders fetched above,
    // and every Attach follows the Build calls because Describe clears textures and shaders.
    SetUpCloudLayers(environment.valueA);
    BuildFlashQuad();
    // valueB carries the star tiling as the bit pattern of a float.
    BuildStars(std::bit_cast<float>(environment.valueB));
    BuildHorizonRings(environment.minViewDistance);
    Attach(m_domeDesc, nullptr, m_skyDomeShader);
    Attach(m_horizonDesc, nullptr, m_fogShader);
    Attach(m_starDesc, m_starTexture, m_starShader);
    Attach(m_sunDesc, m_sunTexture, m_sunShader);
    // The moon is drawn with the sun's shader and the sprite sheet's texture.
    Attach(m_moonDesc, m_moonSheet.Texture(), m_sunShader);
    Attach(m_sunGlowDesc, m_sunFlareTexture, m_flareShader);
    Attach(m_flare1Desc, m_ringTexture, m_flareShader);
    Attach(m_flare2Desc, m_ringTexture, m_flareShader);
    Attach(m_moonGlowDesc, m_moonFlareTexture, m_moonFlareShader);
    Attach(m_flashDesc, m_flashTexture, m_flashShader);
    m_created = 1;
    return 0;
}

// Reads the keys ring, sunflare, moonflare and flash from section [sky]. A missing key yields the
// default NONE, which, like any other case of none, leaves that texture unloaded. A name that is
// given but cannot be loaded fails the whole Create.
plat::HRESULT CZPH_Sky::LoadIniTextures() {
    struct Named {
        const char* key;
        CZPH_Texture** texture;
    };
    const Named named[] = {{"ring", &m_ringTexture}, {"sunflare", &m_sunFlareTexture},
                           {"moonflare", &m_moonFlareTexture}, {"flash", &m_flashTexture}};
    for (const Named& n : named) {
        char value[256] = {};
        plat::GetPrivateProfileStringA("sky", n.key, "NONE", value, sizeof value, kIniFile);
        if (CompareNoCase(value, "NONE") == 0) continue;
        *n.texture = m_renderer->TextureManager().GetTexture(value, kTextureFlags, 1, 0, 0);
        if (!*n.texture) return plat::E_FAIL;
    }
    return 0;
}

// Both layers share one vertex and index array, so their geometry is the same; they differ only in
// texture, shader and the height RenderSky gives them.
void CZPH_Sky::SetUpCloudLayers(float tiling) {
    CZPH_UserShader* shaders[2] = {m_skyShader, m_sky1Shader};
    // Cloud vertices exist only when the model loaded with a mesh, so m_model is non-null whenever
    // this pointer is taken.
    const CZPH_ModelMesh* mesh = m_cloudVertices.empty() ? nullptr : &m_model->Mesh(0);
    // Scales both uv sets by tiling; Create copies fresh vertices before calling this, so the
    // scale is applied once per Create. Tiling 2 turns 0..1 coordinates into 0..2.
    for (PlainVertex& v : m_cloudVertices)
        for (float* uv : {v.uv0, v.uv1}) {
            uv[0] *= tiling;
            uv[1] *= tiling;
        }
    for (uint32_t i = 0; i < 2; ++i) {
        DrawDesc& desc = m_clouds[i].desc;
        desc = DrawDesc{};
        // Without a mesh the layer has no geometry; RenderSky does not queue it, because the cloud
        // vertex array is empty.
        if (mesh) {
            // Primitive type and count come from the model's own mesh description, so they match
            // the copied data.
            desc.primitiveType = mesh->desc.primitiveType;
            desc.vertices = m_cloudVertices.data();
            desc.indices = m_cloudIndices.empty() ? nullptr : m_cloudIndices.data();
            desc.vertexCount = static_cast<uint32_t>(m_cloudVertices.size());
            desc.indexCount = static_cast<uint32_t>(m_cloudIndices.size());
            desc.primitiveCount = mesh->desc.primitiveCount;
        }
        desc.fvf = PlainVertex::kFVF;
        desc.stride = PlainVertex::kStride;
        desc.textures.textures[0] = m_cloudTextures[i];
        desc.textures.count = 2;
        desc.userShader = shaders[i];
    }
}

// Every step rewrites vertex data and matrices in place; the Render methods draw whatever the last
// call left.
void CZPH_Sky::Update(const CZPH_SkyState& state) {
    if (!m_created) return;
    // Only RGB changes; the ring alphas set by BuildHorizonRings stay.
    const uint32_t horizon = ScaleColor(state.horizon, m_dayFactor).value & 0x00FFFFFFu;
    for (PlainVertex& v : m_horizon) v.diffuse = (v.diffuse & 0xFF000000u) | horizon;

    // Time of day in seconds, wrapped to one day; a negative time stays negative and falls in the
    // full-stars case. Stars are full from 75600 through midnight to 16200, fade in over the two
    // hours before 75600 and fade out over the two hours after 16200. Example: t = 72000 gives
    // (72000 - 68400) / 7200 = 0.5.
    const float t = std::fmod(state.timeOfDay, 86400.0f);
    if (t >= 75600.0f || t <= 16200.0f) m_starFactor = 1.0f;
    else if (t > 68400.0f) m_starFactor = (t - 68400.0f) / 7200.0f;
    else if (t < 23400.0f) m_starFactor = (23400.0f - t) / 7200.0f;
    else m_starFactor = 0.0f;
    // Below the threshold the alphas are left as they were, which does not show, because RenderSky
    // then skips the stars.
    if (m_starFactor > kStarVisible)
        for (PlainVertex& v : m_stars) SetAlpha(v, v.position[1] > 0.0f ? AlphaOf(m_starFactor) : 0);

    // The brightest zenith channel sets the cloud brightness: zenith 0x00204080 has brightest 128,
    // so w = 128 / 255 + 0.35, about 0.85; any channel at 166 or more gives w = 1.
    const uint32_t z = state.zenith.value;
    const uint32_t brightest = std::max({z >> 16 & 0xFFu, z >> 8 & 0xFFu, z & 0xFFu});
    const float w = std::min(static_cast<float>(brightest) / 255.0f + 0.35f, 1.0f);

    // Index 0 is the apex and 1 to 4 are the rings from top to bottom; the apex and the first ring
    // share the zenith colour, so the top fan is one flat colour. Whole ARGB values are written,
    // alpha included.
    const uint32_t ringColours[5] = {ScaleColor(state.zenith, m_dayFactor).value,
                                     ScaleColor(state.zenith, m_dayFactor).value, state.ring2.value,
                                     ScaleColor(state.ring3, m_dayFactor).value,
                                     ScaleColor(state.ring4, m_dayFactor).value};
    m_dome[0].diffuse = ringColours[0];
    for (uint32_t n = 0; n < 4; ++n)
        for (uint32_t k = 0; k < 8; ++k) m_dome[1 + 8 * n + k].diffuse = ringColours[n + 1];

    // m_cloudColour keeps the unscaled colour; the vertices get it scaled by w.
    m_cloudColour = state.cloud;
    {
        const uint32_t c = state.cloud.value;
        const uint32_t rgb = static_cast<uint32_t>(RoundToInt(static_cast<float>(c >> 16 & 0xFFu) * w)) << 16 |
                             static_cast<uint32_t>(RoundToInt(static_cast<float>(c >> 8 & 0xFFu) * w)) << 8 |
                             static_cast<uint32_t>(RoundToInt(static_cast<float>(c & 0xFFu) * w));
        // Vertices with zero alpha keep their colour entirely; the others keep their alpha and
        // take the scaled RGB.
        for (PlainVertex& v : m_cloudVertices)
            if (v.diffuse & 0xFF000000u) v.diffuse = (v.diffuse & 0xFF000000u) | rgb;
    }

    // If time went backwards, the step becomes zero instead of negative.
    if (m_lastUpdate > state.now) m_lastUpdate = state.now;
    // At 3.3 per second a glare fades fully in or out in about 0.3 s; example: 0.1 s of visible
    // sun raises it by 0.33.
    const float step = (state.now - m_lastUpdate) * kGlareRate;
    m_sunGlare = std::clamp(m_sunGlare + (state.sunVisible ? step : -step), 0.0f, 1.0f);
    m_moonGlare = std::clamp(m_moonGlare + (state.moonVisible ? step : -step), 0.0f, 1.0f);
    m_lastUpdate = state.now;
    // The sun glow and both flare quads share the sun glare as their alpha.
    for (Quad* quad : {&m_sunGlow, &m_flare1, &m_flare2})
        for (PlainVertex& v : *quad) SetAlpha(v, AlphaOf(m_sunGlare));
    for (PlainVertex& v : m_moonGlow) SetAlpha(v, AlphaOf(m_moonGlare));

    // Angles are shifted back a quarter turn and wrapped into 0..2pi when the shift made them
    // negative: 0 becomes 3pi/2.
    float sun = state.sunAngle - kPi / 2.0f, moon = state.moonAngle - kPi / 2.0f;
    if (sun < 0.0f) sun += 2.0f * kPi;
    if (moon < 0.0f) moon += 2.0f * kPi;
    Matrix4 spin, tilt;
    // The sun quad spins about the z axis it faces along, at 0.1 radian per second, and is then
    // tilted onto its orbit; the moon is only tilted.
    spin.RotationZ(-0.1f * state.now);
    tilt.RotationX(-sun);
    MatrixMultiply(m_sunMatrix, spin, tilt);
    m_moonMatrix.RotationX(-moon);

    // Each flash lights twice. StartFlash begins a rise with count 0. Intensity climbs at 12.5 per
    // second, reaching 1 after 0.08 s, then falls at 2 * (2 - count) per second: 4 the first time
    // (0.25 s) and 2 the second time (0.5 s). Idle with count 1 starts the second rise; idle with
    // any other count resets count to 0 and stays dark.
    for (Flash& f : m_flashes) {
        const float dt = state.now - f.lastTime;
        switch (f.state) {
        case kIdle:
            if (f.count == 1) {
                f.state = kRising;
                f.lastTime = state.now;
            } else {
                f.count = 0;
            }
            f.intensity = 0.0f;
            break;
        case kRising:
            f.intensity += dt * 12.5f;
            // A negative dt cannot push the intensity below zero.
            if (f.intensity <= 0.0f) f.intensity = 0.0f;
            if (f.intensity > 1.0f) {
                f.intensity = 1.0f;
                f.state = kFalling;
            }
            break;
        default:
            f.intensity -= dt * 2.0f * static_cast<float>(2 - f.count);
            if (f.intensity <= 0.0f) {
                ++f.count;
                f.intensity = 0.0f;
                f.state = kIdle;
            }
            break;
        }
        // lastTime advances in every state, so dt is always the time since the previous Update.
        f.lastTime = state.now;
    }
}

// Out-of-range indices are ignored; restarting a slot drops any flash still running in it.
// RenderSky treats the position's x and z as world coordinates and its y as an offset from the
// eye.
void CZPH_Sky::StartFlash(uint32_t index, const Vector3& position, float now) {
    if (index >= kFlashes) return;
    m_flashes[index] = Flash{kRising, position, 0.0f, now, 0};
}

// A pure translation built from identity, used before each sky piece that needs no rotation.
void CZPH_Sky::PushTranslation(const Vector3& at) {
    Matrix4 m(true);
    m.MakeTranslationXYZ(at.x, at.y, at.z);
    m_renderer->PushMatrix(m);
}

// A matrix is pushed before each group of queued items, and the method ends by pushing identity
// after its last item.
void CZPH_Sky::RenderSky(const Vector3& eye, int32_t reflectionPass) {
    if (!m_created) return;
    // Detail 2 or above drops stars and clouds; the sun and moon are always queued.
    const bool starsAndClouds = m_detail < 2;
    // The dome is skipped in the reflection pass.
    if (!reflectionPass) {
        PushTranslation(eye);
        m_renderer->QueueScreenItem(&m_domeDesc);
    }
    if (starsAndClouds && m_starFactor > kStarVisible) {
        // The star box is raised 6000 above the eye; with half-size 7000, its lower rim sits 1000
        // below the eye.
        PushTranslation({eye.x, eye.y + 6000.0f, eye.z});
        m_renderer->QueueScreenItem(&m_starDesc);
    }
    m_renderer->PushMatrix(WithTranslation(m_sunMatrix, eye));
    // The glows are queued only while their glare is above zero.
    if (m_sunGlare > 0.0f) m_renderer->QueueScreenItem(&m_sunGlowDesc);
    m_renderer->PushMatrix(WithTranslation(m_moonMatrix, eye));
    if (m_moonGlare > 0.0f) m_renderer->QueueScreenItem(&m_moonGlowDesc);
    for (const Flash& f : m_flashes) {
        if (f.state == kIdle) continue;
        PushTranslation({f.position.x, eye.y + f.position.y, f.position.z});
        // The intensity byte is repeated into all four channels: 0.5 gives 128, so the factor is
        // 0x80808080.
        m_renderer->Context().textureFactor = AlphaOf(f.intensity) * 0x01010101u;
        m_renderer->QueueScreenItem(&m_flashDesc);
    }
    // Reset to opaque white so that later items are not dimmed by the last flash.
    m_renderer->Context().textureFactor = kWhite;
    if (starsAndClouds && !m_cloudVertices.empty()) {
        // Layer 1 sits 420 below the eye and layer 0 sits 450 below it, 30 units apart.
        PushTranslation({eye.x, eye.y - 420.0f, eye.z});
        m_renderer->QueueMesh(&m_clouds[1]);
        PushTranslation({eye.x, eye.y - 450.0f, eye.z});
        m_renderer->QueueMesh(&m_clouds[0]);
    }
    m_renderer->Context().textureFactor = kWhite;
    // The moon and sun are queued last, each with its orbit matrix centred on the eye.
    m_renderer->PushMatrix(WithTranslation(m_moonMatrix, eye));
    m_renderer->QueueScreenItem(&m_moonDesc);
    m_renderer->PushMatrix(WithTranslation(m_sunMatrix, eye));
    m_renderer->QueueScreenItem(&m_sunDesc);
    m_renderer->PushMatrix(Matrix4(true));
}

void CZPH_Sky::RenderHorizon(const Vector3& camera) {
    if (!m_created) return;
    // The horizon skirt is centred 700 below the camera; the identity push afterwards matches the
    // way RenderSky ends.
    PushTranslation({camera.x, camera.y - 700.0f, camera.z});
    m_renderer->QueueScreenItem(&m_horizonDesc);
    m_renderer->PushMatrix(Matrix4(true));
}

void CZPH_Sky::RenderSunFlare(const Vector3& camera, float now) {
    // Runs only while the sun glare is positive; the negated test also rejects NaN.
    if (!m_created || !(m_sunGlare > 0.0f)) return;
    Vector3 sunPoint;
    // The sun's centre in world space: the quad's centre (0, 0, 13000) transformed by the sun
    // matrix placed at the camera.
    Vector3TransformPoint(sunPoint, WithTranslation(m_sunMatrix, camera), Vector3(0.0f, 0.0f, 13000.0f));
    const Matrix4& view = m_renderer->ViewInverse();
    // Rows 0, 1 and 2 of the inverse view matrix are the camera's right, up and forward directions
    // in world space.
    const Vector3 right(view.m[0][0], view.m[0][1], view.m[0][2]);
    const Vector3 up(view.m[1][0], view.m[1][1], view.m[1][2]);
    // Flares are laid out from a point 500 units ahead of the camera, along the direction to the
    // sun; if the sun is exactly at that point, d stays zero and both flares sit there.
    const Vector3 c(camera.x + 500.0f * view.m[2][0], camera.y + 500.0f * view.m[2][1], camera.z + 500.0f * view.m[2][2]);
    Vector3 d(sunPoint.x - c.x, sunPoint.y - c.y, sunPoint.z - c.z);
    const float length = std::sqrt(d.LengthSq());
    if (length > 0.0f) d = {d.x / length, d.y / length, d.z / length};
    // Half-size is sizes[i][0] * pulse + sizes[i][1]: a pulse of 1 gives 2100 for flare1 and 1680
    // for flare2, and -1 gives 1900 and 1520. The flares are placed 9000 and 3000 units along the
    // line.
    const float pulse = TableSin(now * 0.75f);
    const float distances[2] = {9000.0f, 3000.0f};
    const float sizes[2][2] = {{100.0f, 2000.0f}, {80.0f, 1600.0f}};
    Quad* quads[2] = {&m_flare1, &m_flare2};
    for (uint32_t i = 0; i < 2; ++i) {
        const Vector3 p(c.x + d.x * distances[i], c.y + d.y * distances[i], c.z + d.z * distances[i]);
        const float h = sizes[i][0] * pulse + sizes[i][1];
        const float signs[4][2] = {{-1, 1}, {1, 1}, {-1, -1}, {1, -1}};
        // Corners are built in the camera's right-up plane, in SetSquare's order, so the strips
        // face the viewer.
        for (uint32_t k = 0; k < 4; ++k) {
            float* out = (*quads[i])[k].position;
            out[0] = p.x + h * (signs[k][0] * right.x + signs[k][1] * up.x);
            out[1] = p.y + h * (signs[k][0] * right.y + signs[k][1] * up.y);
            out[2] = p.z + h * (signs[k][0] * right.z + signs[k][1] * up.z);
        }
    }
    // Vertex positions are already in world space, so identity is pushed.
    m_renderer->PushMatrix(Matrix4(true));
    m_renderer->QueueScreenItem(&m_flare1Desc);
    m_renderer->QueueScreenItem(&m_flare2Desc);
}

void CZPH_Sky::Release() {
    for (Flash& f : m_flashes) f = Flash{};
    // The cloud descriptors are reset before their vectors are cleared, so no layer keeps counts
    // and pointers for cleared cloud data.
    for (CZPH_RenderMesh& layer : m_clouds) layer.desc = DrawDesc{};
    // With m_created cleared, Update and the Render methods return at once until the next
    // successful Create.
    m_created = 0;
    // Textures and shaders go back to the managers they came from, and each pointer is nulled so
    // that a second Release skips it.
    if (m_renderer) {
        CZPH_TextureManager& textures = m_renderer->TextureManager();
        for (CZPH_Texture** t : {&m_starTexture, &m_sunTexture, &m_sunFlareTexture, &m_flashTexture, &m_ringTexture,
                                 &m_moonFlareTexture, &m_cloudTextures[0], &m_cloudTextures[1]}) {
            if (*t) textures.Release(*t);
            *t = nullptr;
        }
        for (CZPH_UserShader** s : {&m_starShader, &m_skyShader, &m_sky1Shader, &m_fogShader, &m_skyDomeShader,
                                    &m_flareShader, &m_moonFlareShader, &m_sunShader, &m_flashShader}) {
            if (*s) m_renderer->UserShaders().Release(*s);
            *s = nullptr;
        }
    }
    // The sprite sheet returns its own texture through the renderer it was loaded with.
    m_moonSheet.Free();
    m_model.reset();
    m_cloudVertices.clear();
    m_cloudIndices.clear();
}
