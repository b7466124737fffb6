/*
 * Checks the byte layouts the datagen scene writers produce by serialising records with
 * SceneBrushBody, SceneCellBody or ScenePortalBody and reading fields back at offsets worked by
 * hand. The helpers at the top read one value at a byte offset. A last test builds box brushes and
 * checks each triangle's winding against the box centre.
 */
#include "platform/core/ByteIO.h"
#include "tools/datagen/PortalSceneWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace datagen;

// Each helper opens a ByteReader over the bytes from the offset to the end, so the offset must not
// pass the buffer's size.
float F32At(const std::vector<uint8_t>& b, size_t at) {
    plat::ByteReader r(b.data() + at, b.size() - at);
    return r.F32();
}
int32_t I32At(const std::vector<uint8_t>& b, size_t at) {
    plat::ByteReader r(b.data() + at, b.size() - at);
    return r.I32();
}
// Reads up to the first zero byte, so it relies on the fixed-size name or texture field holding a
// zero after the text.
std::string TextAt(const std::vector<uint8_t>& b, size_t at) { return reinterpret_cast<const char*>(b.data() + at); }

// Offsets by hand: the chunk's two counts (8), the object's name, unread word and count (72), then the brush.
TEST(PortalChunkWriter, BrushRecordsAre2416BytesPlusVerticesAndIndices) {
    SceneBrushRecord brush;
    brush.vertices.resize(3);
    brush.vertices[2].position = {1, 2, 3};
    brush.indices = {0, 1, 2};
    brush.stageShader = 0xABCD0007;
    brush.textures[0] = "stone.dds";
    brush.textures[7] = "last.dds";
    brush.userShader = "lmap.ush";
    brush.lightmap = 2;
    brush.half = {10, 20, 30};
    brush.centre = {4, 5, 6};
    brush.flags = 0x48;
    brush.surface = 0.25f;
    const std::vector<uint8_t> body = SceneBrushBody({-1, {{"hall", {brush, brush}}}});
    // One brush record is 2416 fixed bytes, plus 44 per vertex and 2 per index: 2416 + 132 + 6 =
    // 2554.
    const size_t record = 2416 + 44 * 3 + 2 * 3;
    // The whole body is 8 + 72 + 2 * 2554 + 24 = 5212 bytes; the last 24 are not inspected here.
    ASSERT_EQ(body.size(), 8 + 72 + 2 * record + 24);
    // The chunk was given -1 as its total but holds 2, the number of brushes actually written.
    EXPECT_EQ(I32At(body, 0), 2) << "the true total";
    EXPECT_EQ(I32At(body, 4), 1);
    EXPECT_EQ(TextAt(body, 8), "hall");
    // The object's 64-byte name is followed by one word at 8 + 64 and then its brush count at 8 +
    // 68.
    EXPECT_EQ(I32At(body, 8 + 68), 2);
    // Within a brush the vertex count sits at 64, vertices start at 68, the index count follows
    // them, and the 2-byte indices follow that, so the fixed fields start at b + 210.
    const size_t b = 8 + 72, after = b + 68 + 44 * 3 + 4 + 2 * 3;
    EXPECT_EQ(I32At(body, b + 64), 3);
    // The third vertex starts at b + 68 + 88, and 4 more bytes lands on its position's y.
    EXPECT_EQ(F32At(body, b + 68 + 44 * 2 + 4), 2.0f) << "the third vertex's y";
    EXPECT_EQ(I32At(body, b + 68 + 44 * 3), 3);
    EXPECT_EQ(static_cast<uint32_t>(I32At(body, after)), 0xABCD0007u);
    EXPECT_EQ(TextAt(body, after + 4), "stone.dds");
    // Textures take 256-byte slots, so slot 7 starts at after + 4 + 1792, and the eight slots end
    // at after + 2052, where the user shader starts.
    EXPECT_EQ(TextAt(body, after + 4 + 7 * 256), "last.dds");
    EXPECT_EQ(TextAt(body, after + 2052), "lmap.ush");
    // The lightmap follows the 256-byte user shader field: 2052 + 256 = 2308.
    EXPECT_EQ(I32At(body, after + 2308), 2);
    // The half extents run from 2312, so z is at 2320; the centre follows at 2324, then flags at
    // 2336 and surface at 2340.
    EXPECT_EQ(F32At(body, after + 2312 + 8), 30.0f);
    EXPECT_EQ(F32At(body, after + 2324), 4.0f);
    EXPECT_EQ(I32At(body, after + 2336), 0x48);
    EXPECT_EQ(F32At(body, after + 2340), 0.25f);
    // A total that is not negative is written as given, even with no objects behind it.
    EXPECT_EQ(I32At(SceneBrushBody({7, {}}), 0), 7) << "a total that lies";
}

TEST(PortalChunkWriter, CellsAndPortalsKeepTheirFieldsAtTheirOffsets) {
    SceneCellRecord cell{"room", 3, {{{1, 2, 3}, SceneIdentity(7, 8, 9)}, {}}, {4, 5}};
    const std::vector<uint8_t> cells = SceneCellBody({cell});
    ASSERT_EQ(cells.size(), 4 + 84 + 76 * 2 + 4 + 4 * 2);
    EXPECT_EQ(TextAt(cells, 4), "room");
    EXPECT_EQ(I32At(cells, 4 + 64), 3);
    EXPECT_EQ(I32At(cells, 4 + 80), 2);
    EXPECT_EQ(F32At(cells, 4 + 84 + 8), 3.0f) << "half extents first";
    EXPECT_EQ(F32At(cells, 4 + 84 + 12 + 12 * 4), 7.0f) << "then the matrix, its last row the centre";
    EXPECT_EQ(I32At(cells, 4 + 84 + 152), 2);
    EXPECT_EQ(I32At(cells, 4 + 84 + 152 + 8), 5);

    ScenePortalRecord portal{"door", 0, {}, -1, {}};
    portal.quadA[3] = {1, 2, 3};
    portal.quadB[0] = {4, 5, 6};
    const std::vector<uint8_t> portals = ScenePortalBody({portal, portal});
    ASSERT_EQ(portals.size(), 4 + 168 * 2);
    EXPECT_EQ(I32At(portals, 4 + 168 + 64), 0);
    EXPECT_EQ(F32At(portals, 4 + 68 + 36), 1.0f);
    EXPECT_EQ(I32At(portals, 4 + 116), -1);
    EXPECT_EQ(F32At(portals, 4 + 120), 4.0f);
}

// Every triangle of a box brush faces out of the box, or into it for a room.
TEST(PortalChunkWriter, BoxBrushesFaceOutOrIn) {
    for (bool in : {false, true}) {
        const SceneBrushRecord b = SceneBoxBrush({10, 20, 30}, {5, 6, 7}, in, "wall.dds");
        ASSERT_EQ(b.vertices.size(), 8u);
        ASSERT_EQ(b.indices.size(), 36u);
        for (size_t t = 0; t < 36; t += 3) {
            const auto& p0 = b.vertices[b.indices[t]].position;
            const auto& p1 = b.vertices[b.indices[t + 1]].position;
            const auto& p2 = b.vertices[b.indices[t + 2]].position;
            const float e1[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
            const float e2[3] = {p2[0] - p0[0], p2[1] - p0[1], p2[2] - p0[2]};
            const float n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
            // The centroid is taken relative to the box centre (10, 20, 30), so a positive dot
            // product with the normal means the face points away from the centre.
            const float centroid[3] = {(p0[0] + p1[0] + p2[0]) / 3 - 10, (p0[1] + p1[1] + p2[1]) / 3 - 20,
                                       (p0[2] + p1[2] + p2[2]) / 3 - 30};
            const float outward = n[0] * centroid[0] + n[1] * centroid[1] + n[2] * centroid[2];
            EXPECT_EQ(outward > 0, !in) << "triangle " << t / 3;
        }
    }
}

} // namespace
