#include "Engine/model/Skinning.h"

#include "Engine/core/MathLib.h"
#include "Engine/model/AnimSet.h"
#include "Engine/model/Model.h"

#include <immintrin.h>

#include <cstring>
#include <type_traits>

SkinMeshFunction SkinMesh = SkinMeshPlain;

namespace {

enum class Form { Blended, BlendedPosition, FirstBone };

// Which vertices a call writes and how: the level's list at a level the mesh has, else every vertex.
struct VertexSet {
    const uint16_t* list = nullptr;                        // null: every vertex
    uint32_t count = 0;
    Form form = Form::Blended;
};

VertexSet Choose(const CZPH_ModelMesh& mesh, int32_t level, int32_t detail) {
    if (level >= 1 && level <= mesh.levelCount) {
        const CZPH_ModelLevel& l = mesh.levels[static_cast<size_t>(level - 1)];
        return {l.vertices, l.vertexCount, level >= 3 ? Form::FirstBone : Form::BlendedPosition};
    }
    return {nullptr, mesh.vertexCount, detail != 0 ? Form::BlendedPosition : Form::Blended};
}

// How many influences the weighted sum takes: the second weight ends the list when it is too small, and
// the third and fourth each need theirs.
int Influences(const CZPH_VertexWeights& w) {
    if (w.weights[1] < CZPH_VertexWeights::kMinWeight) return 1;
    if (w.weights[2] < CZPH_VertexWeights::kMinWeight) return 2;
    return w.weights[3] < CZPH_VertexWeights::kMinWeight ? 3 : 4;
}

void Point(const Matrix4& m, const float* x, float* out) {
    for (int j = 0; j < 3; ++j) out[j] = x[0] * m.m[0][j] + x[1] * m.m[1][j] + x[2] * m.m[2][j] + m.m[3][j];
}

void Direction(const Matrix4& m, const float* n, float* out) {
    for (int j = 0; j < 3; ++j) out[j] = n[0] * m.m[0][j] + n[1] * m.m[1][j] + n[2] * m.m[2][j];
}

// What a call reads, held by value: the stores through the byte output may alias anything, so arrays reached
// through the mesh would be looked up again for every vertex.
struct SkinInputs {
    const float* rest;
    const CZPH_VertexWeights* weights;
    const uint8_t* palette;
    const CZPH_Bone* bones;
    uint8_t* output;

    const Matrix4& Skin(const CZPH_VertexWeights& w, int k) const { return bones[palette[w.slots[k]]].skin; }
};

template <Form F> using FormTag = std::integral_constant<Form, F>;

// Calls skin(form tag, inputs, rest, weights, output) for every vertex of the set, with the form known at
// compile time so that each loop does only its own steps.
template <typename PerVertex>
void ForEachVertex(CZPH_ModelMesh& mesh, const CZPH_Bone* bones, const VertexSet& set, PerVertex&& skin) {
    const SkinInputs in{mesh.rest.data(), mesh.weights.data(), mesh.palette.data(), bones, mesh.skinOutput};
    const auto run = [&](auto form) {
        const auto one = [&](uint32_t i) {
            skin(form, in, in.rest + size_t{i} * 6, in.weights[i], in.output + size_t{i} * PlainVertex::kStride);
        };
        if (set.list) {
            for (uint32_t k = 0; k < set.count; ++k) one(set.list[k]);
        } else {
            for (uint32_t i = 0; i < set.count; ++i) one(i);
        }
    };
    switch (set.form) {
    case Form::Blended: run(FormTag<Form::Blended>{}); break;
    case Form::BlendedPosition: run(FormTag<Form::BlendedPosition>{}); break;
    case Form::FirstBone: run(FormTag<Form::FirstBone>{}); break;
    }
}

} // namespace

void SkinMeshPlain(CZPH_ModelMesh& mesh, const CZPH_Bone* bones, int32_t level, int32_t detail) {
    ForEachVertex(mesh, bones, Choose(mesh, level, detail),
                  [](auto form, const SkinInputs in, const float* rest, const CZPH_VertexWeights& w, uint8_t* out) {
        constexpr Form f = decltype(form)::value;
        float position[3] = {}, normal[3] = {}, p[3], n[3];
        const Matrix4& first = in.Skin(w, 0);
        if constexpr (f == Form::FirstBone) {
            Point(first, rest, position);
        } else {
            const int influences = Influences(w);
            for (int k = 0; k < influences; ++k) {
                const Matrix4& m = in.Skin(w, k);
                Point(m, rest, p);
                for (int j = 0; j < 3; ++j) position[j] += w.weights[k] * p[j];
                if constexpr (f == Form::Blended) {
                    Direction(m, rest + 3, n);
                    for (int j = 0; j < 3; ++j) normal[j] += w.weights[k] * n[j];
                }
            }
        }
        if constexpr (f != Form::Blended) Direction(first, rest + 3, normal);
        std::memcpy(out, position, 12);
        std::memcpy(out + 12, normal, 12);
    });
}

namespace {

struct Rows {
    __m128 r[4];
    explicit Rows(const Matrix4& m) {
        for (int i = 0; i < 4; ++i) r[i] = _mm_loadu_ps(m.m[i]);
    }
    __m128 Direction(__m128 x, __m128 y, __m128 z) const {
        return _mm_add_ps(_mm_add_ps(_mm_mul_ps(x, r[0]), _mm_mul_ps(y, r[1])), _mm_mul_ps(z, r[2]));
    }
    __m128 Point(__m128 x, __m128 y, __m128 z) const { return _mm_add_ps(Direction(x, y, z), r[3]); }
};

// Three floats out of four, so the colour behind the normal is not touched.
void Store3(uint8_t* out, __m128 v) {
    _mm_storel_pi(reinterpret_cast<__m64*>(out), v);
    _mm_store_ss(reinterpret_cast<float*>(out + 8), _mm_movehl_ps(v, v));
}

} // namespace

void SkinMeshSSE(CZPH_ModelMesh& mesh, const CZPH_Bone* bones, int32_t level, int32_t detail) {
    ForEachVertex(mesh, bones, Choose(mesh, level, detail),
                  [](auto form, const SkinInputs in, const float* rest, const CZPH_VertexWeights& w, uint8_t* out) {
        constexpr Form f = decltype(form)::value;
        // Each rest coordinate in all four lanes: two loads over the six floats and a shuffle each.
        const __m128 low = _mm_loadu_ps(rest), high = _mm_loadu_ps(rest + 2);
        const __m128 x = _mm_shuffle_ps(low, low, 0x00), y = _mm_shuffle_ps(low, low, 0x55);
        const __m128 z = _mm_shuffle_ps(low, low, 0xAA), nx = _mm_shuffle_ps(low, low, 0xFF);
        const __m128 ny = _mm_shuffle_ps(high, high, 0xAA), nz = _mm_shuffle_ps(high, high, 0xFF);
        const Rows first(in.Skin(w, 0));
        __m128 position;
        __m128 normal = first.Direction(nx, ny, nz);
        if constexpr (f == Form::FirstBone) {
            position = first.Point(x, y, z);
        } else {
            const __m128 w0 = _mm_set1_ps(w.weights[0]);
            position = _mm_mul_ps(w0, first.Point(x, y, z));
            if constexpr (f == Form::Blended) normal = _mm_mul_ps(w0, normal);
            const int influences = Influences(w);
            for (int k = 1; k < influences; ++k) {
                const Rows m(in.Skin(w, k));
                const __m128 wk = _mm_set1_ps(w.weights[k]);
                position = _mm_add_ps(position, _mm_mul_ps(wk, m.Point(x, y, z)));
                if constexpr (f == Form::Blended) normal = _mm_add_ps(normal, _mm_mul_ps(wk, m.Direction(nx, ny, nz)));
            }
        }
        // The position's fourth lane lands on the normal's first float, which the normal then overwrites.
        _mm_storeu_ps(reinterpret_cast<float*>(out), position);
        Store3(out + 12, normal);
    });
}

void InitSkinningFunctions() {
    if (HasSSE()) SkinMesh = SkinMeshSSE;
}
