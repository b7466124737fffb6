/*
 * Runs a user shader's per-frame effects on a queued mesh item. UpdateEffects refreshes the EMBM
 * bump matrix, then applies the vfx kind: it pushes texture matrices or rewrites refraction and
 * tangent-space light data in the mesh. It then deforms vertex positions and multiplies the uvmod
 * matrices onto whatever matrix each stage already carries. Texture matrices sit on the renderer's
 * per-stage stacks, and the item keeps pointers to their tops. Deformation always starts from the
 * mesh's saved positions, never from the previous frame's output.
 */
#include "renderer/UserShader.h"
#include "renderer/PassStateBlock.h"
#include "renderer/RenderMesh.h"
#include "renderer/Renderer.h"
#include "renderer/TangentSpace.h"
#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// An amplitude must exceed this for its axis to be rewritten.
constexpr float kDeformThreshold = 0.00001f;
constexpr double kTwoPi = 6.2831854820251465;   // 2 pi as a float, widened: 24 significant bits

// One axis of a deformation: coordinate `axis` becomes its saved value plus two sine terms, each of the time
// plus another saved coordinate.
struct DeformAxis {
    // The coordinate index, 0-2, that this pass writes.
    int axis;
    int first, second;            // the coordinates the two terms follow
    float amplitude1, frequency1;
    float amplitude2, frequency2;
    bool sharedAmplitude;         // amplitude1 x (S1 + S2), as vertices with tangents have it
    bool wrapped;                 // the angles are reduced to one period first
};

void DeformPass(const DeformAxis& d, float t, const float* saved, uint8_t* vertices, uint32_t stride, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) {
        const float* p = saved + static_cast<size_t>(i) * 3;
        // Angles come from the saved positions, so the x, y and z passes never feed each other,
        // whatever their order.
        float a1 = d.frequency1 * (t + p[d.first]), a2 = d.frequency2 * (t + p[d.second]);
        if (d.wrapped) {
            a1 = WrappedAngle(a1);
            a2 = WrappedAngle(a2);
        }
        const float s1 = TableSin(a1), s2 = TableSin(a2);
        const float v = d.sharedAmplitude ? p[d.axis] + d.amplitude1 * (s1 + s2)
                                          : p[d.axis] + d.amplitude1 * s1 + d.amplitude2 * s2;
        // memcpy stores one float at its offset in a byte buffer of any stride without needing
        // float alignment there.
        std::memcpy(vertices + static_cast<size_t>(i) * stride + d.axis * sizeof(float), &v, sizeof v);
    }
}

// The translation a linear or waveform modifier gives its coordinate; a rotation gives none.
float ModifierOffset(const UVModifier& m, float t) {
    const float* v = m.values;
    // Linear example: start 0.25, speed 0.5 and scale 10 at t 2 give 0.25 + 10 x 0.5 x 2 = 10.25.
    if (m.kind == UVModifier::kLinear) return v[0] + v[2] * v[1] * t;
    // Waveform: amplitude x table sine of (factor x frequency x t - phase), with no wrapping
    // first.
    return v[0] * TableSin(v[3] * v[1] * t - v[2]);
}

// Appends m to texture stack k unless it is full; the item takes the top either way.
void PushTextureMatrix(CZPH_Renderer& renderer, ScreenItem& item, int32_t stage, const Matrix4& m) {
    MatrixStack& stack = renderer.TextureStack(stage);
    stack.Push(m);
    // The item keeps a pointer to the stack's top, not a copy.
    item.textureMatrices[stage] = stack.Top();
}

// A point of world space in the item's own space.
Vector3 ToObjectSpace(const ScreenItem& item, const Vector3& point) {
    Matrix4 inverse(true);
    // An item without a world matrix keeps the identity, so the point is used as given.
    if (item.world) item.world->Inverse(inverse);
    Vector3 out;
    Vector3TransformPoint(out, inverse, point);
    return out;
}

// The vertex count the mesh's arrays really hold.
uint32_t UsableVertices(const CZPH_RenderMesh& mesh) {
    const size_t held = mesh.tangentFlag ? mesh.tangents.size() : mesh.plain.size();
    // For example, vertexCount 100 with only 80 tangent vertices gives 80, so loops stay inside
    // the array.
    return static_cast<uint32_t>(std::min<size_t>(mesh.vertexCount, held));
}

void Refract(CZPH_Renderer& renderer, MeshItem& item, float strength) {
    CZPH_RenderMesh& mesh = *item.mesh;
    // Refraction coordinates are only written into tangent vertices; a plain mesh is left alone.
    if (!mesh.tangentFlag) return;
    RefractionCoordinates(mesh.tangents.data(), UsableVertices(mesh), ToObjectSpace(item.item, renderer.CameraPosition()),
                          strength);
}

void BumpLight(const PassStateBlock& block, MeshItem& item) {
    CZPH_RenderMesh& mesh = *item.mesh;
    if (!mesh.tangentFlag) {
        // Converted once; later frames find tangentFlag set and skip this.
        mesh.ConvertToTangentVertices();
        mesh.ComputeTangents();
    }
    // Refreshed every frame so the item draws the mesh's tangent vertices with their format and
    // stride.
    item.item.desc.vertices = mesh.VertexData();
    item.item.desc.fvf = mesh.VertexFormat();
    item.item.desc.stride = mesh.Stride();
    const plat::D3DVECTOR& l = block.lights[0].Position;
    const Vector3 light = ToObjectSpace(item.item, {l.x, l.y, l.z});
    float* cached = mesh.lightPosition;
    // If the light is unchanged in object space, the per-vertex pass is skipped; the test is exact
    // float equality.
    if (cached[0] == light.x && cached[1] == light.y && cached[2] == light.z) return;
    cached[0] = light.x;
    cached[1] = light.y;
    cached[2] = light.z;
    const uint32_t count = UsableVertices(mesh);
    // The light pass runs only when the tangent-space array covers every usable vertex.
    if (mesh.tangentFlag && mesh.tangentSpace.size() >= count)
        TangentSpaceLight(mesh.tangentSpace.data(), mesh.tangents.data(), count, light);
}

} // namespace

void CZPH_UserShader::UpdateEffects(CZPH_Renderer& renderer, const PassStateBlock& block, MeshItem& item,
                                    float time) const {
    // Runs even when no other effect is on, because EMBM does not depend on vfx, deform or uvmod.
    UpdateBumpMatrix(time);
    if (vfx == kVfxNone && !deform && !uvMod) return;
    ScreenItem& drawn = item.item;
    switch (vfx) {
    case kVfxReflect:
        PushTextureMatrix(renderer, drawn, 1, renderer.ViewInverseRotation());
        break;
    case kVfxRefract:
    case kVfxReflectAndRefract:
        if (item.mesh) Refract(renderer, item, vfxParameter);
        // Reflect-and-refract puts the reflection on stage 0; plain reflect uses stage 1.
        if (vfx == kVfxReflectAndRefract) PushTextureMatrix(renderer, drawn, 0, renderer.ViewInverseRotation());
        break;
    case kVfxBump:
    case kVfxSphereMap: {
        if (vfx == kVfxBump && item.mesh) BumpLight(block, item);
        // Maps -1..1 to 0..1 with v flipped and the third coordinate fixed at 1; for example, x 1
        // gives u 0.5 + 0.5 = 1, and y 1 gives v -0.5 + 0.5 = 0.
        Matrix4 sphere(true);
        sphere.m[0][0] = 0.5f;
        sphere.m[1][1] = -0.5f;
        sphere.m[2][2] = 0.0f;
        sphere.m[3][0] = 0.5f;
        sphere.m[3][1] = 0.5f;
        sphere.m[3][2] = 1.0f;
        PushTextureMatrix(renderer, drawn, 1, sphere);
        break;
    }
    default:
        break;
    }
    // Deformation follows the vfx work, so for bump it rewrites the positions of the tangent
    // vertices just made.
    if (deform) Deform(item, time);
    if (uvMod) {
        // uvmod is multiplied onto any vfx matrix pushed above for the same stage.
        UVModMatrix(renderer, drawn, 0, time);
        UVModMatrix(renderer, drawn, 1, time);
    }
}

void CZPH_UserShader::Deform(MeshItem& item, float time) const {
    if (!item.mesh) return;
    CZPH_RenderMesh& mesh = *item.mesh;
    // Positions are saved on first use, so every later frame deforms from the same rest pose.
    if (mesh.savedPositions.empty()) mesh.SavePositions();
    DrawDesc& desc = item.item.desc;
    // The item now draws from the mesh's own vertex memory instead of a geometry buffer, starting
    // at vertex and index 0.
    desc.geometryBuffer = nullptr;
    desc.vertices = mesh.VertexData();
    desc.baseVertexIndex = 0;
    desc.startIndex = 0;
    // Bounded by both the usable vertices and the saved triples, so neither array is overrun.
    const uint32_t count = std::min<uint32_t>(UsableVertices(mesh), static_cast<uint32_t>(mesh.savedPositions.size() / 3));
    DeformPositions(time, mesh.savedPositions.data(), static_cast<uint8_t*>(mesh.VertexData()), mesh.Stride(), count,
                    mesh.tangentFlag != 0);
}

void CZPH_UserShader::UVModMatrix(CZPH_Renderer& renderer, ScreenItem& item, int32_t stage, float time) const {
    Matrix4 m;
    if (!UVModStageMatrix(stage, time, m)) return;
    Matrix4 previous(true);
    // With no earlier matrix, the identity makes r equal to m; otherwise r is previous x m.
    if (item.textureMatrices[stage]) previous = *item.textureMatrices[stage];
    Matrix4 r;
    MatrixMultiply(r, previous, m);
    PushTextureMatrix(renderer, item, stage, r);
}

float WrappedAngle(float angle) {
    const double a = angle;
    // Below 2^31 every multiple k x 2 pi that matters is exact in a double (24 + 29 bits), and so is
    // a - k x 2 pi; a quotient rounded to the neighbouring integer is put right by one period.
    if (!(std::fabs(a) < 2147483648.0)) return static_cast<float>(std::fmod(a, kTwoPi));
    // Example: 7 gives 7 - 1 x 6.2831855, about 0.7168, and -7 gives about -0.7168, keeping the
    // sign as fmod does.
    double r = a - std::trunc(a / kTwoPi) * kTwoPi;
    if (a >= 0) {
        if (r < 0) r += kTwoPi;
        else if (r >= kTwoPi) r -= kTwoPi;
    } else {
        if (r > 0) r -= kTwoPi;
        else if (r <= -kTwoPi) r += kTwoPi;
    }
    // A zero result takes the input's sign, as fmod gives -0 for a negative exact multiple.
    return static_cast<float>(r == 0 ? std::copysign(0.0, a) : r);
}

void CZPH_UserShader::UpdateBumpMatrix(float time) const {
    if (embmMode == 0) return;
    // Mode 2 turns the matrix by speed x time radians at length scale; an angle of pi/2 gives
    // about {0, -scale, scale, 0}.
    if (embmMode == 2) {
        const float angle = time * embmSpeed;
        const float c = std::cos(angle) * embmScale, s = std::sin(angle) * embmScale;
        bumpMatrix[0] = c;
        bumpMatrix[1] = -s;
        bumpMatrix[2] = s;
        bumpMatrix[3] = c;
        return;
    }
    // Mode 1 grows both diagonal entries linearly from 1.5; for example, speed 0.5, scale 2 and
    // time 3 give 4.5. Any other nonzero mode holds them at 0.1.
    const float diagonal = embmMode == 1 ? embmSpeed * embmScale * time + 1.5f : 0.1f;
    bumpMatrix[0] = diagonal;
    bumpMatrix[1] = 0;
    bumpMatrix[2] = 0;
    bumpMatrix[3] = diagonal;
}

bool CZPH_UserShader::UVModStageMatrix(int32_t stage, float time, Matrix4& out) const {
    if (stage < 0 || stage >= kUVStages) return false;
    Matrix4 m(true);
    bool set = false;
    if (const UVScale* scale = uvScale[stage].get()) {
        // Each scale pulses with a table cosine of time x its wave speed.
        m.m[0][0] = scale->uScale * TableCos(time * scale->uWaveSpeed);
        m.m[1][1] = scale->vScale * TableCos(time * scale->vWaveSpeed);
        set = true;
    }
    const UVModifier* first = uvModifiers[stage][0].get();
    const UVModifier* second = uvModifiers[stage][1].get();
    if (first) {
        // A rotation folds the scale into a 2x2 rotation by speed x time - start, reduced to one
        // period for the table, and fills row 2, where linear and waveform offsets go otherwise.
        if (first->kind == UVModifier::kRotate) {
            const float angle = WrappedAngle(time * first->values[1] - first->values[0]);
            const float c = TableCos(angle), s = TableSin(angle);
            const float a = m.m[0][0], b = m.m[1][1];
            m.m[0][0] = a * c;
            m.m[0][1] = a * s;
            m.m[1][0] = -b * s;
            m.m[1][1] = b * c;
            m.m[2][0] = -0.5f * (b * s + a * c);
            m.m[2][1] = 0.5f * (b * c - a * s);
            // A rotation takes over the stage, so a second modifier is ignored.
            second = nullptr;
        } else {
            // A first linear or waveform modifier moves u; the second one moves v.
            m.m[2][0] = ModifierOffset(*first, time);
        }
        set = true;
    }
    if (second && second->kind != UVModifier::kRotate) m.m[2][1] = ModifierOffset(*second, time);
    if (!set) return false;
    out = m;
    return true;
}

void CZPH_UserShader::DeformPositions(float time, const float* saved, uint8_t* vertices, uint32_t stride,
                                      uint32_t count, bool tangentVertices) const {
    const float* p = deformParameters;
    if (tangentVertices) {
        // Each axis follows the other two saved coordinates; for example, p = {0.2, 3, 0, ...}
        // gives x + 0.2 x (sin 3(t+y) + sin 3(t+z)) and leaves y and z unwritten.
        const DeformAxis axes[] = {
            {0, 1, 2, p[0], p[1], p[0], p[1], true, false},
            {1, 0, 2, p[2], p[3], p[2], p[3], true, false},
            {2, 0, 1, p[4], p[5], p[4], p[5], true, false},
        };
        for (const DeformAxis& d : axes)
            if (d.amplitude1 > kDeformThreshold) DeformPass(d, time, saved, vertices, stride, count);
        return;
    }
    // Plain vertices give each term its own amplitude and frequency, and only the y axis wraps its
    // angles; for example, p = {0.1, 2, 0, 0, ...} gives x + 0.1 x sin 2(t+y).
    const DeformAxis axes[] = {
        {0, 1, 2, p[0], p[1], p[2], p[3], false, false},
        {1, 0, 2, p[4], p[5], p[6], p[7], false, true},
        {2, 0, 1, p[8], p[9], p[10], p[11], false, false},
    };
    for (const DeformAxis& d : axes)
        if (d.amplitude1 > kDeformThreshold || d.amplitude2 > kDeformThreshold)
            DeformPass(d, time, saved, vertices, stride, count);
}
