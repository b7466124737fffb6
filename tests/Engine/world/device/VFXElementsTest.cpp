// Effect elements by hand: world matrices by attach mode, sprite frames, facing, burst and delay emitters,
// level of detail and the ribbon's sampling, shrinking and cut.
#include "Engine/core/RandomSource.h"
#include "Engine/model/AnimSet.h"
#include "Engine/world/VFXEmitterElement.h"
#include "Engine/world/VFXRenderer.h"
#include "Engine/world/VFXRibbonElement.h"
#include "Engine/world/VFXSpriteElement.h"
#include "tests/Engine/world/device/WorldFixture.h"

#include "tools/datagen/VFXFileWriter.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// An identity matrix moved to (x, y, z).
Matrix4 At(float x, float y, float z) {
    Matrix4 m(true);
    m.MakeTranslationXYZ(x, y, z);
    return m;
}

// An element record of the given kind over "sheet.tga". The sheet is 256 texels across, set up as
// four 64-texel frames.
CZPH_VFXElementRecord Sheet(uint32_t kind) {
    CZPH_VFXElementRecord r;
    r.kind = kind;
    r.sheet.texture = "sheet.tga";
    r.sheet.frameSize = 64;
    r.sheet.frameCount = 4;
    return r;
}

// An emitter of n particles living 100 s, spread 0, speed 4 along +y.
CZPH_VFXElementRecord Emitter(uint32_t n, uint32_t flags) {
    // Words 3 and 7 carry the speed 4 and lifetime 100 as float bit patterns. The burst and delay
    // tests add their own words to this base.
    CZPH_VFXElementRecord r = Sheet(4);
    auto& w = r.emitter;
    w[CZPH_VFXFile::kParticleCount] = n;
    w[3] = datagen::VfxFloatWord(4.0f);
    w[7] = datagen::VfxFloatWord(100.0f);
    w[9] = datagen::VfxFloatWord(1.0f);
    w[CZPH_VFXFile::kStartFrameRange] = 1;
    w[CZPH_VFXFile::kFrameTotal] = 4;
    w[CZPH_VFXFile::kFramesPerVariation] = 4;
    w[CZPH_VFXFile::kVariations] = 1;
    w[CZPH_VFXFile::kEmitterFlags] = flags;
    return r;
}

CZPH_VFXKeyFrame Key(float time, std::array<uint32_t, 7> data) {
    CZPH_VFXKeyFrame k;
    k.time = time;
    k.data = data;
    return k;
}

} // namespace

// Elements here are built and updated by hand. Their sources give them this renderer, no model
// source and a random source seeded with 1.
class VFXElements : public WorldDeviceTest {
protected:
    void SetUp() override {
        WorldDeviceTest::SetUp();
        m_data.Write("sheet.tga", Tga(256, 256));
        m_data.Write("trail.tga", Tga(8, 8));
        m_sources = {m_vfx.get(), nullptr, &m_random};
    }
    // Elements are destroyed before the renderer their sources point at.
    void TearDown() override {
        m_elements.clear();
        m_vfx.reset();
        WorldDeviceTest::TearDown();
    }

    // Sets the element up and starts it at time 0. m_elements keeps ownership, so the returned
    // reference lasts until m_elements is cleared.
    template <class Element>
    Element& Make(const CZPH_VFXElementRecord& record) {
        auto element = std::make_unique<Element>();
        EXPECT_TRUE(element->Setup(record, m_sources));
        element->Start(0.0f);
        Element& made = *element;
        m_elements.push_back(std::move(element));
        return made;
    }

    // Every element sees one shared state: the effect's world matrix, the whole element list and
    // the bones, if any. Elements update in list order, so a later element can read the world
    // matrix an earlier one got this frame. The current time is passed for both time arguments.
    void Update(float t, const Matrix4& world = Matrix4(true), const CZPH_Bone* bones = nullptr, int32_t boneCount = 0) {
        const CZPH_VFXState fx{world, m_elements, bones, boneCount};
        for (auto& e : m_elements) e->Update(fx, t, t);
    }

    std::unique_ptr<CZPH_VFXRenderer> m_vfx = std::make_unique<CZPH_VFXRenderer>(m_renderer.get());
    RandomSource m_random{1};
    CZPH_VFXSources m_sources;
    std::vector<std::unique_ptr<CZPH_VFXElement>> m_elements;
};

// Worked numbers, with the effect at (10, 0, 0) and the element's local at (1, 0, 0). Mode 0 gives
// (11, 0, 0). Mode 1 on element 0, which stands at (10, 0, 3), gives (11, 0, 3). Mode 2 on bone 1
// at (0, 200, 0) gives (1, 200, 0). With no bones, or with bone 5 of 2, a fresh element keeps its
// last world matrix, which puts it at (1, 0, 0).
TEST_F(VFXElements, WorldMatricesByAttachMode) {
    CZPH_Bone bones[2];
    bones[0].world = At(100, 0, 0);
    bones[1].world = At(0, 200, 0);
    struct Case { const char* what; uint32_t mode; int32_t parent; bool bound; float x, y, z; };
    const Case cases[] = {
        {"the effect: local x effect", 0, -1, false, 11, 0, 0},
        {"another element: local x its world", 1, 0, false, 11, 0, 3},
        {"a bone of the bound model", 2, 1, true, 1, 200, 0},
        {"a bone of an unbound effect: the last world matrix", 2, 1, false, 1, 0, 0},
        {"a bone the model does not have: the last world matrix", 2, 5, true, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_elements.clear();
        CZPH_VFXElementRecord root = Sheet(3);
        root.local = At(0, 0, 3);
        Make<CZPH_VFXSpriteElement>(root);                     // element 0: (10, 0, 3) this frame
        CZPH_VFXElementRecord r = Sheet(3);
        r.local = At(1, 0, 0);
        r.attachMode = c.mode;
        r.parent = c.parent;
        auto& e = Make<CZPH_VFXSpriteElement>(r);
        Update(0.5f, At(10, 0, 0), c.bound ? bones : nullptr, c.bound ? 2 : 0);
        EXPECT_FLOAT_EQ(e.World().m[3][0], c.x);
        EXPECT_FLOAT_EQ(e.World().m[3][1], c.y);
        EXPECT_FLOAT_EQ(e.World().m[3][2], c.z);
    }
}

// The frame is (floor(rate x t) + start) mod 4. At 10 frames a second, 0.35 s gives 3, plus start
// 2 is 5, mod 4 is 1. A rate of 0, or one below 0.00001, ignores the start frame and shows frame
// 0.
TEST_F(VFXElements, SpriteFrames) {
    struct Case { const char* what; float rate; uint32_t start; float t; int32_t frame; };
    const Case cases[] = {
        {"rate 0 always shows frame 0", 0.0f, 2, 0.35f, 0},
        {"rate below 0.00001 too", 0.000001f, 2, 5.0f, 0},
        {"rate 10, start 2, 4 frames at 0.35 s: (3 + 2) mod 4", 10.0f, 2, 0.35f, 1},
        {"at 0", 10.0f, 2, 0.0f, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_elements.clear();
        CZPH_VFXElementRecord r = Sheet(3);
        r.frameRate = c.rate;
        r.startFrame = c.start;
        auto& e = Make<CZPH_VFXSpriteElement>(r);
        Update(c.t);
        EXPECT_EQ(e.Frame(), c.frame);
    }
    // Keys give size, colour and visibility; a silenced sprite hides until started again.
    m_elements.clear();
    CZPH_VFXElementRecord r = Sheet(3);
    // Halfway between the keys at 0.5 s, the size is (3 + 5) / 2 = 4. Each colour channel going
    // between 1 and 0 gives 0.5, which shows as 0x7F. The channel that is 0 in both keys gives 00.
    r.keys = {Key(0, {0, datagen::VfxFloatWord(3), datagen::VfxFloatWord(1), datagen::VfxFloatWord(1), datagen::VfxFloatWord(0), datagen::VfxFloatWord(0), 0}),
              Key(1, {1, datagen::VfxFloatWord(5), datagen::VfxFloatWord(0), datagen::VfxFloatWord(0), datagen::VfxFloatWord(0), datagen::VfxFloatWord(1), 0})};
    auto& e = Make<CZPH_VFXSpriteElement>(r);
    Update(0.5f);
    EXPECT_FLOAT_EQ(e.Size(), 4.0f);
    EXPECT_EQ(e.Colour(), 0x7F7F007Fu);
    EXPECT_FALSE(e.Hidden());
    Update(2.0f);
    EXPECT_TRUE(e.Hidden()) << "the last key's flags";
    // Silence hides the sprite even at 0.1 s, where the keys' flags would show it. Only a new
    // Start makes it visible again.
    e.Silence();
    Update(0.1f);
    EXPECT_TRUE(e.Hidden());
    e.Start(0.0f);
    Update(0.1f);
    EXPECT_FALSE(e.Hidden());
}

// Setting local m[2][2] to -1 turns the element's z axis towards the viewer. Threshold -1 lets it
// draw even when turned fully away.
TEST_F(VFXElements, FacingSpritesShowOnlyTowardsTheViewer) {
    // The camera at the origin looks along +z: the viewer lies along -z of every element.
    ASSERT_EQ(m_renderer->SetViewMatrix(Matrix4(true)), plat::S_OK);
    struct Case { const char* what; float zAxis; float threshold; bool drawn; };
    const Case cases[] = {
        {"z axis towards the viewer", -1, 0.05f, true},
        {"z axis away", 1, 0.05f, false},
        {"away, threshold -1", 1, -1.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_elements.clear();
        // The counts are reset so that each case's batch count holds only that case's sprite.
        m_vfx->ResetParticleCounts();
        CZPH_VFXElementRecord r = Sheet(6);
        r.local.m[2][2] = c.zAxis;
        r.threshold = c.threshold;
        r.startFrame = 3;
        auto& e = Make<CZPH_VFXFacingSpriteElement>(r);
        Update(0.0f, At(0, 0, 50));
        EXPECT_FLOAT_EQ(e.World().m[3][2], 50.0f * c.zAxis) << "the effect's transform first, then the local";
        e.Render(*m_vfx, 0);
        // The batch is found by texture, frame size 64 and four frames, as Sheet builds it. Each
        // GetBatch here is matched by the ReleaseBatch below.
        auto* batch = m_vfx->GetBatch("sheet.tga", "", 64, 4, 0);
        EXPECT_EQ(batch->Count(), c.drawn ? 1 : 0);
        m_vfx->ReleaseBatch(batch);
    }
}

TEST_F(VFXElements, BurstEmitterSpawnsPerIntervalWhileUnbornRemain) {
    CZPH_VFXElementRecord r = Emitter(8, 8);
    r.emitter[CZPH_VFXFile::kBurstBase] = datagen::VfxFloatWord(0.5f);
    r.emitter[CZPH_VFXFile::kPerBurst] = 3;
    auto& e = Make<CZPH_VFXEmitterElement>(r);
    struct Step { float t; size_t drawn; };
    const Step steps[] = {{0.0f, 0}, {0.25f, 0}, {0.5f, 3}, {0.7f, 3}, {0.99f, 3}, {1.0f, 6}, {1.2f, 6}, {1.5f, 8}, {2.0f, 8}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.t);
        Update(s.t, At(0, 0, 7));
        EXPECT_EQ(e.DrawList().size(), s.drawn);
    }
    // Particle 0 came from the first burst, so its birth is that burst's time.
    const auto& first = e.Pool()[0];
    EXPECT_FLOAT_EQ(first.birth, 0.5f);
    EXPECT_FLOAT_EQ(first.position.z, 7.0f) << "placed by the world matrix";
    EXPECT_GT(first.position.y, 0.0f) << "shot along +y";

    // Level of detail thins by thirds: 8 particles, level 1 skips 8 / 3 = 2.
    struct Lod { int32_t lod; int32_t drawn; };
    // A level k skips floor(k x 8 / 3) of the 8 particles. Level 1 skips 2 and draws 6, level 2
    // skips 5 and draws 3, and level 3 skips 8 and draws none. Level 7 draws none as well.
    for (const Lod l : {Lod{0, 8}, Lod{1, 6}, Lod{2, 3}, Lod{3, 0}, Lod{7, 0}}) {
        SCOPED_TRACE(l.lod);
        m_vfx->ResetParticleCounts();
        e.Render(*m_vfx, l.lod);
        auto* batch = m_vfx->GetBatch("sheet.tga", "", 64, 4, 0);
        EXPECT_EQ(batch->Count(), l.drawn);
        m_vfx->ReleaseBatch(batch);
    }
}

// With flags 0, particles are not drawn in bursts. None is drawn at 0, 0.25 or 0.5 s, and all 10
// are drawn by 0.75.
TEST_F(VFXElements, DelayEmitterWaitsEachParticlesDelay) {
    CZPH_VFXElementRecord r = Emitter(10, 0);
    r.emitter[CZPH_VFXFile::kBurstBase] = datagen::VfxFloatWord(0.5f);
    r.emitter[CZPH_VFXFile::kSquareSize] = datagen::VfxFloatWord(2.0f);
    m_random.Seed(7);
    auto& e = Make<CZPH_VFXEmitterElement>(r);
    // A copy of the pool taken right after setup, before any update, to compare against the twin
    // below.
    const std::vector<CZPH_VFXEmitterElement::Particle> spawned = e.Pool();
    for (const float t : {0.0f, 0.25f, 0.5f}) {
        Update(t);
        EXPECT_TRUE(e.DrawList().empty()) << t;
    }
    Update(0.75f);
    ASSERT_EQ(e.DrawList().size(), 10u);
    const auto& p = e.Pool()[0];
    EXPECT_FLOAT_EQ(p.birth, 0.75f);
    EXPECT_FLOAT_EQ(p.position.y, 1.0f) << "speed 4 for 0.25 s";
    EXPECT_LE(std::abs(p.position.x), 1.0f) << "inside the emission square";
    EXPECT_NE(spawned[0].position.x, spawned[1].position.x) << "each from the generator";

    // The same seed gives the same particles.
    m_random.Seed(7);
    auto& twin = Make<CZPH_VFXEmitterElement>(r);
    for (size_t i = 0; i < 10; ++i) {
        EXPECT_FLOAT_EQ(twin.Pool()[i].position.x, spawned[i].position.x) << i;
        EXPECT_FLOAT_EQ(twin.Pool()[i].position.z, spawned[i].position.z) << i;
    }
}

// kSecondsPerFrame and kFramesPerSecond are both set, the second as the reciprocal of the first.
// At 0.25 s a frame, 1 s is 4 frames in: held at the last frame that is 3, and looping that is 4
// mod 4 = 0. The frame is checked on particle 0 after updates at 0, 0.5 and 1 s.
TEST_F(VFXElements, EmitterFramesFollowWord11) {
    struct Case { const char* what; float secondsPerFrame; uint32_t flags; int32_t frameAt1s; float late; int32_t frameLate; };
    const Case cases[] = {
        {"word 11 = 0: never animates", 0.0f, 0, 0, 99.3f, 0},
        {"4 frames a second, held at the last", 0.25f, 0, 3, 99.3f, 3},
        {"looping: 397 frames in at 99.3 s, 397 mod 4", 0.25f, 1, 0, 99.3f, 1},
        {"looping, 99.6 s: frame 398 rounded up, 398 mod 4", 0.25f, 1, 0, 99.6f, 2},
        {"dies at its last frame", 0.25f, 2, 3, 1.0f, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_elements.clear();
        CZPH_VFXElementRecord r = Emitter(1, c.flags);
        r.emitter[CZPH_VFXFile::kSecondsPerFrame] = datagen::VfxFloatWord(c.secondsPerFrame);
        r.emitter[CZPH_VFXFile::kFramesPerSecond] = datagen::VfxFloatWord(c.secondsPerFrame > 0 ? 1 / c.secondsPerFrame : 0);
        auto& e = Make<CZPH_VFXEmitterElement>(r);
        Update(0.0f);
        Update(0.5f);
        Update(1.0f);
        EXPECT_EQ(e.Pool()[0].frame, c.frameAt1s);
        EXPECT_EQ(e.Pool()[0].birth < 0, c.flags == 2) << "only the dying kind is unborn again";
        // The dying kind is unborn by now, so a late frame means nothing for it.
        if (c.flags == 2) continue;
        Update(c.late);
        EXPECT_EQ(e.Pool()[0].frame, c.frameLate);
    }
}

// A ribbon of at most 20 points, 2 wide. It moves 5 along x every 0.05 s, longer than its 0.03 s
// interval, so it gains one point per update until the cap of 20. The key at time 10 carries flags
// 2, the cut used below.
TEST_F(VFXElements, RibbonsGrowWhileMovingShrinkWhenStillAndCut) {
    CZPH_VFXElementRecord r;
    r.kind = 5;
    r.sheet.texture = "trail.tga";
    r.segments = 20;
    r.halfWidth = 2.0f;
    r.interval = 0.03f;
    r.keys = {Key(0, {0, datagen::VfxFloatWord(1), datagen::VfxFloatWord(1), datagen::VfxFloatWord(1), datagen::VfxFloatWord(1), 0, 0}), Key(10, {2, datagen::VfxFloatWord(1), datagen::VfxFloatWord(1), datagen::VfxFloatWord(1), datagen::VfxFloatWord(1), 0, 0})};
    auto& e = Make<CZPH_VFXRibbonElement>(r);
    float t = 0.0f;
    for (int i = 1; i <= 25; ++i) {
        t = 0.05f * i;
        Update(t, At(5.0f * i, 0, 0));
        EXPECT_EQ(e.Live(), std::min(i, 20)) << i;
    }
    // Two vertices per point give 40. A triangle strip over 40 vertices has 40 - 2 = 38 triangles.
    EXPECT_EQ(e.Desc().vertexCount, 40u);
    EXPECT_EQ(e.Desc().primitiveCount, 38u);
    EXPECT_EQ(e.Desc().fvf, 0x252u);
    EXPECT_EQ(e.Desc().stride, 44u);
    // The head follows the element; the p1 edge lies half a width up its y axis.
    EXPECT_FLOAT_EQ(e.Points()[0].position[0], 125.0f);
    EXPECT_FLOAT_EQ(e.Points()[0].position[1], 2.0f);
    EXPECT_FLOAT_EQ(e.Points()[1].position[1], -2.0f);
    EXPECT_FLOAT_EQ(e.Points()[0].uv0[0], 0.0f);
    EXPECT_FLOAT_EQ(e.Points()[38].uv0[0], 0.95f);
    EXPECT_FLOAT_EQ(e.Points()[0].uv0[1], 0.0f);
    EXPECT_FLOAT_EQ(e.Points()[1].uv0[1], 0.5f);

    // Standing still it shrinks on every update until two points at the head are left: a strip without area.
    int previous = e.Live();
    // Once only two points are left, the count is not checked against the previous one.
    for (int i = 1; i <= 40; ++i) {
        Update(t + 0.01f * i, At(125, 0, 0));
        if (previous > 2) {
            EXPECT_LE(e.Live(), previous) << i;
        }
        previous = e.Live();
    }
    EXPECT_EQ(e.Live(), 2);
    // Vertex 2, the first of the second point, lies on the head: both remaining points share one
    // place.
    for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(e.Points()[2].position[k], e.Points()[0].position[k]);
    // The render sits inside a frame so that Queued shows only what this ribbon queued.
    m_renderer->BeginFrame(0xFF000000, 0);
    e.Render(*m_vfx, 0);
    ASSERT_EQ(Queued().size(), 1u) << "four vertices still draw";
    EXPECT_EQ(Queued()[0]->desc.primitiveType, plat::D3DPT_TRIANGLESTRIP);
    m_renderer->EndFrame(0.0f);

    // Past the key at 10, whose flags are 2, the ribbon drops every point. It then has no vertices
    // and queues nothing.
    Update(10.5f, At(125, 0, 0));
    EXPECT_EQ(e.Live(), 0) << "a cut key drops every point";
    EXPECT_EQ(e.Desc().vertexCount, 0u);
    m_renderer->BeginFrame(0xFF000000, 0);
    e.Render(*m_vfx, 0);
    EXPECT_TRUE(Queued().empty());
    m_renderer->EndFrame(0.0f);
}
