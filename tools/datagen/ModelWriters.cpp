/*
 * Builds .zpm model bytes from a ModelFileDesc, and generates sample models and the files they
 * refer to. WriteModelFile writes the header and then one chunk per mesh. Next comes one chunk per
 * material, holding that material's record for every set. Optional frame, point, level and raw
 * chunks follow, each body written between BeginChunk and EndChunk on the same writer. The Make
 * functions only fill descriptions. WriteSampleModels turns the limb description into a model file
 * and writes it next to its animation, textures and shader.
 */
#include "tools/datagen/ModelWriters.h"

#include "platform/core/ByteIO.h"
#include "platform/core/Files.h"
#include "tools/datagen/ChunkWriter.h"
#include "tools/datagen/ImageWriters.h"
#include "tools/datagen/UserShaderWriter.h"

#include <algorithm>
#include <cmath>

namespace datagen {
namespace {

void WriteMatrix(plat::ByteWriter& w, const Mat4& m) {
    for (float v : m) w.F32(v);
}

// Writes one mesh body in order: the name in a 64-byte field, the box, the vertices, the faces,
// the skinning data and then the material index. The face count written is indices.size() / 3, and
// it is followed by every index as held.
void WriteMesh(plat::ByteWriter& w, const ModelMeshDesc& mesh, uint32_t version) {
    w.FixedString(mesh.name, 64);
    for (float v : mesh.centre) w.F32(v);
    for (float v : mesh.half) w.F32(v);
    w.U32(static_cast<uint32_t>(mesh.vertices.size()));
    // Versions below 104 store both v coordinates negated: a v of 0.25 is written as -0.25 in
    // version 103 and as 0.25 in version 104.
    const float vSign = version < 104 ? -1.0f : 1.0f;
    for (const ModelVertexDesc& v : mesh.vertices) {
        for (float f : v.position) w.F32(f);
        for (float f : v.normal) w.F32(f);
        w.U32(v.diffuse);
        w.F32(v.uv[0]);
        w.F32(vSign * v.uv[1]);
        w.F32(v.uv[2]);
        w.F32(vSign * v.uv[3]);
    }
    w.U32(static_cast<uint32_t>(mesh.indices.size() / 3));
    for (uint32_t i : mesh.indices) w.U32(i);
    // The palette length is written for every version. The palette bytes and the weight records
    // follow only from version 103, and only when the palette is not empty. No weight count is
    // written, so weights must hold one record per vertex for the records to line up with the
    // vertices.
    w.U32(static_cast<uint32_t>(mesh.palette.size()));
    if (version >= 103 && !mesh.palette.empty()) {
        w.Bytes(mesh.palette.data(), mesh.palette.size());
        for (const ModelWeightDesc& weight : mesh.weights) {
            w.Bytes(weight.slots.data(), 4);
            for (float f : weight.weights) w.F32(f);
        }
    }
    w.I32(mesh.material);
}

// Writes one material record: the texture count comes before the 256-byte names, and the user
// shader name is appended only when it is set. Leaving it unset gives the short record.
void WriteMaterial(plat::ByteWriter& w, const ModelMaterialDesc& m) {
    w.U32(m.stageShader);
    w.U32(m.ambient);
    w.U32(m.diffuse);
    w.U32(m.specular);
    w.U32(m.emissive);
    w.F32(m.power);
    w.U32(static_cast<uint32_t>(m.textures.size()));
    for (const std::string& name : m.textures) w.FixedString(name, 256);
    if (m.userShader) w.FixedString(*m.userShader, 256);
}

// Copies u and v into both texture coordinate pairs; every other field keeps its default.
ModelVertexDesc Vertex(Vec3 position, Vec3 normal, float u, float v) {
    ModelVertexDesc out;
    out.position = position;
    out.normal = normal;
    out.uv = {u, v, u, v};
    return out;
}

} // namespace

std::vector<uint8_t> WriteModelFile(const ModelFileDesc& model) {
    plat::ByteWriter w;
    w.Bytes("ZPHM", 4);
    w.U32(model.version);
    // meshCount replaces only the header's number. The mesh chunks that follow still come one per
    // entry of meshes, so a mismatched file can be written.
    w.U32(model.meshCount ? *model.meshCount : static_cast<uint32_t>(model.meshes.size()));
    w.U32(model.boneCount);
    w.U16(model.materialsPerSet);
    w.U16(model.setCount);
    for (const ModelMeshDesc& mesh : model.meshes) {
        const size_t chunk = BeginChunk(w, 0);
        WriteMesh(w, mesh, model.version);
        EndChunk(w, chunk);
    }
    // Each element of materials is one material, and its chunk holds its record for every set in
    // turn. For MakeLimbModel that is one chunk, with the skin record first and then the red one.
    for (const std::vector<ModelMaterialDesc>& sets : model.materials) {
        const size_t chunk = BeginChunk(w, 1);
        for (const ModelMaterialDesc& m : sets) WriteMaterial(w, m);
        EndChunk(w, chunk);
    }
    if (!model.frames.empty()) {
        const size_t chunk = BeginChunk(w, 2);
        w.U32(static_cast<uint32_t>(model.frames.size()));
        // A frame record is 64 matrix bytes, 12 box bytes and 72 kept bytes, 148 in all. Unless
        // shortFrames is set, the bone index and the 8 tail bytes follow, making 160.
        for (const ModelFrameDesc& f : model.frames) {
            WriteMatrix(w, f.matrix);
            for (float v : f.half) w.F32(v);
            w.Bytes(f.kept.data(), f.kept.size());
            if (model.shortFrames) continue;
            w.I32(f.bone);
            w.Bytes(f.tail.data(), f.tail.size());
        }
        EndChunk(w, chunk);
    }
    if (!model.points.empty()) {
        const size_t chunk = BeginChunk(w, 3);
        w.U32(static_cast<uint32_t>(model.points.size()));
        for (const ModelPointDesc& p : model.points) {
            w.U32(p.slot);
            w.U32(p.bone);
            WriteMatrix(w, p.offset);
        }
        EndChunk(w, chunk);
    }
    if (model.levels) {
        const size_t chunk = BeginChunk(w, 4);
        // The level count is taken from the first mesh alone, and every mesh's levels then follow
        // in mesh order under that one count. An empty mesh list writes a count of 0.
        w.U32(model.meshes.empty() ? 0u : static_cast<uint32_t>(model.meshes[0].levels.size()));
        for (const ModelMeshDesc& mesh : model.meshes) {
            for (const ModelLevelDesc& level : mesh.levels) {
                w.U32(static_cast<uint32_t>(level.indices.size()));
                for (uint16_t i : level.indices) w.U16(i);
                w.U32(static_cast<uint32_t>(level.vertices.size()));
                for (uint16_t i : level.vertices) w.U16(i);
            }
        }
        EndChunk(w, chunk);
    }
    // Raw chunks go last, in the order given; when raw.size is set it is handed to EndChunk for
    // the chunk's size field.
    for (const RawChunkDesc& raw : model.extraChunks) {
        const size_t chunk = BeginChunk(w, raw.type);
        w.Bytes(raw.body.data(), raw.body.size());
        EndChunk(w, chunk, raw.size);
    }
    return std::move(w.Data());
}

// Starts low and high at the first vertex, so the mesh must have vertices, then widens them axis
// by axis. For example, x values -1 and 3 give a centre of 1 and a half extent of 2.
void FitMeshBox(ModelMeshDesc& mesh) {
    Vec3 low = mesh.vertices.front().position, high = low;
    for (const ModelVertexDesc& v : mesh.vertices)
        for (size_t i = 0; i < 3; ++i) {
            low[i] = std::min(low[i], v.position[i]);
            high[i] = std::max(high[i], v.position[i]);
        }
    for (size_t i = 0; i < 3; ++i) {
        mesh.centre[i] = (low[i] + high[i]) / 2.0f;
        mesh.half[i] = (high[i] - low[i]) / 2.0f;
    }
}

// The box is centred on the origin and has 24 vertices, four per face, so each face keeps its own
// flat normal.
ModelFileDesc MakeBoxModel(Vec3 half) {
    ModelFileDesc model;
    ModelMeshDesc mesh;
    mesh.name = "box";
    mesh.half = half;
    // Four corners per face, each face with its own normal.
    for (int axis = 0; axis < 3; ++axis) {
        for (float side : {-1.0f, 1.0f}) {
            Vec3 normal{0.0f, 0.0f, 0.0f};
            normal[static_cast<size_t>(axis)] = side;
            // a and b are the two axes in the face's plane, taken in cyclic order after axis: axis
            // 0 gives y and z, and axis 2 gives x and y.
            const size_t a = static_cast<size_t>((axis + 1) % 3), b = static_cast<size_t>((axis + 2) % 3);
            const uint32_t first = static_cast<uint32_t>(mesh.vertices.size());
            for (int corner = 0; corner < 4; ++corner) {
                Vec3 p{0.0f, 0.0f, 0.0f};
                p[static_cast<size_t>(axis)] = side * half[static_cast<size_t>(axis)];
                // Corners 0 to 3 run (-,-), (+,-), (+,+), (-,+) over a and b, which is a loop
                // around the face. u and v are 1 on the plus side and 0 on the minus side.
                const float sa = corner == 1 || corner == 2 ? 1.0f : -1.0f;
                const float sb = corner >= 2 ? 1.0f : -1.0f;
                p[a] = sa * half[a];
                p[b] = sb * half[b];
                mesh.vertices.push_back(Vertex(p, normal, sa > 0 ? 1.0f : 0.0f, sb > 0 ? 1.0f : 0.0f));
            }
            // With corners in that order, (c1 - c0) x (c2 - c0) points along +axis. The plus face
            // therefore keeps 0,1,2 and 0,2,3, while the minus face swaps each triangle's second
            // and third index so that it also turns outward.
            const bool flip = side < 0;
            const uint32_t quad[6] = {0, flip ? 2u : 1u, flip ? 1u : 2u, 0, flip ? 3u : 2u, flip ? 2u : 3u};
            for (uint32_t q : quad) mesh.indices.push_back(first + q);
        }
    }
    model.meshes.push_back(std::move(mesh));
    ModelMaterialDesc material;
    material.ambient = 0xFF404040u;
    material.diffuse = 0xFFC08040u;
    material.power = 8.0f;
    // Setting a user shader makes this material record carry the shader-name field.
    material.userShader = "";
    model.materials = {{material}};
    return model;
}

// Vertices are laid out row by row, columns + 1 per row along x, with z rising by 1 per row and uv
// running from 0 to 1 over the grid. The centre and half extents are both (columns / 2, 0, rows /
// 2), because the grid spans 0..columns by 0..rows and is flat in y.
ModelFileDesc MakeGridModel(uint32_t columns, uint32_t rows) {
    ModelFileDesc model;
    ModelMeshDesc mesh;
    mesh.name = "grid";
    mesh.centre = {static_cast<float>(columns) / 2.0f, 0.0f, static_cast<float>(rows) / 2.0f};
    mesh.half = mesh.centre;
    for (uint32_t z = 0; z <= rows; ++z)
        for (uint32_t x = 0; x <= columns; ++x)
            mesh.vertices.push_back(Vertex({static_cast<float>(x), 0.0f, static_cast<float>(z)}, {0.0f, 1.0f, 0.0f},
                                           static_cast<float>(x) / static_cast<float>(columns),
                                           static_cast<float>(z) / static_cast<float>(rows)));
    for (uint32_t z = 0; z < rows; ++z) {
        for (uint32_t x = 0; x < columns; ++x) {
            // a is the cell's low corner and b the next corner along x; c and d are the same two
            // corners one row up. With columns 2, the first cell has a 0, b 1, c 3 and d 4, and
            // gives the triangles 0,3,1 and 1,3,4.
            const uint32_t a = z * (columns + 1) + x, b = a + 1, c = a + columns + 1, d = c + 1;
            for (uint32_t i : {a, c, b, b, c, d}) mesh.indices.push_back(i);
        }
    }
    model.meshes.push_back(std::move(mesh));
    ModelMaterialDesc material;
    material.stageShader = 1;
    material.diffuse = 0xFFFFFFFFu;
    material.textures = {"Textures\\grid.tga"};
    material.userShader = "";
    model.materials = {{material}};
    return model;
}

// Builds seven rings of four vertices, one ring every half unit from y 0 to 3, joined by quads.
// boneCount is taken from MakeBendingLimb so that the model and its animation agree on the number
// of bones.
ModelFileDesc MakeLimbModel() {
    constexpr float kHalfWidth = 0.1f;
    constexpr int kRings = 7;                              // every half unit from 0 to 3
    ModelFileDesc model;
    model.boneCount = static_cast<uint32_t>(MakeBendingLimb().bones.size());
    model.setCount = 2;
    ModelMeshDesc mesh;
    mesh.name = "limb";
    mesh.centre = {0.0f, 1.5f, 0.0f};
    mesh.half = {kHalfWidth, 1.5f, kHalfWidth};
    mesh.palette = {0, 1, 2};
    const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (int ring = 0; ring < kRings; ++ring) {
        const float y = static_cast<float>(ring) * 0.5f;
        // Inside a bone's unit the ring follows it alone; on a joint it is shared half and half.
        ModelWeightDesc weight;
        // below is the bone whose unit holds the ring, capped at 2: the rings at 0 and 0.5 take
        // bone 0, the ring at 1.5 takes 1, and the rings at 2.5 and 3 take 2. Rings 2 and 4 (y 1
        // and 2) split their weight 0.5 each, between slots 1 and 0 and between slots 2 and 1.
        const uint8_t below = static_cast<uint8_t>(std::fmin(std::floor(y), 2.0f));
        if (ring == 2 || ring == 4) weight = {{below, static_cast<uint8_t>(below - 1), 0, 0}, {0.5f, 0.5f, 0, 0}};
        else weight = {{below, 0, 0, 0}, {1.0f, 0.0f, 0.0f, 0.0f}};
        for (const auto& c : corners) {
            // Each normal points diagonally out of the column, (±1, 0, ±1) divided by √2. u is 0
            // or 1 depending on the side, and v climbs as y / 3.
            const float len = std::sqrt(2.0f);
            mesh.vertices.push_back(Vertex({c[0] * kHalfWidth, y, c[1] * kHalfWidth}, {c[0] / len, 0.0f, c[1] / len},
                                           c[0] > 0 ? 1.0f : 0.0f, y / 3.0f));
            mesh.weights.push_back(weight);
        }
    }
    // Each band joins ring r to ring r + 1, whose vertices sit four further on: 6 bands × 4 sides
    // × 2 triangles gives 48 triangles.
    for (uint32_t ring = 0; ring + 1 < kRings; ++ring) {
        for (uint32_t side = 0; side < 4; ++side) {
            const uint32_t a = ring * 4 + side, b = ring * 4 + (side + 1) % 4;
            for (uint32_t i : {a, a + 4, b, b, a + 4, b + 4}) mesh.indices.push_back(i);
        }
    }
    ModelLevelDesc coarse;                                // level 1: the rings at 0, 1.5 and 3 only
    for (uint32_t ring : {0u, 3u}) {
        for (uint32_t side = 0; side < 4; ++side) {
            const uint32_t a = ring * 4 + side, b = ring * 4 + (side + 1) % 4;
            // In the coarse level, a + 12 is the same corner three rings up. Two bands therefore
            // cover y 0 to 1.5 and 1.5 to 3 with 16 triangles.
            for (uint32_t i : {a, a + 12, b, b, a + 12, b + 12}) coarse.indices.push_back(static_cast<uint16_t>(i));
        }
    }
    // vertices lists the 12 vertices that the coarse level uses, namely those of rings 0, 3 and 6.
    for (int ring : {0, 3, 6})
        for (uint16_t side = 0; side < 4; ++side) coarse.vertices.push_back(static_cast<uint16_t>(ring * 4 + side));
    mesh.levels = {coarse};
    model.meshes.push_back(std::move(mesh));
    model.levels = true;

    ModelMaterialDesc skin;
    skin.stageShader = 1;
    skin.diffuse = 0xFFFFFFFFu;
    skin.textures = {"Textures\\limb.tga", "Textures\\detail.tga"};
    skin.userShader = "Shaders\\limb.ush";
    // red is a copy of skin with only its first texture changed. Both records sit under one
    // material, one per set, which matches setCount 2.
    ModelMaterialDesc red = skin;
    red.textures[0] = "Textures\\limb_red.tga";
    model.materials = {{skin, red}};

    ModelFrameDesc tip;
    tip.matrix[13] = 1.0f;                                 // one unit up the lower bone
    tip.half = {0.05f, 0.05f, 0.05f};
    tip.bone = 2;
    // These bytes make parts of the first frame's kept and tail regions non-zero.
    tip.kept[0] = 0xAB;
    tip.tail[7] = 0xCD;
    // fixed keeps the identity matrix and the default bone of -1.
    ModelFrameDesc fixed;
    fixed.half = {0.2f, 0.2f, 0.2f};
    model.frames = {tip, fixed};
    ModelPointDesc hand;
    hand.slot = 0;
    hand.bone = 2;
    hand.offset[13] = 1.0f;
    // elbow uses slot 3 on bone 1 with an identity offset, while hand sits one unit along bone 2,
    // as the tip frame does.
    ModelPointDesc elbow;
    elbow.slot = 3;
    elbow.bone = 1;
    model.points = {hand, elbow};
    return model;
}

namespace {

// A 16 x 16 top-down 32-bit TGA of one colour, darker by a sixteenth a row down to give the limb some shading.
std::vector<uint8_t> ShadedTga(uint8_t red, uint8_t green, uint8_t blue) {
    constexpr uint16_t kSize = 16;
    std::vector<uint8_t> pixels;
    for (uint32_t y = 0; y < kSize; ++y) {
        // shade takes c * y / 32 off each channel in integer arithmetic. For c 216, the top row
        // keeps 216 and the bottom row (y 15) gets 216 - 101 = 115.
        const auto shade = [y](uint8_t c) { return static_cast<uint8_t>(c - c * y / (2 * kSize)); };
        // Pixels are stored in blue, green, red, alpha order, with alpha 0xFF.
        for (uint32_t x = 0; x < kSize; ++x) pixels.insert(pixels.end(), {shade(blue), shade(green), shade(red), 0xFF});
    }
    return TgaBytes(TgaFile(kSize, kSize, 32, kTgaTopDown | 8, pixels));
}

// Joins folder and name with '/' and writes the bytes, replacing any existing file; returns that
// call's result.
bool WriteSampleFile(const std::string& folder, const std::string& name, const std::vector<uint8_t>& bytes) {
    return plat::WriteFileReplacing((folder + "/" + name).c_str(), bytes);
}

} // namespace

bool WriteSampleModels(const std::string& folder) {
    // The results of creating the directories are ignored, so folders that already exist do not
    // stop the writes that follow.
    for (const char* sub : {"/Models", "/Textures", "/Shaders"}) plat::CreateDirectoryA((folder + sub).c_str(), nullptr);
    const std::string shader = UserShaderWriter().Comment("the limb: opaque, both sides drawn").Cull("none").NoBlend().Text();
    // The && chain stops at the first write that fails and returns false, leaving the later files
    // unwritten.
    return WriteSampleFile(folder, "Models/limb.zpm", WriteModelFile(MakeLimbModel())) &&
           WriteSampleFile(folder, "Models/limb.zpa", WriteAnimFile(MakeBendingLimb())) &&
           WriteSampleFile(folder, "Textures/limb.tga", ShadedTga(0xD8, 0xB8, 0x88)) &&
           WriteSampleFile(folder, "Textures/limb_red.tga", ShadedTga(0xC0, 0x20, 0x20)) &&
           WriteSampleFile(folder, "Textures/detail.tga", ShadedTga(0x80, 0x80, 0x80)) &&
           WriteSampleFile(folder, "Shaders/limb.ush", std::vector<uint8_t>(shader.begin(), shader.end()));
}

} // namespace datagen
