#include "Engine/model/Skinning.h"

#include "Engine/core/MathLib.h"
#include "Engine/model/AnimSet.h"
#include "Engine/model/Model.h"

#include <immintrin.h>

#include <cstring>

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

const Matrix4& SkinOf(const CZPH_ModelMesh& mesh, const CZPH_Bone* bones, const CZPH_VertexWeights& w, int k) {
    return bones[mesh.palette[w.slots[k]]].skin;
}

void Point(const Matrix4& m, const float* x, float* out) {
    for (int j = 0; j < 3; ++j) out[j] = x[0] * m.m[0][j] + x[1] * m.m[1][j] + x[2] * m.m[2][j] + m.m[3][j];
}

void Direction(const Matrix4& m, const float* n, float* out) {
    for (int j = 0; j < 3; ++j) out[j] = n[0] * m.m[0][j] + n[1] * m.m[1][j] + n[2] * m.m[2][j];
}

template <typename PerVertex>
void ForEachVertex(CZPH_ModelMesh& mesh, const VertexSet& set, PerVertex&& skin) {
    for (uint32_t k = 0; k < set.count; ++k) {
        const uint32_t i = set.list ? set.list[k] : k;
        skin(mesh.rest.data() + size_t{i} * 6, mesh.weights[i], mesh.skinOutput + size_t{i} * PlainVertex::kStride);
    }
}

} // namespace

void SkinMeshPlain(CZPH_ModelMesh& mesh, const CZPH_Bone* bones, int32_t level, int32_t detail) {
    const VertexSet set = Choose(mesh, level, detail);
    ForEachVertex(mesh, set, [&](const float* rest, const CZPH_VertexWeights& w, uint8_t* out) {
        float position[3] = {}, normal[3] = {}, p[3], n[3];
        const Matrix4& first = SkinOf(mesh, bones, w, 0);
        if (set.form == Form::FirstBone) {
            Point(first, rest, position);
        } else {
            const int influences = Influences(w);
            for (int k = 0; k < influences; ++k) {
                const Matrix4& m = SkinOf(mesh, bones, w, k);
                Point(m, rest, p);
                for (int j = 0; j < 3; ++j) position[j] += w.weights[k] * p[j];
                if (set.form != Form::Blended) continue;
                Direction(m, rest + 3, n);
                for (int j = 0; j < 3; ++j) normal[j] += w.weights[k] * n[j];
            }
        }
        if (set.form != Form::Blended) Direction(first, rest + 3, normal);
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
    const VertexSet set = Choose(mesh, level, detail);
    ForEachVertex(mesh, set, [&](const float* rest, const CZPH_VertexWeights& w, uint8_t* out) {
        const __m128 x = _mm_set1_ps(rest[0]), y = _mm_set1_ps(rest[1]), z = _mm_set1_ps(rest[2]);
        const __m128 nx = _mm_set1_ps(rest[3]), ny = _mm_set1_ps(rest[4]), nz = _mm_set1_ps(rest[5]);
        const Rows first(SkinOf(mesh, bones, w, 0));
        const bool blended = set.form == Form::Blended;
        __m128 position;
        __m128 normal = first.Direction(nx, ny, nz);
        if (set.form == Form::FirstBone) {
            position = first.Point(x, y, z);
        } else {
            const __m128 w0 = _mm_set1_ps(w.weights[0]);
            position = _mm_mul_ps(w0, first.Point(x, y, z));
            if (blended) normal = _mm_mul_ps(w0, normal);
            const int influences = Influences(w);
            for (int k = 1; k < influences; ++k) {
                const Rows m(SkinOf(mesh, bones, w, k));
                const __m128 wk = _mm_set1_ps(w.weights[k]);
                position = _mm_add_ps(position, _mm_mul_ps(wk, m.Point(x, y, z)));
                if (blended) normal = _mm_add_ps(normal, _mm_mul_ps(wk, m.Direction(nx, ny, nz)));
            }
        }
        Store3(out, position);
        Store3(out + 12, normal);
    });
}

void InitSkinningFunctions() {
    if (HasSSE()) SkinMesh = SkinMeshSSE;
}
